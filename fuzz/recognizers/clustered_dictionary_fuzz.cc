// libFuzzer target: a clustered dictionary in either form, chosen by the
// first byte (bit 0: XML). A dictionary the reader accepts is then searched
// both ways, its bounds and explanations computed, so that whatever passes
// the load-time checks is shown never to be read out of range. Any outcome
// but a clean read or a reader's failure exception is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "recognizers/clustering/clustered_dictionary_records.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/xml_reader.h"

namespace {

template <class Reader>
bool read(common::FileReadBuffer& buffer, ocr::FeatureTreeWithClustering& tree) {
  try {
    Reader reader(buffer);
    reader.read_body(ocr::FeatureTreeWithClustering::kRootName, tree);
  } catch (const std::string&) {
    return false;
  } catch (const char*) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void search_everything(const ocr::FeatureTreeWithClustering& tree) {
  const size_t n = tree.clusterComparator.min_values.size();
  if (n > 4096) return;
  std::vector<int32_t> query(n);
  for (size_t i = 0; i < n; ++i) query[i] = static_cast<int32_t>((i * 37) % 300) - 20;
  ocr::ClusterCandidates fast(1e9, 3, 50.0), accurate(1e9);
  tree.find_clusters_fast(query, fast, -1, false);
  tree.find_clusters_accurate(query, accurate, true);
  std::vector<ocr::ClusterCost> out;
  fast.collect(out);
  accurate.collect(out);
  ocr::DiscretizedFeatures code;
  tree.clusterComparator.encode(query, code);
  for (const ocr::Cluster& cluster : tree.all_clusters) {
    (void)tree.clusterComparator.min_discretized_cost(cluster.average, code);
    (void)tree.clusterComparator.max_discretized_cost(cluster.average, code);
    if (!cluster.values.empty()) (void)tree.explain_accurate_cost(cluster.values.front(), query);
  }
  (void)tree.get_character_set();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  common::FileReadBuffer buffer(data + 1, size - 1);
  ocr::FeatureTreeWithClustering tree;
  const bool ok = (data[0] & 1) != 0 ? read<common::XmlReader>(buffer, tree) : read<common::BinaryReader>(buffer, tree);
  if (ok) search_everything(tree);
  return 0;
}

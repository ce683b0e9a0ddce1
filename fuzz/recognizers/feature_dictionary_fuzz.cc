// libFuzzer target: a feature dictionary or a same-probability table in
// either form, chosen by the first byte (0: dictionary, binary; 1:
// dictionary, XML; 2: table, binary; 3: table, XML). A dictionary the
// readers accept is then searched every way, so that whatever passes the
// load-time checks is shown never to be read out of range. Any outcome but
// a clean read or a reader's failure exception is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "recognizers/dictionary/dictionary_records.h"
#include "recognizers/dictionary/same_proba_records.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/xml_reader.h"

namespace {

template <class Reader, class T>
bool read(common::FileReadBuffer& buffer, const char* root, T& object) {
  try {
    Reader reader(buffer);  // the XML reader skips its header lines here
    reader.read_body(root, object);
  } catch (const std::string&) {
    return false;
  } catch (const char*) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void search_everything(const ocr::FeatureTree& tree) {
  int64_t length = 160;
  if (tree.computation_cache) length = std::max<int64_t>(length, tree.computation_cache->end_dim);
  length = std::max<int64_t>(length, int64_t{tree.height_width_ratio_index} + 1);
  if (length > 4096) return;
  std::vector<int32_t> x(static_cast<size_t>(length));
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<int32_t>((i * 37) % 300);
  std::vector<common::ExtendedUnicode> characters;
  for (const auto& entry : tree.value_to_index) characters.push_back(entry.first);
  const int32_t two = 2;
  try {
    ocr::ResultHeap heap(5);
    ocr::SearchOutValues out;
    tree.search(x, heap, out, nullptr, true);
    tree.search(x, heap, out, &two, false);
  } catch (const char*) {
  } catch (const std::string&) {
  }
  try {
    ocr::ResultHeap heap(5);
    tree.search_accurate(x, nullptr, heap);
    tree.search_accurate_among(x, characters, &two, heap);
    tree.search_fast_then_accurate_among(x, characters, heap, 3, nullptr);
  } catch (const char*) {
  } catch (const std::string&) {
  }
  (void)tree.get_character_set();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  common::FileReadBuffer buffer(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
    case 1: {
      ocr::FeatureTree tree;
      const bool ok = data[0] % 4 == 0 ? read<common::BinaryReader>(buffer, "feature_tree", tree)
                                       : read<common::XmlReader>(buffer, "feature_tree", tree);
      if (ok) search_everything(tree);
      break;
    }
    default: {
      ocr::SameProba table;
      const bool ok = data[0] % 4 == 2 ? read<common::BinaryReader>(buffer, "same_probas", table)
                                       : read<common::XmlReader>(buffer, "same_probas", table);
      if (ok) {
        (void)table.find({'a', 0});
        (void)table.extend_character_set(CharacterSet(false));
        for (const auto& entry : table.same_proba_table.values) (void)table.find(entry.key);
      }
      break;
    }
  }
  return 0;
}

// The file-level entry points of the dictionary writers.
#include "tools/dictionary_writer/dictionary_writer.h"

#include <fstream>

namespace dictionary_writer {

// Builds the whole file in memory with the writer that the form selects, then hands back its
// bytes. Saving is a separate step, so callers can also use the bytes without touching the disk.
std::string feature_tree_bytes(const ocr::FeatureTree& tree, Form form, uint32_t version) {
  if (form == Form::kXml) {
    resource_writer::XmlWriter w;
    write_feature_tree(w, tree, version);
    return w.bytes();
  }
  resource_writer::BinaryWriter w;
  write_feature_tree(w, tree, version);
  return w.bytes();
}

std::string same_proba_bytes(const std::vector<ocr::SameProbaEntry>& entries, int32_t buckets, Form form,
                             uint32_t version) {
  if (form == Form::kXml) {
    resource_writer::XmlWriter w;
    write_same_proba(w, entries, buckets, version);
    return w.bytes();
  }
  resource_writer::BinaryWriter w;
  write_same_proba(w, entries, buckets, version);
  return w.bytes();
}

void save(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and makes write do nothing, so one test
  // covers both cases. The thrown value is a std::string, which a handler for std::exception does
  // not catch.
  if (!out) throw std::string("could not write ") + path.string();
}

}  // namespace dictionary_writer

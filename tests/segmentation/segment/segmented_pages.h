// Fixtures of the segmentation tests: a nearest-neighbour segmentor with the
// generated power table and the preprocessing library, and the lines of a
// segmented text read back along their links.
#ifndef TESTS_SEGMENTATION_SEGMENT_SEGMENTED_PAGES_H_
#define TESTS_SEGMENTATION_SEGMENT_SEGMENTED_PAGES_H_

#include <filesystem>
#include <memory>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "foundation/core/box.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "segmentation/segmentor/prepro_source.h"
#include "tests/test_out_dir.h"
#include "tools/power_table/power_table.h"

namespace segment_test {

// The power table, written once per test process.
inline std::filesystem::path table_dir() {
  static const std::filesystem::path dir = [] {
    const auto d = test_support::test_out_dir("segmentation_segment_out/tables");
    power_table::write_power_table_files(d, power_table::make_inverse_table());
    return d;
  }();
  return dir;
}

// A segmentor with its resources loaded, its debug directory a fresh
// per-test folder.
inline std::unique_ptr<ocr_asian::NearestNeighborSegmentor> make_segmentor() {
  ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
  auto segmentor = std::make_unique<ocr_asian::NearestNeighborSegmentor>();
  auto manager = segmentor->create_ressources_manager();
  const ocr::SearchDirectories dirs{table_dir().u16string()};
  segmentor->set_ressources(dirs.begin(), dirs.end(), *manager);
  return segmentor;
}

struct ReadLine {
  Box box;
  int words = 0;  // along next_word from the first word
};

// The lines along next_line from the first, each with its word count.
inline std::vector<ReadLine> read_lines(const ocr_asian::SegmentedText& text) {
  std::vector<ReadLine> out;
  for (ocr_asian::LineId l = text.get_first_line(); !l.is_none(); l = text.get_next_line(l)) {
    ReadLine line{text.get_line_box(l), 0};
    for (ocr_asian::WordId w = text.get_first_word(l); !w.is_none(); w = text.get_next_word(w)) ++line.words;
    out.push_back(line);
    if (out.size() > 10000) break;  // a cycle would be a fault of its own
  }
  return out;
}

}  // namespace segment_test

#endif  // TESTS_SEGMENTATION_SEGMENT_SEGMENTED_PAGES_H_

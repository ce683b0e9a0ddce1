// Builds one-zone results of candidate lines for the transducer tests and
// benchmarks: each word is a row of atoms, and each atom position a chain of
// candidates, a candidate covering one atom or more (its next blob is the
// chain head of the position after it). A candidate's pixel count is the sum
// of the pixels of the atoms it covers, so every path reaching a node has
// covered the same ink.
#ifndef TESTS_DECISION_WFST_LINE_BUILDER_H_
#define TESTS_DECISION_WFST_LINE_BUILDER_H_

#include <cstdint>
#include <vector>

#include "engine/result/basic_ocr_result.h"

namespace ocr::testing {

struct Candidate {
  char16_t value = u'a';
  double proba = 0.5;
  int32_t span = 1;
};

struct WordPlan {
  // positions[j]: the candidates that start at atom j, chain head first.
  std::vector<std::vector<Candidate>> positions;
  std::vector<int32_t> atom_pixels;  // one per position
  double local_proba = 1.0;
};

// Adds the words as one line of a new text zone; returns the line.
inline int32_t add_line(BasicOCRResult& result, const std::vector<WordPlan>& words) {
  std::vector<int32_t> word_ids;
  for (const WordPlan& plan : words) {
    const int32_t n = static_cast<int32_t>(plan.positions.size());
    std::vector<int32_t> heads(static_cast<size_t>(n) + 1, -1);
    for (int32_t j = n - 1; j >= 0; --j) {
      int32_t previous = -1;
      for (const Candidate& c : plan.positions[static_cast<size_t>(j)]) {
        BasicBlob blob;
        blob.value = std::u16string(1, c.value);
        blob.local_proba = c.proba;
        const int32_t end = std::min(n, j + std::max(1, c.span));
        for (int32_t k = j; k < end; ++k) blob.nb_pixels += plan.atom_pixels[static_cast<size_t>(k)];
        blob.next_blob = heads[static_cast<size_t>(end)];
        const int32_t id = result.blobs().add(blob);
        if (previous < 0) heads[static_cast<size_t>(j)] = id;
        else result.blobs()[previous].first_alternate = id;
        previous = id;
      }
    }
    BasicWord word;
    word.first_blob = heads[0];
    word.local_proba = plan.local_proba;
    word_ids.push_back(result.words().add(word));
  }
  for (size_t i = 0; i + 1 < word_ids.size(); ++i) result.words()[word_ids[i]].next_word = word_ids[i + 1];
  BasicLine line;
  line.first_word = word_ids.empty() ? -1 : word_ids.front();
  const int32_t line_id = result.lines().add(line);
  const int32_t zone = result.zones().add(BasicZone(-1, line_id, -1, Box{}, 2, OCRResult::ZONE_TEXT));
  if (result.first_zone() < 0) result.set_first_zone(zone);
  return line_id;
}

}  // namespace ocr::testing

#endif  // TESTS_DECISION_WFST_LINE_BUILDER_H_

// ocr_asian::WordBuildContext: turns the atoms of one word into the word's
// lattice of candidate blobs in the segmented text.
//
// Method. The atoms are sorted along the line (by their left edge, or by
// their top edge in vertical text). Every run of 1 to max_atoms_per_blob
// consecutive atoms becomes a candidate blob with its own image, unless a
// run of three or more atoms is wider than max_width_height_ratio times the
// word's height. With head(i) the single-atom candidate at position i
// (head(n) = -1), the candidate of the atoms i .. i + k - 1 has
//   next_blob = head(i + k)   (the candidates that start right after it),
//   blob_link = the candidate of the atoms i .. i + k, or -1 when there is
//               none (the next longer candidate at the same start).
// The word's first blob is head(0). Positions are built from the last to the
// first and, at one position, from the longest run to the shortest, so a
// candidate's links always name records that exist already.
#ifndef SEGMENTATION_WORDS_WORD_BUILD_CONTEXT_H_
#define SEGMENTATION_WORDS_WORD_BUILD_CONTEXT_H_

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/core/box.h"
#include "segmentation/text/basic_segmented_text.h"

namespace ocr_asian {

class WordBuildContext {
 public:
  // The text is not owned and must outlive the context. vertical is nonzero
  // for vertical text.
  WordBuildContext(BasicSegmentedText& text, uint32_t vertical, uint32_t max_atoms_per_blob,
                   double max_width_height_ratio);

  // Builds the lattice and the word record of a group of atoms; out receives
  // the word's identifier. An empty group throws a std::string and adds
  // nothing.
  void build_word(WordId& out, const std::vector<AtomId>& atoms, WordId next_word, WordId word_link);
  // Appends the candidate blob of a run of sorted atoms, or refuses it (out
  // = -1) when it holds more than two atoms and is too wide for the word.
  void make_candidate_blob(BlobId& out, std::span<const AtomId> run, BlobId next_blob, BlobId blob_link);
  // The order of atoms along the line: the leading edge first, then min x,
  // min y, max x and max y in turn.
  bool atom_position_less(const AtomId& a, const AtomId& b) const;

  // The union box of the last word built; zeros before.
  const Box& box() const { return box_; }

 private:
  Box box_;
  uint32_t vertical_;
  uint32_t max_atoms_per_blob_;
  double max_width_height_ratio_;
  BasicSegmentedText& text_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_WORDS_WORD_BUILD_CONTEXT_H_

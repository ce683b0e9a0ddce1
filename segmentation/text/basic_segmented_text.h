// ocr_asian::BasicSegmentedText: the segmented text that holds its data, and
// its four kinds of record.
//
// Lines, words and blobs live in vectors: the record appended n-th has the
// identifier n - 1, and records are only ever appended. Atoms live in a pool
// (common::Pool), so that page preparation can free and reuse them; reset()
// keeps the pool's slots from page to page.
//
// The code that fills a text (the segmentor's stages) writes the records
// through lines(), words(), blobs() and atoms(); readers go through the
// SegmentedText interface, every identifier of which is checked: one outside
// the records (or naming a freed atom) throws a std::string.
#ifndef SEGMENTATION_TEXT_BASIC_SEGMENTED_TEXT_H_
#define SEGMENTATION_TEXT_BASIC_SEGMENTED_TEXT_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/core/pool.h"
#include "foundation/image/basic_image.h"
#include "segmentation/text/segmented_text.h"

namespace ocr_asian {

// One connected piece of ink.
struct BasicSegmentedAtom {
  Box box;
  // Empty by default: 0 x 0, one bit a pixel, 300 x 300 dpi.
  common::BasicImage image{0, 0, common::kBilevelImage, 300, 300};
  // Ink pixels counted when the atom was found; 0 where none were counted.
  uint32_t nb_pixels = 0;
};

// One candidate character.
struct BasicSegmentedBlob {
  std::vector<AtomId> atoms;  // in line order
  BlobId next_blob;           // single-atom candidate after the last atom
  BlobId blob_link;           // the candidate one atom longer, same start
  Box box;
  std::shared_ptr<common::Image> image;
  double probability = 1.0;
  uint32_t nb_pixels = 0;
};

struct BasicSegmentedWord {
  BlobId first_blob;  // single-atom candidate at the word's first atom
  WordId next_word;
  WordId word_link;   // first of the smaller words a word space splits it into
  Box box;
  std::shared_ptr<common::Image> image;
  double probability = 1.0;
};

struct BasicSegmentedLine {
  Box image_box;  // the page area that image covers
  Box box;
  std::shared_ptr<common::Image> image;
  WordId first_word;
  LineId next_line;
  LineId first_sub_line;  // the finer cut of the line; not offered to readers
  double probability = 1.0;
  bool keep_mark = false;
};

class BasicSegmentedText : public SegmentedText {
 public:
  BasicSegmentedText() = default;

  // Prepares the text for a new page: drops lines, words and blobs, frees
  // every atom (the next ones added get the highest identifiers first) and
  // forgets the page images. The text direction is kept.
  void reset();

  // The stores, for the code that fills the text.
  std::vector<BasicSegmentedLine>& lines() { return lines_; }
  std::vector<BasicSegmentedWord>& words() { return words_; }
  std::vector<BasicSegmentedBlob>& blobs() { return blobs_; }
  common::Pool<BasicSegmentedAtom>& atoms() { return atoms_; }
  const std::vector<BasicSegmentedLine>& lines() const { return lines_; }
  const std::vector<BasicSegmentedWord>& words() const { return words_; }
  const std::vector<BasicSegmentedBlob>& blobs() const { return blobs_; }
  const common::Pool<BasicSegmentedAtom>& atoms() const { return atoms_; }

  // Appends a record; returns its identifier.
  LineId add_line(BasicSegmentedLine line);
  WordId add_word(BasicSegmentedWord word);
  BlobId add_blob(BasicSegmentedBlob blob);
  AtomId add_atom(const BasicSegmentedAtom& atom) { return AtomId(atoms_.add(atom)); }

  // The caller keeps both images alive while the text is read.
  void set_page_images(const common::Image* grey, const common::Image* binarized) {
    grey_image_ = grey;
    binarized_image_ = binarized;
  }
  void set_text_direction(uint32_t direction) { text_direction_ = direction; }

  // Checked record access for writers and readers alike.
  BasicSegmentedLine& line(const LineId& id);
  BasicSegmentedWord& word(const WordId& id);
  BasicSegmentedBlob& blob(const BlobId& id);
  BasicSegmentedAtom& atom(const AtomId& id);
  const BasicSegmentedLine& line(const LineId& id) const;
  const BasicSegmentedWord& word(const WordId& id) const;
  const BasicSegmentedBlob& blob(const BlobId& id) const;
  const BasicSegmentedAtom& atom(const AtomId& id) const;

  LineId get_first_line() const override;
  LineId get_next_line(const LineId& line_id) const override { return line(line_id).next_line; }
  WordId get_first_word(const LineId& line_id) const override { return line(line_id).first_word; }
  BlobId get_blob_link(const BlobId& blob_id) const override { return blob(blob_id).blob_link; }
  WordId get_word_link(const WordId& word_id) const override { return word(word_id).word_link; }
  WordId get_next_word(const WordId& word_id) const override { return word(word_id).next_word; }
  double get_blob_proba(const BlobId& blob_id) const override { return blob(blob_id).probability; }
  double get_word_proba(const WordId& word_id) const override { return word(word_id).probability; }
  BlobId get_first_blob(const WordId& word_id) const override { return word(word_id).first_blob; }
  BlobId get_next_blob(const BlobId& blob_id) const override { return blob(blob_id).next_blob; }
  uint32_t get_atom_nb_pixels(const AtomId& atom_id) const override { return atom(atom_id).nb_pixels; }
  uint32_t get_blob_nb_pixels(const BlobId& blob_id) const override { return blob(blob_id).nb_pixels; }
  int32_t get_nb_blobs() const override { return static_cast<int32_t>(blobs_.size()); }
  int32_t get_nb_atoms_of_blob(const BlobId& blob_id) const override;
  AtomId get_atom_of_blob(const BlobId& blob_id, int32_t k) const override;
  bool get_line_keep_mark(const LineId& line_id) const override { return line(line_id).keep_mark; }
  const common::BasicImage& get_atom_image(const AtomId& atom_id) const override { return atom(atom_id).image; }
  const common::Image* get_word_image(const WordId& word_id) const override { return word(word_id).image.get(); }
  const common::Image* get_blob_image(const BlobId& blob_id) const override { return blob(blob_id).image.get(); }
  const common::Image* get_binarized_image() const override { return binarized_image_; }
  const common::Image* get_grey_image() const override { return grey_image_; }
  const Box& get_line_image_box(const LineId& line_id) const override { return line(line_id).image_box; }
  const Box& get_line_box(const LineId& line_id) const override { return line(line_id).box; }
  std::shared_ptr<common::Image> get_line_image(const LineId& line_id) const override {
    return line(line_id).image;
  }
  const Box& get_atom_box(const AtomId& atom_id) const override { return atom(atom_id).box; }
  const Box& get_word_box(const WordId& word_id) const override { return word(word_id).box; }
  const Box& get_blob_box(const BlobId& blob_id) const override { return blob(blob_id).box; }
  uint32_t get_text_direction() const override { return text_direction_; }
  void clear_all_blobs_words_and_lines() override;

 private:
  std::vector<BasicSegmentedLine> lines_;
  std::vector<BasicSegmentedWord> words_;
  std::vector<BasicSegmentedBlob> blobs_;
  common::Pool<BasicSegmentedAtom> atoms_;
  const common::Image* binarized_image_ = nullptr;
  const common::Image* grey_image_ = nullptr;
  // Meaningless until the first segmentation sets it.
  uint32_t text_direction_ = kHorizontalText;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_TEXT_BASIC_SEGMENTED_TEXT_H_

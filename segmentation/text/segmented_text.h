// ocr_asian::SegmentedText: what a page segmentor hands to the rest of the
// engine. The page is cut into lines (columns in vertical text), each line
// into words, each word into a lattice of candidate blobs (character
// hypotheses), and each blob is a run of atoms (connected pieces of ink).
//
// Conventions:
//   1. Every record is addressed by an identifier of its kind; -1 is none.
//      Identifiers are only valid for the text that gave them and until its
//      next segmentation.
//   2. Boxes are max x, max y, min x, min y in page pixels, the maxima one
//      past the last pixel. An image attached to a record has its pixel (0, 0)
//      at the (min x, min y) corner of the record's box (of the image box for
//      a line).
//   3. Walks: lines from get_first_line through get_next_line; words of a
//      line from get_first_word through get_next_word; the candidates of a
//      word from get_first_blob, get_blob_link giving the candidate one atom
//      longer at the same start, get_next_blob the single-atom candidate after
//      a candidate's last atom; the atoms of a blob by index.
//   4. Boxes and atom images are returned by reference to the stored value
//      and live as long as the record; line images are shared.
//   5. The text direction is 1 for vertical text, 2 for horizontal text; a
//      reader takes a line's thickness from its box: the width in vertical
//      text, the height otherwise.
#ifndef SEGMENTATION_TEXT_SEGMENTED_TEXT_H_
#define SEGMENTATION_TEXT_SEGMENTED_TEXT_H_

#include <cstdint>
#include <memory>

#include "foundation/core/box.h"
#include "foundation/core/id.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"

namespace ocr_asian {

struct BasicSegmentedLine;
struct BasicSegmentedWord;
struct BasicSegmentedBlob;
struct BasicSegmentedAtom;

using LineId = common::ID<BasicSegmentedLine>;
using WordId = common::ID<BasicSegmentedWord>;
using BlobId = common::ID<BasicSegmentedBlob>;
using AtomId = common::ID<BasicSegmentedAtom>;

inline constexpr uint32_t kVerticalText = 1;
inline constexpr uint32_t kHorizontalText = 2;

class SegmentedText {
 public:
  SegmentedText() = default;
  SegmentedText(const SegmentedText&) = default;
  SegmentedText& operator=(const SegmentedText&) = default;
  virtual ~SegmentedText() = default;

  virtual LineId get_first_line() const = 0;
  virtual LineId get_next_line(const LineId& line) const = 0;
  virtual WordId get_first_word(const LineId& line) const = 0;
  virtual BlobId get_blob_link(const BlobId& blob) const = 0;
  virtual WordId get_word_link(const WordId& word) const = 0;
  virtual WordId get_next_word(const WordId& word) const = 0;
  virtual double get_blob_proba(const BlobId& blob) const = 0;
  virtual double get_word_proba(const WordId& word) const = 0;
  virtual BlobId get_first_blob(const WordId& word) const = 0;
  virtual BlobId get_next_blob(const BlobId& blob) const = 0;
  virtual uint32_t get_atom_nb_pixels(const AtomId& atom) const = 0;
  virtual uint32_t get_blob_nb_pixels(const BlobId& blob) const = 0;
  virtual int32_t get_nb_blobs() const = 0;
  virtual int32_t get_nb_atoms_of_blob(const BlobId& blob) const = 0;
  // k counts from 0.
  virtual AtomId get_atom_of_blob(const BlobId& blob, int32_t k) const = 0;
  virtual bool get_line_keep_mark(const LineId& line) const = 0;
  virtual const common::BasicImage& get_atom_image(const AtomId& atom) const = 0;
  // Null when the record holds no image.
  virtual const common::Image* get_word_image(const WordId& word) const = 0;
  virtual const common::Image* get_blob_image(const BlobId& blob) const = 0;
  // The page images the text was cut from (owned by the segmentor's caller);
  // the grey one may be null.
  virtual const common::Image* get_binarized_image() const = 0;
  virtual const common::Image* get_grey_image() const = 0;
  virtual const Box& get_line_image_box(const LineId& line) const = 0;
  virtual const Box& get_line_box(const LineId& line) const = 0;
  // Shares the line's image: it stays alive while the caller holds it.
  virtual std::shared_ptr<common::Image> get_line_image(const LineId& line) const = 0;
  virtual const Box& get_atom_box(const AtomId& atom) const = 0;
  virtual const Box& get_word_box(const WordId& word) const = 0;
  virtual const Box& get_blob_box(const BlobId& blob) const = 0;
  virtual uint32_t get_text_direction() const = 0;
  // Empties blobs, words and lines; atoms, page images and direction stay.
  // Throws a C string unless the class overrides it.
  virtual void clear_all_blobs_words_and_lines();
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_TEXT_SEGMENTED_TEXT_H_

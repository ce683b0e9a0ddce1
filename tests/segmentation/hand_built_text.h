// A small segmented text built by hand: two lines; line 0 has a word of two
// atoms (candidates: atom a0, a1 and the pair a0+a1) followed by a word of
// one atom; line 1 has one word of one atom. Every probability, box and pixel
// count differs, so a reader that mixes records up shows it.
#ifndef TESTS_SEGMENTATION_HAND_BUILT_TEXT_H_
#define TESTS_SEGMENTATION_HAND_BUILT_TEXT_H_

#include <memory>

#include "segmentation/text/basic_segmented_text.h"

namespace segmentation_test {

// The constructor fills everything, and the ids kept as members let tests name records without
// counting. The text holds the addresses of grey and page, so the object must stay where it was
// built while the text is in use.
struct HandBuiltText {
  ocr_asian::BasicSegmentedText text;
  common::BasicImage grey{20, 40, common::kGreyImage, 300, 300};
  common::BasicImage page{20, 40, common::kBilevelImage, 300, 300};
  ocr_asian::AtomId a0, a1, a2, a3;
  ocr_asian::BlobId single0, single1, pair01, single2, single3;
  ocr_asian::WordId word0, word1, word2, word0_split;
  ocr_asian::LineId line0, line1;
  std::shared_ptr<common::Image> line0_image = std::make_shared<common::BasicImage>(10, 30, 1, 300, 300);
  std::shared_ptr<common::Image> pair_image = std::make_shared<common::BasicImage>(8, 12, 1, 300, 300);
  std::shared_ptr<common::Image> word0_image = std::make_shared<common::BasicImage>(8, 12, 1, 300, 300);

  // The pixel count is simply the number given and is not counted from the image, in which nothing
  // is set here.
  static ocr_asian::BasicSegmentedAtom atom(Box box, uint32_t pixels) {
    ocr_asian::BasicSegmentedAtom a;
    a.box = box;
    a.image.reset(static_cast<int32_t>(box.height()), static_cast<int32_t>(box.width()), 1, 300, 300);
    a.nb_pixels = pixels;
    return a;
  }

  // Links to other blobs are left at their defaults; the constructor fills them in once the ids
  // exist.
  static ocr_asian::BasicSegmentedBlob blob(std::vector<ocr_asian::AtomId> atoms, Box box, double p,
                                            uint32_t pixels) {
    ocr_asian::BasicSegmentedBlob b;
    b.atoms = std::move(atoms);
    b.box = box;
    b.probability = p;
    b.nb_pixels = pixels;
    return b;
  }

  // Built from the bottom up, atoms, blobs, words, then lines, because each record stores ids of
  // the level below. Links within a level are set afterwards, when both ends have been added.
  HandBuiltText() {
    using namespace ocr_asian;
    text.set_page_images(&grey, &page);
    text.set_text_direction(kHorizontalText);
    a0 = text.add_atom(atom({6, 10, 2, 2}, 11));
    a1 = text.add_atom(atom({12, 10, 7, 2}, 12));
    a2 = text.add_atom(atom({20, 10, 16, 3}, 13));
    a3 = text.add_atom(atom({8, 19, 2, 13}, 14));

    single0 = text.add_blob(blob({a0}, {6, 10, 2, 2}, 0.9, 11));
    // Covers a0 and a1: 11 + 12 = 23 pixels, and a box from near edge 2 to far edge 12, as the far
    // edges come first. Added ahead of single1, so ids do not follow reading order.
    pair01 = text.add_blob(blob({a0, a1}, {12, 10, 2, 2}, 0.75, 23));
    single1 = text.add_blob(blob({a1}, {12, 10, 7, 2}, 0.6, 12));
    single2 = text.add_blob(blob({a2}, {20, 10, 16, 3}, 0.5, 13));
    single3 = text.add_blob(blob({a3}, {8, 19, 2, 13}, 0.4, 14));
    // From single0 the link leads to the competing candidate pair01, and next leads on to single1.
    text.blob(single0).blob_link = pair01;
    text.blob(single0).next_blob = single1;
    text.blob(pair01).image = pair_image;

    BasicSegmentedWord w0;
    w0.first_blob = single0;
    w0.box = {12, 10, 2, 2};
    w0.image = word0_image;
    w0.probability = 0.8;
    word0 = text.add_word(w0);
    BasicSegmentedWord w1;
    w1.first_blob = single2;
    w1.box = {20, 10, 16, 3};
    w1.probability = 0.7;
    word1 = text.add_word(w1);
    BasicSegmentedWord w2;
    w2.first_blob = single3;
    w2.box = {8, 19, 2, 13};
    word2 = text.add_word(w2);
    // An alternative to word0 that starts at the second atom. It is reached only through word0's
    // link, never through next_word.
    BasicSegmentedWord split;
    split.first_blob = single1;
    split.box = {12, 10, 7, 2};
    word0_split = text.add_word(split);
    text.word(word0).next_word = word1;
    text.word(word0).word_link = word0_split;

    BasicSegmentedLine l0;
    // One unit larger than the box on each side, so mixing up the two boxes shows.
    l0.image_box = {21, 11, 1, 1};
    l0.box = {20, 10, 2, 2};
    l0.image = line0_image;
    l0.first_word = word0;
    l0.keep_mark = true;
    line0 = text.add_line(l0);
    BasicSegmentedLine l1;
    l1.image_box = {9, 20, 1, 12};
    l1.box = {8, 19, 2, 13};
    l1.first_word = word2;
    l1.probability = 0.0;
    line1 = text.add_line(l1);
    // Set last, because line1 has no id until it is added.
    text.line(line0).next_line = line1;
  }
};

}  // namespace segmentation_test

#endif  // TESTS_SEGMENTATION_HAND_BUILT_TEXT_H_

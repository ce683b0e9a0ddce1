// The candidate blob lattice of a word.
#include "segmentation/words/word_build_context.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>

#include "foundation/image/basic_image.h"
#include "foundation/image/image_algorithms.h"

namespace ocr_asian {
namespace {

// Extends box in place to the smallest box that covers both. It only ever widens, so the caller
// must start from a real atom's box: starting from a zero box would pull the origin into the
// union.
void grow(Box& box, const Box& other) {
  box.x_max = std::max(box.x_max, other.x_max);
  box.y_max = std::max(box.y_max, other.y_max);
  box.x_min = std::min(box.x_min, other.x_min);
  box.y_min = std::min(box.y_min, other.y_min);
}

// A 1-bit image of the box with every atom's ink pasted in place.
std::shared_ptr<common::BasicImage> paste_atoms(const BasicSegmentedText& text, const Box& box,
                                                std::span<const AtomId> atoms) {
  auto image = std::make_shared<common::BasicImage>(static_cast<int32_t>(box.height()),
                                                    static_cast<int32_t>(box.width()), common::kBilevelImage, 300,
                                                    300);
  for (const AtomId& atom : atoms) {
    const BasicSegmentedAtom& a = text.atom(atom);
    // Atom boxes are in the text's coordinates, so the offset is taken from the corner of box; an
    // atom at x 130 in a box starting at 100 lands at column 30.
    common::paste_bilevel_image(*image, a.image, a.box.x_min - box.x_min, a.box.y_min - box.y_min);
  }
  return image;
}

}  // namespace

WordBuildContext::WordBuildContext(BasicSegmentedText& text, uint32_t vertical, uint32_t max_atoms_per_blob,
                                   double max_width_height_ratio)
    : vertical_(vertical),
      max_atoms_per_blob_(max_atoms_per_blob),
      max_width_height_ratio_(max_width_height_ratio),
      text_(text) {}

bool WordBuildContext::atom_position_less(const AtomId& a, const AtomId& b) const {
  const Box& p = text_.atom(a).box;
  const Box& q = text_.atom(b).box;
  // In vertical text a tie on the top edge falls through to the left edge. Identical boxes compare
  // false both ways, as a strict ordering must, and the stable sort then keeps their input order.
  if (vertical_ != 0 && p.y_min != q.y_min) return p.y_min < q.y_min;
  if (p.x_min != q.x_min) return p.x_min < q.x_min;
  if (p.y_min != q.y_min) return p.y_min < q.y_min;
  if (p.x_max != q.x_max) return p.x_max < q.x_max;
  return p.y_max < q.y_max;
}

void WordBuildContext::build_word(WordId& out, const std::vector<AtomId>& atoms, WordId next_word,
                                  WordId word_link) {
  if (atoms.empty()) throw std::string("WordBuildContext::build_word: a word needs at least one atom");
  // The word's box must be complete before any candidate is made, since make_candidate_blob takes
  // its width limit from box_.
  box_ = text_.atom(atoms.front()).box;
  for (const AtomId& atom : atoms) grow(box_, text_.atom(atom).box);

  std::vector<AtomId> sorted = atoms;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [this](const AtomId& a, const AtomId& b) { return atom_position_less(a, b); });

  // heads[k] is the single-atom candidate k positions after the current one.
  std::deque<BlobId> heads{BlobId()};
  const size_t n = sorted.size();
  for (size_t i = n; i-- > 0;) {
    const size_t m = std::min<size_t>(n - i, max_atoms_per_blob_);
    BlobId link;
    for (size_t k = m; k >= 1; --k) {
      // heads starts at position i + 1, so heads[k - 1] is the candidate that follows a run of k
      // atoms. With three atoms, a limit of two and no earlier blobs, the records are 0 = {2}, 1 =
      // {1,2}, 2 = {1}, 3 = {0,1}, 4 = {0}; blob 4 has next 2 and link 3.
      const BlobId next = k - 1 < heads.size() ? heads[k - 1] : BlobId();
      BlobId made;
      make_candidate_blob(made, std::span<const AtomId>(sorted).subspan(i, k), next, link);
      // A refused run leaves -1 here. Longer runs are at least as wide, so refusals fall on the
      // longest ones and never break a chain midway.
      link = made;
    }
    heads.push_front(link);
    // Only the last max_atoms_per_blob heads can still be reached.
    if (heads.size() > max_atoms_per_blob_ + 1) heads.pop_back();
  }

  BasicSegmentedWord word;
  word.first_blob = heads.front();
  word.next_word = next_word;
  word.word_link = word_link;
  word.box = box_;
  word.probability = 1.0;
  word.image = paste_atoms(text_, box_, sorted);
  text_.add_word(std::move(word));
  out = WordId(static_cast<int32_t>(text_.words().size()) - 1);
}

void WordBuildContext::make_candidate_blob(BlobId& out, std::span<const AtomId> run, BlobId next_blob,
                                           BlobId blob_link) {
  out = BlobId();
  if (run.empty()) return;
  Box box = text_.atom(run.front()).box;
  for (const AtomId& atom : run) grow(box, text_.atom(atom).box);
  // The limit is strict: with a word height of 40 and a ratio of 1.5, three atoms spanning 60 are
  // kept and 61 refused. One or two atoms always pass, so each position keeps its head.
  if (run.size() > 2 && box.width() > (box_.y_max - box_.y_min) * max_width_height_ratio_) return;

  BasicSegmentedBlob blob;
  // The run is a view of the caller's sorted atoms, so the blob keeps its own copy.
  blob.atoms.assign(run.begin(), run.end());
  blob.next_blob = next_blob;
  blob.blob_link = blob_link;
  blob.box = box;
  blob.probability = 1.0;
  blob.image = paste_atoms(text_, box, run);
  blob.nb_pixels = static_cast<uint32_t>(common::count_black_pixels(*blob.image));
  text_.add_blob(std::move(blob));
  out = BlobId(static_cast<int32_t>(text_.blobs().size()) - 1);
}

}  // namespace ocr_asian

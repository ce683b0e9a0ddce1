// The records of one line of the single-character stage: its atoms in reading
// order (LineAtom) and its start points (StartPoint), the places where a blob
// may begin, with their key, hash, order and debug text.
//
// A start point is keyed by (atom index, has_first_pixel, first_pixel): the
// blobs that begin at an atom's first pixel, or inside a cut atom at a given
// pixel. Key order: by atom; for one atom a key without a first pixel comes
// before one with; two keys with first pixels by that pixel.
#ifndef DECISION_SINGLE_CHAR_START_POINTS_H_
#define DECISION_SINGLE_CHAR_START_POINTS_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ocr {

struct LineAtom {
  uint32_t word = 0;  // segmented word of the atom
  uint32_t atom = 0;  // segmented atom id
  bool begins_word = false;
};

struct StartPoint {
  int32_t atom = 0;  // index into the line's atoms
  bool has_first_pixel = false;
  int32_t first_pixel = 0;  // along-line pixel, when has_first_pixel
  // Set only by the seeded builder: the blob here came from another engine
  // and the start point is not grown.
  bool seeded = false;
  std::u16string seed_value;
  double seed_proba = 0.0;
  int32_t next_blob_id = -1;  // head of the chain of blobs beginning here
  // Result blobs that end just before this start point; each gets
  // next_blob_id as its next blob.
  std::vector<int32_t> previous_blobs;

  StartPoint() = default;
  explicit StartPoint(int32_t atom_index) : atom(atom_index) {}
};

struct StartPointKey {
  int32_t atom = 0;
  bool has_first_pixel = false;
  int32_t first_pixel = 0;

  friend bool operator==(const StartPointKey&, const StartPointKey&) = default;
};

inline StartPointKey key_of(const StartPoint& s) { return {s.atom, s.has_first_pixel, s.first_pixel}; }

// atom XOR first_pixel as 64-bit values; has_first_pixel is not hashed.
struct StartPointKeyHash {
  size_t operator()(const StartPointKey& k) const {
    return static_cast<size_t>(static_cast<int64_t>(k.atom) ^ static_cast<int64_t>(k.first_pixel));
  }
};

bool start_point_key_equal(const StartPoint& a, const StartPoint& b);
// The start-point order (a strict weak order; keys without first pixel on
// one atom are equivalent).
bool start_point_before(const StartPoint& a, const StartPoint& b);

// "atom = n", then "  first pix = p", " next blob id = b" and
// " nb previous blobs = k" where they apply; no end of line.
std::ostream& operator<<(std::ostream& stream, const StartPoint& s);

}  // namespace ocr

#endif  // DECISION_SINGLE_CHAR_START_POINTS_H_

// ocr::SimilarCharactersDifferentiation: the table of look-alike characters
// ("korean_confusing_table" files). For a character a recognizer returned
// first, it lists the characters it is confused with; for each, the centre
// of the zone of the character cell where the two differ and small
// weighted prototypes of that zone's features. Read-only once loaded.
//
//   lookup   bucket (2 x code + rotated) modulo the bucket count, then the
//            bucket's entries in order; null when none matches
//   zoom     the window x +- 0.3, y +- 0.3 (fractions of the width and the
//            height, clipped to [0, 1]), each bound scaled and rounded half
//            away from zero; a window is at least one pixel wide and high
//   distance the sum of ((average_[k] - x[k]) x weights_[k])^2 over the
//            length the three vectors share
//   nearest  the prototype of least distance, the first among equals; a
//            distance above 1e14 (or not a number) never wins
#ifndef RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_DIFFERENTIATION_H_
#define RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_DIFFERENTIATION_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/core/static_hash_table.h"
#include "foundation/image/image.h"
#include "foundation/text/character_set.h"
#include "foundation/text/extended_unicode.h"
#include "recognizers/dictionary/feature_tree.h"

namespace ocr {

// One prototype of a zone.
class WeightedSingleCharacterProperties {
 public:
  // Writes "averigeSize = " ... to standard output when the lengths of the
  // average and the features differ, and the three trace lines for every
  // index at which the sum is not a number.
  double distance(const std::vector<double>& features) const;

  std::vector<double> average_;
  std::vector<double> weights_;
  common::ExtendedUnicode value;
};

class AccurateElementList {
 public:
  static constexpr double kBound = 1e14;

  // The nearest prototype, or null when the list is empty or every distance
  // is above the bound.
  const WeightedSingleCharacterProperties* find_nearest(const std::vector<double>& features) const;

  std::vector<WeightedSingleCharacterProperties> all_accurate_elems;
  CharacterIndex value_to_index;  // kept with the list, not used by the search
};

struct ZoomCentre {
  double x = 0.0;  // across: 0 the left edge, 1 the right edge
  double y = 0.0;  // down: 0 the top edge, 1 the bottom edge
};

using ConfusingCharacter = std::pair<common::ExtendedUnicode, std::pair<ZoomCentre, AccurateElementList>>;
using ConfusionList = std::vector<ConfusingCharacter>;

// One looked-up character with its confusion list.
struct ConfusionEntry {
  common::ExtendedUnicode key;
  ConfusionList list;
};

struct ConfusionTraits {
  using Key = common::ExtendedUnicode;
  static uint32_t hash(const Key& c) { return 2u * c.unicode + (c.is_rotated != 0 ? 1u : 0u); }
  static uint32_t record_hash(const ConfusionEntry& e) { return hash(e.key); }
  static bool matches(const ConfusionEntry& e, const Key& c) { return e.key == c; }
};

class SimilarCharactersDifferentiation {
 public:
  static constexpr const char* kRootName = "korean_confusing_table";

  SimilarCharactersDifferentiation() = default;

  // Reads the file (".xml" or ".bin"); failures are common::BasicException
  // -15000, -15001 or -15002, after which the table is empty.
  void load(const std::filesystem::path& path);

  // The character's confusion list, or null. Valid as long as the table.
  const ConfusionList* find_confusing_characters(const common::ExtendedUnicode& c) const {
    const ConfusionEntry* entry = list_confusing_chars.find(c);
    return entry == nullptr ? nullptr : &entry->list;
  }

  // A copy of the zone around the centre (see the file comment).
  static std::shared_ptr<common::Image> zoom_image(const common::Image& image, const ZoomCentre& centre);

  common::StaticHashTable<ConfusionEntry, ConfusionTraits> list_confusing_chars;
};

// The window of a zoom in pixels: columns [x_min, x_max), rows [y_min,
// y_max), for an image of the given size.
struct ZoomWindow {
  int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
ZoomWindow zoom_window(int32_t width, int32_t height, const ZoomCentre& centre);

}  // namespace ocr

#endif  // RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_DIFFERENTIATION_H_

// extract_atoms: the atoms of a bilevel image, one per 8-connected component
// of its black pixels.
//
// Page mode runs over the binarized page and keeps a component only when its
// box is large enough (at least min(5, black pixels / components / 15)
// pixels of area), not too elongated (side ratio at most 30) and, above 512
// pixels on a side, elongated enough to be a rule or a line of text (ratio
// at least 4); such a big component whose ink covers less than a quarter of
// its box is listed without a pixel count. Each atom's image is its
// component's pixels.
//
// Zone mode runs over the transformed image of a zone (the zone image with
// its strokes joined) and gives each atom only the ink of the zone image that
// lies under its component, in the box of that ink; only the area test
// applies, and no pixel count is kept.
//
// Every component gets a pool record, also a rejected one (its box set, its
// image empty); only accepted atoms are listed.
#ifndef SEGMENTATION_PREPARATION_ATOM_EXTRACTION_H_
#define SEGMENTATION_PREPARATION_ATOM_EXTRACTION_H_

#include <cstdint>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/connected_components.h"
#include "foundation/image/image.h"
#include "segmentation/joining/stroke_joining.h"

namespace ocr_asian {

// The arguments of one extraction; owns nothing.
struct AtomExtraction {
  // The image whose pixels the atoms receive (zone mode).
  const common::Image* ink_image_ = nullptr;
  // The bilevel image whose components become atoms; in page mode the same
  // as ink_image_.
  const common::Image* component_image_ = nullptr;
  AtomPool* atoms_ = nullptr;
  // Receives the identifiers of the accepted atoms, appended.
  std::vector<int32_t>* atom_ids_ = nullptr;
};

// Throws a std::string when a field that the mode needs is null.
void extract_atoms(const AtomExtraction& extraction, bool page_mode);

// The box of the ink of `ink` under the runs of a component (maxima
// exclusive); (0, 0, 0, 0) when no run covers any.
Box ink_box_within_runs(const common::Image& ink, const common::Component& component);

}  // namespace ocr_asian

#endif  // SEGMENTATION_PREPARATION_ATOM_EXTRACTION_H_

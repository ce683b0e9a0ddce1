// Stroke joining of a zone image: extra pixels in the transformed image of a
// zone that close the gaps inside characters, so that the connected
// components of that image hold one whole character each (stacked strokes,
// dots and radicals standing apart included).
//
// Two images of the zone take part, both bilevel and in zone coordinates
// (pixel (0, 0) at the zone box's x_min, y_min): the zone image Z, which
// keeps the ink and is only read (except where a sparse margin is cut), and
// the transformed image T, which starts as a copy of Z and receives the new
// pixels.
//
//   join_runs          fills, row by row, the gap between two runs of a row
//                      that one run of the neighbouring row reaches both of
//                      (a downward pass, then an upward one, each reading
//                      the rows it has already changed); hollow and concave
//                      shapes fill up. Vertical text is joined along columns.
//   extend_atoms       draws a one-pixel line from the middle of every zone
//                      atom's top and bottom ink (horizontal text: up and
//                      down, at most the atom's size; an atom nested under a
//                      wider one reaches the zone border) or from its left
//                      and right ink (vertical text: to the zone border),
//                      stopped by ink of Z. Vertical text first loses its
//                      sparse margins (cut_sparse_margins).
//
// Directions: 0 horizontal text lines, 1 vertical text columns. Pixels
// outside an image are never read or written.
#ifndef SEGMENTATION_JOINING_STROKE_JOINING_H_
#define SEGMENTATION_JOINING_STROKE_JOINING_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/core/pool.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"
#include "foundation/image/image_as_runs.h"
#include "segmentation/text/basic_segmented_text.h"

namespace ocr_asian {

inline constexpr uint32_t kHorizontalLines = 0;
inline constexpr uint32_t kVerticalColumns = 1;

using AtomPool = common::Pool<BasicSegmentedAtom>;

// Replaces `transformed` by the joined image: same size, bilevel, 300 dpi.
// When an allocation throws, `transformed` is left as it was.
void join_runs(std::shared_ptr<common::BasicImage>& transformed, uint32_t direction);

// The runs pass of join_runs on rows already read from an image (exposed for
// its tests): runs of a row that one run of the neighbouring row reaches
// both of become one run and an empty one (last = first - 1).
void join_run_rows(std::vector<common::RunList>& rows);

// For vertical text clears the sparse margins of Z and T, then sets the
// extension pixels of every zone atom in T. Atom boxes are in page
// coordinates; zone_box places Z and T on the page.
void extend_atoms(const AtomPool& atoms, const std::vector<int32_t>& atom_ids, const Box& zone_box,
                  uint32_t direction, common::Image& zone, common::Image& transformed);

// Vertical text: clears, in both images, a strip at the left and one at the
// right whose columns hold much less ink than the zone on average, cut at a
// nearly empty column within the outer two fifths of the zone's width.
void cut_sparse_margins(common::Image& zone, common::Image& transformed);

// The steps of extend_atoms, exposed for their tests. (ox, oy) is the atom's
// offset in the zone.
void extend_atom_vertically(const common::Image& atom_image, double ox, double oy, bool nested,
                            const common::Image& zone, common::Image& transformed);
void extend_atom_horizontally(const common::Image& atom_image, double ox, double oy, const common::Image& zone,
                              common::Image& transformed);

// The order of the atoms for the extension: by x_min ascending, then x_max
// descending, y_min ascending, y_max descending.
bool atom_order_before(const Box& a, const Box& b);

}  // namespace ocr_asian

#endif  // SEGMENTATION_JOINING_STROKE_JOINING_H_

// Exported reading, result handles and the result walk.
//
// Reads wrap the host's pixels without copying; a sub-rectangle becomes a
// view, and the page box set on the result shifts every box back into
// full-image pixels. Walkers are thin calls of one result operation each; a
// bad handle or an identifier the result does not hold gives -1 (or 0 for
// values) instead of a failure.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "api/guarded.h"
#include "api/handles.h"
#include "engine/meta_data.h"
#include "engine/ocr_engine.h"
#include "engine/result/ocr_result.h"
#include "foundation/core/progress.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/text/utf8.h"

using ocr::api::is_live;
using ocr::api::run_guarded;
using ocr::api::run_or;

namespace {

using Kind = ResultHandle::Kind;

// The host's geometry, checked against itself and the pixel type.
void check_geometry(const void* pixels, int width, int height, int bytes_per_row, int type) {
  if (pixels == nullptr) throw std::string("asian_read: the pixel buffer is null");
  if (width <= 0 || height <= 0) {
    throw "asian_read: width " + std::to_string(width) + " and height " + std::to_string(height) +
        " must be positive";
  }
  // The least number of bytes a row needs, in 64 bits so that 3 * width cannot overflow. Type 1
  // packs eight pixels to a byte and rounds up: a width of 10 needs (10 + 7) / 8 = 2 bytes. Type 0
  // sets no minimum, so only the test for a positive bytes_per_row applies to it.
  int64_t row_bytes = 0;
  switch (type) {
    case 1: row_bytes = (static_cast<int64_t>(width) + 7) / 8; break;
    case 2: row_bytes = width; break;
    case 3: row_bytes = 3 * static_cast<int64_t>(width); break;
    default: row_bytes = 0; break;
  }
  if (bytes_per_row <= 0 || bytes_per_row < row_bytes) {
    throw "asian_read: " + std::to_string(bytes_per_row) + " bytes per row cannot hold " +
        std::to_string(width) + " pixels of format " + std::to_string(type);
  }
  // The product is formed in 64 bits, since 50000 bytes per row by 50000 rows is 2500000000, past
  // what an int holds. Exactly 2^31-1 bytes still passes.
  if (static_cast<int64_t>(bytes_per_row) * height > std::numeric_limits<int32_t>::max()) {
    throw std::string("asian_read: the image is larger than 2^31-1 bytes");
  }
}

// Every later stage divides by the resolutions.
void check_resolutions(int x_resolution, int y_resolution, const char* what) {
  if (x_resolution <= 0 || y_resolution <= 0) {
    throw std::string(what) + ": the resolutions " + std::to_string(x_resolution) + " x " +
        std::to_string(y_resolution) + " dpi must be positive";
  }
}

// box: x_min, x_max, y_min, y_max of the host; must lie inside the image
// and keep at least one whole pixel each way once truncated as the view
// truncates it.
Box checked_view_box(const double* box, int width, int height) {
  const double x_min = box[0], x_max = box[1], y_min = box[2], y_max = box[3];
  // Tested on its own because each comparison with a NaN is false, so a NaN edge would slip
  // through all the range tests of the next condition.
  const bool finite = std::isfinite(x_min) && std::isfinite(x_max) && std::isfinite(y_min) && std::isfinite(y_max);
  // The box may touch the image edges (x_max equal to width passes), but a box with equal opposite
  // edges is refused.
  if (!finite || x_min < 0 || y_min < 0 || x_max > width || y_max > height || x_min >= x_max || y_min >= y_max) {
    throw "asian_read: the box (" + std::to_string(x_min) + ", " + std::to_string(x_max) + ", " +
        std::to_string(y_min) + ", " + std::to_string(y_max) + ") is not a rectangle inside the " +
        std::to_string(width) + " x " + std::to_string(height) + " image";
  }
  // Box takes its maxima first, then its minima, while the host gives each axis as a min and max
  // pair; the reordering happens here and is undone in host_box.
  const Box view_box{x_max, y_max, x_min, y_min};
  // The size is asked of the view class itself, over an empty image, so this check truncates
  // exactly as the view that asian_read later builds from the same box.
  const common::BasicImage probe;
  const common::BoxedImage view(probe, view_box);
  if (view.get_width() <= 0 || view.get_height() <= 0) {
    throw "asian_read: the box (" + std::to_string(x_min) + ", " + std::to_string(x_max) + ", " +
        std::to_string(y_min) + ", " + std::to_string(y_max) + ") holds no whole pixel (" +
        std::to_string(view.get_width()) + " x " + std::to_string(view.get_height()) + ")";
  }
  return view_box;
}

// Whether page is one of the result's pages (the page chain, which may not
// loop, is walked from its first page).
bool has_page(const ocr::OCRResult& result, int page) {
  // Bounds the walk at 1048576 steps, so it ends even if the page links form a ring; a page
  // further along the chain counts as not held.
  constexpr int kMaxPages = 1 << 20;
  int current = result.get_first_page();
  // A negative identifier ends the chain. Since only values from 0 up are compared, a negative
  // page is never found.
  for (int steps = 0; current >= 0 && steps < kMaxPages; ++steps) {
    if (current == page) return true;
    current = result.get_next_page(current);
  }
  return false;
}

// The monitor of one read: the host's callback, or a recording one.
class ReadMonitor {
 public:
  // The monitor is built in place inside the variant, and the start and end of the range matter
  // only when there is a callback. The constructor leaves one of the two monitor types in the
  // variant, which get() relies on: std::get would throw if the variant were still empty.
  ReadMonitor(asian_progress_callback callback, void* handle, int start, int end) {
    if (callback != nullptr) {
      monitor_.emplace<common::KovProgressMonitor>(callback, handle, start, end, 1);
    } else {
      monitor_.emplace<common::TestProgressMonitor>(nullptr);
    }
  }
  // The pointer leads into this object, so the ReadMonitor has to stay alive until the engine's
  // read has returned.
  common::ProgressMonitor* get() {
    if (auto* k = std::get_if<common::KovProgressMonitor>(&monitor_)) return k;
    return &std::get<common::TestProgressMonitor>(monitor_);
  }

 private:
  std::variant<std::monostate, common::KovProgressMonitor, common::TestProgressMonitor> monitor_;
};

// Null covers a dead handle, a handle of the other kind and a live one that no read has filled
// yet. The pointer is borrowed: it holds until the next successful read into the handle replaces
// the result or the handle is deleted.
const ocr::OCRResult* result_of(ResultHandle* handle) {
  if (!is_live(handle, Kind::kResult)) return nullptr;
  return handle->result_.get();
}

// A value query on a live result; fallback when anything is wrong.
template <typename T, typename Query>
T value_query(ResultHandle* handle, T fallback, Query&& query) {
  const ocr::OCRResult* result = result_of(handle);
  if (result == nullptr) return fallback;
  // The query and the cast both run inside run_or, so an exception thrown by the result, for
  // instance over an identifier it does not know, becomes the fallback and does not cross the C
  // boundary.
  return run_or<T>(fallback, [&] { return static_cast<T>(query(*result)); });
}

// An identifier query: -1 when anything is wrong.
template <typename Query>
int id_query(ResultHandle* handle, Query&& query) {
  return value_query<int>(handle, -1, std::forward<Query>(query));
}

void host_box(const Box& b, double out[4]) {
  out[0] = b.x_min;
  out[1] = b.x_max;
  out[2] = b.y_min;
  out[3] = b.y_max;
}

template <typename Query>
int box_query(ResultHandle* handle, double out[4], Query&& query) {
  // The return value is 0 on every path, so a host recognises a failure by the four zeros written
  // below. With a null out nothing is queried at all.
  if (out == nullptr) return 0;
  const ocr::OCRResult* result = result_of(handle);
  const bool ok = result != nullptr && run_or<bool>(false, [&] {
                    // The query finishes before host_box writes anything, so out receives either a
                    // complete box or the zeros.
                    host_box(query(*result), out);
                    return true;
                  });
  if (!ok) out[0] = out[1] = out[2] = out[3] = 0.0;
  return 0;
}

}  // namespace

extern "C" {

ASIAN_API int asian_read(EngineHandle* engine, ResultHandle* result, void* pixels, int width, int height,
                         int bytes_per_row, int pixel_format, int x_resolution, int y_resolution,
                         const double* box, asian_progress_callback callback, void* callback_handle,
                         int range_start, int range_end) {
  // The handle is checked before run_guarded because the failure text is stored in the handle
  // itself; a dead handle therefore gets the code alone, with no text.
  if (!is_live(engine)) return ASIAN_ERROR_READ;
  // Strings thrown inside the step become last_error_ and ASIAN_ERROR_READ, while a BasicException
  // keeps its own code. The true marks a read, so a stop by the monitor is stored as the
  // cancellation text.
  return run_guarded(&engine->last_error_, ASIAN_ERROR_READ, true, [&] {
    if (engine->engine_ == nullptr) throw std::string("asian_read: the engine handle holds no engine");
    if (!is_live(result, Kind::kResult)) throw std::string("asian_read: the result handle is not a live result handle");
    // Formats outside 1 to 3 are not refused: they all become type 0, and the geometry check then
    // sets no minimum row length.
    const int type = (pixel_format >= 1 && pixel_format <= 3) ? pixel_format : 0;
    check_geometry(pixels, width, height, bytes_per_row, type);
    check_resolutions(x_resolution, y_resolution, "asian_read");
    std::optional<Box> view_box;
    // This comes after the geometry check, because the box is measured against a width and height
    // already known to be positive.
    if (box != nullptr) view_box = checked_view_box(box, width, height);
    ReadMonitor monitor(callback, callback_handle, range_start, range_end);
    // The image points at the host's own buffer, which must stay valid and unchanged until this
    // call returns. It also has to outlive the view built on it below.
    const common::BasicImage image(static_cast<uint8_t*>(pixels), width, height, bytes_per_row, type,
                                   x_resolution, y_resolution);
    ocr::MetaData meta_data;
    std::shared_ptr<ocr::OCRResult> read;
    if (!view_box) {
      read = engine->engine_->read(image, monitor.get(), &meta_data);
    } else {
      const common::BoxedImage view(image, *view_box);
      read = engine->engine_->read(view, monitor.get(), &meta_data);
    }
    // Every failure up to here, a cancellation included, leaves the handle's earlier result in
    // place.
    if (read == nullptr) throw std::string("asian_read: the engine returned no result");
    // The new result replaces the previous one as soon as the engine has
    // returned; a result that refuses the page box then fails the read with
    // its own text, the handle holding the new result.
    result->result_ = read;
    // The page box is the full image as seen from the view, whose origin is the box's upper-left
    // corner. For a 1000 x 800 image and a box from x 200 to 600 and y 100 to 400, it runs from
    // -200 to 800 across and from -100 to 700 down, so it keeps the full 1000 x 800 size. Reads
    // without a box need no shift.
    if (view_box) {
      read->set_page_bounding_box(
          Box{width - view_box->x_min, height - view_box->y_min, -view_box->x_min, -view_box->y_min});
    }
    return ASIAN_OK;
  });
}

ASIAN_API int asian_read_from_file(EngineHandle* engine, ResultHandle* result, const char* path,
                                   asian_progress_callback callback, void* callback_handle, int range_start,
                                   int range_end) {
  if (!is_live(engine)) return ASIAN_ERROR_READ;
  return run_guarded(&engine->last_error_, ASIAN_ERROR_READ, true, [&] {
    if (engine->engine_ == nullptr) throw std::string("asian_read_from_file: the engine handle holds no engine");
    if (!is_live(result, Kind::kResult)) {
      throw std::string("asian_read_from_file: the result handle is not a live result handle");
    }
    if (path == nullptr) throw std::string("asian_read_from_file: no path was given");
    // The path arrives as UTF-8 bytes and is decoded before the file is opened; the null test
    // above has to come first, since decoding reads the string.
    const std::u16string file = common::decode_utf8(path);
    ReadMonitor monitor(callback, callback_handle, range_start, range_end);
    common::BasicImage image;
    common::read_image(image, file);
    // A TIFF file without resolution tags reads as 0 dpi; it is read, as a
    // PNG or JPEG file that names no resolution is, at the resolution of an
    // image none was given to.
    const common::BasicImage none_given;
    // Each axis is replaced on its own, so a file with 300 x 0 dpi keeps its 300. Only 0 is
    // replaced: a negative resolution passes through and is refused by check_resolutions.
    const int32_t x_resolution = image.get_x_resolution() == 0 ? none_given.get_x_resolution() : image.get_x_resolution();
    const int32_t y_resolution = image.get_y_resolution() == 0 ? none_given.get_y_resolution() : image.get_y_resolution();
    check_resolutions(x_resolution, y_resolution, "asian_read_from_file");
    std::optional<common::BasicImage> at_default;
    // A second image is built over the same pixels with the corrected resolutions, by the
    // constructor that asian_read uses to wrap the host's buffer. The pixels stay with image, so
    // image must live until the read is over.
    if (x_resolution != image.get_x_resolution() || y_resolution != image.get_y_resolution()) {
      at_default.emplace(image.get_data(), image.get_width(), image.get_height(), image.get_bytes_per_row(),
                         image.get_type(), x_resolution, y_resolution);
    }
    ocr::MetaData meta_data;
    std::shared_ptr<ocr::OCRResult> read =
        engine->engine_->read(at_default ? *at_default : image, monitor.get(), &meta_data);
    if (read == nullptr) throw std::string("asian_read_from_file: the engine returned no result");
    // Assigned last, so an unreadable file, a cancelled read or a null answer from the engine
    // leaves the earlier result in the handle.
    result->result_ = std::move(read);
    return ASIAN_OK;
  });
}

ASIAN_API ResultHandle* asian_create_ocr_result(void) {
  // A failed allocation or registration gives null. The new handle holds no result, so the walkers
  // answer their fallbacks until a read fills it.
  return run_or<ResultHandle*>(nullptr, [] { return ocr::api::new_result_handle(Kind::kResult); });
}

// The two deletes are one function: either releases a live handle of
// either kind (the registry ignores anything else).
ASIAN_API void asian_delete_ocr_result(ResultHandle* result) {
  if (result == nullptr) return;
  // run_or needs a value to return, hence the 0 that nobody reads; it is used here to keep
  // exceptions, such as one from locking the registry, inside the library.
  run_or<int>(0, [&] {
    ocr::api::release_result_handle(result);
    return 0;
  });
}

ASIAN_API ResultHandle* asian_create_ressources_manager(void) {
  // The kind is fixed here for the life of the handle, so the reads refuse it as a result and the
  // walkers treat it as a bad handle.
  return run_or<ResultHandle*>(nullptr, [] { return ocr::api::new_result_handle(Kind::kRessourcesManager); });
}

ASIAN_API void asian_delete_ressources_manager(ResultHandle* manager) { asian_delete_ocr_result(manager); }

ASIAN_API int asian_get_first_page(ResultHandle* r) {
  // The walk goes page, zone, line, word, blob: each level's first call takes an identifier of the
  // level above, and its next call takes the one just returned. A host stops a level at -1, which
  // is also what a handle without a result gives.
  return id_query(r, [](const ocr::OCRResult& o) { return o.get_first_page(); });
}
ASIAN_API int asian_get_next_page(ResultHandle* r, int page) {
  return id_query(r, [page](const ocr::OCRResult& o) { return o.get_next_page(page); });
}
ASIAN_API int asian_get_first_text_zone(ResultHandle* r, int page) {
  // Results answer their first zone whatever the page; the walk answers -1
  // for a page the result does not hold, like every other walker.
  return id_query(r, [page](const ocr::OCRResult& o) { return has_page(o, page) ? o.get_first_text_zone(page) : -1; });
}
ASIAN_API int asian_get_next_text_zone(ResultHandle* r, int zone) {
  return id_query(r, [zone](const ocr::OCRResult& o) { return o.get_next_text_zone(zone); });
}
ASIAN_API int asian_get_first_line(ResultHandle* r, int zone) {
  return id_query(r, [zone](const ocr::OCRResult& o) { return o.get_first_line(zone); });
}
ASIAN_API int asian_get_next_line(ResultHandle* r, int line) {
  return id_query(r, [line](const ocr::OCRResult& o) { return o.get_next_line(line); });
}
ASIAN_API int asian_get_first_word(ResultHandle* r, int line) {
  return id_query(r, [line](const ocr::OCRResult& o) { return o.get_first_word(line); });
}
ASIAN_API int asian_get_next_word(ResultHandle* r, int word) {
  return id_query(r, [word](const ocr::OCRResult& o) { return o.get_next_word(word); });
}
ASIAN_API int asian_get_first_blob(ResultHandle* r, int word) {
  return id_query(r, [word](const ocr::OCRResult& o) { return o.get_first_blob(word); });
}
ASIAN_API int asian_get_next_blob(ResultHandle* r, int blob) {
  return id_query(r, [blob](const ocr::OCRResult& o) { return o.get_next_blob(blob); });
}
ASIAN_API int asian_get_next_alternate_blob(ResultHandle* r, int blob) {
  return id_query(r, [blob](const ocr::OCRResult& o) { return o.get_next_alternate_blob(blob); });
}
ASIAN_API int asian_get_next_alternate_word(ResultHandle* r, int word) {
  return id_query(r, [word](const ocr::OCRResult& o) { return o.get_next_alternate_word(word); });
}
ASIAN_API int asian_get_next_alternate_line(ResultHandle* r, int line) {
  return id_query(r, [line](const ocr::OCRResult& o) { return o.get_next_alternate_line(line); });
}

ASIAN_API int asian_get_bbox_page(ResultHandle* r, int page, double out[4]) {
  // Boxes reach the host as x_min, x_max, y_min, y_max, and out must have room for all four
  // doubles, as its length cannot be checked here.
  return box_query(r, out, [page](const ocr::OCRResult& o) { return o.get_global_coordinates_of_page(page); });
}
ASIAN_API int asian_get_bbox_line(ResultHandle* r, int line, double out[4]) {
  return box_query(r, out, [line](const ocr::OCRResult& o) { return o.get_global_coordinates_of_line(line); });
}
ASIAN_API int asian_get_bbox_word(ResultHandle* r, int word, double out[4]) {
  return box_query(r, out, [word](const ocr::OCRResult& o) { return o.get_global_coordinates_of_word(word); });
}
ASIAN_API int asian_get_bbox_blob(ResultHandle* r, int blob, double out[4]) {
  return box_query(r, out, [blob](const ocr::OCRResult& o) { return o.get_global_coordinates_of_blob(blob); });
}

ASIAN_API int asian_get_blob_value(ResultHandle* r, int blob, char16_t* buffer, int buffer_length) {
  // Unlike the walkers, this export reports through the error codes, so a bad handle gives
  // ASIAN_ERROR_READ and not -1 or 0. No text is stored, since a result handle has no last error.
  const ocr::OCRResult* result = result_of(r);
  if (result == nullptr) return ASIAN_ERROR_READ;
  return run_or<int>(ASIAN_ERROR_READ, [&] {
    const std::u16string& value = result->get_blob_value(blob);
    // The equal case is refused to keep room for the terminating zero: a value of 2 units needs a
    // buffer_length of at least 3. The size is cast to a signed type so that a negative
    // buffer_length compares as too small and is not converted to a huge unsigned number. On
    // refusal the buffer is left untouched.
    if (buffer == nullptr || static_cast<int64_t>(value.size()) >= buffer_length) {
      return ASIAN_ERROR_BUFFER_TOO_SMALL;
    }
    // buffer_length counts char16_t units, while memcpy counts bytes.
    std::memcpy(buffer, value.data(), value.size() * sizeof(char16_t));
    buffer[value.size()] = 0;
    return ASIAN_OK;
  });
}

ASIAN_API int asian_get_blob_point_size(ResultHandle* r, int blob) {
  // 0 stands for any failure as well as for a size the result itself gives as 0.
  return value_query<int>(r, 0, [blob](const ocr::OCRResult& o) { return o.get_blob_point_size(blob); });
}

ASIAN_API int asian_get_blob_local_proba(ResultHandle* r, int blob, double* out) {
  // A failed query writes 0.0, and the return value is 0 either way, so the outcome is seen only
  // through out.
  if (out != nullptr) {
    *out = value_query<double>(r, 0.0, [blob](const ocr::OCRResult& o) { return o.get_blob_local_proba(blob); });
  }
  return 0;
}

ASIAN_API int asian_get_blob_global_proba(ResultHandle* r, int blob, double* out) {
  if (out != nullptr) {
    *out = value_query<double>(r, 0.0, [blob](const ocr::OCRResult& o) { return o.get_blob_global_proba(blob); });
  }
  return 0;
}

ASIAN_API int asian_get_blob_font_name(ResultHandle*, int) { return 5; }

ASIAN_API int asian_is_blob_italic(ResultHandle* r, int blob) {
  // A bad handle or an unknown blob reads as 0, the same answer as for a blob without the
  // property; the two queries below work alike.
  return value_query<int>(r, 0, [blob](const ocr::OCRResult& o) { return o.is_blob_italic(blob) ? 1 : 0; });
}

ASIAN_API int asian_is_blob_underlined(ResultHandle* r, int blob) {
  return value_query<int>(r, 0, [blob](const ocr::OCRResult& o) { return o.is_blob_underlined(blob) ? 1 : 0; });
}

ASIAN_API int asian_is_blob_dropcap(ResultHandle* r, int blob) {
  return value_query<int>(r, 0, [blob](const ocr::OCRResult& o) { return o.is_blob_dropcap(blob) ? 1 : 0; });
}

ASIAN_API int asian_which_text_direction(ResultHandle* r, int zone) {
  return value_query<int>(r, 3, [zone](const ocr::OCRResult& o) {
    const int32_t direction = o.get_text_direction(zone);
    // Anything other than 1 or 2 is folded into 3, which is also the fallback for a failed query,
    // so a host only ever sees 1, 2 or 3.
    return direction == 1 || direction == 2 ? static_cast<int>(direction) : 3;
  });
}

}  // extern "C"

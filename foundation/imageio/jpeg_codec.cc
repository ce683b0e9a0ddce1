// JPEG files through libjpeg (API 6.2 as libjpeg-turbo provides it): the only
// file that includes libjpeg's headers.
//
// libjpeg reports a fatal error by calling the error manager's error_exit,
// which must not return. Ours records the message and longjmps back. The
// jump never crosses a C++ frame: every libjpeg call is made from one of the
// small C-style step functions below, each of which does its own setjmp,
// holds no object with a destructor and keeps all state in a session
// struct owned by the caller (so no local of the jumping function is read
// after the jump). The step functions return 0 on success and 1 after a
// failure; the C++ reader turns that into an exception once control is back
// in its own frame, where the session guard destroys the decompressor and
// the file is closed.
//
// libjpeg only warns on a file that ends early or on corrupt entropy data
// and then fills the rest of the image with grey; those warnings are
// treated as errors here, so a truncated or corrupt file is refused.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <limits>
#include <string>

#include "foundation/imageio/file_access.h"
#include "foundation/imageio/image_files.h"

namespace common {
namespace {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  void (*standard_emit)(j_common_ptr, int);
  std::jmp_buf jump;
  int code;
  char text[JMSG_LENGTH_MAX];
};

struct JpegSession {
  jpeg_decompress_struct info;
  JpegErrorManager error;
  bool created;
};

// Warnings that mean the pixels after them are made up.
bool is_data_loss_warning(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
         code == JWRN_MUST_RESYNC;
}

void record_and_jump(j_common_ptr info) {
  JpegErrorManager* error = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->output_message)(info);
  error->code = info->err->msg_code;
  (*info->err->format_message)(info, error->text);
  std::longjmp(error->jump, 1);
}

void on_error_exit(j_common_ptr info) { record_and_jump(info); }

void on_emit_message(j_common_ptr info, int level) {
  if (level < 0 && is_data_loss_warning(info->err->msg_code)) record_and_jump(info);
  reinterpret_cast<JpegErrorManager*>(info->err)->standard_emit(info, level);
}

// Creates the decompressor, reads the header and settles the output form.
int jpeg_step_header(JpegSession* session, std::FILE* file) {
  if (setjmp(session->error.jump) != 0) return 1;
  jpeg_create_decompress(&session->info);
  session->created = true;
  jpeg_stdio_src(&session->info, file);
  jpeg_read_header(&session->info, TRUE);
  if (session->info.out_color_space != JCS_RGB && session->info.out_color_space != JCS_GRAYSCALE) {
    session->info.out_color_space = JCS_RGB;
  }
  jpeg_calc_output_dimensions(&session->info);
  return 0;
}

int jpeg_step_start(JpegSession* session) {
  if (setjmp(session->error.jump) != 0) return 1;
  jpeg_start_decompress(&session->info);
  return 0;
}

// Reads every scan line into the rows of the growing image.
int jpeg_step_scanlines(JpegSession* session, internal::GrowingImage* rows) {
  if (setjmp(session->error.jump) != 0) return 1;
  while (session->info.output_scanline < session->info.output_height) {
    JSAMPROW row = rows->next_row();
    if (row == nullptr || jpeg_read_scanlines(&session->info, &row, 1) != 1) {
      std::fputs("ERROR READ !!!\n", stdout);
      session->error.code = -1;
      std::snprintf(session->error.text, sizeof session->error.text, "%s",
                    "a scan line could not be read");
      return 1;
    }
  }
  return 0;
}

int jpeg_step_finish(JpegSession* session) {
  if (setjmp(session->error.jump) != 0) return 1;
  jpeg_finish_decompress(&session->info);
  return 0;
}

class SessionGuard {
 public:
  explicit SessionGuard(JpegSession& session) : session_(session) {}
  ~SessionGuard() {
    if (session_.created) jpeg_destroy_decompress(&session_.info);
  }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

 private:
  JpegSession& session_;
};

[[noreturn]] void throw_codec_failure(const JpegSession& session, const std::string& name) {
  throw std::string("Image: Error occured while processing jpeg image " + name + " : " +
                    session.error.text + " (error code : " + std::to_string(session.error.code) +
                    ").");
}

// What the decoder may hold besides the rows it hands out: the coefficient
// buffers of a progressive or multi-scan file grow with the image, 128 bytes
// an 8 x 8 block of a component. A Huffman-coded block costs at least one
// bit of the file, so the file's size bounds what a real file can need; a
// fixed allowance covers the row buffers of the widest image.
long decoder_memory_bound(std::FILE* file) {
  constexpr long kAllowance = 32L << 20;
  constexpr long kBytesPerFileByte = 8 * 128;
  long size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0 || size < 0) size = 0;
  constexpr long kMax = std::numeric_limits<long>::max();
  if (size > (kMax - kAllowance) / kBytesPerFileByte) return kMax;
  return kAllowance + size * kBytesPerFileByte;
}

int32_t density_to_dpi(unsigned density, unsigned unit) {
  // Unit 2 is dots per centimetre; 1 (inch) and 0 (no unit) are kept as they are.
  return unit == 2 ? static_cast<int32_t>(density * 2.54) : static_cast<int32_t>(density);
}

}  // namespace

void read_jpeg(BasicImage& target, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  internal::FileHandle file = internal::open_image_file(name, "rb");
  if (!file) throw std::string("Image: Could not open incoming jpeg image " + name);

  // Zero-filled, so that destroying a decompressor whose creation failed is harmless.
  JpegSession session{};
  session.info.err = jpeg_std_error(&session.error.pub);
  session.error.standard_emit = session.error.pub.emit_message;
  session.error.pub.error_exit = on_error_exit;
  session.error.pub.emit_message = on_emit_message;
  SessionGuard guard(session);
  // Taken before the codec starts reading the file.
  const long memory_bound = decoder_memory_bound(file.get());

  if (jpeg_step_header(&session, file.get()) != 0) throw_codec_failure(session, name);
  const jpeg_decompress_struct& info = session.info;
  const int32_t type = info.out_color_space == JCS_GRAYSCALE ? kGreyImage : kColourImage;
  if ((type == kGreyImage) != (info.output_components == 1)) {
    throw std::string("Image: jpeg image " + name + " has an unexpected number of components");
  }
  if (info.output_width > static_cast<JDIMENSION>(std::numeric_limits<int32_t>::max()) ||
      info.output_height > static_cast<JDIMENSION>(std::numeric_limits<int32_t>::max()) ||
      static_cast<int64_t>(info.output_width) * info.output_components * info.output_height >
          std::numeric_limits<int32_t>::max()) {
    throw std::string("Image: jpeg image " + name + " is too large");
  }
  session.info.mem->max_memory_to_use = memory_bound;
  if (jpeg_step_start(&session) != 0) throw_codec_failure(session, name);

  // A file without a JFIF segment carries no density at all (the codec then
  // reports 1 x 1): like a PNG without pHYs, the image keeps its resolution.
  const int32_t x_dpi = info.saw_JFIF_marker ? density_to_dpi(info.X_density, info.density_unit)
                                              : target.get_x_resolution();
  const int32_t y_dpi = info.saw_JFIF_marker ? density_to_dpi(info.Y_density, info.density_unit)
                                              : target.get_y_resolution();
  // Rows are committed as they decode: the header's size is only a claim.
  internal::GrowingImage rows(static_cast<int32_t>(info.output_height),
                              static_cast<int32_t>(info.output_width), type, x_dpi, y_dpi);
  if (info.output_height > 0 && jpeg_step_scanlines(&session, &rows) != 0) {
    throw_codec_failure(session, name);
  }
  if (jpeg_step_finish(&session) != 0) throw_codec_failure(session, name);
  rows.finish_into(target);
}

}  // namespace common

/*
 * prepro.h: the C interface of the preprocessing library (libprepro.so, the
 * stand-in for "prepro.dll"): allocator setters, binarisation, deskewing of
 * bilevel and of grey or colour pages, despeckling and rule removal.
 *
 * Conventions of every function here:
 *   - bilevel buffers hold rows of bytes_per_row bytes, column x at bit
 *     7 - (x mod 8) of byte x / 8, 1 = black; bytes_per_row must be at least
 *     ceil(width / 8);
 *   - grey and colour buffers hold rows of width * channels bytes (channels 1
 *     or 3, R G B), 0 = black, 255 = white;
 *   - functions that return int answer PREPRO_OK or a negative PREPRO_ERROR_*
 *     code; on an error the output buffers hold no defined result (but no
 *     byte outside them is written);
 *   - heights and widths are at most PREPRO_MAX_SIDE;
 *   - every allocation goes through the hooks last handed to the
 *     prepro_redefine_* setters (the C run time's routines until then). A hook
 *     is called with its own arguments followed by the default routine.
 * Nothing here throws or keeps a pointer to the caller's data after it
 * returns, except the line-removal state, which refers to its buffer until
 * lrm_exit. A handle or state that is null or does not carry this library's
 * mark is refused with PREPRO_ERROR_ARGUMENT; it must at least point to
 * readable memory of a state's size.
 */
#ifndef PLATFORM_PREPRO_PREPRO_H_
#define PLATFORM_PREPRO_PREPRO_H_

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PREPRO_API __attribute__((visibility("default")))
#else
#define PREPRO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The longest side, in pixels, of a page that any function here takes; a
 * larger height or width (given or resulting from a turn) is refused with
 * PREPRO_ERROR_ARGUMENT, so that no index computation can overflow. */
enum { PREPRO_MAX_SIDE = 1 << 30 };

enum {
  PREPRO_OK = 0,
  PREPRO_ERROR_ARGUMENT = -1,  /* null pointer, negative or inconsistent size */
  PREPRO_ERROR_MEMORY = -2,    /* an allocation hook returned null */
  PREPRO_ERROR_ROW = -3        /* the row callback delivered no row */
};

/* Byte offsets of the caller-set fields of the line-removal state: minimum
 * rule length and maximum rule thickness (pixels, 32-bit signed) of the
 * horizontal and of the vertical pass. */
enum {
  PREPRO_LRM_HORZ_MIN_LENGTH_OFFSET = 36,
  PREPRO_LRM_HORZ_MAX_THICKNESS_OFFSET = 40,
  PREPRO_LRM_VERT_MIN_LENGTH_OFFSET = 60,
  PREPRO_LRM_VERT_MAX_THICKNESS_OFFSET = 64
};

/* ---- Allocator setters ------------------------------------------------ */
typedef void* (*prepro_default_malloc_fn)(size_t size);
typedef void* (*prepro_default_realloc_fn)(void* block, size_t size);
typedef void (*prepro_default_free_fn)(void* block);
typedef void* (*prepro_default_aligned_malloc_fn)(size_t size, size_t alignment);
typedef void* (*prepro_default_gpu_malloc_fn)(size_t size);

typedef void* (*prepro_malloc_hook_fn)(size_t size, prepro_default_malloc_fn next);
typedef void* (*prepro_realloc_hook_fn)(void* block, size_t size, prepro_default_realloc_fn next);
typedef void (*prepro_free_hook_fn)(void* block, prepro_default_free_fn next);
typedef void* (*prepro_aligned_malloc_hook_fn)(size_t size, size_t alignment,
                                               prepro_default_aligned_malloc_fn next);
typedef void (*prepro_aligned_free_hook_fn)(void* block, prepro_default_free_fn next);
/* The graphics-device hooks have table entries of these types, but this
 * library allocates nothing on a device and exports no setter for them. */
typedef void* (*prepro_gpu_malloc_hook_fn)(size_t size, prepro_default_gpu_malloc_fn next);
typedef void (*prepro_gpu_free_hook_fn)(void* block, prepro_default_free_fn next);

/* Each stores its hook (null restores the C run time's routine). */
PREPRO_API void prepro_redefine_malloc(prepro_malloc_hook_fn hook);
PREPRO_API void prepro_redefine_realloc(prepro_realloc_hook_fn hook);
PREPRO_API void prepro_redefine_free(prepro_free_hook_fn hook);
PREPRO_API void prepro_redefine_aligned_malloc(prepro_aligned_malloc_hook_fn hook);
PREPRO_API void prepro_redefine_aligned_free(prepro_aligned_free_hook_fn hook);

/* ---- Row source --------------------------------------------------------
 * Called with next = 0 for the first row and next != 0 for each following
 * one; it copies width * channels bytes of that row into row and returns 0,
 * or returns non-zero when it has no such row. */
typedef int (*prepro_row_callback_fn)(void* context, int next, unsigned char* row);

/* ---- Binarisation ------------------------------------------------------
 * bi_setup returns a handle (null when out of memory) that the setters tune
 * and bi_upset releases. threshold: 0 for the default sensitivity, else the
 * weight of the local contrast, in 1/256 (larger makes less ink); smoothing:
 * 0 for none, else a 3 x 3 median filter before thresholding; contrast: 0 for
 * the default (16), else how many grey levels below the surrounding paper a
 * pixel must lie at least to be ink. bi_gradl_do reads rows 0 .. y_end - 1 of a page of width
 * columns and channels bytes a pixel through the handle's callback and writes
 * the bilevel image of columns x_begin .. x_end - 1 and rows y_begin ..
 * y_end - 1 into out: (y_end - y_begin) rows of 4 * ceil((x_end - x_begin) /
 * 32) bytes. */
PREPRO_API void* bi_setup(prepro_row_callback_fn read_row);
PREPRO_API int bi_set_thresh(void* handle, unsigned char threshold);
PREPRO_API int bi_set_smooth(void* handle, unsigned char smoothing);
PREPRO_API int bi_set_contrast(void* handle, unsigned char contrast);
PREPRO_API int bi_gradl_do(void* handle, void* context, int channels, int width, int x_begin,
                           int x_end, int y_begin, int y_end, unsigned char* out);
PREPRO_API int bi_upset(void* handle);

/* ---- Deskewing ---------------------------------------------------------
 * A skew is reported as (sine, cosine) of the angle of the text lines, in
 * 1/65536 (a line rising towards the right has a negative angle, rows
 * counting downwards), searched within +-5 degrees; (0, 65536) when none is
 * found. The turned page is the bounding box of the turned source. */
PREPRO_API int skbitmap_mem(const unsigned char* bits, int height, int width, int bytes_per_row,
                            int32_t* a, int32_t* b, int32_t* new_height, int32_t* new_width);
/* Draws the bilevel page turned to undo the skew (a, b) into out, which holds
 * new_height rows of new_bytes_per_row bytes; flags must be 0. */
PREPRO_API int skrotbmp_mem(int32_t a, int32_t b, const unsigned char* bits, int height, int width,
                            int bytes_per_row, unsigned char* out, int new_height, int new_width,
                            int new_bytes_per_row, int flags);
/* Measures the skew of a grey (channels 1) or colour (channels 3) page read
 * through read_row. */
PREPRO_API int sk_color_mem(prepro_row_callback_fn read_row, void* context, int channels,
                            int height, int width, int32_t* p, int32_t* q);
/* The size of the page turned to undo (p, q). */
PREPRO_API int skrotdim(int32_t p, int32_t q, int height, int width, int32_t* new_height,
                        int32_t* new_width);
/* Turns a grey or colour page in place: pixels holds the source (height rows
 * of width * channels bytes) and receives the turned page (new_height rows of
 * new_width * channels bytes), so it must hold the larger of the two;
 * uncovered pixels get the channels bytes of background; flags must be 0. */
PREPRO_API int skrotimg_bg_mem(int32_t p, int32_t q, int channels, unsigned char* pixels,
                               int height, int width, const unsigned char* background,
                               int new_height, int new_width, int flags);

/* ---- Despeckling -------------------------------------------------------
 * Removes the 8-connected black components whose bounding box fits in
 * speck_size x speck_size pixels. despeckl_c_mem keeps such a speck when a
 * larger component lies within keep_distance white pixels of it (dots and
 * marks beside strokes). */
PREPRO_API int despeckl_mem(unsigned char* bits, int height, int width, int bytes_per_row,
                            int speck_size);
PREPRO_API int despeckl_c_mem(unsigned char* bits, int height, int width, int bytes_per_row,
                              int speck_size, int keep_distance);

/* ---- Rule removal ------------------------------------------------------
 * lrm_init_mem returns a state over the caller's bilevel buffer (null when
 * out of memory or for a null buffer); the caller then sets the fields at the
 * PREPRO_LRM_*_OFFSET offsets. A pass removes the black runs at least the
 * minimum length long that form bands no thicker than the maximum thickness
 * (further capped by max_thickness when it is above 0), and keeps the pixels
 * of the band where a stroke crosses it (ink just above and just below).
 * lrm_exit releases the state. */
PREPRO_API void* lrm_init_mem(unsigned char* bits, uint16_t height, uint16_t width,
                              uint16_t bytes_per_row);
PREPRO_API int lrm_do_horz(void* state, int max_thickness);
PREPRO_API int lrm_do_vert(void* state, int max_thickness);
PREPRO_API int lrm_exit(void* state);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_PREPRO_PREPRO_H_ */

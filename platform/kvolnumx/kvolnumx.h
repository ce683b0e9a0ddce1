/*
 * kvolnumx.h: the C interface of the outside single-character engine library
 * (libkvolnumx.so, the stand-in for "kvolnumx.dll"): reading and releasing a
 * dictionary, making and ending an engine over it, recognising one character
 * image, and recognising a page into an output buffer of lines of characters.
 *
 * Conventions of every function here:
 *   - images are compact bilevel pixels: rows of bytes_per_row bytes, column x
 *     at bit 7 - (x mod 8) of byte x / 8, 1 = black, bytes_per_row at least
 *     ceil(width / 8); the image record's last field must be
 *     KVOLNUMX_IMAGE_MAGIC;
 *   - a character code is a 16-bit code of the dictionary's code page (JIS
 *     X 0208 row and cell, KSC, GB or BIG5, lead byte high), a score is
 *     10000 minus the template distance, at least 1 for a candidate that is
 *     given; a score of 0 ends a candidate list;
 *   - every function answers KVOLNUMX_OK or a negative KVOLNUMX_ERROR_* code,
 *     writes nothing outside the buffers it is given, never throws and keeps
 *     no pointer to the caller's data after it returns.
 * One dictionary may serve several engines; an engine serves one thread at a
 * time. A dictionary must outlive its engines.
 */
#ifndef PLATFORM_KVOLNUMX_KVOLNUMX_H_
#define PLATFORM_KVOLNUMX_KVOLNUMX_H_

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define KVOLNUMX_API __attribute__((visibility("default")))
#else
#define KVOLNUMX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
  KVOLNUMX_OK = 0,
  KVOLNUMX_ERROR_ARGUMENT = -1,      /* a null pointer, or a handle this library did not make */
  KVOLNUMX_ERROR_FILE = -2,          /* the dictionary file cannot be opened or read */
  KVOLNUMX_ERROR_FORMAT = -3,        /* the dictionary file is not one of ours, or is truncated */
  KVOLNUMX_ERROR_IMAGE = -4,         /* an image or area record that does not describe a bilevel image */
  KVOLNUMX_ERROR_MEMORY = -5,        /* an allocation failed */
  KVOLNUMX_ERROR_BUFFER = -6         /* the output buffer cannot hold even its header */
};

/* The last field of an image record. */
#define KVOLNUMX_IMAGE_MAGIC 33u
/* The candidates a page entry holds (the output header's slot count). */
#define KVOLNUMX_PAGE_CANDIDATES 8u

/* 32 bytes, little-endian, no padding. */
typedef struct KvolnumxImage {
  uint64_t first_row; /* address of row 0 */
  uint32_t bytes_per_row;
  uint32_t width;
  uint32_t height;
  uint32_t x_resolution;
  uint32_t y_resolution;
  uint32_t magic; /* KVOLNUMX_IMAGE_MAGIC */
} KvolnumxImage;

/* The part of the image to read: it must lie inside the image. */
typedef struct KvolnumxArea {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
} KvolnumxArea;

/*
 * Reads the dictionary file at path (UTF-16, null-terminated) and leaves it
 * in *dictionary; *dictionary is left null on any failure.
 */
KVOLNUMX_API int32_t Olvu_ore_dic_read_base_wc(const uint16_t* path, void** dictionary);

/* Makes a new engine over the dictionary in *engine. */
KVOLNUMX_API int32_t Olvu_ore_init(void* dictionary, void** engine);

/*
 * Recognises the area of the image as one character: up to max_candidates
 * (at most 8) pairs best first into codes and scores, the rest left as they
 * were. mode is accepted and not used.
 */
KVOLNUMX_API int32_t Olvu_ore_one_character_recognition(void* engine, const KvolnumxImage* image,
                                                        const KvolnumxArea* area, int32_t mode, uint16_t* codes,
                                                        uint16_t* scores, int32_t max_candidates);

/*
 * Recognises the area of the page: connected components grouped into lines
 * (rows, or columns from right to left when vertical is 1) of characters.
 * The output buffer of buffer_words 32-bit words, little-endian 16-bit
 * fields: at byte 2 the line count L, at 14 the slot count A (8), from 24
 * L line records of 16 bytes (byte 0: the line's character count), then the
 * character entries of every line in order, each 24 + 4 A bytes: x, y,
 * width, height at bytes 0, 2, 4, 6, then A (code, score) pairs. Lines that
 * would not fit are left out. *has_result is set to 1 when the buffer holds
 * a result (also one of no line), left as it was otherwise. options and
 * reserved are accepted and not used.
 */
KVOLNUMX_API int32_t Olvu_ore_recognition(void* engine, const KvolnumxImage* image, const KvolnumxArea* area,
                                          uint32_t* buffer, uint64_t buffer_words, uint64_t* has_result,
                                          uint16_t vertical, uint16_t options, void* reserved);

/* Ends the engine in *engine; *engine is left as it was. */
KVOLNUMX_API int32_t Olvu_ore_term(void** engine);

/* Releases the dictionary in *dictionary (null is accepted and does nothing). */
KVOLNUMX_API int32_t Olvu_ore_dic_term_base(void** dictionary);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_KVOLNUMX_KVOLNUMX_H_ */

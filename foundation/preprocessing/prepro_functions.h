// common::PreproFunctions: the table of the preprocessing library's 30
// functions, through which the preprocessing images call it. The table is
// filled by the engine adapters (loaded from "prepro.dll" or handed over by
// the host, in the same layout: 30 pointer-sized entries, 240 bytes); the
// images only read it. An entry is null when the library does not export the
// function; require_prepro_entry turns a null entry that is about to be
// called into an error that names it.
#ifndef FOUNDATION_PREPROCESSING_PREPRO_FUNCTIONS_H_
#define FOUNDATION_PREPROCESSING_PREPRO_FUNCTIONS_H_

#include <cstddef>
#include <string>

#include "platform/prepro/prepro.h"

namespace common {

// The resampling entries are carried in the table but never called.
using PreproUnusedFn = void (*)();

struct PreproFunctions {
  void (*prepro_redefine_malloc)(prepro_malloc_hook_fn) = nullptr;
  void (*prepro_redefine_realloc)(prepro_realloc_hook_fn) = nullptr;
  void (*prepro_redefine_free)(prepro_free_hook_fn) = nullptr;
  void (*prepro_redefine_aligned_malloc)(prepro_aligned_malloc_hook_fn) = nullptr;
  void (*prepro_redefine_aligned_free)(prepro_aligned_free_hook_fn) = nullptr;
  void (*prepro_redefine_gpu_malloc)(prepro_gpu_malloc_hook_fn) = nullptr;
  void (*prepro_redefine_gpu_free)(prepro_gpu_free_hook_fn) = nullptr;
  decltype(&::bi_setup) bi_setup = nullptr;
  decltype(&::bi_set_thresh) bi_set_thresh = nullptr;
  decltype(&::bi_set_smooth) bi_set_smooth = nullptr;
  decltype(&::bi_set_contrast) bi_set_contrast = nullptr;
  decltype(&::bi_gradl_do) bi_gradl_do = nullptr;
  decltype(&::bi_upset) bi_upset = nullptr;
  decltype(&::skbitmap_mem) skbitmap_mem = nullptr;
  decltype(&::skrotbmp_mem) skrotbmp_mem = nullptr;
  decltype(&::despeckl_c_mem) despeckl_c_mem = nullptr;
  decltype(&::despeckl_mem) despeckl_mem = nullptr;
  decltype(&::lrm_init_mem) lrm_init_mem = nullptr;
  decltype(&::lrm_do_horz) lrm_do_horz = nullptr;
  decltype(&::lrm_do_vert) lrm_do_vert = nullptr;
  decltype(&::lrm_exit) lrm_exit = nullptr;
  PreproUnusedFn bilinear_bitonal = nullptr;
  PreproUnusedFn bicubic_bitonal = nullptr;
  PreproUnusedFn bilinear_grey = nullptr;
  PreproUnusedFn bicubic_grey = nullptr;
  PreproUnusedFn bilinear_rgb = nullptr;
  PreproUnusedFn bicubic_rgb = nullptr;
  decltype(&::sk_color_mem) sk_color_mem = nullptr;
  decltype(&::skrotdim) skrotdim = nullptr;
  decltype(&::skrotimg_bg_mem) skrotimg_bg_mem = nullptr;
};

inline constexpr std::size_t kPreproFunctionCount = 30;

// The exported names of the entries, in table order.
inline constexpr const char* kPreproFunctionNames[kPreproFunctionCount] = {
    "prepro_redefine_malloc", "prepro_redefine_realloc", "prepro_redefine_free",
    "prepro_redefine_aligned_malloc", "prepro_redefine_aligned_free", "prepro_redefine_gpu_malloc",
    "prepro_redefine_gpu_free", "bi_setup", "bi_set_thresh", "bi_set_smooth", "bi_set_contrast",
    "bi_gradl_do", "bi_upset", "skbitmap_mem", "skrotbmp_mem", "despeckl_c_mem", "despeckl_mem",
    "lrm_init_mem", "lrm_do_horz", "lrm_do_vert", "lrm_exit", "bilinear_bitonal", "bicubic_bitonal",
    "bilinear_grey", "bicubic_grey", "bilinear_rgb", "bicubic_rgb", "sk_color_mem", "skrotdim",
    "skrotimg_bg_mem"};

// The table is filled entry by entry and copied whole as 30 pointer-sized
// slots, so its layout must be exactly that.
static_assert(sizeof(PreproFunctions) == kPreproFunctionCount * sizeof(void*));
static_assert(offsetof(PreproFunctions, bi_setup) == 7 * sizeof(void*));
static_assert(offsetof(PreproFunctions, lrm_exit) == 20 * sizeof(void*));
static_assert(offsetof(PreproFunctions, sk_color_mem) == 27 * sizeof(void*));
static_assert(offsetof(PreproFunctions, skrotimg_bg_mem) == 29 * sizeof(void*));

// Throws the std::string "preprocessing function <name> is missing" when
// entry is null (or table is).
template <class Fn>
Fn require_prepro_entry(const PreproFunctions* table, Fn PreproFunctions::*entry, const char* name) {
  if (table == nullptr) throw std::string("preprocessing functions are not loaded");
  Fn fn = table->*entry;
  if (fn == nullptr) throw std::string("preprocessing function ") + name + " is missing";
  return fn;
}

}  // namespace common

#endif  // FOUNDATION_PREPROCESSING_PREPRO_FUNCTIONS_H_

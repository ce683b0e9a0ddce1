// Where segmentors get the preprocessing library's function table from.
//
// The table is loaded by the engine adapters, which sit above the
// segmentation; the code that sets up the library hands this module the
// function that gives it (ocr::load_prepro_library). Until then segmentors
// get no table.
#ifndef SEGMENTATION_SEGMENTOR_PREPRO_SOURCE_H_
#define SEGMENTATION_SEGMENTOR_PREPRO_SOURCE_H_

#include "foundation/preprocessing/prepro_functions.h"

namespace ocr_asian {

using PreproTableSource = const common::PreproFunctions* (*)();

// Process-wide; null forgets the source.
void set_prepro_table_source(PreproTableSource source);
// The table of the source (which may throw, for a library that cannot be
// loaded), or null when no source was given.
const common::PreproFunctions* prepro_table_from_source();

}  // namespace ocr_asian

#endif  // SEGMENTATION_SEGMENTOR_PREPRO_SOURCE_H_

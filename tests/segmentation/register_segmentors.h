// Registers the two segmentor records for these tests (the library's
// registry table does it for engine files).
#ifndef TESTS_SEGMENTATION_REGISTER_SEGMENTORS_H_
#define TESTS_SEGMENTATION_REGISTER_SEGMENTORS_H_

#include "segmentation/records/segmentor_records.h"
#include "serialization/loader_catalogue.h"

namespace segmentation_test {

inline void register_segmentors() {
  using ocr_asian::TextSegmentor;
  vesk_serialization::add_resource_class<TextSegmentor, ocr_asian::NearestNeighborSegmentor>();
  vesk_serialization::add_resource_class<TextSegmentor, ocr::FittedSegmentor>();
}

}  // namespace segmentation_test

#endif  // TESTS_SEGMENTATION_REGISTER_SEGMENTORS_H_

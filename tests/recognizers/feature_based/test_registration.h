// Registers the classes of this folder's records for the tests (the
// engine's registry table names the same pairs).
#ifndef TESTS_RECOGNIZERS_FEATURE_BASED_TEST_REGISTRATION_H_
#define TESTS_RECOGNIZERS_FEATURE_BASED_TEST_REGISTRATION_H_

#include "recognizers/feature_based/recognizer_records.h"
#include "serialization/loader_catalogue.h"

namespace fixtures {

// Adds the recognizer under each of its three bases, and the cache under its one, to the loader
// catalogue, so it has to run before a record naming one of these pairs is read.
inline void register_test_classes() {
  using ocr::ComputationChache;
  using ocr::FeatureBasedSingleCharRecognizer;
  using vesk_serialization::add_resource_class;
  const char* name = FeatureBasedSingleCharRecognizer::kClassName;
  // The last argument is the base name as a record spells it. It has to agree with the base type
  // given as template argument, which is the type the reader asks for.
  add_resource_class<ocr::SingleCharRecognizer, FeatureBasedSingleCharRecognizer>(name, "SingleCharRecognizer");
  add_resource_class<ocr::OCREngine, FeatureBasedSingleCharRecognizer>(name, "OCREngine");
  add_resource_class<ocr::SingleCharRecognizerFromFeatureVec, FeatureBasedSingleCharRecognizer>(
      name, "SingleCharRecognizerFromFeatureVec");
  add_resource_class<ocr::DoubleVectorCompressor, ComputationChache>(ComputationChache::kClassName,
                                                                     ocr::DoubleVectorCompressor::kClassName);
}

}  // namespace fixtures

#endif  // TESTS_RECOGNIZERS_FEATURE_BASED_TEST_REGISTRATION_H_

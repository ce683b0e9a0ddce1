// The resource record of ocr::FittedSingleCharRecognizer2 (registry pair
// "FittedSingleCharRecognizer2" for "SingleCharRecognizer"), both forms; the
// version is not looked at: "sub_recognizer" (polymorphic), then
// "has_a_solution" and "is_best_solution" (logistic functions, "a" and "b").
//
// The wrapped recognizer is what every operation works through, so a record
// with an empty class-name pair for it is refused as it is read rather than
// at the first recognition.
#ifndef RECOGNIZERS_FITTED_FITTED_RECORDS_H_
#define RECOGNIZERS_FITTED_FITTED_RECORDS_H_

#include <cstdint>
#include <memory>

#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "serialization/shared_records.h"

template <>
struct vesk_serialization::Record<ocr::FittedSingleCharRecognizer2> {
  template <class Reader>
  static void read(Reader& reader, ocr::FittedSingleCharRecognizer2& recognizer, uint32_t version) {
    std::shared_ptr<ocr::SingleCharRecognizer> sub;
    reader.read_polymorphic_element("sub_recognizer", sub);
    if (!sub) {
      throw "error in serialization of FittedSingleCharRecognizer2 : the record names no sub_recognizer";
    }
    recognizer.set_sub_recognizer(std::move(sub));
    reader.read_body("has_a_solution", recognizer.has_a_solution());
    reader.read_body("is_best_solution", recognizer.is_best_solution());
  }
};

#endif  // RECOGNIZERS_FITTED_FITTED_RECORDS_H_

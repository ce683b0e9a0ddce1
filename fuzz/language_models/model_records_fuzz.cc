// libFuzzer target: a language model as an engine file names it, its
// adapter and the model's record read through the registry. The first byte
// picks the form (bit 0: XML); the rest is the file. A model that reads is
// cloned and asked for its first arc weight-free operations.
#include <cstddef>
#include <cstdint>

#include "foundation/core/exceptions.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/combination/single_char_combination_model.h"
#include "language_models/model/language_model.h"
#include "language_models/special_chars/special_chars_model.h"
#include "language_models/typographical/typographical_model.h"
#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using ocr::LanguageModel;
  using ocr::LanguageModelImpl;
  vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::TypographicalModel>>();
  vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::SpecialCharsModel>>();
  vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::BigramModel>>();
  vesk_serialization::add_resource_class<LanguageModel, LanguageModelImpl<ocr::SingleCharCombinationModel>>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const common::ResourceForm form = (data[0] & 1) != 0 ? common::ResourceForm::kXml : common::ResourceForm::kBinary;
  common::FileReadBuffer buffer(data + 1, size - 1);
  try {
    auto root = common::read_resource_root<ocr::LanguageModel>(buffer, form, "language_model");
    if (root != nullptr) {
      const auto copy = root->clone(false);
      copy->set_mode(1);
      copy->reset();
      copy->initial_node();
    }
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  return 0;
}

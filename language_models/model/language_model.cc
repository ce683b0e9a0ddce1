// The one failure of the language-model adapter itself.
#include "language_models/model/language_model.h"

namespace ocr::internal {

void throw_missing_model(const char* adapter_name) {
  throw std::string(adapter_name) + ": no language model was read for this adapter (originalGraph is null)";
}

}  // namespace ocr::internal

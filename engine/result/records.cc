// The names of the engine kinds.
#include "engine/result/records.h"

namespace ocr {

std::string engine_kind_name(int32_t kind) {
  switch (kind) {
    case kEngineVesk: return "VESK engine";
    case kEngineCorvane: return "CORVANE engine";
    case kEngineKov: return "KOV engine";
    case kEngineOldVesk: return "OLD_VESK engine";
    case kEngineVeskRnn: return "VESK_RNN";
    default: return "UNKNOWN engine";
  }
}

}  // namespace ocr

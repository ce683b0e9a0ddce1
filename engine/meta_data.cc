// ocr::MetaData.
#include "engine/meta_data.h"

namespace ocr {

void MetaData::add_time_results(const MetaData& other, const std::string& suffix) {
  // Appending to the list being iterated would invalidate the loop's end iterator, so a
  // self-append reads from a separate copy.
  if (&other == this) {
    const MetaData copy(other);
    add_time_results(copy, suffix);
    return;
  }
  reserve(size() + other.size());
  for (const common::TimeResult& t : other) push_back(common::TimeResult{t.duration, t.name + "_" + suffix});
}

}  // namespace ocr

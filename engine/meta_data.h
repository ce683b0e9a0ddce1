// ocr::MetaData: what one read reports besides its result, the timings of
// its stages in the order they ended.
#ifndef ENGINE_META_DATA_H_
#define ENGINE_META_DATA_H_

#include <string>
#include <vector>

#include "foundation/core/timer.h"

namespace ocr {

class MetaData : public std::vector<common::TimeResult> {
 public:
  virtual ~MetaData() = default;
  virtual std::string get_class_name() const { return "MetaData"; }

  // Appends a copy of every timing of other, each renamed "<name>_<suffix>",
  // as a read does with the timings of an engine it delegated to.
  void add_time_results(const MetaData& other, const std::string& suffix);
};

}  // namespace ocr

#endif  // ENGINE_META_DATA_H_

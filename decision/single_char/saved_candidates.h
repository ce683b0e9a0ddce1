// ocr::SavedCandidates: a copy of a recognizer's answer that outlives the
// recognizer's next recognition. A start point keeps the answer of its last
// growing try this way, so that the cut (which reads with the same
// recognizer) cannot change what the latin, recovery and fallback steps see.
#ifndef DECISION_SINGLE_CHAR_SAVED_CANDIDATES_H_
#define DECISION_SINGLE_CHAR_SAVED_CANDIDATES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/single_blob_result.h"

namespace ocr {

class SavedCandidates : public SingleBlobResult {
 public:
  // What the blob writers read of an alternative.
  struct Candidate {
    std::u16string value;
    int point_size = 10;
    double global_proba = 0.0;
    double local_proba = 0.0;
    bool rotated = false;
  };

  // Copies every alternative of source, in its order, and its best
  // probability. Boxes and font codes are not kept (not every result has
  // them, and no blob writer reads them).
  void assign(const SingleBlobResult& source) {
    candidates_.clear();
    for (int32_t a = source.get_first_alternative(); a >= 0; a = source.get_next_alternative(a)) {
      candidates_.push_back({source.get_alternative_value(a), source.get_alternative_point_size(a),
                             source.get_alternative_global_proba(a), source.get_alternative_local_proba(a),
                             source.is_alternative_rotated(a)});
    }
    best_proba_ = source.get_best_proba();
  }
  const std::vector<Candidate>& candidates() const { return candidates_; }

  int32_t get_first_alternative() const override { return candidates_.empty() ? -1 : 0; }
  int32_t get_next_alternative(const int32_t& id) const override {
    return id >= 0 && static_cast<size_t>(id) + 1 < candidates_.size() ? id + 1 : -1;
  }
  Box get_alternative_box(const int32_t&) const override { return Box{}; }
  const std::u16string& get_alternative_value(const int32_t& id) const override { return candidates_.at(id).value; }
  int get_alternative_point_size(const int32_t& id) const override { return candidates_.at(id).point_size; }
  double get_alternative_global_proba(const int32_t& id) const override { return candidates_.at(id).global_proba; }
  double get_alternative_local_proba(const int32_t& id) const override { return candidates_.at(id).local_proba; }
  bool alternative_flag_1(const int32_t&) const override { return false; }
  bool alternative_flag_2(const int32_t&) const override { return false; }
  bool alternative_flag_3(const int32_t&) const override { return false; }
  bool alternative_flag_4(const int32_t&) const override { return false; }
  bool alternative_flag_5(const int32_t&) const override { return false; }
  bool alternative_flag_6(const int32_t&) const override { return false; }
  bool is_alternative_rotated(const int32_t& id) const override { return candidates_.at(id).rotated; }
  int get_alternative_font_code(const int32_t&) const override { return 0; }
  double get_best_proba() const override { return best_proba_; }
  std::string get_class_name() const override { return "SavedCandidates"; }

 private:
  std::vector<Candidate> candidates_;
  double best_proba_ = 0.0;
};

}  // namespace ocr

#endif  // DECISION_SINGLE_CHAR_SAVED_CANDIDATES_H_

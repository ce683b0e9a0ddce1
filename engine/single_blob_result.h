// The alternatives of one recognised blob: the read-only view
// ocr::SingleBlobResult, the candidate record SingleCharCandidate with its
// order and identity, and ocr::BasicSingleBlobResult, a plain list that can
// also gather word candidates from a one-line OCR result.
//
// Order of candidates (candidate_before): higher probability first, then
// smaller distance, then the shorter / unit-wise smaller text. Identity: the
// text and the rotated flag; box and pixel count take no part in either.
#ifndef ENGINE_SINGLE_BLOB_RESULT_H_
#define ENGINE_SINGLE_BLOB_RESULT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/box.h"

namespace ocr {

class OCRResult;

// Alternatives are addressed by ids: 0 for the first, -1 for none.
class SingleBlobResult {
 public:
  virtual ~SingleBlobResult() = default;
  virtual int32_t get_first_alternative() const = 0;
  virtual int32_t get_next_alternative(const int32_t& id) const = 0;
  virtual Box get_alternative_box(const int32_t& id) const = 0;
  // The reference lives until the alternatives change (the recognizer's next
  // recognition, or the next build or merge of a list result).
  virtual const std::u16string& get_alternative_value(const int32_t& id) const = 0;
  virtual int get_alternative_point_size(const int32_t& id) const = 0;
  // The alternative's probability.
  virtual double get_alternative_global_proba(const int32_t& id) const = 0;
  // The alternative's distance-like score; smaller is better.
  virtual double get_alternative_local_proba(const int32_t& id) const = 0;
  // Six flags that no result of this library sets.
  virtual bool alternative_flag_1(const int32_t& id) const = 0;
  virtual bool alternative_flag_2(const int32_t& id) const = 0;
  virtual bool alternative_flag_3(const int32_t& id) const = 0;
  virtual bool alternative_flag_4(const int32_t& id) const = 0;
  virtual bool alternative_flag_5(const int32_t& id) const = 0;
  virtual bool alternative_flag_6(const int32_t& id) const = 0;
  virtual bool is_alternative_rotated(const int32_t& id) const = 0;
  virtual int get_alternative_font_code(const int32_t& id) const = 0;
  virtual double get_best_proba() const = 0;
  virtual std::string get_class_name() const = 0;
};

struct SingleCharCandidate {
  double proba = 0.0;
  double distance = 0.0;
  std::u16string value;
  Box box;
  int32_t nb_pixels = 0;
  bool is_rotated = false;
};

// True when a goes before b.
bool candidate_before(const SingleCharCandidate& a, const SingleCharCandidate& b);

// FNV-1a of the text's bytes (low byte of each unit first), low 32 bits,
// plus 1 when rotated; the caller masks it by its bucket count.
uint32_t candidate_key_hash(const SingleCharCandidate& c);

// Folds the candidate of the preceding blobs (prefix) into current.
void append_candidate(SingleCharCandidate& current, const SingleCharCandidate& prefix);

class BasicSingleBlobResult : public SingleBlobResult {
 public:
  int32_t get_first_alternative() const override;
  int32_t get_next_alternative(const int32_t& id) const override;
  Box get_alternative_box(const int32_t& id) const override;
  const std::u16string& get_alternative_value(const int32_t& id) const override;
  int get_alternative_point_size(const int32_t& id) const override;
  double get_alternative_global_proba(const int32_t& id) const override;
  double get_alternative_local_proba(const int32_t& id) const override;
  bool alternative_flag_1(const int32_t& id) const override;
  bool alternative_flag_2(const int32_t& id) const override;
  bool alternative_flag_3(const int32_t& id) const override;
  bool alternative_flag_4(const int32_t& id) const override;
  bool alternative_flag_5(const int32_t& id) const override;
  bool alternative_flag_6(const int32_t& id) const override;
  bool is_alternative_rotated(const int32_t& id) const override;
  int get_alternative_font_code(const int32_t& id) const override;
  double get_best_proba() const override;
  std::string get_class_name() const override;

  // Replaces the alternatives by the word readings of the first word of the
  // first line of a one-line result: every combination of the blobs and up to
  // per_blob - 1 alternates at each position, then merged. A negative
  // max_candidates is refused with a std::string, the alternatives untouched.
  void build_word_candidates(const OCRResult& result, int max_candidates, double max_ratio,
                             bool combine_blobs);
  // Keeps one candidate per identity (the better one), sorts, keeps at most
  // max_candidates and drops from the end those more than max_ratio times
  // less probable than the best.
  void merge_word_candidates(int max_candidates, double max_ratio);

  std::vector<SingleCharCandidate>& alternatives() { return alternatives_; }
  const std::vector<SingleCharCandidate>& alternatives() const { return alternatives_; }

 private:
  void enumerate_word_candidates(const OCRResult& result, int32_t blob, bool combine_blobs,
                                 int per_blob);

  std::vector<SingleCharCandidate> alternatives_;
};

}  // namespace ocr

#endif  // ENGINE_SINGLE_BLOB_RESULT_H_

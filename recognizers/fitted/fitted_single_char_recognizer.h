// ocr::FittedSingleCharRecognizer2: a single-character recognizer that wraps
// another one and re-scores its answers with two fitted functions.
//
// Every request goes to the wrapped recognizer unchanged. After a
// recognition the alternatives (order, values, boxes, local values) stay the
// wrapped recognizer's own; only the probabilities are computed afresh from
// the local values: h = logistic_of(has_a_solution, x0) on the first
// alternative's local value x0 (how likely the image holds a solution at
// all), and for every alternative h * scaled_exponential_of(is_best_solution,
// d) on its gap d to x0 (1 when the gap is exactly 0). The best probability
// is the largest of them, 0 for an answer without alternatives.
//
// Conventions:
//   1. The answer of a recognition is this recognizer's result_, valid until
//      its next recognition and while the wrapped recognizer's own answer
//      lives (the alternatives are read from it).
//   2. A failure of the wrapped recognizer passes through unchanged and
//      leaves the previous answer as it was.
//   3. result_ points at the two functions of its own object, so the class
//      cannot be copied; clone_single_char makes a new object.
//   4. Every operation needs the wrapped recognizer: one without throws a
//      text naming the operation (a record without one is refused on read).
#ifndef RECOGNIZERS_FITTED_FITTED_SINGLE_CHAR_RECOGNIZER_H_
#define RECOGNIZERS_FITTED_FITTED_SINGLE_CHAR_RECOGNIZER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/logistic_function.h"
#include "engine/single_char_recognizer.h"
#include "engine/single_char_result.h"

namespace ocr {

class FittedSingleCharRecognizer2 : public SingleCharRecognizer {
 public:
  static constexpr const char* kClassName = "FittedSingleCharRecognizer2";

  // No wrapped recognizer, a = b = 0 in both functions.
  FittedSingleCharRecognizer2();
  FittedSingleCharRecognizer2(std::shared_ptr<SingleCharRecognizer> sub_recognizer,
                              const LogisticFunction& has_a_solution, const LogisticFunction& is_best_solution);
  FittedSingleCharRecognizer2(const FittedSingleCharRecognizer2&) = delete;
  FittedSingleCharRecognizer2& operator=(const FittedSingleCharRecognizer2&) = delete;
  ~FittedSingleCharRecognizer2() override = default;

  // A new recognizer around the wrapped one's clone (same flag), with copies
  // of both functions and a fresh result.
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool clone) override;
  const SingleBlobResult* recognise_ex(const common::Image& image, int hint, common::ProgressMonitor* monitor,
                                       MetaData* meta_data, bool allow_rotated,
                                       const std::vector<int>* preselection,
                                       unsigned char* extraction_flags) override;
  const SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                    MetaData* meta_data, bool allow_rotated, const std::vector<int>* preselection,
                                    unsigned char* extraction_flags) override;
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  int get_nb_languages() const override;
  int32_t get_nth_language(int n) const override;
  void set_option_value(uint32_t value) override;
  std::string get_class_name() const override { return kClassName; }
  void set_debug_log_dir(const std::u16string& directory) override;
  void set_print_debug_log(bool print) override;
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) override;
  void set_auto_init_latin_resources(bool auto_init) override;
  void set_character_set(const CharacterSet& characters) override;
  CharacterSet get_default_character_set() const override;

  const std::shared_ptr<SingleCharRecognizer>& sub_recognizer() const { return sub_recognizer_; }
  void set_sub_recognizer(std::shared_ptr<SingleCharRecognizer> sub) { sub_recognizer_ = std::move(sub); }
  LogisticFunction& has_a_solution() { return has_a_solution_; }
  LogisticFunction& is_best_solution() { return is_best_solution_; }
  const LogisticFunction& has_a_solution() const { return has_a_solution_; }
  const LogisticFunction& is_best_solution() const { return is_best_solution_; }

 private:
  SingleCharRecognizer& sub(const char* operation) const;

  std::shared_ptr<SingleCharRecognizer> sub_recognizer_;
  LogisticFunction has_a_solution_;
  LogisticFunction is_best_solution_;
  FittedSingleBlobResult2 result_;
};

}  // namespace ocr

#endif  // RECOGNIZERS_FITTED_FITTED_SINGLE_CHAR_RECOGNIZER_H_

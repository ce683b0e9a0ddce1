// A recognizer fed ready feature vectors whose answers the test writes: it
// records what a wrapping recognizer hands it (features, preselection,
// dimension count, settings) and answers with the scripted candidates in a
// FeatureBasedSingleCharResult.
#ifndef TESTS_RECOGNIZERS_FEATURE_VEC_SCRIPT_H_
#define TESTS_RECOGNIZERS_FEATURE_VEC_SCRIPT_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/single_char_recognizer.h"
#include "engine/single_char_result.h"
#include "foundation/resources/ressources_manager.h"

namespace feature_vec_script {

// Stands in for a recognizer that works on feature vectors, so that a test can watch the code
// wrapped around it. The test fills the answer through script(), lets the wrapper call
// recognise_from_features, then reads the recorded arguments from the public fields. Setters and
// loading store what they are given, and the getters return values the test can set or fixed
// zeros. Results are handed out as pointers to members, so they live as long as this object and
// change with the next script() call.
class ScriptedFeatureVecRecognizer : public ocr::SingleCharRecognizerFromFeatureVec {
 public:
  ocr::FeatureBasedSingleCharResult answer{10};
  bool plain_answer = false;  // answer with a BasicSingleCharResult instead
  ocr::BasicSingleCharResult basic;
  std::vector<int> last_features;
  std::optional<std::vector<int>> last_preselection;
  std::optional<int> last_search_option;
  int calls = 0;
  int loads = 0;
  bool cloned = false;
  bool clone_flag = false;
  std::u16string debug_dir;
  bool print_debug = false;
  CharacterSet character_set{true};
  CharacterSet default_set{true};
  uint32_t option = 0;
  std::shared_ptr<common::RessourcesManager> manager = std::make_shared<common::RessourcesManager>();
  // Kept to compare addresses with the manager a test expects; it does not own the manager.
  const common::RessourcesManager* loaded_with = nullptr;

  // Candidates "x" at distance d, in the given order.
  void script(const std::vector<std::pair<char16_t, double>>& candidates) {
    // Clearing first makes each script replace the previous one instead of adding to it.
    answer.candidates.clear();
    for (const auto& [c, d] : candidates) answer.candidates.push_back({std::u16string(1, c), d, false});
  }

  // This path ignores plain_answer and does not raise calls, so a test counting calls sees
  // recognitions from features alone.
  const ocr::SingleBlobResult* recognise(const common::Image&, common::ProgressMonitor*, ocr::MetaData*, bool,
                                         const std::vector<int>*, unsigned char*) override {
    return &answer;
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager& m) override {
    ++loads;
    loaded_with = &m;
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override { return manager; }
  int get_nb_languages() const override { return 0; }
  int32_t get_nth_language(int) const override { return 0; }
  void set_option_value(uint32_t value) override { option = value; }
  void set_debug_log_dir(const std::u16string& directory) override { debug_dir = directory; }
  void set_print_debug_log(bool print) override { print_debug = print; }
  void set_character_set(const CharacterSet& characters) override { character_set = characters; }
  CharacterSet get_default_character_set() const override { return default_set; }
  std::shared_ptr<ocr::SingleCharRecognizerFromFeatureVec> clone_single_char_from_feature_vec(bool flag) override {
    // Copies the whole state, including the script, counters and recorded arguments; the manager
    // is shared with the original, not duplicated.
    auto copy = std::make_shared<ScriptedFeatureVecRecognizer>(*this);
    copy->cloned = true;
    copy->clone_flag = flag;
    return copy;
  }
  const ocr::SingleBlobResult* recognise_from_features(const common::Image&, const std::vector<int>& features,
                                                       common::ProgressMonitor*, ocr::MetaData*,
                                                       const std::vector<int>* preselection,
                                                       const int* search_option) override {
    ++calls;
    last_features = features;
    // Emptied first, so that a null preselection leaves no value from an earlier call. A test can
    // thus tell "none given" from an empty list. The search option below is treated the same way.
    last_preselection.reset();
    if (preselection != nullptr) last_preselection = *preselection;
    last_search_option.reset();
    if (search_option != nullptr) last_search_option = *search_option;
    if (plain_answer) return &basic;
    return &answer;
  }
};

// Gives each character two neighbouring slots, upright on the even one and rotated on the odd one:
// 'a' is 97, so 194 upright and 195 rotated.
inline int set_index(char16_t code, bool rotated = false) { return 2 * code + (rotated ? 1 : 0); }

}  // namespace feature_vec_script

#endif  // TESTS_RECOGNIZERS_FEATURE_VEC_SCRIPT_H_

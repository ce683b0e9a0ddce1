// The feature-based recognizer: settings, resources, cloning and the entry
// points of both interfaces. The search driver is in search_dictionaries.cc,
// the distance summary in distance_summary_log.cc.
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"

#include <utility>

#include "foundation/resources/search_path.h"
#include "recognizers/feature_based/fbscr_ressource_manager.h"

namespace ocr {

void BestDistances::add(const common::ExtendedUnicode& c, double distance) {
  auto it = index_.find(c);
  if (it == index_.end()) {
    index_.emplace(c, entries_.size());
    entries_.emplace_back(c, distance);
    return;
  }
  double& stored = entries_[it->second].second;
  if (distance < stored) stored = distance;
}

FeatureBasedSingleCharRecognizer::FeatureBasedSingleCharRecognizer() = default;

FeatureBasedSingleCharRecognizer::~FeatureBasedSingleCharRecognizer() {
  if (!writes_debug_files()) return;
  try {
    write_distance_summary();
  } catch (...) {
    // A summary that cannot be written is lost, not a failure of the engine.
  }
}

void FeatureBasedSingleCharRecognizer::apply_settings(Settings s) {
  feature_dico_ = std::move(s.feature_dico);
  languages_ = std::move(s.languages);
  nb_alternates_ = s.nb_alternates;
  nb_alternates_for_fast_pass_ = s.nb_alternates_for_fast_pass;
  accurate_mode_ = s.accurate_mode;
  print_debug_log_ = s.print_debug_log;
  current_char_index_ = s.current_char_index;
  debug_log_dir_ = std::move(s.debug_log_dir);
  max_exp_factor_ = s.max_exp_factor;
  same_proba_file_ = std::move(s.same_proba_file);
  extractor_ = std::move(s.extractor);
  sub_recognizer_ = std::move(s.sub_recognizer);
  charset_ = s.charset;
}

common::FeatureExtractor& FeatureBasedSingleCharRecognizer::extractor() const {
  if (!extractor_) throw std::string("FeatureBasedSingleCharRecognizer: no feature extractor is set");
  return *extractor_;
}

int32_t FeatureBasedSingleCharRecognizer::language_code(int n) const {
  if (n < 0 || static_cast<size_t>(n) >= languages_.size()) {
    throw std::string("FeatureBasedSingleCharRecognizer: no language ") + std::to_string(n);
  }
  return languages_[static_cast<size_t>(n)];
}

void FeatureBasedSingleCharRecognizer::set_option_value(uint32_t value) {
  text_direction_ = static_cast<int32_t>(value);
  if (sub_recognizer_) sub_recognizer_->set_option_value(value);
}

void FeatureBasedSingleCharRecognizer::set_text_direction(int direction) {
  set_option_value(static_cast<uint32_t>(direction));
}

void FeatureBasedSingleCharRecognizer::set_debug_log_dir(const std::u16string& directory) {
  debug_log_dir_ = common::utf16_to_path(directory);
  if (sub_recognizer_) sub_recognizer_->set_debug_log_dir(directory);
}

void FeatureBasedSingleCharRecognizer::set_character_set(const CharacterSet& characters) {
  if (!sub_recognizer_) {
    charset_ = characters;
    return;
  }
  charset_.clear(true);
  sub_recognizer_->set_character_set(characters);
}

CharacterSet FeatureBasedSingleCharRecognizer::get_default_character_set() const {
  if (sub_recognizer_) return sub_recognizer_->get_default_character_set();
  CharacterSet set(false);
  for (const auto& tree : dictionaries_) set = set | tree->get_character_set();
  if (same_proba_) set = same_proba_->extend_character_set(set);
  return set;
}

std::shared_ptr<common::RessourcesManager> FeatureBasedSingleCharRecognizer::create_ressources_manager() {
  std::shared_ptr<common::RessourcesManager> extractor_manager = extractor().create_ressources_manager();
  std::shared_ptr<common::RessourcesManager> sub_manager;
  if (sub_recognizer_) sub_manager = sub_recognizer_->create_ressources_manager();
  return std::make_shared<FBSCRRessourceManager>(std::move(extractor_manager), std::move(sub_manager));
}

void FeatureBasedSingleCharRecognizer::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                                       common::RessourcesManager& manager) {
  if (ressources_loaded_) return;
  auto* own = dynamic_cast<FBSCRRessourceManager*>(&manager);
  if (own == nullptr) throw "can't cast ref to FBSCRRessourceManager";
  // Everything is gathered first and kept only once the whole load worked,
  // so a failure leaves no partly loaded recognizer behind.
  std::vector<std::shared_ptr<FeatureTree>> trees;
  for (const auto& name : feature_dico_) {
    trees.push_back(own->get_feature_tree(common::find_file_in_search_path(name, first, last)));
  }
  std::shared_ptr<SameProba> same_proba;
  if (!same_proba_file_.empty()) {
    same_proba = own->get_same_proba(common::find_file_in_search_path(same_proba_file_, first, last));
  }
  common::RessourcesManager plain;
  extractor().init_with_ressources(first, last, own->extractor_manager() ? *own->extractor_manager() : plain);
  if (sub_recognizer_) {
    common::RessourcesManager& sub_manager = own->sub_recognizer_manager() ? *own->sub_recognizer_manager() : plain;
    sub_recognizer_->load_ressources(first, last, sub_manager);
  }
  dictionaries_ = std::move(trees);
  same_proba_ = std::move(same_proba);
  result_ = FeatureBasedSingleCharResult(extractor().get_nb_features());
  ressources_loaded_ = true;
}

std::shared_ptr<FeatureBasedSingleCharRecognizer> FeatureBasedSingleCharRecognizer::make_clone(bool clone) const {
  auto copy = std::make_shared<FeatureBasedSingleCharRecognizer>();
  copy->nb_alternates_ = nb_alternates_;
  copy->result_ = result_;
  copy->dictionaries_ = dictionaries_;
  copy->feature_dico_ = feature_dico_;
  copy->same_proba_ = same_proba_;
  copy->same_proba_file_ = same_proba_file_;
  copy->languages_ = languages_;
  copy->extractor_ = extractor().clone(clone);
  copy->print_debug_log_ = print_debug_log_;
  copy->current_char_index_ = current_char_index_;
  copy->max_exp_factor_ = max_exp_factor_;
  copy->debug_log_dir_ = debug_log_dir_;
  copy->accurate_mode_ = accurate_mode_;
  if (sub_recognizer_) copy->sub_recognizer_ = sub_recognizer_->clone_single_char_from_feature_vec(clone);
  copy->text_direction_ = text_direction_;
  copy->nb_alternates_for_fast_pass_ = nb_alternates_for_fast_pass_;
  copy->ressources_loaded_ = ressources_loaded_;
  copy->charset_ = charset_;
  return copy;
}

std::shared_ptr<SingleCharRecognizerFromFeatureVec>
FeatureBasedSingleCharRecognizer::clone_single_char_from_feature_vec(bool clone) {
  return make_clone(clone);
}

std::shared_ptr<OCREngine> FeatureBasedSingleCharRecognizer::clone(bool flag) { return make_clone(flag); }

std::filesystem::path FeatureBasedSingleCharRecognizer::character_debug_dir() const {
  return debug_log_dir_ / std::to_string(current_char_index_);
}

std::vector<int32_t> FeatureBasedSingleCharRecognizer::extract(const common::Image& image,
                                                               unsigned char* extraction_flags) {
  common::FeatureExtractor& e = extractor();
  if (writes_debug_files()) {
    const std::string next = std::to_string(int64_t{current_char_index_} + 1);
    e.set_debug_directory((debug_log_dir_ / next).u16string());
  }
  std::vector<int32_t> x(static_cast<size_t>(std::max(e.get_nb_features(), 0)));
  e.extract(image, x, extraction_flags);
  return x;
}

const SingleBlobResult* FeatureBasedSingleCharRecognizer::recognise(const common::Image& image,
                                                                    common::ProgressMonitor* monitor,
                                                                    MetaData* meta_data, bool,
                                                                    const std::vector<int>* preselection,
                                                                    unsigned char* extraction_flags) {
  const std::vector<int32_t> x = extract(image, extraction_flags);
  return recognise_from_features(image, x, monitor, meta_data, preselection, nullptr);
}

const SingleBlobResult* FeatureBasedSingleCharRecognizer::recognise_from_features(
    const common::Image& image, const std::vector<int>& features, common::ProgressMonitor* monitor,
    MetaData* meta_data, const std::vector<int>* preselection, const int* search_option) {
  if (preselection == nullptr) {
    return search_dictionaries(image, features, monitor, meta_data, nullptr, search_option, true);
  }
  std::vector<common::ExtendedUnicode> restriction;
  restriction.reserve(preselection->size());
  for (int entry : *preselection) {
    if (entry < 0 || entry >= 0x20000) continue;  // not a character's set index
    restriction.push_back(common::ExtendedUnicode{static_cast<uint16_t>(entry >> 1), static_cast<uint8_t>(entry & 1)});
  }
  return search_dictionaries(image, features, monitor, meta_data, &restriction, search_option, true);
}

const SingleBlobResult* FeatureBasedSingleCharRecognizer::recognise_variant(const common::Image& image,
                                                                            common::ProgressMonitor* monitor,
                                                                            MetaData* meta_data, bool accept_rotated,
                                                                            unsigned char* extraction_flags) {
  const std::vector<int32_t> x = extract(image, extraction_flags);
  return search_dictionaries(image, x, monitor, meta_data, nullptr, nullptr, accept_rotated);
}

std::shared_ptr<OCRResult> FeatureBasedSingleCharRecognizer::read(const common::Image& page,
                                                                  common::ProgressMonitor* monitor,
                                                                  MetaData* meta_data) {
  // The answer of this call, which is the sub-recognizer's when it chose.
  const SingleBlobResult* answer = recognise_variant(page, monitor, meta_data, true, nullptr);
  if (const auto* own = dynamic_cast<const FeatureBasedSingleCharResult*>(answer)) {
    return std::make_shared<FeatureBasedSingleCharResult>(*own);
  }
  if (const auto* basic = dynamic_cast<const BasicSingleCharResult*>(answer)) {
    auto copy = std::make_shared<FeatureBasedSingleCharResult>(result_.nb_dims());
    copy->candidates = basic->candidates;
    return copy;
  }
  throw std::string("FeatureBasedSingleCharRecognizer: the sub-recognizer's answer (") +
      (answer != nullptr ? answer->get_class_name() : std::string("none")) + ") is not a single-character result";
}

}  // namespace ocr

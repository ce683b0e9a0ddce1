// The similar-characters recognizer: settings, resources, cloning, and the
// second look at the zones that tell look-alike characters apart.
#include "recognizers/similar_characters/similar_characters_recognizer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/file_devices.h"
#include "foundation/resources/search_path.h"
#include "recognizers/similar_characters/similar_character_fbscr_ressource_manager.h"

namespace ocr {

namespace {

}  // namespace

// Lets a sub-recognizer name its candidates, then looks again at small zones of the image when the
// first candidate has known look-alikes. recognise extracts the features and passes them to
// recognise_from_features, which runs the sub-recognizer, looks up the confusion list and calls
// decide. If decide prefers another character, that one joins the candidates at a distance derived
// from the first one's, and the list is sorted again. Recognition needs an extractor and a
// sub-recognizer, and load_ressources must have run for the look-alike table to take part.
// current_char_index_ ties the debug directories of one recognition together.
void SimilarCharactersFeatureBasedSingleCharRecognizer::apply_settings(Settings s) {
  // Only names, options and parts are replaced. Tables loaded earlier stay in use until
  // load_ressources is called with the new file names.
  feature_dico_ = std::move(s.feature_dico);
  languages_ = std::move(s.languages);
  nb_alternates_ = s.nb_alternates;
  print_debug_log_ = s.print_debug_log;
  current_char_index_ = s.current_char_index;
  debug_log_dir_ = std::move(s.debug_log_dir);
  same_proba_file_ = std::move(s.same_proba_file);
  extractor_ = std::move(s.extractor);
  confusing_table_file_ = std::move(s.confusing_table_file);
  sub_recognizer_ = std::move(s.sub_single_char_recognizer);
  charset_ = s.charset;
}

// Extractor access goes through here wherever one is required, so a missing one ends in a
// std::string exception rather than a null dereference. The setters and make_clone test the
// pointer themselves, because there the extractor may be absent.
common::FeatureExtractor& SimilarCharactersFeatureBasedSingleCharRecognizer::extractor_ref() const {
  if (!extractor_) throw std::string("SimilarCharactersFeatureBasedSingleCharRecognizer: no feature extractor is set");
  return *extractor_;
}

SingleCharRecognizerFromFeatureVec& SimilarCharactersFeatureBasedSingleCharRecognizer::sub() const {
  if (!sub_recognizer_) throw std::string("SimilarCharactersFeatureBasedSingleCharRecognizer: no sub-recognizer is set");
  return *sub_recognizer_;
}

int32_t SimilarCharactersFeatureBasedSingleCharRecognizer::language_code(int n) const {
  // The negative test comes first because the cast to size_t would turn -1 into a huge index. With
  // three languages, 0 to 2 are accepted.
  if (n < 0 || static_cast<size_t>(n) >= languages_.size()) {
    throw std::string("SimilarCharactersFeatureBasedSingleCharRecognizer: no language ") + std::to_string(n);
  }
  return languages_[static_cast<size_t>(n)];
}

// Without a sub-recognizer the value is dropped silently; it is not kept for one installed later.
void SimilarCharactersFeatureBasedSingleCharRecognizer::set_option_value(uint32_t value) {
  if (sub_recognizer_) sub_recognizer_->set_option_value(value);
}

void SimilarCharactersFeatureBasedSingleCharRecognizer::set_debug_log_dir(const std::u16string& directory) {
  debug_log_dir_ = common::utf16_to_path(directory);
  if (sub_recognizer_) sub_recognizer_->set_debug_log_dir(directory);
  // This gives the extractor the base directory; recognise points it at a numbered subdirectory
  // for each character while debug files are written.
  if (extractor_) extractor_->set_debug_directory(directory);
}

void SimilarCharactersFeatureBasedSingleCharRecognizer::set_character_set(const CharacterSet& characters) {
  charset_ = characters;
  // The set is also kept here because decide uses it to skip look-alikes that are not wanted.
  if (sub_recognizer_) sub_recognizer_->set_character_set(characters);
}

// Look-alikes widen the sub-recognizer's set, since decide can return a character the
// sub-recognizer does not propose. Before the table is loaded, the sub-recognizer's set is
// returned as it is.
CharacterSet SimilarCharactersFeatureBasedSingleCharRecognizer::get_default_character_set() const {
  const CharacterSet base = sub().get_default_character_set();
  CharacterSet extended = base;
  if (!similar_characters_) return extended;
  for (const ConfusionEntry& entry : similar_characters_->list_confusing_chars.values) {
    // Tested against base and not against the growing set, so additions do not chain. If base
    // holds only A, A lists B and B lists C, the result is A and B.
    if (!base.all_characters() && !base.test(entry.key)) continue;
    for (const ConfusingCharacter& confusion : entry.list) extended.add(confusion.first);
  }
  return extended;
}

std::shared_ptr<common::RessourcesManager> SimilarCharactersFeatureBasedSingleCharRecognizer::create_ressources_manager() {
  std::shared_ptr<common::RessourcesManager> extractor_manager = extractor_ref().create_ressources_manager();
  return std::make_shared<SimilarCharacterFBSCRRessourceManager>(std::move(extractor_manager),
                                                                 sub().create_ressources_manager());
}

void SimilarCharactersFeatureBasedSingleCharRecognizer::load_ressources(SearchDirectoryIterator first,
                                                                        SearchDirectoryIterator last,
                                                                        common::RessourcesManager& manager) {
  // Only a manager of the type made by create_ressources_manager is accepted, because the
  // dictionary and table getters belong to that class.
  auto* own = dynamic_cast<SimilarCharacterFBSCRRessourceManager*>(&manager);
  if (own == nullptr) throw "can't cast ref to SimilarCharacterFBSCRRessourceManager";
  common::RessourcesManager plain;
  const auto& sub_manager = own->sub_recognizer_ressources_manager();
  // The sub-recognizer loads first so that its manager may already hold the dictionary;
  // get_feature_tree below can then share that copy instead of reading the file again.
  sub().load_ressources(first, last, sub_manager ? *sub_manager : plain);
  // Kept only once everything is loaded: a failure leaves the recognizer as
  // it was.
  std::shared_ptr<FeatureTree> tree = own->get_feature_tree(common::find_file_in_search_path(feature_dico_, first, last));
  std::shared_ptr<SameProba> same_proba;
  // The same-probability file is optional. With an empty name the pointer stays null, and a table
  // from an earlier load is let go below.
  if (!same_proba_file_.empty()) {
    same_proba = own->get_same_proba(common::find_file_in_search_path(same_proba_file_, first, last));
  }
  std::shared_ptr<SimilarCharactersDifferentiation> table =
      own->get_similar_characters(common::find_file_in_search_path(confusing_table_file_, first, last));
  const auto& extractor_manager = own->extractor_ressources_manager();
  extractor_ref().init_with_ressources(first, last, extractor_manager ? *extractor_manager : plain);
  feature_tree_ = std::move(tree);
  same_proba_ = std::move(same_proba);
  similar_characters_ = std::move(table);
  // The feature count is read after the extractor has been initialised, and the new result carries
  // no candidates from before the load.
  result_ = FeatureBasedSingleCharResult(extractor_ref().get_nb_features());
}

// The loaded dictionary and tables are shared with the copy, while the sub-recognizer and the
// extractor are cloned with the caller's flag. Parts that are not set stay unset in the copy.
std::shared_ptr<SimilarCharactersFeatureBasedSingleCharRecognizer>
SimilarCharactersFeatureBasedSingleCharRecognizer::make_clone(bool flag) const {
  auto copy = std::make_shared<SimilarCharactersFeatureBasedSingleCharRecognizer>();
  copy->nb_alternates_ = nb_alternates_;
  copy->feature_tree_ = feature_tree_;
  copy->feature_dico_ = feature_dico_;
  copy->same_proba_ = same_proba_;
  copy->same_proba_file_ = same_proba_file_;
  copy->languages_ = languages_;
  copy->similar_characters_ = similar_characters_;
  copy->confusing_table_file_ = confusing_table_file_;
  copy->print_debug_log_ = print_debug_log_;
  copy->current_char_index_ = current_char_index_;
  copy->debug_log_dir_ = debug_log_dir_;
  copy->charset_ = charset_;
  if (sub_recognizer_) copy->sub_recognizer_ = sub_recognizer_->clone_single_char_from_feature_vec(flag);
  if (extractor_) copy->extractor_ = extractor_->clone(flag);
  // Only the dimension count is taken over, so the copy starts without the candidates of the last
  // recognition.
  copy->result_ = FeatureBasedSingleCharResult(result_.nb_dims());
  return copy;
}

const SingleBlobResult* SimilarCharactersFeatureBasedSingleCharRecognizer::recognise(
    const common::Image& image, common::ProgressMonitor* monitor, MetaData* meta_data, bool,
    const std::vector<int>* preselection, unsigned char* extraction_flags) {
  common::FeatureExtractor& e = extractor_ref();
  if (writes_debug_files()) {
    // The index is raised only later, in recognise_from_features, so the coming number is used
    // here. At index 4 both the extractor's files and the log go to directory 5.
    e.set_debug_directory((debug_log_dir_ / std::to_string(int64_t{current_char_index_} + 1)).u16string());
  }
  std::vector<int32_t> features(static_cast<size_t>(std::max(e.get_nb_features(), 0)), 0);
  e.extract(image, features, extraction_flags);
  const int32_t size = e.get_vector_size();
  // The vector size is read after extraction and passed on only when it differs from the full
  // feature count. With 300 features and a size of 120 the search gets a pointer to 120; with a
  // size of 300 it gets null. The pointer refers to a local variable and must not be kept beyond
  // the call.
  return recognise_from_features(image, features, monitor, meta_data, preselection,
                                 size != e.get_nb_features() ? &size : nullptr);
}

// Returns top unless some zone's nearest prototype stands for another character. The first such
// zone in list order settles the decision, and the distances of different zones are not compared
// with each other.
common::ExtendedUnicode SimilarCharactersFeatureBasedSingleCharRecognizer::decide(const common::Image& image,
                                                                                  const common::ExtendedUnicode& top,
                                                                                  const ConfusionList& entries,
                                                                                  std::ostream* log) const {
  common::FeatureExtractor& e = extractor_ref();
  common::ExtendedUnicode decision = top;
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [character, zone] = entries[i];
    // Checked before zooming, so a look-alike outside the charset costs no feature extraction.
    if (!charset_.all_characters() && !charset_.test(character)) {
      if (log != nullptr) *log << "character not in charset : " << character << std::endl;
      continue;
    }
    const std::shared_ptr<common::Image> zoomed = SimilarCharactersDifferentiation::zoom_image(image, zone.first);
    if (log != nullptr) {
      *log << "printing zoomed image for character : " << character << " (index = " << current_char_index_ << "/"
           << i << ")" << std::endl;
      const std::filesystem::path directory = debug_log_dir_ / std::to_string(current_char_index_) / std::to_string(i);
      try {
        common::create_directories_checked(directory);
        common::write_tiff(common::BasicImage(*zoomed), (directory / "zoomedImage.tiff").u16string());
      } catch (...) {
        // A debug image that cannot be written is dropped.
      }
    }
    // An image without pixels, or an entry without a prototype near enough,
    // decides nothing: the first candidate stays.
    std::optional<common::ExtendedUnicode> local;
    if (zoomed->get_width() > 0 && zoomed->get_height() > 0) {
      std::vector<double> values(static_cast<size_t>(std::max(e.get_nb_features(), 0)), 0.0);
      e.compute_features(*zoomed, values, nullptr);
      // The extractor may give more or fewer values than the prototypes cover. The vector is cut
      // to kZoneFeatures or filled up with zeros, so the length passed on is the same for every
      // zone.
      values.resize(kZoneFeatures, 0.0);
      if (const WeightedSingleCharacterProperties* nearest = zone.second.find_nearest(values)) {
        local = nearest->value;
      }
    }
    const common::ExtendedUnicode chosen = local.value_or(top);
    if (log != nullptr) *log << "local best value found : " << chosen << std::endl;
    // With top O and zone choices O, Q and D, the decision is Q. Later zones are still evaluated
    // and logged but cannot change it.
    if (chosen != top && decision == top) decision = chosen;
  }
  return decision;
}

const SingleBlobResult* SimilarCharactersFeatureBasedSingleCharRecognizer::recognise_from_features(
    const common::Image& image, const std::vector<int>& features, common::ProgressMonitor* monitor,
    MetaData* meta_data, const std::vector<int>* preselection, const int* search_option) {
  // The stream lives for the whole call and is absent when debugging is off or the file could not
  // be opened. The code below tests one pointer for both cases.
  std::optional<common::FileOutputStream> log;
  if (writes_debug_files()) {
    // The index advances once per recognition while debug files are written, before the directory
    // name is formed from it.
    ++current_char_index_;
    const std::filesystem::path directory = debug_log_dir_ / std::to_string(current_char_index_);
    try {
      common::create_directories_checked(directory);
      log.emplace(boost::iostreams::easy_file_sink<char>(directory / "features.txt", std::ios_base::out));
      *log << "log of similar character recognizer" << std::endl << std::endl;
    } catch (...) {
      log.reset();  // a debug log that cannot be written never fails a recognition
    }
  }
  std::ostream* out = log ? &*log : nullptr;
  const SingleBlobResult* answer =
      sub().recognise_from_features(image, features, monitor, meta_data, preselection, search_option);
  const auto* sub_result = dynamic_cast<const FeatureBasedSingleCharResult*>(answer);
  // A null answer fails this test as well, because a dynamic_cast of a null pointer yields null.
  if (sub_result == nullptr) throw "can't cast ref to FeatureBasedSingleCharResult";

  // Stays null when there is no candidate, when the first one has no text, when no table is
  // loaded, or when the table has no entry for it. All four cases end in the plain copy of the
  // sub-recognizer's result.
  const ConfusionList* entries = nullptr;
  common::ExtendedUnicode top;
  if (!sub_result->candidates.empty() && !sub_result->candidates.front().value.empty()) {
    const CharacterCandidate& first = sub_result->candidates.front();
    // Only the first UTF-16 unit of the candidate is looked up, together with its rotation.
    top = common::ExtendedUnicode{static_cast<uint16_t>(first.value[0]), static_cast<uint8_t>(first.is_rotated ? 1 : 0)};
    if (out != nullptr) *out << "searching mapping for character : " << top << std::endl;
    if (similar_characters_) entries = similar_characters_->find_confusing_characters(top);
  }
  if (entries == nullptr) {
    if (out != nullptr) *out << "no similar chars" << std::endl;
    // The answer is copied so that the returned pointer refers to this object's own result and
    // does not change when the sub-recognizer is used again.
    result_ = *sub_result;
    return &result_;
  }
  const common::ExtendedUnicode decision = decide(image, top, *entries, out);
  if (out != nullptr) *out << "best value found : " << decision << std::endl;
  if (decision == top) {
    result_ = *sub_result;
    return &result_;
  }
  // Derived from the first candidate's distance, as decide yields a character but no distance on
  // the same scale. The place of the new candidate therefore depends on kDistanceFactor.
  const double distance = kDistanceFactor * sub_result->candidates.front().distance;
  result_.candidates = sub_result->candidates;
  // The decision is appended without looking for it among the copied candidates, so a character
  // may appear twice with different distances.
  result_.candidates.push_back(CharacterCandidate{std::u16string(1, static_cast<char16_t>(decision.unicode)), distance,
                                                  decision.is_rotated != 0});
  if (same_proba_) {
    if (const auto* companions = same_proba_->find(decision)) {
      for (const auto& c : *companions) {
        // The companion list may contain the decision itself, which was already added above. The
        // others get the same distance as the decision.
        if (c == decision) continue;
        result_.candidates.push_back(
            CharacterCandidate{std::u16string(1, static_cast<char16_t>(c.unicode)), distance, c.is_rotated != 0});
      }
    }
  }
  // A stable sort keeps candidates that compare equal in the order they were added: the
  // sub-recognizer's own, then the decision, then its companions.
  std::stable_sort(result_.candidates.begin(), result_.candidates.end(), character_candidate_before);
  return &result_;
}

std::shared_ptr<OCRResult> SimilarCharactersFeatureBasedSingleCharRecognizer::read(const common::Image& page,
                                                                                   common::ProgressMonitor* monitor,
                                                                                   MetaData* meta_data) {
  recognise(page, monitor, meta_data, true, nullptr, nullptr);
  // recognise leaves its answer in result_, so its return value is not needed. The caller gets a
  // copy that later recognitions do not overwrite.
  return std::make_shared<FeatureBasedSingleCharResult>(result_);
}

}  // namespace ocr

// The recognizer with clustering: settings, resources, cloning, the first
// pass over the clustered dictionary and its debug files.
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"

#include <utility>

#include "foundation/image/basic_image.h"
#include "foundation/image/pixel_access.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/file_devices.h"
#include "foundation/resources/search_path.h"
#include "recognizers/clustering/scrwc_ressource_manager.h"
#include "recognizers/feature_based/debug_file.h"

namespace ocr {

namespace {

// Recognises one character image in two passes. The extractor fills a raw and a projected feature
// vector; the projected one ranks the dictionary's clusters, whose characters become candidates,
// and the raw one goes with those candidates to the sub-recognizer, which gives the answer.
// Settings come first, then load_ressources with a manager from create_ressources_manager, then
// recognition. Recognition changes members such as seen_characters_ and the debug index, so
// threads need separate clones, which share the dictionary.
int set_index(const common::ExtendedUnicode& c) { return 2 * c.unicode + (c.is_rotated != 0 ? 1 : 0); }

}  // namespace

void write_debug_tiff(const common::Image& image, const std::filesystem::path& file) {
  const int32_t type = image.get_type();
  // Images that are neither grey nor colour are written without thresholding.
  if (type != common::kGreyImage && type != common::kColourImage) {
    common::write_tiff(common::BasicImage(image), file.u16string());
    return;
  }
  const int32_t height = image.get_height(), width = image.get_width();
  common::BasicImage bilevel(height, width, common::kBilevelImage, image.get_x_resolution(),
                             image.get_y_resolution());
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = image.get_row(y);
    uint8_t* out = bilevel.get_row(y);
    // A missing row on either side is skipped, leaving that output row as it was created.
    if (row == nullptr || out == nullptr) continue;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t grey = common::internal::read_pixel(row, image.get_first_bit_offset(), type, x);
      // Averages the three channels with integer division: 255, 100 and 30 sum to 385 and give
      // 128, which the threshold below still writes as 1, whereas 129 gives 0.
      if (type == common::kColourImage) grey = (((grey >> 16) & 255) + ((grey >> 8) & 255) + (grey & 255)) / 3;
      common::internal::write_pixel(out, bilevel.get_first_bit_offset(), common::kBilevelImage, x,
                                    grey <= 128 ? 1u : 0u);
    }
  }
  common::write_tiff(bilevel, file.u16string());
}

// Sets only this object's own fields: nothing is forwarded to the sub-recognizer or the extractor,
// unlike in the setters below, and feature_tree_ is untouched. A new feature_dico therefore takes
// effect only at the next load_ressources.
void SingleCharRecognizerWithClustering::apply_settings(Settings s) {
  feature_dico_ = std::move(s.feature_dico);
  languages_ = std::move(s.languages);
  nb_alternates_ = s.nb_alternates;
  print_debug_log_ = s.print_debug_log;
  current_char_index_ = s.current_char_index;
  debug_log_dir_ = std::move(s.debug_log_dir);
  extractor_ = std::move(s.extractor);
  accurate_mode_ = s.accurate_mode;
  sub_recognizer_ = std::move(s.sub_single_char_recognizer);
  number_candidates_first_pass_ = s.number_candidates_first_pass;
  accurate_first_pass_ = s.accurate_first_pass;
  max_fast_distance_ = s.max_fast_distance;
  max_nb_searched_clusters_ = s.max_nb_searched_clusters;
  one_char_per_cluster_ = s.one_char_per_cluster;
  character_set_ = s.character_set;
}

// Turns a missing extractor into a std::string exception instead of a null dereference;
// dictionary() and sub() do the same for their members.
FeatureExtractorWithPCA& SingleCharRecognizerWithClustering::pca_extractor() const {
  if (!extractor_) throw std::string("SingleCharRecognizerWithClustering: no feature extractor is set");
  return *extractor_;
}

const FeatureTreeWithClustering& SingleCharRecognizerWithClustering::dictionary() const {
  if (!feature_tree_) throw std::string("SingleCharRecognizerWithClustering: no clustered dictionary is loaded");
  return *feature_tree_;
}

SingleCharRecognizerFromFeatureVec& SingleCharRecognizerWithClustering::sub() const {
  if (!sub_recognizer_) throw std::string("SingleCharRecognizerWithClustering: no sub-recognizer is set");
  return *sub_recognizer_;
}

int32_t SingleCharRecognizerWithClustering::language_code(int n) const {
  // The negative test has to come before the cast, which would turn -1 into a huge index.
  if (n < 0 || static_cast<size_t>(n) >= languages_.size()) {
    throw std::string("SingleCharRecognizerWithClustering: no language ") + std::to_string(n);
  }
  return languages_[static_cast<size_t>(n)];
}

// The value is not stored here, so without a sub-recognizer the call has no effect, and one
// attached later does not receive it.
void SingleCharRecognizerWithClustering::set_option_value(uint32_t value) {
  if (sub_recognizer_) sub_recognizer_->set_option_value(value);
}

void SingleCharRecognizerWithClustering::set_text_direction(int direction) {
  if (sub_recognizer_) sub_recognizer_->set_option_value(static_cast<uint32_t>(direction));
}

void SingleCharRecognizerWithClustering::set_debug_log_dir(const std::u16string& directory) {
  debug_log_dir_ = common::utf16_to_path(directory);
  if (sub_recognizer_) sub_recognizer_->set_debug_log_dir(directory);
  // The extractor gets the base directory here; when debug files are written, recognise redirects
  // it to the directory of the current character.
  if (extractor_) extractor_->set_debug_directory(directory);
}

void SingleCharRecognizerWithClustering::set_print_debug_log(bool print) {
  print_debug_log_ = print;
  if (sub_recognizer_) sub_recognizer_->set_print_debug_log(print);
}

void SingleCharRecognizerWithClustering::set_character_set(const CharacterSet& characters) {
  // The set acts twice: first_pass_characters filters candidates with the copy kept here, and the
  // sub-recognizer receives its own.
  character_set_ = characters;
  if (sub_recognizer_) sub_recognizer_->set_character_set(characters);
}

CharacterSet SingleCharRecognizerWithClustering::get_default_character_set() const {
  // The sub-recognizer's set takes precedence since it gives the final answer. Without one, the
  // dictionary must already be loaded, or dictionary() throws.
  if (sub_recognizer_) return sub_recognizer_->get_default_character_set();
  return dictionary().get_character_set();
}

std::shared_ptr<common::RessourcesManager> SingleCharRecognizerWithClustering::create_ressources_manager() {
  // Needs the extractor to be set. The sub-recognizer is optional here, and its manager then stays
  // null, which load_ressources handles.
  std::shared_ptr<common::RessourcesManager> extractor_manager = pca_extractor().create_ressources_manager();
  std::shared_ptr<common::RessourcesManager> sub_manager;
  if (sub_recognizer_) sub_manager = sub_recognizer_->create_ressources_manager();
  return std::make_shared<SCRWCRessourceManager>(std::move(extractor_manager), std::move(sub_manager));
}

void SingleCharRecognizerWithClustering::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                                         common::RessourcesManager& manager) {
  auto* own = dynamic_cast<SCRWCRessourceManager*>(&manager);
  // Only a manager of the type made by create_ressources_manager is accepted. This throws a C
  // string, whereas the missing-member checks throw std::string.
  if (own == nullptr) throw "can't cast ref to SCRWCRessourceManager";
  // Stands in for a nested manager that is null; it lives only until this call returns.
  common::RessourcesManager plain;
  const auto& sub_manager = own->sub_recognizer_ressources_manager();
  if (sub_recognizer_) sub_recognizer_->load_ressources(first, last, sub_manager ? *sub_manager : plain);
  std::shared_ptr<FeatureTreeWithClustering> tree =
      own->get_feature_tree(common::find_file_in_search_path(feature_dico_, first, last));
  // The manager returns null when asked for an empty path before any dictionary is stored.
  if (!tree) throw std::string("SingleCharRecognizerWithClustering: no clustered dictionary for an empty name");
  const auto& extractor_manager = own->extractor_ressources_manager();
  pca_extractor().init_with_ressources(first, last, extractor_manager ? *extractor_manager : plain);
  // Assigned only after the steps above have succeeded, so a failed load keeps the previous
  // dictionary, although the sub-recognizer may already have loaded its new resources.
  feature_tree_ = std::move(tree);
  // extractor_ needs no check, as pca_extractor() above has already thrown if it is null. The
  // extractor takes its projection matrices from this same dictionary, which keeps query vectors
  // and cluster averages in one space.
  extractor_->set_matrix_container(feature_tree_);
}

std::shared_ptr<SingleCharRecognizerWithClustering> SingleCharRecognizerWithClustering::make_clone(bool flag) const {
  auto copy = std::make_shared<SingleCharRecognizerWithClustering>();
  copy->nb_alternates_ = nb_alternates_;
  copy->max_fast_distance_ = max_fast_distance_;
  copy->accurate_mode_ = accurate_mode_;
  // The dictionary is shared, being read-only after loading, while the extractor and
  // sub-recognizer are cloned. seen_characters_ is left out because each first pass clears it
  // before use.
  copy->feature_tree_ = feature_tree_;
  copy->feature_dico_ = feature_dico_;
  copy->languages_ = languages_;
  if (extractor_) copy->extractor_ = extractor_->make_clone(flag);
  copy->print_debug_log_ = print_debug_log_;
  copy->current_char_index_ = current_char_index_;
  copy->debug_log_dir_ = debug_log_dir_;
  if (sub_recognizer_) copy->sub_recognizer_ = sub_recognizer_->clone_single_char_from_feature_vec(flag);
  copy->number_candidates_first_pass_ = number_candidates_first_pass_;
  copy->accurate_first_pass_ = accurate_first_pass_;
  copy->max_nb_searched_clusters_ = max_nb_searched_clusters_;
  copy->one_char_per_cluster_ = one_char_per_cluster_;
  copy->character_set_ = character_set_;
  return copy;
}

// Uses max_fast_distance_ as an exclusive cost limit in both modes; max_nb_searched_clusters_
// applies to the fast search only. The result is sorted best first and points into the dictionary,
// so it must not outlive feature_tree_.
std::vector<ClusterCost> SingleCharRecognizerWithClustering::rank_clusters(const std::vector<int32_t>& projected,
                                                                          bool allow_rotated) const {
  ClusterCandidates candidates(static_cast<double>(max_fast_distance_));
  if (accurate_first_pass_) {
    dictionary().find_clusters_accurate(projected, candidates, allow_rotated);
  } else {
    dictionary().find_clusters_fast(projected, candidates, max_nb_searched_clusters_, allow_rotated);
  }
  std::vector<ClusterCost> ranked;
  candidates.collect(ranked);
  return ranked;
}

// Walks the clusters from best to worst, so candidates come out in rank order without duplicates.
// It leaves the accepted characters in seen_characters_, which recognise reads afterwards to
// filter a preselection.
std::vector<common::ExtendedUnicode> SingleCharRecognizerWithClustering::first_pass_characters(
    const std::vector<ClusterCost>& ranked, bool allow_rotated) {
  std::vector<common::ExtendedUnicode> candidates;
  candidates.reserve(ranked.size());
  seen_characters_.clear(false);
  const auto consider = [&](const common::ExtendedUnicode& c) {
    if (seen_characters_.test(c)) return;
    // A refused character is not added to seen_characters_, so that set holds exactly the returned
    // candidates.
    if (!character_set_.all_characters() && !character_set_.test(c)) return;
    candidates.push_back(c);
    seen_characters_.add(c);
  };
  // Compared as unsigned sizes: a negative setting never stops the walk.
  const auto limit = static_cast<size_t>(static_cast<uint32_t>(number_candidates_first_pass_));
  for (const auto& [cost, cluster] : ranked) {
    if (one_char_per_cluster_) {
      if (!cluster->values.empty()) consider(cluster->values.front());
    } else {
      for (const auto& c : cluster->values) {
        if (c.is_rotated == 0 || allow_rotated) consider(c);
      }
    }
    // Checked after a whole cluster and with a strict comparison, so the setting is not an exact
    // maximum. With a limit of 10, a walk holding 9 characters that meets a cluster adding 5
    // returns 14, and one holding exactly 10 goes on to the next cluster.
    if (candidates.size() > limit) break;
  }
  return candidates;
}

void SingleCharRecognizerWithClustering::write_debug_files(const std::filesystem::path& directory,
                                                           const std::vector<ClusterCost>& ranked,
                                                           const std::vector<common::ExtendedUnicode>& candidates,
                                                           const std::vector<int32_t>& projected) const {
  write_debug_file(directory / "outputFirstPass.txt", [&](std::ostream& out) {
    for (const auto& [cost, cluster] : ranked) {
      print_cluster_values(out, *cluster);
      out << " : " << cost << '\n';
    }
  });
  if (candidates.empty()) {
    write_debug_file(directory / "fast0.txt", [](std::ostream& out) { out << "no candidates found.\n\n"; });
    return;
  }
  // At most the three best candidates are explained. The lookup by character cannot fail, as they
  // come from this dictionary, but it explains the first cluster holding the character, which may
  // not be the one that ranked it.
  for (size_t i = 0; i < candidates.size() && i < 3; ++i) {
    write_debug_file(directory / ("fast" + std::to_string(i) + ".txt"), [&](std::ostream& out) {
      out << "explaination for candidate : ";
      common::stream_extended_unicode(out, candidates[i]);
      out << "\n\n" << dictionary().explain_accurate_cost(candidates[i], projected) << '\n';
    });
  }
}

const SingleBlobResult* SingleCharRecognizerWithClustering::recognise(const common::Image& image,
                                                                      common::ProgressMonitor* monitor,
                                                                      MetaData* meta_data, bool allow_rotated,
                                                                      const std::vector<int>* preselection,
                                                                      unsigned char* extraction_flags) {
  FeatureExtractorWithPCA& e = pca_extractor();
  // Called only for its exception, so that a missing dictionary is reported before any debug
  // output or extraction.
  dictionary();
  std::filesystem::path directory;
  if (writes_debug_files()) {
    // Incremented before use: a stored index of 0 writes its first files to directory "1".
    ++current_char_index_;
    directory = debug_log_dir_ / std::to_string(current_char_index_);
    e.set_debug_directory(directory.u16string());
    try {
      common::create_directories_checked(directory);
      write_debug_tiff(image, directory / "image.tiff");
    } catch (...) {
      // A debug image that cannot be written never fails a recognition.
    }
  }
  // The clamp keeps a negative feature count from turning into an enormous vector size.
  std::vector<int32_t> raw(static_cast<size_t>(std::max(e.get_nb_input_features(), 0)), 0);
  std::vector<int32_t> projected(static_cast<size_t>(std::max(e.get_nb_features(), 0)), 0);
  e.extract_and_project(image, raw, projected, extraction_flags);

  const std::vector<ClusterCost> ranked = rank_clusters(projected, allow_rotated);
  // Must precede the preselection filter below, which relies on the seen_characters_ filled by
  // this call.
  const std::vector<common::ExtendedUnicode> characters = first_pass_characters(ranked, allow_rotated);
  if (writes_debug_files()) write_debug_files(directory, ranked, characters, projected);

  std::vector<int> candidates;
  if (preselection != nullptr) {
    candidates.reserve(preselection->size());
    // Keeps the preselected entries that the first pass also found, in the caller's order and with
    // any repeats, not in rank order.
    for (int entry : *preselection) {
      // The range is two indices for each 16-bit code, 2 * 65536 = 0x20000. Checking it first
      // keeps the narrowing casts below from mapping a bad entry onto a valid character.
      if (entry < 0 || entry >= 0x20000) continue;  // not a character's set index
      // Reverses set_index: entry 131 gives code 65 with the rotated flag 1, and 130 gives the
      // same code upright.
      const common::ExtendedUnicode c{static_cast<uint16_t>(entry >> 1), static_cast<uint8_t>(entry & 1)};
      if (seen_characters_.test(c)) candidates.push_back(entry);
    }
  } else {
    candidates.reserve(characters.size());
    for (const auto& c : characters) candidates.push_back(set_index(c));
  }
  const int32_t n = e.get_inner_vector_size();
  // The size is passed on only when it differs from the raw vector's length: with 200 raw values,
  // 200 gives a null pointer and 120 a pointer to n. The separate negative test matters when raw
  // is empty, since -1 is clamped to 0 and would look equal.
  const bool limited = static_cast<size_t>(std::max(n, 0)) != raw.size() || n < 0;
  // The candidate list is passed even when empty, so the sub-recognizer can tell "nothing found"
  // from "no restriction". The list, raw and n are locals, valid only during this call. A missing
  // sub-recognizer throws here, after extraction.
  return sub().recognise_from_features(image, raw, monitor, meta_data, &candidates, limited ? &n : nullptr);
}

// The unnamed int is ignored; passing no preselection leaves all first-pass candidates in play.
const SingleBlobResult* SingleCharRecognizerWithClustering::recognise_unrestricted(
    const common::Image& image, int, common::ProgressMonitor* monitor, MetaData* meta_data, bool allow_rotated,
    unsigned char* extraction_flags) {
  return recognise(image, monitor, meta_data, allow_rotated, nullptr, extraction_flags);
}

std::shared_ptr<OCRResult> SingleCharRecognizerWithClustering::read(const common::Image& page,
                                                                    common::ProgressMonitor* monitor,
                                                                    MetaData* meta_data) {
  // Treats the whole page as a single character image and allows rotated characters.
  const SingleBlobResult* answer = recognise(page, monitor, meta_data, true, nullptr, nullptr);
  const auto* result = dynamic_cast<const FeatureBasedSingleCharResult*>(answer);
  // The pointer cast yields null both for a null answer and for another result type, so both end
  // in this exception.
  if (result == nullptr) throw "can't cast ref to FeatureBasedSingleCharResult";
  // Returns a copy, so the caller's result does not depend on the object behind the
  // sub-recognizer's pointer.
  return std::make_shared<FeatureBasedSingleCharResult>(*result);
}

}  // namespace ocr

// Stable confusions of the plain recognizer and the zoomed prototypes that
// tell each pair apart.
#include "tools/dictionary_builder/confusion_table.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "engine/single_char_result.h"
#include "foundation/image/basic_image.h"
#include "foundation/text/utf8.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/parallel.h"
#include "tools/dictionary_builder/sample_maker.h"

namespace dictionary_builder {

namespace {

using Key = std::pair<uint32_t, uint32_t>;

uint32_t index_of(const common::ExtendedUnicode& c) { return 2u * c.unicode + (c.is_rotated != 0 ? 1u : 0u); }

common::ExtendedUnicode from_index(uint32_t i) {
  return {static_cast<uint16_t>(i >> 1), static_cast<uint8_t>(i & 1)};
}

const std::vector<char16_t>& neighbours_for(const Inventory& inventory, const common::ExtendedUnicode& c) {
  for (const InventoryEntry& e : inventory.entries) {
    if (e.value == c) return script_neighbours(inventory, e);
  }
  return inventory.by_script[static_cast<size_t>(Script::kLatin)];
}

// The nine zoom centres tried.
std::vector<ocr::ZoomCentre> centres() {
  std::vector<ocr::ZoomCentre> out;
  for (double y : {0.3, 0.5, 0.7}) {
    for (double x : {0.3, 0.5, 0.7}) out.push_back({x, y});
  }
  return out;
}

}  // namespace

std::vector<ConfusedPair> find_confusions(ocr::FeatureBasedSingleCharRecognizer& recognizer,
                                          const std::vector<LabelledSample>& samples, const ConfusionOptions& options,
                                          int32_t nb_threads) {
  // The wrong first answer of every sample, when it counts as a confusion.
  std::vector<std::optional<uint32_t>> confused(samples.size());
  const std::shared_ptr<ocr::SameProba>& same_proba = recognizer.same_proba();
  struct Reader {
    std::shared_ptr<ocr::SingleCharRecognizerFromFeatureVec> recognizer;
    common::BasicImage blank{8, 8, common::kGreyImage, 300, 300};
  };
  for_each_parallel(
      samples.size(), nb_threads,
      [&] { return std::make_unique<Reader>(Reader{recognizer.clone_single_char_from_feature_vec(false)}); },
      [&](size_t i, Reader& reader) {
        const LabelledSample& s = samples[i];
        const auto* answer = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(
            reader.recognizer->recognise_from_features(reader.blank, s.x, nullptr, nullptr, nullptr, nullptr));
        if (answer == nullptr || answer->candidates.empty()) return;
        const ocr::CharacterCandidate& first = answer->candidates.front();
        if (first.value.size() != 1) return;
        const common::ExtendedUnicode got{static_cast<uint16_t>(first.value[0]),
                                          static_cast<uint8_t>(first.is_rotated ? 1 : 0)};
        if (got == s.truth) return;
        const auto* companions = same_proba ? same_proba->find(s.truth) : nullptr;
        if (companions != nullptr && std::find(companions->begin(), companions->end(), got) != companions->end()) {
          return;  // one glyph: no second look tells them apart
        }
        confused[i] = index_of(got);
      });
  std::map<Key, size_t> counts;
  std::map<uint32_t, size_t> renders;
  for (size_t i = 0; i < samples.size(); ++i) {
    ++renders[index_of(samples[i].truth)];
    if (confused[i]) ++counts[{index_of(samples[i].truth), *confused[i]}];
  }
  std::vector<ConfusedPair> out;
  for (const auto& [k, n] : counts) {
    const size_t r = renders[k.first];
    if (n < options.min_count || static_cast<double>(n) < options.min_rate * static_cast<double>(r)) continue;
    out.push_back({from_index(k.first), from_index(k.second), n, r});
  }
  std::stable_sort(out.begin(), out.end(), [](const ConfusedPair& a, const ConfusedPair& b) {
    return a.count * b.renders > b.count * a.renders;
  });
  return out;
}

std::vector<double> zoom_features(common::FeatureExtractor& extractor, const common::Image& image,
                                  const ocr::ZoomCentre& centre) {
  const std::shared_ptr<common::Image> zoomed = ocr::SimilarCharactersDifferentiation::zoom_image(image, centre);
  std::vector<double> features(static_cast<size_t>(std::max(extractor.get_nb_features(), 0)), 0.0);
  extractor.compute_features(*zoomed, features, nullptr);
  features.resize(kZoomFeatures, 0.0);
  return features;
}

ocr::AccurateElementList make_prototypes(const std::vector<common::ExtendedUnicode>& characters,
                                         const std::vector<std::vector<std::vector<double>>>& features) {
  ocr::AccurateElementList list;
  std::vector<std::vector<double>> means, variances;
  std::vector<double> pooled(kZoomFeatures, 0.0);
  size_t total = 0;
  for (size_t c = 0; c < characters.size(); ++c) {
    std::vector<double> mean(kZoomFeatures, 0.0), variance(kZoomFeatures, 0.0);
    for (const auto& f : features[c]) {
      for (size_t k = 0; k < kZoomFeatures; ++k) mean[k] += f[k];
    }
    const double n = std::max<double>(1.0, static_cast<double>(features[c].size()));
    for (double& m : mean) m /= n;
    for (const auto& f : features[c]) {
      for (size_t k = 0; k < kZoomFeatures; ++k) variance[k] += (f[k] - mean[k]) * (f[k] - mean[k]);
    }
    for (size_t k = 0; k < kZoomFeatures; ++k) pooled[k] += variance[k];
    total += features[c].size();
    for (double& v : variance) v /= n;
    means.push_back(std::move(mean));
    variances.push_back(std::move(variance));
  }
  double pooled_mean = 0.0;
  for (double& p : pooled) {
    p /= std::max<double>(1.0, static_cast<double>(total));
    pooled_mean += p / kZoomFeatures;
  }
  for (size_t c = 0; c < characters.size(); ++c) {
    ocr::WeightedSingleCharacterProperties p;
    p.value = characters[c];
    p.average_ = means[c];
    p.weights_.resize(kZoomFeatures);
    for (size_t k = 0; k < kZoomFeatures; ++k) {
      const double floor = 0.25 * 0.25 * std::max(pooled[k], 0.1 * pooled_mean);
      p.weights_[k] = 1.0 / std::sqrt(std::max(variances[c][k], floor) + 1e-12);
    }
    list.value_to_index[characters[c]].push_back(static_cast<int32_t>(list.all_accurate_elems.size()));
    list.all_accurate_elems.push_back(std::move(p));
  }
  return list;
}

double prototype_accuracy(const ocr::AccurateElementList& prototypes,
                          const std::vector<common::ExtendedUnicode>& characters,
                          const std::vector<std::vector<std::vector<double>>>& features) {
  size_t right = 0, all = 0;
  for (size_t c = 0; c < characters.size(); ++c) {
    for (const auto& f : features[c]) {
      ++all;
      const ocr::WeightedSingleCharacterProperties* nearest = prototypes.find_nearest(f);
      if (nearest != nullptr && nearest->value == characters[c]) ++right;
    }
  }
  return all == 0 ? 0.0 : static_cast<double>(right) / static_cast<double>(all);
}

ConfusionTable build_confusion_table(const std::vector<ConfusedPair>& pairs, const std::vector<ResolvedFont>& fonts,
                                     const std::vector<bool>& validation, const Inventory& inventory,
                                     const ConfusionOptions& options, uint32_t seed, int32_t nb_threads) {
  // Unordered pairs, each once, the most frequent first.
  std::vector<std::pair<common::ExtendedUnicode, common::ExtendedUnicode>> unordered;
  std::vector<ConfusedPair> first_seen;
  std::set<Key> seen;
  for (const ConfusedPair& p : pairs) {
    const uint32_t a = index_of(p.truth), b = index_of(p.answer);
    if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
    unordered.emplace_back(p.truth, p.answer);
    first_seen.push_back(p);
    if (unordered.size() >= options.max_pairs) break;
  }
  const std::vector<ocr::ZoomCentre> tried = centres();
  std::vector<PairLook> looks(unordered.size());
  for_each_parallel(
      unordered.size(), nb_threads, [&] { return std::make_unique<SampleWorker>(fonts); },
      [&](size_t i, SampleWorker& w) {
        const std::vector<common::ExtendedUnicode> chars{unordered[i].first, unordered[i].second};
        std::mt19937 random(seed * 7919u + static_cast<uint32_t>(i));
        // Per centre, per character: training and held-out features.
        std::vector<std::vector<std::vector<std::vector<double>>>> train(
            tried.size(), std::vector<std::vector<std::vector<double>>>(2));
        auto held = train;
        for (size_t c = 0; c < 2; ++c) {
          const std::vector<char16_t>& neighbours = neighbours_for(inventory, chars[c]);
          for (int32_t f = 0; f < w.maker.nb_fonts(); ++f) {
            if (!w.maker.covers(f, chars[c].unicode)) continue;
            const bool kept_out = validation[static_cast<size_t>(f)];
            if (!kept_out) {
              for (int32_t size : options.training_sizes) {
                if (!w.maker.make(f, chars[c], neighbours, size, Degradation::kLight, random, w.image)) continue;
                for (size_t z = 0; z < tried.size(); ++z) {
                  train[z][c].push_back(zoom_features(w.extractor, w.image, tried[z]));
                }
              }
            }
            for (int32_t size : options.held_out_sizes) {
              if (!w.maker.make(f, chars[c], neighbours, size, Degradation::kNone, random, w.image)) continue;
              for (size_t z = 0; z < tried.size(); ++z) {
                held[z][c].push_back(zoom_features(w.extractor, w.image, tried[z]));
              }
            }
          }
        }
        PairLook best;
        best.accuracy = -1.0;
        for (size_t z = 0; z < tried.size(); ++z) {
          if (train[z][0].empty() || train[z][1].empty()) continue;
          ocr::AccurateElementList prototypes = make_prototypes(chars, train[z]);
          const double accuracy = prototype_accuracy(prototypes, chars, held[z]);
          if (accuracy > best.accuracy) {
            best.centre = tried[z];
            best.prototypes = std::move(prototypes);
            best.accuracy = accuracy;
            best.nb_held_out = held[z][0].size() + held[z][1].size();
          }
        }
        looks[i] = std::move(best);
      });

  ConfusionTable table;
  std::map<uint32_t, ocr::ConfusionList> lists;
  size_t tried_pairs = 0;
  for (size_t i = 0; i < unordered.size(); ++i) {
    ++tried_pairs;
    const PairLook& look = looks[i];
    if (look.nb_held_out == 0 || look.accuracy < options.min_zoom_accuracy) continue;
    const auto& [a, b] = unordered[i];
    lists[index_of(a)].push_back({b, {look.centre, look.prototypes}});
    lists[index_of(b)].push_back({a, {look.centre, look.prototypes}});
    table.kept.push_back(first_seen[i]);
  }
  for (auto& [key, list] : lists) table.entries.push_back({from_index(key), std::move(list)});
  // What was kept, in UTF-8, Hangul pairs first.
  std::string hangul, others;
  size_t nb_hangul = 0;
  for (const ConfusedPair& p : table.kept) {
    const bool is_hangul = is_hangul_syllable(p.truth.unicode);
    nb_hangul += is_hangul ? 1 : 0;
    std::string& text = is_hangul ? hangul : others;
    if (text.size() > 400) continue;
    text += (text.empty() ? "" : " ") + common::encode_utf8_char(static_cast<char16_t>(p.truth.unicode)) +
            "/" + common::encode_utf8_char(static_cast<char16_t>(p.answer.unicode));
  }
  table.lines.push_back(std::to_string(tried_pairs) + " stable confusion pairs, " + std::to_string(table.kept.size()) +
                        " told apart by a zoomed look in at least " +
                        std::to_string(static_cast<int>(100 * options.min_zoom_accuracy)) + "% of held-out renders");
  table.lines.push_back(std::to_string(nb_hangul) + " Hangul pairs: " + hangul);
  table.lines.push_back(std::to_string(table.kept.size() - nb_hangul) + " other pairs: " + others);
  return table;
}

}  // namespace dictionary_builder

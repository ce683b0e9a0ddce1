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

// Packs a character into one key with the rotation in the lowest bit: upright U+0041 gives 130 and
// rotated 131. from_index reverses it, and maps keyed this way run in code point order.
uint32_t index_of(const common::ExtendedUnicode& c) { return 2u * c.unicode + (c.is_rotated != 0 ? 1u : 0u); }

common::ExtendedUnicode from_index(uint32_t i) {
  return {static_cast<uint16_t>(i >> 1), static_cast<uint8_t>(i & 1)};
}

const std::vector<char16_t>& neighbours_for(const Inventory& inventory, const common::ExtendedUnicode& c) {
  for (const InventoryEntry& e : inventory.entries) {
    // The surrounding letters only serve to render a sample, so a character the inventory does not
    // list falls back to the Latin ones instead of failing.
    if (e.value == c) return script_neighbours(inventory, e);
  }
  return inventory.by_script[static_cast<size_t>(Script::kLatin)];
}

// The nine zoom centres tried.
std::vector<ocr::ZoomCentre> centres() {
  std::vector<ocr::ZoomCentre> out;
  // The order matters on ties: best_look keeps the first centre to reach the best accuracy, so the
  // upper left of the grid wins over later ones.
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
  // Each reader has a recognizer clone of its own, and each sample writes only its own slot of
  // confused. The features come ready made in s.x, so the blank image merely fills the image
  // argument.
  for_each_parallel(
      samples.size(), nb_threads,
      [&] { return std::make_unique<Reader>(Reader{recognizer.clone_single_char_from_feature_vec(false)}); },
      [&](size_t i, Reader& reader) {
        const LabelledSample& s = samples[i];
        const auto* answer = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(
            reader.recognizer->recognise_from_features(reader.blank, s.x, nullptr, nullptr, nullptr, nullptr));
        if (answer == nullptr || answer->candidates.empty()) return;
        const ocr::CharacterCandidate& first = answer->candidates.front();
        // Only an answer of exactly one character can form a pair; an empty or longer one is left
        // out of the confusions, though its sample still counts among the renders below.
        if (first.value.size() != 1) return;
        const common::ExtendedUnicode got{static_cast<uint16_t>(first.value[0]),
                                          static_cast<uint8_t>(first.is_rotated ? 1 : 0)};
        if (got == s.truth) return;
        // A character drawn as one glyph with others shares its answer with
        // them: no second look tells them apart, and a look listed under it
        // would decide for all of them (under _ for every long dash, 一
        // among them).
        const auto shares_its_glyph = [&](const common::ExtendedUnicode& c) {
          const auto* list = same_proba ? same_proba->find(c) : nullptr;
          return list != nullptr && list->size() > 1;
        };
        if (shares_its_glyph(s.truth) || shares_its_glyph(got)) return;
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
    // A pair must pass both the count and the rate among its true character's renders. With a
    // min_rate of 0.05 and 100 renders, 4 confusions are dropped, while 5 pass if min_count
    // allows.
    if (n < options.min_count || static_cast<double>(n) < options.min_rate * static_cast<double>(r)) continue;
    out.push_back({from_index(k.first), from_index(k.second), n, r});
  }
  // Compares the rates count / renders by cross multiplication: 3 of 10 comes before 5 of 20, as 3
  // * 20 = 60 exceeds 5 * 10 = 50. The stable sort leaves equal rates in key order, so the list is
  // the same on every run. A taken for B and B taken for A are still separate here.
  std::stable_sort(out.begin(), out.end(), [](const ConfusedPair& a, const ConfusedPair& b) {
    return a.count * b.renders > b.count * a.renders;
  });
  return out;
}

std::vector<std::vector<common::ExtendedUnicode>> hangul_vowel_groups(const std::vector<char16_t>& syllables) {
  // Vowel indices of the syllable block: a 0, ae 1, ya 2, yae 3, eo 4, e 5,
  // yeo 6, ye 7, o 8, wa 9, wae 10, oe 11, yo 12, u 13, wo 14, we 15,
  // wi 16, yu 17, eu 18, ui 19, i 20. Each class holds the vowels drawn
  // alike but for a short stroke.
  static constexpr int kClassOf[21] = {1, 2, 1, 2, 1, 2, 1, 2, 0, 3, 4, 5, 0, 0, 3, 4, 5, 0, 0, 5, 1};
  std::map<std::pair<int, int>, std::vector<common::ExtendedUnicode>> groups;  // (initial and final, class)
  // The set removes repeated syllables, which would otherwise make a group of one character with
  // itself, and puts each group in code point order.
  for (char16_t c : std::set<char16_t>(syllables.begin(), syllables.end())) {
    if (!is_hangul_syllable(c)) continue;
    const int index = c - 0xAC00;
    // A syllable's index is initial * 588 + vowel * 28 + final. The key keeps the initial and
    // final and replaces the vowel by its class: 가 (index 0) and 거 (index 112, vowel 4) both get
    // initial and final 0 and class 1, so they share a group.
    groups[{index / 588 * 28 + index % 28, kClassOf[index / 28 % 21]}].push_back({c, 0});
  }
  std::vector<std::vector<common::ExtendedUnicode>> out;
  for (auto& [key, group] : groups) {
    // A syllable alone in its class has nothing to be told from, and build_confusion_table needs a
    // second member to name as the other character.
    if (group.size() > 1) out.push_back(std::move(group));
  }
  return out;
}

std::vector<std::vector<common::ExtendedUnicode>> kana_mark_groups(const std::vector<char16_t>& kana,
                                                                   const ocr::SameProba* same_proba) {
  std::set<char16_t> listed;
  for (char16_t c : kana) {
    // A kana drawn as one glyph with other characters is left out, since no look could separate
    // them. Without a companion table every kana given is listed.
    const auto* companions = same_proba != nullptr ? same_proba->find(common::ExtendedUnicode{c, 0}) : nullptr;
    if (companions == nullptr || companions->size() <= 1) listed.insert(c);
  }
  std::vector<std::vector<common::ExtendedUnicode>> out;
  // ha hi fu he ho: the plain letter, then its voiced and half-voiced forms.
  for (char16_t first : {u'\u306F', u'\u30CF'}) {
    // Fifteen code points in a row hold five letters of three forms each, so a step of 3 moves
    // from one plain letter to the next. Forms not listed are skipped, and a letter left with one
    // form makes no group.
    for (char16_t letter = first; letter < first + 15; letter += 3) {
      std::vector<common::ExtendedUnicode> group;
      for (char16_t c = letter; c < letter + 3; ++c) {
        if (listed.count(c) != 0) group.push_back({c, 0});
      }
      if (group.size() > 1) out.push_back(std::move(group));
    }
  }
  return out;
}

std::vector<double> zoom_features(common::FeatureExtractor& extractor, const common::Image& image,
                                  const ocr::ZoomCentre& centre) {
  const std::shared_ptr<common::Image> zoomed = ocr::SimilarCharactersDifferentiation::zoom_image(image, centre);
  std::vector<double> features(static_cast<size_t>(std::max(extractor.get_nb_features(), 0)), 0.0);
  extractor.compute_features(*zoomed, features, nullptr);
  // Whatever number of features the extractor gives, the vector is cut or padded with zeros to
  // kZoomFeatures, the length make_prototypes indexes without checking.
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
    // Squared deviations are added before the division by n, so that the pooled variance counts
    // every render alike whatever its character. It measures the spread around each character's
    // own mean, not the distance between characters.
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
      // Keeps a feature that barely varies in a few renders from dominating: its deviation counts
      // as at least a quarter of the pooled one. A pooled variance of 16 with a variance of 0
      // gives a floor of 1 and a weight of about 1, where 1e-12 alone would give a million. A
      // feature constant everywhere falls back on a tenth of the mean pooled variance.
      const double floor = 0.25 * 0.25 * std::max(pooled[k], 0.1 * pooled_mean);
      p.weights_[k] = 1.0 / std::sqrt(std::max(variances[c][k], floor) + 1e-12);
    }
    // The index is taken before the element is appended, so it is the position the element is
    // about to get. Swapping the two lines would shift every index by one.
    list.value_to_index[characters[c]].push_back(static_cast<int32_t>(list.all_accurate_elems.size()));
    list.all_accurate_elems.push_back(std::move(p));
  }
  return list;
}

// Renders read as their own character by the nearest prototype.
size_t read_right(const ocr::AccurateElementList& prototypes, const std::vector<common::ExtendedUnicode>& characters,
                  const std::vector<std::vector<std::vector<double>>>& features) {
  size_t right = 0;
  for (size_t c = 0; c < characters.size(); ++c) {
    for (const auto& f : features[c]) {
      const ocr::WeightedSingleCharacterProperties* nearest = prototypes.find_nearest(f);
      // When no prototype is found the render counts as misread; it still enters the total that
      // best_look divides by.
      if (nearest != nullptr && nearest->value == characters[c]) ++right;
    }
  }
  return right;
}

namespace {

// The zoomed look that tells the characters apart best across designs.
ZoomLook best_look(const std::vector<common::ExtendedUnicode>& chars, SampleWorker& w,
                   const std::vector<bool>& validation, const Inventory& inventory, const ConfusionOptions& options,
                   std::mt19937& random) {
  // Each centre is scored font by font: the prototypes are made without the font under test and
  // then read its renders, so a look scores well only if it carries over to designs it has not
  // seen. The centre with the best share wins.
  const std::vector<ocr::ZoomCentre> tried = centres();
  const size_t n = chars.size();
  // Per centre, per character: the renders' features and their fonts.
  struct Renders {
    std::vector<std::vector<std::vector<double>>> features;
    std::vector<std::vector<int32_t>> font;
  };
  std::vector<Renders> train(tried.size(), Renders{std::vector<std::vector<std::vector<double>>>(n),
                                                   std::vector<std::vector<int32_t>>(n)});
  std::vector<Renders> held = train;
  for (size_t c = 0; c < n; ++c) {
    const std::vector<char16_t>& neighbours = neighbours_for(inventory, chars[c]);
    for (int32_t f = 0; f < w.maker.nb_fonts(); ++f) {
      if (!w.maker.covers(f, chars[c].unicode)) continue;
      // One render is zoomed at every centre, so the centres are compared on the same images. It
      // also records the font, in step with the features, for the split by font below.
      const auto add = [&](std::vector<Renders>& into) {
        for (size_t z = 0; z < tried.size(); ++z) {
          into[z].features[c].push_back(zoom_features(w.extractor, w.image, tried[z]));
          into[z].font[c].push_back(f);
        }
      };
      // Validation fonts never supply training renders, so they do not shape the prototypes; they
      // only add to the score. The held-out sizes below are rendered for every font that covers
      // the character.
      if (!validation[static_cast<size_t>(f)]) {
        for (int32_t size : options.training_sizes) {
          if (w.maker.make(f, chars[c], neighbours, size, Degradation::kLight, random, w.image)) add(train);
        }
      }
      for (int32_t size : options.held_out_sizes) {
        if (w.maker.make(f, chars[c], neighbours, size, Degradation::kNone, random, w.image)) add(held);
      }
    }
  }
  const auto all_have = [n](const std::vector<std::vector<std::vector<double>>>& features) {
    for (size_t c = 0; c < n; ++c) {
      if (features[c].empty()) return false;
    }
    return true;
  };
  ZoomLook best;
  // Below any real accuracy, so that even a centre with 0 right is taken. If no centre can be
  // scored it stays negative.
  best.accuracy = -1.0;
  for (size_t z = 0; z < tried.size(); ++z) {
    if (!all_have(train[z].features)) continue;
    std::set<int32_t> fonts_seen;
    for (size_t c = 0; c < n; ++c) fonts_seen.insert(held[z].font[c].begin(), held[z].font[c].end());
    size_t right = 0, all = 0;
    for (int32_t f : fonts_seen) {
      // own gathers both the training and the held-out renders of font f, while others holds only
      // training renders of the remaining fonts. For a validation font, others is therefore the
      // whole training set.
      std::vector<std::vector<std::vector<double>>> others(n), own(n);
      size_t nb_own = 0;
      for (size_t c = 0; c < n; ++c) {
        for (size_t k = 0; k < train[z].font[c].size(); ++k) {
          (train[z].font[c][k] == f ? own : others)[c].push_back(train[z].features[c][k]);
        }
        for (size_t k = 0; k < held[z].font[c].size(); ++k) {
          if (held[z].font[c][k] == f) own[c].push_back(held[z].features[c][k]);
        }
        nb_own += own[c].size();
      }
      // Without this font some character has no training render left, so no fair prototype exists
      // for it; the font is left out of both counts instead of lowering the accuracy.
      if (!all_have(others)) continue;
      right += read_right(make_prototypes(chars, others), chars, own);
      all += nb_own;
    }
    if (all == 0) continue;
    const double accuracy = static_cast<double>(right) / static_cast<double>(all);
    if (accuracy > best.accuracy) {
      best.centre = tried[z];
      // The prototypes kept are made from all training fonts, whereas the accuracy was measured
      // with sets that each lacked one font.
      best.prototypes = make_prototypes(chars, train[z].features);
      best.accuracy = accuracy;
      best.nb_held_out = all;
    }
  }
  return best;
}

}  // namespace

ConfusionTable build_confusion_table(const std::vector<ConfusedPair>& pairs,
                                     const std::vector<std::vector<common::ExtendedUnicode>>& groups,
                                     const std::vector<ResolvedFont>& fonts, const std::vector<bool>& validation,
                                     const Inventory& inventory, const ConfusionOptions& options, uint32_t seed,
                                     int32_t nb_threads) {
  // Unordered pairs, each once, the most frequent first.
  std::vector<std::pair<common::ExtendedUnicode, common::ExtendedUnicode>> unordered;
  std::vector<ConfusedPair> first_seen;
  std::set<Key> seen;
  for (const ConfusedPair& p : pairs) {
    const uint32_t a = index_of(p.truth), b = index_of(p.answer);
    // The key puts the smaller index first, so a pair seen in both directions is taken once, under
    // the more frequent direction since the pairs come in that order. unordered and first_seen
    // grow together and share their indices, which also number the first looks.
    if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
    unordered.emplace_back(p.truth, p.answer);
    first_seen.push_back(p);
    if (unordered.size() >= options.max_pairs) break;
  }
  // The pairs' looks, then the groups'.
  std::vector<ZoomLook> looks(unordered.size() + groups.size());
  for_each_parallel(
      looks.size(), nb_threads, [&] { return std::make_unique<SampleWorker>(fonts); },
      [&](size_t i, SampleWorker& w) {
        // Each look seeds its generator from its own index, so its renders do not depend on which
        // thread takes it or in what order.
        std::mt19937 random(seed * 7919u + static_cast<uint32_t>(i));
        looks[i] = i < unordered.size()
                       ? best_look({unordered[i].first, unordered[i].second}, w, validation, inventory, options, random)
                       : best_look(groups[i - unordered.size()], w, validation, inventory, options, random);
      });

  ConfusionTable table;
  std::map<uint32_t, ocr::ConfusionList> lists;
  // A character's group comes first in its list: its look names every
  // syllable of the group at once (the entry's other character is only the
  // first other syllable). Under each syllable its own prototype weighs
  // less: the look names another syllable only when that one is clearly
  // nearer.
  const double own_weight = std::sqrt(options.own_distance_factor);
  size_t nb_other_groups = 0;
  std::string other_groups_text;
  for (size_t g = 0; g < groups.size(); ++g) {
    const ZoomLook& look = looks[unordered.size() + g];
    if (look.nb_held_out == 0 || look.accuracy < options.min_zoom_accuracy) continue;
    for (const common::ExtendedUnicode& c : groups[g]) {
      // The first other member: the front one, or the second when c is itself the front. This
      // needs groups of at least two.
      const common::ExtendedUnicode& other = groups[g][groups[g].front() == c ? 1 : 0];
      // A copy for each character, because the weights changed below are those of c alone; in the
      // shared look the reduction would pile up from one member to the next.
      ocr::AccurateElementList prototypes = look.prototypes;
      for (ocr::WeightedSingleCharacterProperties& p : prototypes.all_accurate_elems) {
        if (p.value != c) continue;
        for (double& weight : p.weights_) weight *= own_weight;
      }
      lists[index_of(c)].push_back({other, {look.centre, std::move(prototypes)}});
    }
    ++table.nb_groups;
    if (is_hangul_syllable(groups[g].front().unicode)) continue;
    ++nb_other_groups;
    other_groups_text += " ";
    for (const common::ExtendedUnicode& c : groups[g]) {
      other_groups_text += common::encode_utf8_char(static_cast<char16_t>(c.unicode));
    }
  }
  for (size_t i = 0; i < unordered.size(); ++i) {
    const ZoomLook& look = looks[i];
    if (look.nb_held_out == 0 || look.accuracy < options.min_zoom_accuracy) continue;
    const auto& [a, b] = unordered[i];
    // Listed under both characters, even if the confusion was seen in one direction only, so
    // either one as first answer leads to the look. These come after the group entries because
    // that loop has already run.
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
    // Stops the text soon after 400 bytes to keep the progress line readable. The Hangul count is
    // taken before this test, so the totals stay complete when the list is cut.
    if (text.size() > 400) continue;
    text += (text.empty() ? "" : " ") + common::encode_utf8_char(static_cast<char16_t>(p.truth.unicode)) +
            "/" + common::encode_utf8_char(static_cast<char16_t>(p.answer.unicode));
  }
  table.lines.push_back(std::to_string(unordered.size()) + " stable confusion pairs, " +
                        std::to_string(table.kept.size()) + " told apart by a zoomed look in at least " +
                        std::to_string(static_cast<int>(100 * options.min_zoom_accuracy)) +
                        "% of the renders of each font by the prototypes of the others");
  table.lines.push_back(std::to_string(nb_hangul) + " Hangul pairs: " + hangul);
  table.lines.push_back(std::to_string(table.kept.size() - nb_hangul) + " other pairs: " + others);
  const size_t other_groups = static_cast<size_t>(std::count_if(groups.begin(), groups.end(), [](const auto& g) {
    return !is_hangul_syllable(g.front().unicode);
  }));
  // nb_groups and groups.size() cover Hangul and kana together, so the others are subtracted from
  // each to leave the Hangul figures.
  table.lines.push_back(std::to_string(table.nb_groups - nb_other_groups) + " of " +
                        std::to_string(groups.size() - other_groups) +
                        " groups of Hangul syllables a vowel stroke apart told apart as well");
  if (other_groups > 0) {
    table.lines.push_back(std::to_string(nb_other_groups) + " of " + std::to_string(other_groups) +
                          " groups of kana a mark apart told apart as well:" + other_groups_text);
  }
  return table;
}

}  // namespace dictionary_builder

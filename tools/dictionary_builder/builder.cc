// The build: samples and models in parallel over the inventory, then the
// dictionary-wide stages.
#include "tools/dictionary_builder/builder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include "decision/single_char/early_stop_builder.h"
#include "features/gabor_block_extractor.h"
#include "foundation/resources/ressources_manager.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/character_set.h"
#include "foundation/text/utf8.h"
#include "tools/dictionary_builder/calibration.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/engine_resources.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/measure.h"
#include "tools/dictionary_builder/parallel.h"
#include "tools/dictionary_builder/sample_maker.h"
#include "tools/dictionary_builder/same_glyphs.h"
#include "tools/dictionary_builder/style_transfer.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tools/dictionary_writer/confusion_table_writer.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/same_proba_table/same_proba_table.h"

namespace dictionary_builder {

namespace {

class Stopwatch {
 public:
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// What a look-alike costs more than the character it is drawn like (a
// Latin letter's, a jamo's), as a share of its model's mean cost to its
// own samples: enough that a model of the look-alike a hair nearer no
// longer wins, small beside the gap to a character of another shape.
constexpr double kLookAlikeCostShare = 0.05;

std::string fixed(double x, int decimals = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

// Keeps n of the samples, spread evenly over their order (the inventory's,
// so every script stays in).
void keep_spread(std::vector<LabelledSample>& samples, size_t n) {
  if (samples.size() <= n) return;
  std::vector<LabelledSample> kept;
  kept.reserve(n);
  for (size_t i = 0; i < n; ++i) kept.push_back(std::move(samples[i * samples.size() / n]));
  samples = std::move(kept);
}

struct EntryResult {
  std::vector<ClusterModel> models;
  std::vector<LabelledSample> held_out;
  std::vector<LabelledSample> probes;  // the Hangul syllables' extra renders
  std::vector<LabelledSample> joined;  // the character and its right neighbour cut as one
  std::vector<Features> refining;      // the training samples the means are refined on
  size_t nb_samples = 0;
};

}  // namespace

JoinedRenders joined_renders(const BuildConfig& config, const Inventory& inventory, const InventoryEntry& e) {
  const auto is_latin = [](const InventoryEntry& x) { return (x.scripts & script_bit(Script::kLatin)) != 0; };
  if (!is_latin(e)) return {config.joined_per_character, &script_neighbours(inventory, e)};
  // Turned entries have no joined render (a vertical column sets them alone).
  int64_t latin = 0, others = 0;
  for (const InventoryEntry& x : inventory.entries) {
    if (x.value.is_rotated != 0) continue;
    ++(is_latin(x) ? latin : others);
  }
  const int64_t count = (others * config.joined_per_character + latin - 1) / std::max<int64_t>(latin, 1);
  return {static_cast<int32_t>(std::max<int64_t>(count, config.joined_per_character)),
          &inventory.by_script[static_cast<size_t>(Script::kLatin)]};
}

TrainingCuts render_training_cuts(const BuildConfig& config, SampleMaker& maker,
                                  ocr::GaborFeatureExtractorInlinedByBlock& extractor,
                                  const common::ExtendedUnicode& value, const std::vector<char16_t>& neighbours,
                                  const std::vector<int32_t>& covering, const std::vector<int32_t>& per_size,
                                  std::mt19937& random) {
  TrainingCuts cuts;
  common::BasicImage image;
  const auto draw = [&](int32_t font, int32_t size, int32_t in_models_font) {
    if (!maker.make(font, value, neighbours, size, Degradation::kTraining, random, image)) return false;
    Features x;
    extractor.extract(image, x, nullptr);
    cuts.samples.push_back(std::move(x));
    cuts.font.push_back(in_models_font);
    return true;
  };
  for (size_t j = 0; j < covering.size(); ++j) {
    for (int32_t size : config.training_sizes) {
      for (int32_t k = 0; k < per_size[j]; ++k) {
        if (draw(covering[j], size, covering[j])) {
          cuts.tiny.push_back(image.get_width() < config.min_cut_pixels && image.get_height() < config.min_cut_pixels);
        }
      }
    }
  }
  // A small sign (a full stop, a dot) has tiny cuts at every training
  // size: a few pixels across, a block once blown up. Large type (a
  // heading, a page scanned at 600 dpi) draws it as a round blot of 10 to
  // 20 pixels, nearer the models of the solid signs drawn small (● at an
  // em of 16) than its own. So it is drawn at larger ems as well.
  if (!mostly_tiny(cuts.tiny)) return cuts;
  for (size_t j = 0; j < covering.size(); ++j) {
    for (int32_t size : config.small_sign_sizes) {
      for (int32_t k = 0; k < per_size[j]; ++k) {
        if (draw(covering[j], size, -1)) cuts.tiny.push_back(true);
      }
    }
  }
  return cuts;
}

namespace {

// Samples, held-out samples and models of one inventory entry.
EntryResult build_entry(const BuildConfig& config, const Inventory& inventory, size_t index, SampleMaker& maker,
                        ocr::GaborFeatureExtractorInlinedByBlock& extractor, const std::vector<bool>& validation,
                        const std::vector<bool>& validation_chars, const std::vector<int32_t>& style_of_font,
                        const std::vector<bool>& reference,
                        const std::vector<BorrowedStyle>& borrowed) {
  const InventoryEntry& e = inventory.entries[index];
  std::mt19937 random(config.seed * 1000003u + static_cast<uint32_t>(index));
  const std::vector<char16_t>& neighbours = script_neighbours(inventory, e);
  common::BasicImage image;
  EntryResult r;
  std::vector<int32_t> covering, validating;
  for (int32_t f = 0; f < maker.nb_fonts(); ++f) {
    if (!maker.covers(f, e.value.unicode)) continue;
    const bool held_out = validation[static_cast<size_t>(f)] ||
                          (validation_chars[static_cast<size_t>(f)] && kept_out_for_validation(e.value));
    (held_out ? validating : covering).push_back(f);
  }
  // The fonts whose design is borrowed count as covering ones for the
  // share of samples.
  std::vector<int32_t> sharing = covering;
  for (const BorrowedStyle& b : borrowed) {
    if (std::find(covering.begin(), covering.end(), b.font) == covering.end()) sharing.push_back(b.font);
  }
  const std::vector<int32_t> per_size = samples_per_font(config, sharing, style_of_font);
  TrainingCuts cuts = render_training_cuts(config, maker, extractor, e.value, neighbours, covering, per_size, random);
  std::vector<Features> samples = std::move(cuts.samples);
  const std::vector<bool>& tiny = cuts.tiny;
  std::vector<size_t> from_reference;  // samples of the reference fonts
  std::vector<int32_t> reference_font;  // the font of each
  for (size_t i = 0; i < cuts.font.size(); ++i) {
    if (cuts.font[i] >= 0 && reference[static_cast<size_t>(cuts.font[i])]) {
      from_reference.push_back(i);
      reference_font.push_back(cuts.font[i]);
    }
  }
  const std::vector<size_t> before_drop = from_reference;
  if (drop_tiny_cuts(tiny, samples, from_reference)) {
    std::vector<int32_t> kept;
    for (size_t i = 0; i < before_drop.size(); ++i) {
      if (!tiny[before_drop[i]]) kept.push_back(reference_font[i]);
    }
    reference_font = std::move(kept);
  }
  const bool lacks_a_style =
      std::any_of(borrowed.begin(), borrowed.end(), [](const BorrowedStyle& b) { return b.lacking; });
  const std::vector<std::vector<float>> to_common =
      lacks_a_style ? shifts_to_common_mean(samples, from_reference, reference_font) : std::vector<std::vector<float>>{};
  if (!from_reference.empty()) {
    for (size_t b = 0; b < borrowed.size(); ++b) {
      // borrowed_samples times as many as the font's own renders would be
      // (a font that draws the entry lends its shifted design as many
      // again).
      const size_t at = static_cast<size_t>(std::find(sharing.begin(), sharing.end(), borrowed[b].font) - sharing.begin());
      const size_t n = static_cast<size_t>(per_size[at]) * config.training_sizes.size() *
                       static_cast<size_t>(borrowed[b].lacking ? config.borrowed_samples : 1);
      for (size_t k = 0; k < n; ++k) {
        const size_t pick = std::uniform_int_distribution<size_t>(0, from_reference.size() - 1)(random);
        std::vector<float> offset = borrowed[b].offsets[k % borrowed[b].offsets.size()];
        if (borrowed[b].lacking) {
          for (size_t d = 0; d < offset.size() && d < to_common[pick].size(); ++d) offset[d] += to_common[pick][d];
        }
        samples.push_back(moved_sample(samples[from_reference[pick]], offset));
      }
    }
  }
  std::shuffle(covering.begin(), covering.end(), random);
  if (!config.validation_fonts.empty() || !config.validation_char_fonts.empty()) covering = validating;
  // The image just cut, as a labelled sample.
  const auto keep = [&](std::vector<LabelledSample>& into, const common::ExtendedUnicode& truth) {
    LabelledSample s;
    s.truth = truth;
    extractor.extract(image, s.x, nullptr);
    into.push_back(std::move(s));
  };
  for (size_t i = 0; i < covering.size() && i < static_cast<size_t>(config.held_out_fonts); ++i) {
    const int32_t size = config.held_out_sizes[i % config.held_out_sizes.size()];
    // Half of them as clean as most of a good page, half degraded.
    const Degradation d = i % 2 == 0 ? Degradation::kLight : Degradation::kTraining;
    if (maker.make(covering[i], e.value, neighbours, size, d, random, image)) keep(r.held_out, e.value);
  }
  // A page's segmentation also hands the recognizer two neighbours joined
  // into one image; the calibration learns that those hold no character.
  // The fonts take turns when there are more renders than fonts. The
  // renders draw from a generator of their own, so that the models (whose
  // k-means seeds come later from the entry's) do not depend on how many
  // there are.
  const JoinedRenders joined = joined_renders(config, inventory, e);
  std::mt19937 joined_random(static_cast<uint32_t>(random()));
  for (size_t i = 0; !covering.empty() && i < static_cast<size_t>(joined.count); ++i) {
    const int32_t size = config.held_out_sizes[i % config.held_out_sizes.size()];
    const Degradation d = i % 2 == 0 ? Degradation::kLight : Degradation::kTraining;
    if (maker.make_pair(covering[i % covering.size()], e.value, *joined.neighbours, size, d, joined_random, image)) {
      keep(r.joined, kNoCharacter);
    }
  }
  const bool hangul = e.value.is_rotated == 0 && is_hangul_syllable(e.value.unicode);
  if (hangul && config.similar_characters && !covering.empty()) {
    for (int32_t k = 0; k < config.hangul_probes; ++k) {
      const int32_t font = covering[static_cast<size_t>(k) % covering.size()];
      const int32_t size = config.held_out_sizes[static_cast<size_t>(k) % config.held_out_sizes.size()];
      if (maker.make(font, e.value, neighbours, size, Degradation::kLight, random, image)) keep(r.probes, e.value);
    }
  }
  r.nb_samples = samples.size();
  r.models = cluster_samples(e.value, samples, config.clusters, random);
  if (config.refine.epochs > 0) {
    const size_t n = std::min(samples.size(), config.refine_samples);
    for (size_t i = 0; i < n; ++i) r.refining.push_back(std::move(samples[i * samples.size() / n]));
  }
  return r;
}

}  // namespace

bool mostly_tiny(const std::vector<bool>& tiny) {
  return 4 * static_cast<size_t>(std::count(tiny.begin(), tiny.end(), false)) < tiny.size();
}

bool drop_tiny_cuts(const std::vector<bool>& tiny, std::vector<Features>& samples, std::vector<size_t>& marked) {
  if (mostly_tiny(tiny)) return false;
  std::vector<size_t> kept_at(samples.size());
  size_t n = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    kept_at[i] = n;
    if (tiny[i]) continue;
    if (n != i) samples[n] = std::move(samples[i]);
    ++n;
  }
  const bool dropped = n < samples.size();
  samples.resize(n);
  std::vector<size_t> kept_marks;
  for (size_t i : marked) {
    if (!tiny[i]) kept_marks.push_back(kept_at[i]);
  }
  marked = std::move(kept_marks);
  return dropped;
}

bool kept_out_for_validation(const common::ExtendedUnicode& c) {
  if (c.is_rotated != 0 || !is_hanja(c.unicode)) return false;
  // A fixed quarter of the ideographs, spread over the code points.
  return (static_cast<uint32_t>(c.unicode) * 2654435761u >> 16) % 4 == 0;
}

std::vector<int32_t> samples_per_font(const BuildConfig& config, const std::vector<int32_t>& covering,
                                      const std::vector<int32_t>& style_of_font) {
  std::map<int32_t, int32_t> fonts_of_style;
  for (int32_t f : covering) ++fonts_of_style[style_of_font[static_cast<size_t>(f)]];
  const double mean = static_cast<double>(covering.size()) / static_cast<double>(std::max<size_t>(1, fonts_of_style.size()));
  std::vector<int32_t> out;
  for (int32_t f : covering) {
    const double ratio = mean / fonts_of_style[style_of_font[static_cast<size_t>(f)]];
    const int32_t boost = std::clamp(static_cast<int32_t>(std::lround(ratio)), 1, std::max(1, config.max_style_boost));
    out.push_back(config.samples_per_size * boost);
  }
  return out;
}

namespace {

// The renders of each Latin pair (in as many fonts, each binarised two
// ways), their sizes (text of 6 to 12 pt at 300 dpi) and as many again in
// large type (18 and 25 pt, or 9 and 12 pt scanned at 600 dpi), the reads
// of one sign among them that leave it out, and the rounds of the search.
constexpr int32_t kPairRenders = 8;
constexpr std::array<int32_t, 3> kPairSizes{26, 36, 48};
constexpr std::array<int32_t, 2> kLargePairSizes{76, 104};
constexpr int32_t kMinSignReads = 2;
constexpr int32_t kSignRounds = 3;

// An old Hangul letter of the compatibility jamo (U+3165 to U+318E), which
// modern text does not write.
bool is_old_hangul_letter(char16_t c) { return c >= 0x3165 && c <= 0x318E; }

// A sign of the punctuation, symbol, number-form, enclosed and
// compatibility blocks, an old Hangul letter that modern text does not
// write (ㆀ, read for oo), or a Greek or Cyrillic letter (Ы, read for bl):
// no Latin letter, digit, ideograph, kana or modern Hangul. A CJK page sets
// Latin words far more often than Greek or Russian ones.
bool is_sign(char16_t c) {
  return (c >= 0x0370 && c <= 0x04FF) || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
         is_old_hangul_letter(c) || (c >= 0x3200 && c <= 0x33FF) || (c >= 0xFE10 && c <= 0xFE6F) ||
         (c >= 0xFFE0 && c <= 0xFFEE);
}

}  // namespace

std::set<char16_t> signs_of_every_script(const std::vector<std::set<char16_t>>& left_out) {
  std::set<char16_t> every;
  for (const std::set<char16_t>& signs : left_out) every.insert(signs.begin(), signs.end());
  return every;
}

std::vector<std::set<char16_t>> signs_read_for_latin_letters(const std::filesystem::path& engine_file,
                                                             const Inventory& inventory,
                                                             const std::vector<Script>& scripts,
                                                             const std::vector<ResolvedFont>& fonts,
                                                             const std::vector<bool>& usable,
                                                             const BuildConfig& config) {
  std::vector<std::set<char16_t>> left_out(inventory.by_script.size());
  // Every pair of the small letters and digits of the inventory, as the
  // words and numbers of running text set them, each of them before a
  // full stop (3. as ⒊), each of them after and before a hyphen, as in a
  // telephone number or a compound word (-1 as ┤), and each of them after
  // an opening parenthesis and before a closing one ((0 as ⒡).
  std::vector<char16_t> lefts;
  for (char16_t c : inventory.by_script[static_cast<size_t>(Script::kLatin)]) {
    if ((c >= u'a' && c <= u'z') || common::is_ascii_digit(c)) lefts.push_back(c);
  }
  std::vector<char16_t> rights = lefts;
  rights.push_back(u'.');
  const std::vector<char16_t>& latin = inventory.by_script[static_cast<size_t>(Script::kLatin)];
  const auto has = [&](char16_t c) { return std::find(latin.begin(), latin.end(), c) != latin.end(); };
  // The texts of each worker (the pairs of one left character, then its
  // share of the signs' letters below), each with its number, which picks
  // its fonts and sizes: the pairs with the rights first, then those with a
  // hyphen, then those with a parenthesis, then the signs' letters.
  std::vector<std::vector<std::pair<std::u16string, size_t>>> texts(lefts.size());
  const size_t n = lefts.size();
  const size_t beside = n * rights.size();  // the number of the first pair beside a mark
  for (size_t i = 0; i < n; ++i) {
    std::vector<std::pair<std::u16string, size_t>>& own = texts[i];
    for (size_t j = 0; j < rights.size(); ++j) {
      own.emplace_back(std::u16string{lefts[i], rights[j]}, i * rights.size() + j);
    }
    if (has(u'-')) {
      own.emplace_back(std::u16string{u'-', lefts[i]}, beside + 2 * i);
      own.emplace_back(std::u16string{lefts[i], u'-'}, beside + 2 * i + 1);
    }
    if (has(u'(')) own.emplace_back(std::u16string{u'(', lefts[i]}, beside + 2 * n + 2 * i);
    if (has(u')')) own.emplace_back(std::u16string{lefts[i], u')'}, beside + 2 * n + 2 * i + 1);
  }
  // And the letters a sign of the inventory is drawn with, as text writes
  // them (㎈ for cal, ㎒ for MHz), dealt to the workers in turn.
  if (!lefts.empty()) {
    std::set<char16_t> in_inventory;
    for (const InventoryEntry& e : inventory.entries) {
      if (e.value.is_rotated == 0) in_inventory.insert(e.value.unicode);
    }
    size_t r = 0;
    for (const auto& [sign, run] : same_proba_table::read_letter_decompositions(config.unicode_data)) {
      if (!is_sign(sign) || in_inventory.count(sign) == 0) continue;
      if (!std::all_of(run.begin(), run.end(), has)) continue;
      texts[r % n].emplace_back(run, beside + 4 * n + r);
      ++r;
    }
  }
  std::vector<int32_t> usable_fonts;
  for (size_t f = 0; f < fonts.size(); ++f) {
    if (usable[f]) usable_fonts.push_back(static_cast<int32_t>(f));
  }
  if (lefts.empty() || usable_fonts.empty()) return left_out;
  struct Reader {
    Reader(const std::filesystem::path& file, const std::vector<ResolvedFont>& fonts)
        : engine(load_engine_file(file)), maker(fonts) {}
    LoadedEngine engine;
    SampleMaker maker;
    common::BasicImage image;
  };
  for (Script script : scripts) {
    if (script == Script::kLatin) continue;
    std::set<char16_t>& signs = left_out[static_cast<size_t>(script)];
    // Once a sign is left out, another one may take its place.
    for (int32_t round = 0; round < kSignRounds; ++round) {
      const CharacterSet set(script_character_set(inventory, script, signs), false);
      std::mutex lock;
      std::map<char16_t, int32_t> reads;
      for_each_parallel(
          lefts.size(), config.nb_threads,
          [&] {
            auto reader = std::make_unique<Reader>(engine_file, fonts);
            reader->engine.scorer->set_character_set(set);
            return reader;
          },
          [&](size_t i, Reader& reader) {
            std::map<char16_t, int32_t> found;
            // The large type draws from a generator of its own, so that
            // the renders of the small sizes stay as they were.
            std::mt19937 random(config.seed + static_cast<uint32_t>(i));
            std::mt19937 large_random(config.seed + 1000003u + static_cast<uint32_t>(i));
            // The run's characters as one cut; a run of two as the pairs
            // have always been cut, so that their renders draw as before.
            const auto read_run = [&](const std::u16string& run, int32_t font, int32_t size, std::mt19937& r) {
              const std::vector<char16_t> neighbours(run.begin() + 1, run.end());
              // Binarised both ways pages reach the recognizer: by a
              // scanner's threshold and by the library's own.
              for (const Degradation binarised : {Degradation::kSet, Degradation::kSetGreyPage}) {
                const bool made =
                    run.size() == 2
                        ? reader.maker.make_pair(font, common::ExtendedUnicode{run[0], 0}, neighbours, size, binarised,
                                                 r, reader.image)
                        : reader.maker.make_run(font, run, neighbours, size, binarised, r, reader.image);
                if (!made) continue;
                const ocr::SingleBlobResult* answer =
                    reader.engine.scorer->recognise(reader.image, nullptr, nullptr, true, nullptr, nullptr);
                if (answer == nullptr || answer->get_best_proba() <= ocr::kEarlyStopProbability) continue;
                const int32_t first = answer->get_first_alternative();
                if (first < 0 || answer->is_alternative_rotated(first)) continue;
                const std::u16string& value = answer->get_alternative_value(first);
                if (value.size() == 1 && is_sign(value[0])) ++found[value[0]];
              }
            };
            // Each pair or run in fonts of its own, each font at every size.
            const auto read_in_fonts = [&](const std::u16string& run, size_t number) {
              const auto read_at = [&](const auto& sizes, std::mt19937& r) {
                for (int32_t k_in_pair = 0; k_in_pair < kPairRenders; ++k_in_pair) {
                  const size_t k = number * kPairRenders + static_cast<size_t>(k_in_pair);
                  const int32_t font = usable_fonts[k % usable_fonts.size()];
                  if (!std::all_of(run.begin(), run.end(), [&](char16_t c) { return reader.maker.covers(font, c); })) {
                    continue;
                  }
                  read_run(run, font, sizes[(k / usable_fonts.size()) % sizes.size()], r);
                }
              };
              read_at(kPairSizes, random);
              read_at(kLargePairSizes, large_random);
            };
            for (const auto& [text, number] : texts[i]) read_in_fonts(text, number);
            std::lock_guard<std::mutex> hold(lock);
            for (const auto& [sign, count] : found) reads[sign] += count;
          });
      const size_t before = signs.size();
      for (const auto& [sign, count] : reads) {
        if (count >= kMinSignReads) signs.insert(sign);
      }
      if (signs.size() == before) break;
    }
  }
  return left_out;
}

BuildReport build_engine(const BuildConfig& config) {
  BuildReport report;
  Stopwatch total;
  const Inventory inventory = make_inventory(config.scripts, config.small_per_script);
  report.nb_characters = inventory.entries.size();
  config.progress("inventory: " + std::to_string(inventory.entries.size()) + " characters (" +
                  (config.small_per_script > 0 ? "small" : "full") + ")");
  const std::vector<ResolvedFont> fonts = resolve_fonts(config.core_fonts_only ? core_training_fonts() : training_fonts(), config.fonts_dir);
  std::filesystem::create_directories(config.output_dir);
  // usable: the fonts the models may draw on (not kept out whole).
  std::vector<bool> validation, validation_chars, usable;
  const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  for (const ResolvedFont& f : fonts) {
    const std::string name = std::filesystem::path(f.path).filename().string();
    validation.push_back(listed(config.validation_fonts, name));
    validation_chars.push_back(listed(config.validation_char_fonts, name));
    usable.push_back(!validation.back());
  }

  std::vector<int32_t> style_of_font;
  {
    std::map<std::string, int32_t> ids;
    for (const ResolvedFont& f : fonts) {
      style_of_font.push_back(ids.emplace(f.entry.style, static_cast<int32_t>(ids.size())).first->second);
    }
  }
  std::vector<bool> reference;
  for (const ResolvedFont& f : fonts) reference.push_back(is_reference_font(f.entry));
  std::vector<std::vector<BorrowedStyle>> borrowed(inventory.entries.size());
  if (config.borrow_styles) {
    Stopwatch borrowing;
    StyleTransferInput input;
    input.inventory = &inventory;
    input.style_of_font = style_of_font;
    input.reference = reference;
    input.usable = usable;
    input.draws = [&](int32_t f, char16_t c) {
      return !(validation_chars[static_cast<size_t>(f)] && kept_out_for_validation(common::ExtendedUnicode{c, 0}));
    };
    input.nb_threads = config.nb_threads;
    input.min_share = config.borrow_min_share;
    borrowed = borrow_styles(input, fonts);
    size_t n = 0, characters = 0;
    for (const auto& b : borrowed) {
      n += b.size();
      characters += b.empty() ? 0 : 1;
    }
    config.progress("borrowed designs: " + std::to_string(n) + " for " + std::to_string(characters) +
                    " ideographs and Hangul syllables (" + fixed(borrowing.seconds()) + " s)");
  }

  // Samples and models, an entry at a time on every thread.
  Stopwatch stage;
  std::vector<EntryResult> results(inventory.entries.size());
  std::atomic<size_t> done{0};
  for_each_parallel(
      results.size(), config.nb_threads,
      [&] {
        auto w = std::make_unique<SampleWorker>(fonts);
        w->maker.set_warps(config.warp_samples);
        return w;
      },
      [&](size_t i, SampleWorker& w) {
        results[i] = build_entry(config, inventory, i, w.maker, w.extractor, validation, validation_chars,
                                 style_of_font, reference, borrowed[i]);
        const size_t d = ++done;
        if (d % 2000 == 0) config.progress("  models of " + std::to_string(d) + " characters");
      });
  std::vector<ClusterModel> models;
  std::vector<int32_t> model_entry;  // the inventory entry of each model
  std::vector<std::vector<Features>> refining(results.size());
  std::vector<LabelledSample> held_out;
  // Every held-out sample and the Hangul probes: the confusions' renders.
  std::vector<LabelledSample> probes;
  std::vector<LabelledSample> joined;
  for (size_t i = 0; i < results.size(); ++i) {
    EntryResult& r = results[i];
    report.nb_samples += r.nb_samples;
    for (ClusterModel& m : r.models) {
      models.push_back(std::move(m));
      model_entry.push_back(static_cast<int32_t>(i));
    }
    refining[i] = std::move(r.refining);
    for (LabelledSample& s : r.joined) joined.push_back(std::move(s));
    for (LabelledSample& s : r.held_out) held_out.push_back(std::move(s));
    if (config.similar_characters) {
      probes.insert(probes.end(), held_out.end() - static_cast<std::ptrdiff_t>(r.held_out.size()), held_out.end());
      for (LabelledSample& s : r.probes) probes.push_back(std::move(s));
    }
  }
  results.clear();
  size_t nb_joined = joined.size();
  if (held_out.size() > config.max_tuning_samples) {
    // The joined pairs keep their proportion to the characters.
    nb_joined = joined.size() * config.max_tuning_samples / held_out.size();
    keep_spread(held_out, config.max_tuning_samples);
  }
  keep_spread(joined, static_cast<size_t>(std::lround(static_cast<double>(nb_joined) * config.joined_share)));
  report.nb_models = models.size();
  report.nb_held_out = held_out.size();
  config.progress("samples and models: " + std::to_string(report.nb_samples) + " samples, " +
                  std::to_string(models.size()) + " models, " + std::to_string(held_out.size()) + " held out, " +
                  std::to_string(joined.size()) + " joined (" +
                  fixed(stage.seconds()) + " s)");

  stage = Stopwatch();
  auto tree = assemble_dictionary(models, config.weights, ocr::GaborFeatureExtractorInlinedByBlock::kNbFeatures);
  SearchSettings settings;
  apply_search_settings(*tree, settings);
  fill_similar_models(*tree, settings.max_nb_similar, config.nb_threads);
  config.progress("dictionary and similar models (" + fixed(stage.seconds()) + " s)");

  // The characters drawn with one glyph, for the same-probability table;
  // the refinement leaves their models as they are against each other.
  std::vector<char16_t> characters;
  for (const InventoryEntry& e : inventory.entries) {
    if (e.value.is_rotated == 0) characters.push_back(e.value.unicode);
  }
  std::vector<same_proba_table::GlyphPair> drawn_alike_twice;
  const std::vector<same_proba_table::GlyphPair> drawn_alike =
      find_pairs_drawn_alike(characters, fonts, usable, config.nb_threads, &drawn_alike_twice);
  const std::vector<same_proba_table::Group> variant_groups = same_proba_table::read_variant_groups(config.unicode_data);
  const std::vector<same_proba_table::Group> one_glyph_groups =
      same_proba_table::join_pairs(variant_groups, drawn_alike);
  std::vector<same_proba_table::GlyphPair> spread_apart;
  const std::vector<same_proba_table::GlyphPair> near_models = find_near_models(*tree, one_glyph_groups, &spread_apart);
  // Of the near models that their spread terms keep apart, the small marks
  // that the fonts draw as one shape, whatever the samples' spreads.
  std::vector<same_proba_table::GlyphPair> size_candidates =
      keep_pairs_of_one_shape(spread_apart, fonts, usable, config.nb_threads);
  size_candidates.insert(size_candidates.end(), near_models.begin(), near_models.end());
  std::sort(size_candidates.begin(), size_candidates.end());
  const std::vector<same_proba_table::GlyphPair> apart_in_size = keep_pairs_of_one_ascii_sign(
      keep_pairs_apart_in_size(size_candidates, fonts, usable, config.nb_threads), one_glyph_groups);
  const std::vector<same_proba_table::GlyphPair> kana_ideographs = kana_ideograph_pairs(near_models, fonts, usable, config.nb_threads);
  const std::vector<same_proba_table::GlyphPair> small_kana = small_kana_pairs(characters, same_proba_table::read_character_names(config.unicode_data));
  const std::vector<same_proba_table::GlyphPair> cases = case_pairs_of_one_shape(characters);
  const std::vector<same_proba_table::GlyphPair> plus_signs = plus_sign_pairs(characters);
  const std::vector<same_proba_table::GlyphPair> bars = bar_pairs(characters, fonts, usable, config.nb_threads);
  const std::vector<same_proba_table::GlyphPair> thin_strokes = thin_stroke_pairs(characters);
  const LatinLookAlikes latin = latin_look_alikes(drawn_alike, drawn_alike_twice);
  std::vector<same_proba_table::GlyphPair> not_drawn_alike = apart_in_size;
  not_drawn_alike.insert(not_drawn_alike.end(), small_kana.begin(), small_kana.end());
  not_drawn_alike.insert(not_drawn_alike.end(), cases.begin(), cases.end());
  not_drawn_alike.insert(not_drawn_alike.end(), plus_signs.begin(), plus_signs.end());
  not_drawn_alike.insert(not_drawn_alike.end(), kana_ideographs.begin(), kana_ideographs.end());
  not_drawn_alike.insert(not_drawn_alike.end(), bars.begin(), bars.end());
  std::vector<same_proba_table::GlyphPair> same_pairs = drawn_alike;
  same_pairs.insert(same_pairs.end(), not_drawn_alike.begin(), not_drawn_alike.end());
  std::vector<same_proba_table::GlyphPair> two_way = latin.alike;
  two_way.insert(two_way.end(), not_drawn_alike.begin(), not_drawn_alike.end());
  // The shapes apart in thickness share a score on the page, but the
  // refinement keeps their models apart: rendered, they differ, and only a
  // thin scan draws them alike.
  two_way.insert(two_way.end(), thin_strokes.begin(), thin_strokes.end());
  const JamoLookAlikes jamo = jamo_look_alikes(variant_groups, two_way);
  std::vector<same_proba_table::LentPair> look_alikes = latin.look_alikes;
  look_alikes.insert(look_alikes.end(), jamo.look_alikes.begin(), jamo.look_alikes.end());
  // A vertical presentation form of a bracket or dash is drawn as the
  // character turned, which is what text holds: the form is a look-alike of
  // the turned character, as the Cyrillic Р is of P.
  std::vector<std::pair<char16_t, common::ExtendedUnicode>> turned_look_alikes;
  {
    std::set<common::ExtendedUnicode> in_inventory;
    for (const InventoryEntry& e : inventory.entries) in_inventory.insert(e.value);
    for (const auto& [form, target] : same_proba_table::read_turned_vertical_forms(config.unicode_data)) {
      const common::ExtendedUnicode turned{target, 1};
      if (in_inventory.count({form, 0}) != 0 && in_inventory.count(turned) != 0) {
        turned_look_alikes.emplace_back(form, turned);
      }
    }
  }
  if (config.refine.epochs > 0) {
    stage = Stopwatch();
    std::map<common::ExtendedUnicode, int32_t> group_of_value;
    {
      const std::vector<same_proba_table::Group> groups =
          same_proba_table::join_pairs(variant_groups, same_pairs);
      for (size_t g = 0; g < groups.size(); ++g) {
        for (const common::ExtendedUnicode& v : groups[g]) group_of_value[v] = static_cast<int32_t>(g);
      }
      // A form and its turned character are one class to the refinement.
      int32_t next_group = static_cast<int32_t>(groups.size());
      for (const auto& [form, turned] : turned_look_alikes) {
        auto it = group_of_value.find(turned);
        if (it == group_of_value.end()) it = group_of_value.emplace(turned, next_group++).first;
        group_of_value[{form, 0}] = it->second;
      }
    }
    std::vector<int32_t> group_of_entry(inventory.entries.size(), -1);
    for (size_t i = 0; i < inventory.entries.size(); ++i) {
      const auto it = group_of_value.find(inventory.entries[i].value);
      if (it != group_of_value.end()) group_of_entry[i] = it->second;
    }
    std::vector<RefineSample> samples;
    for (size_t i = 0; i < refining.size(); ++i) {
      for (const Features& x : refining[i]) samples.push_back({static_cast<int32_t>(i), &x});
    }
    const RefineReport refined = refine_means(models, model_entry, samples, group_of_entry, config.weights,
                                              ocr::GaborFeatureExtractorInlinedByBlock::kNbFeatures, config.refine,
                                              config.nb_threads);
    std::string errors;
    if (!refined.training_errors.empty()) {
      errors = ", training samples nearer another character's model: " +
               fixed(100 * refined.training_errors.front(), 2) + "% before, " +
               fixed(100 * refined.training_errors.back(), 2) + "% in the last epoch, " + fixed(refined.search_seconds) + " s finding rivals";
    }
    config.progress("means refined on " + std::to_string(samples.size()) + " samples over " +
                    std::to_string(config.refine.epochs) + " epochs" + errors + " (" + fixed(stage.seconds()) + " s)");
  }
  // The character a look-alike is drawn like also takes a copy of each of
  // the look-alike's models: fewer fonts draw the look-alike, and where
  // their design fits a page better than the character's own models (the
  // Cyrillic Р's models, from fonts that set Cyrillic, are nearer a DejaVu
  // Serif P than P's own), the character must still read first.
  std::map<char16_t, std::vector<common::ExtendedUnicode>> drawn_like;
  for (const auto& [look_alike, character] : look_alikes) drawn_like[look_alike].push_back({character, 0});
  for (const auto& [form, turned] : turned_look_alikes) drawn_like[form].push_back(turned);
  const size_t nb_own_models = models.size();
  for (size_t i = 0; i < nb_own_models; ++i) {
    const auto it = models[i].value.is_rotated == 0 ? drawn_like.find(models[i].value.unicode) : drawn_like.end();
    if (it == drawn_like.end()) continue;
    models[i].extra_cost_share = kLookAlikeCostShare;
    for (const common::ExtendedUnicode& character : it->second) {
      ClusterModel copy = models[i];
      copy.value = character;
      copy.extra_cost_share = 0.0;
      models.push_back(std::move(copy));
    }
  }
  const size_t nb_look_alikes = drawn_like.size(), nb_lent_models = models.size() - nb_own_models;
  if (config.refine.epochs > 0 || nb_look_alikes > 0) {
    stage = Stopwatch();
    tree = assemble_dictionary(models, config.weights, ocr::GaborFeatureExtractorInlinedByBlock::kNbFeatures);
    apply_search_settings(*tree, settings);
    fill_similar_models(*tree, settings.max_nb_similar, config.nb_threads);
    config.progress("dictionary and similar models" +
                    std::string(config.refine.epochs > 0 ? " of the refined means" : "") + ", " +
                    std::to_string(nb_look_alikes) + " look-alikes costing " + fixed(100 * kLookAlikeCostShare) +
                    "% more, their " + std::to_string(nb_lent_models) + " models lent to the characters drawn like them (" +
                    fixed(stage.seconds()) + " s)");
  }
  refining.clear();

  stage = Stopwatch();
  if (config.clustering) {
    const auto clustered = build_clustered_dictionary(models, config.clustering_options, config.nb_threads);
    report.nb_clusters = clustered->all_clusters.size();
    dictionary_writer::save(config.output_dir / kClusteredDictionaryFile,
                            clustered_writer::dictionary_bytes(*clustered, dictionary_writer::Form::kBinary));
    config.progress("clustered dictionary: " + std::to_string(clustered->trans_pca_transform_stl.size()) +
                    " principal components, " + std::to_string(report.nb_clusters) + " clusters (" +
                    fixed(stage.seconds()) + " s)");
  }
  models.clear();

  stage = Stopwatch();
  report.settings = tune_search_settings(*tree, held_out, config.nb_threads, report.tuning);
  for (const std::string& line : report.tuning.lines) config.progress("  " + line);
  config.progress("search settings tuned (" + fixed(stage.seconds()) + " s)");

  stage = Stopwatch();
  report.dictionary_file = config.output_dir / kDictionaryFile;
  dictionary_writer::save(report.dictionary_file,
                          dictionary_writer::feature_tree_bytes(*tree, dictionary_writer::Form::kBinary));
  report.same_proba_file = config.output_dir / kSameProbaFile;
  const same_proba_table::TableSummary same =
      same_proba_table::write_same_proba_table(config.unicode_data, {report.same_proba_file}, jamo.pairs, look_alikes);
  config.progress("same-probability table: " + std::to_string(same.nb_groups) + " groups, " +
                  std::to_string(same.nb_entries) + " entries (" + std::to_string(drawn_alike.size()) +
                  " pairs of characters drawn alike, " + std::to_string(apart_in_size.size()) +
                  " of small marks told apart only by size or place, " + std::to_string(small_kana.size()) +
                  " of small kana and their letters, " + std::to_string(cases.size()) + " of letters and their capitals, " +
                  std::to_string(plus_signs.size()) + " of the plus sign and 十, " +
                  std::to_string(kana_ideographs.size()) + " of kana and the ideographs drawn like them, " +
                  std::to_string(bars.size()) + " of bars)");
  std::u16string kana_text;
  for (const auto& [a, b] : kana_ideographs) kana_text += std::u16string{a, b, u' '};
  if (!kana_text.empty()) config.progress("  kana and ideographs drawn alike: " + common::encode_utf8(kana_text));
  std::u16string bar_text;
  for (const auto& [first, bar] : bars) {
    if (bar_text.empty()) bar_text = first;
    bar_text += std::u16string{u' ', bar};
  }
  if (!bar_text.empty()) config.progress("  bars: " + common::encode_utf8(bar_text));
  EngineDescription description;
  description.dictionaries = {kDictionaryFile};
  description.scripts = config.scripts;
  description.nb_alternates = config.nb_alternates;
  description.resources = write_engine_resources(config.output_dir, fonts, inventory, config.language_data_dir,
                                                 config.progress);
  description.same_proba_file = kSameProbaFile;
  report.engine_file = config.output_dir / kEngineFile;
  dictionary_writer::save(report.engine_file, engine_description_xml(description));
  config.progress("dictionary, language resources and engine files written (" + fixed(stage.seconds()) + " s)");

  // Calibration on the held-out samples, through the engine just written;
  // the engine files are then written again around the fitted functions.
  stage = Stopwatch();
  std::vector<HeldOutCandidates> candidates;
  std::vector<ConfusedPair> confused;
  std::vector<std::vector<common::ExtendedUnicode>> kana_groups;
  {
    LoadedEngine engine = load_engine_file(report.engine_file);
    candidates = collect_held_out_candidates(*engine.recognizer, held_out);
    std::vector<HeldOutCandidates> of_joined = collect_held_out_candidates(*engine.recognizer, joined);
    candidates.insert(candidates.end(), std::make_move_iterator(of_joined.begin()),
                      std::make_move_iterator(of_joined.end()));
    if (config.similar_characters) {
      confused = find_confusions(*engine.recognizer, probes, config.confusions, config.nb_threads);
      kana_groups = kana_mark_groups(inventory.by_script[static_cast<size_t>(Script::kJapanese)],
                                     engine.recognizer->same_proba().get());
    }
  }
  probes.clear();
  write_candidates(config.output_dir / "calibration_candidates.tsv", candidates);
  const CalibrationFit fit = fit_calibration(candidates);
  for (const std::string& line : fit.lines) config.progress("  " + line);
  report.calibrated = fit.functions.has_value();
  report.fitted = fit.functions;
  description.fitted = fit.functions;
  config.progress(std::string("calibration: ") + std::to_string(candidates.size()) + " held-out answers; " +
                  (report.calibrated ? "the recognizer is in the fitted wrapper"
                                     : "no fit, the engine keeps the plain recognizer") +
                  " (" + fixed(stage.seconds()) + " s)");

  // The table of look-alike characters.
  bool has_table = false;
  if (config.similar_characters) {
    stage = Stopwatch();
    std::vector<std::vector<common::ExtendedUnicode>> groups =
        hangul_vowel_groups(inventory.by_script[static_cast<size_t>(Script::kKorean)]);
    for (auto& group : kana_groups) groups.push_back(std::move(group));
    const ConfusionTable table = build_confusion_table(confused, groups, fonts, validation, inventory,
                                                       config.confusions, config.seed, config.nb_threads);
    for (const std::string& line : table.lines) config.progress("  " + line);
    report.nb_confusion_pairs = table.kept.size();
    if (!table.entries.empty()) {
      dictionary_writer::save(config.output_dir / kConfusionTableFile,
                              confusion_writer::table_bytes(table.entries, static_cast<int32_t>(2 * table.entries.size() + 1),
                                                                   dictionary_writer::Form::kBinary));
      has_table = true;
    }
    config.progress("confusion table: " + std::to_string(table.kept.size()) + " pairs (" + fixed(stage.seconds()) +
                    " s)");
  }

  // The variants, measured; the engine file gets the chosen one.
  stage = Stopwatch();
  struct Variant {
    const char* file;
    bool clustering;
    bool similar;
    double speed = 0.0;
    std::vector<double> script_top1{};  // in the order of the scripts
  };
  std::vector<Variant> variants{{kPlainEngineFile, false, false}};
  if (has_table) variants.push_back({kSimilarEngineFile, false, true});
  if (config.clustering) variants.push_back({kClusteringEngineFile, true, false});
  if (config.clustering && has_table) variants.push_back({kClusteringSimilarEngineFile, true, true});
  const auto described = [&](const Variant& v) {
    EngineDescription d = description;
    if (v.clustering) {
      ClusteringStage c;
      c.dictionary_file = kClusteredDictionaryFile;
      c.number_candidates_first_pass = config.candidates_first_pass;
      d.clustering = c;
      d.nb_alternates_for_fast_pass = config.clustering_fast_pass;
    }
    if (v.similar) d.confusing_table_file = kConfusionTableFile;
    return d;
  };
  MeasureConfig choice;
  choice.scripts = config.scripts;
  choice.font_set = FontSet::kTraining;
  choice.sizes = {32};  // neither a training nor a held-out size
  choice.chars_per_script = config.choice_chars;
  choice.small_inventory = config.small_per_script;
  choice.fonts_dir = config.fonts_dir;
  choice.in_script_set = false;  // the choice looks at top-1 alone
  for (const ResolvedFont& f : fonts) choice.fonts.push_back(f.entry);
  for (Variant& v : variants) {
    dictionary_writer::save(config.output_dir / v.file, engine_description_xml(described(v)));
    LoadedEngine engine = load_engine_file(config.output_dir / v.file);
    const std::vector<MeasureRow> rows = measure(engine, choice);
    double top1 = 0.0, covered = 0.0, seconds = 0.0;
    for (const MeasureRow& r : rows) {
      top1 += r.top1 / static_cast<double>(rows.size());
      v.script_top1.push_back(r.top1);
      covered += static_cast<double>(r.covered);
      if (r.chars_per_second > 0) seconds += static_cast<double>(r.covered) / r.chars_per_second;
    }
    v.speed = seconds > 0 ? covered / seconds : 0.0;
    report.variant_lines.push_back(std::string(v.file) + ": mean top-1 " + fixed(100 * top1, 2) + "%, " +
                                   fixed(v.speed, 0) + " characters a second");
    config.progress("  " + report.variant_lines.back());
  }
  // From the simplest: a later variant replaces the chosen one only when it
  // reads better. Speed does not decide: the first pass of clustering reads
  // the training fonts as well as the plain search and still loses designs
  // unlike them.
  const Variant* chosen = &variants.front();
  for (const Variant& v : variants) {
    const bool adds_the_second_look = v.similar && !chosen->similar && v.clustering == chosen->clustering;
    if (reads_better(v.script_top1, chosen->script_top1, config.choice_tolerance, adds_the_second_look)) chosen = &v;
  }
  report.chosen = chosen->file;
  description = described(*chosen);
  // The Latin engine only in the final file: calibration and the variants
  // read with the recognizer alone.
  if (copy_latin_engine_data(config.output_dir, config.latin_engine_data_dir, config.progress)) {
    description.latin_engine = LatinEngineSettings{};
  }
  dictionary_writer::save(report.engine_file, engine_description_xml(description));
  if (config.scripts.size() > 1) {
    Stopwatch signs_stage;
    const std::vector<std::set<char16_t>> left_out =
        signs_read_for_latin_letters(report.engine_file, inventory, config.scripts, fonts, usable, config);
    for (Script script : config.scripts) {
      const std::set<char16_t>& signs = left_out[static_cast<size_t>(script)];
      if (!signs.empty()) {
        std::u16string listed(signs.begin(), signs.end());
        config.progress(std::string("  signs read for Latin letters, left out of the engine for ") +
                        script_name(script) + " pages: " + common::encode_utf8(listed));
      }
    }
    config.progress("signs read for Latin letters (" + fixed(signs_stage.seconds()) + " s)");
    // The engine of every script reads every script's characters, so it
    // reads the signs of each for the Latin words of any page: it leaves
    // them all out.
    const std::set<char16_t> every_sign = signs_of_every_script(left_out);
    description.character_set = inventory_character_set(inventory, every_sign);
    dictionary_writer::save(report.engine_file, engine_description_xml(description));
    if (!every_sign.empty()) {
      config.progress("  left out of the engine of every script: " +
                      common::encode_utf8(std::u16string(every_sign.begin(), every_sign.end())));
    }
    ocr::SameProba same_proba;
    same_proba.load(report.same_proba_file);
    for (Script script : config.scripts) {
      EngineDescription first = description;
      first.scripts = with_script_first(config.scripts, script);
      first.character_set = script_character_set(inventory, script, left_out[static_cast<size_t>(script)]);
      const CharacterSet reads(first.character_set, false);
      // The signs left out keep their models, which the engine never
      // answers with: the search that left them out read the pairs with
      // them there. Without them, another sign the pair looks like comes
      // first with no rival near and above the probability at which a
      // blob stops growing (⑽ for 00 once ⑴ was left out).
      const std::set<char16_t>& signs = left_out[static_cast<size_t>(script)];
      const auto answers = [&](const common::ExtendedUnicode& c) {
        if (reads.test(c) || signs.count(c.unicode) != 0) return true;
        const std::vector<common::ExtendedUnicode>* companions = same_proba.find(c);
        return companions != nullptr &&
               std::any_of(companions->begin(), companions->end(), [&](const auto& g) { return reads.test(g); });
      };
      const auto subset = dictionary_subset(*tree, answers, config.nb_threads);
      first.dictionaries = {language_dictionary_file(script)};
      dictionary_writer::save(config.output_dir / first.dictionaries.front(),
                              dictionary_writer::feature_tree_bytes(*subset, dictionary_writer::Form::kBinary));
      report.language_engine_files.push_back(config.output_dir / language_engine_file(script));
      dictionary_writer::save(report.language_engine_files.back(), engine_description_xml(first));
      config.progress("  " + language_engine_file(script) + ": " + std::to_string(subset->all_accurate_elems->size()) +
                      " models");
    }
  }
  config.progress(std::string("recognizer chosen: ") + chosen->file + " (" + fixed(stage.seconds()) + " s)");
  config.progress("built in " + fixed(total.seconds()) + " s");
  return report;
}

bool reads_better(const std::vector<double>& candidate, const std::vector<double>& chosen, double tolerance,
                  bool adds_the_second_look) {
  if (candidate.size() != chosen.size() || candidate.empty()) return false;
  double mean_gain = 0.0;
  bool none_worse = true;
  for (size_t i = 0; i < candidate.size(); ++i) {
    mean_gain += (candidate[i] - chosen[i]) / static_cast<double>(candidate.size());
    none_worse = none_worse && candidate[i] >= chosen[i];
  }
  return mean_gain > tolerance || (adds_the_second_look && none_worse);
}

std::string language_engine_file(Script script) {
  return std::string("default_engine_") + script_name(script) + ".xml";
}

std::string language_dictionary_file(Script script) {
  return std::string("dictionary_") + script_name(script) + ".bin";
}

std::u16string inventory_character_set(const Inventory& inventory, const std::set<char16_t>& left_out) {
  CharacterSet set(false);
  for (const InventoryEntry& e : inventory.entries) {
    if (left_out.count(e.value.unicode) == 0 && !is_drawn_as_one_ascii_letter_or_digit(e.value.unicode)) set.add(e.value);
  }
  return set.to_text(false, true);
}

bool is_drawn_as_one_ascii_letter_or_digit(char16_t c) {
  if (common::is_full_width_alphanumeric(c)) return true;
  switch (c) {
    case 0x2160: case 0x2164: case 0x2169: case 0x216C: case 0x216D: case 0x216E: case 0x216F:  // Ⅰ Ⅴ Ⅹ Ⅼ Ⅽ Ⅾ Ⅿ
    case 0x2170: case 0x2174: case 0x2179: case 0x217C: case 0x217D: case 0x217E: case 0x217F:  // ⅰ ⅴ ⅹ ⅼ ⅽ ⅾ ⅿ
    case 0x0261:  // ɡ, the pinyin letter, which many designs draw as their g
      return true;
    default:
      return false;
  }
}

std::u16string script_character_set(const Inventory& inventory, Script script, const std::set<char16_t>& left_out) {
  const std::vector<char16_t> of_pages = script_characters(script);
  CharacterSet set(false);
  for (const InventoryEntry& e : inventory.entries) {
    if (left_out.count(e.value.unicode) != 0) continue;
    // Letters and digits in ASCII, as in the engine of every script. Korean
    // sets the punctuation in ASCII too; Chinese and Japanese keep their
    // full-width commas, colons and brackets.
    if (is_drawn_as_one_ascii_letter_or_digit(e.value.unicode)) continue;
    if (script == Script::kKorean && e.value.unicode >= 0xFF01 && e.value.unicode <= 0xFF5E) continue;
    if (std::binary_search(of_pages.begin(), of_pages.end(), e.value.unicode)) set.add(e.value);
  }
  return set.to_text(false, true);
}

std::vector<Script> with_script_first(const std::vector<Script>& scripts, Script first) {
  std::vector<Script> out{first};
  for (Script s : scripts) {
    if (s != first) out.push_back(s);
  }
  return out;
}

}  // namespace dictionary_builder

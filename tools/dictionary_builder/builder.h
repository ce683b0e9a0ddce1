// The dictionary builder's stages, from the inventory to the engine files:
//   1. inventory;
//   2. samples: every training font that has the character, at each
//      training size, cut from rendered, degraded lines, through the
//      library's block Gabor extractor; held-out samples at other sizes;
//   3. models: k-means per character, weights, the computation cache;
//      the characters drawn with one glyph (for the same-probability
//      table); the means refined against each other's training samples,
//      those characters left alone against each other; the clustered
//      dictionary from the refined models (principal components of the
//      models, k-means of their projections);
//   4. similar-model lists;
//   5. search settings tuned on the held-out samples;
//   6. output: the dictionary, the same-probability table (from the Unicode
//      character database), the language resources and the engine
//      description file;
//   7. calibration: the held-out candidates through the engine just
//      written, the fitted functions from them;
//   8. the table of look-alike characters, from the plain recognizer's
//      stable confusions on held-out renders, the groups of Hangul
//      syllables a vowel stroke apart and those of kana a mark apart;
//   9. the choice: every recognizer variant (plain, with the similar-
//      characters stage, with clustering, with both), in the fitted
//      wrapper, measured on clean renders of the training fonts at a size
//      not trained on; the engine file gets the best: from the simplest
//      on, a variant replaces the chosen one when it reads better (see
//      reads_better; speed does not decide); with, beside the general
//      engine library's data files, the Latin engine whose re-reading of
//      the Latin runs the final pass adds;
//  10. the engine file of each script's pages, with the dictionary of the
//      models it may answer with.
#ifndef TOOLS_DICTIONARY_BUILDER_BUILDER_H_
#define TOOLS_DICTIONARY_BUILDER_BUILDER_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tools/dictionary_builder/clustered_dictionary.h"
#include "tools/dictionary_builder/confusion_table.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/model_builder.h"
#include "tools/dictionary_builder/sample_maker.h"
#include "tools/dictionary_builder/tuning.h"

namespace dictionary_builder {

struct BuildConfig {
  std::vector<Script> scripts{kScripts.begin(), kScripts.end()};
  size_t small_per_script = 0;  // 0: the full inventory
  std::filesystem::path fonts_dir = "/usr/share/fonts";
  std::filesystem::path output_dir;
  std::filesystem::path unicode_data = "/usr/share/unicode/UnicodeData.txt";
  int32_t nb_threads = 1;
  bool core_fonts_only = false;  // train on the core packages' fonts alone
  std::vector<int32_t> training_sizes{16, 22, 30, 40, 56};
  // The ems a small sign is also drawn at (its cuts at the training sizes
  // tiny): the training sizes' steps on to large type, up to 35 points at
  // 300 dpi.
  std::vector<int32_t> small_sign_sizes{76, 104, 144};
  int32_t samples_per_size = 2;  // per font and size
  // At most this many times the samples for a font of a style that few
  // fonts draw (1: the same for every font).
  int32_t max_style_boost = 3;
  // Warp the training samples (proportions, slant, wavering strokes). Off:
  // on the full build it cost about a point of top-1 (see the note).
  bool warp_samples = false;
  // Training cuts under this many pixels both ways are left out of the
  // models of a character that has larger ones (small signs at small ems).
  // A Japanese build read its held-out renders at 95.43% top-1 against
  // 95.24% with every cut (6 and 12 pixels: 95.36%); five designs held out
  // whole read 71.96% against 71.97%, their symbols 69.3% against 66.5%.
  int32_t min_cut_pixels = 9;
  std::vector<int32_t> held_out_sizes{26, 36};
  int32_t held_out_fonts = 3;  // fonts per character for the held-out samples
  size_t max_tuning_samples = 8000;
  // Renders of a character joined with its right neighbour, per character,
  // among the calibration's answers as images that hold no character.
  int32_t joined_per_character = 1;
  // The share of those renders the calibration keeps. The blob growing
  // makes no blob whose best probability is under 0.1
  // (ocr::kMinBlobProbability). With every joined render (two in five
  // answers) that fell at a distance that 1% of the held-out characters lie
  // beyond, and on pages far more of a design the models fit loosely: in
  // cwTeX Kai at 24 px whole characters were dropped and read as their
  // pieces (和 as 矛口, 印 as "ep"). With a quarter, a third of a percent
  // of the held-out characters lie beyond it, and 45 pages of the training
  // fonts at 20 to 40 px read with character error rates that sum to 0.99,
  // against 1.63 (1.18 with a half); a few more joined pairs of Latin
  // letters read as one character (el as 리 on a Korean page).
  double joined_share = 0.25;
  // Validation: training fonts (file names) kept out of the models, whose
  // renders become the held-out samples instead, to judge how the models
  // carry over to a design they have not seen.
  std::vector<std::string> validation_fonts;  // held-out samples used by tuning and calibration, spread
  // Validation of what a font adds to the characters it does not draw: a
  // fixed quarter of the ideographs of these training fonts (file names)
  // are kept out of the models as if the fonts did not draw them, and their
  // renders are the held-out samples.
  std::vector<std::string> validation_char_fonts;
  // Ideographs that no training font of a style draws borrow the design
  // from the fonts of that style that draw at least borrow_min_share of the
  // inventory's ideographs (tools/dictionary_builder/style_transfer.h).
  // Validated on cwTeX Kai and Fangsong kept out of a quarter of their
  // ideographs: those read 72.9% against 42.2% without, when the offsets
  // were taken whole; five designs held out whole read 71.7% against 72.1%.
  bool borrow_styles = true;
  double borrow_min_share = 0.5;
  // A borrowed style gets this many times the samples the font's own
  // renders of the ideograph would be. Validated as above (the offsets
  // whole, as many samples: 75.3%): block by block, 83.3% with as many,
  // 86.9% with twice, 88.9% with four times and 89.6% with eight times as
  // many; but the designs held out whole (cwTeX Kai, Konatu and three
  // Hangul designs; 76.8% with whole offsets) read 76.6%, 76.5%, 76.0% and
  // 75.9% (cwTeX Kai on the characters of the simplified Chinese set:
  // 68.8%, 68.2% and 67.1% at eight times), so as many: every font a page
  // may come in is a design held out.
  int32_t borrowed_samples = 1;
  uint32_t seed = 1;
  ClusterOptions clusters;
  WeightOptions weights;
  // The models' means refined against each other's samples (refine_means);
  // each character lends at most refine_samples of its training samples,
  // spread over them. Five designs held out whole read 76.3% against 72.0%
  // unrefined; 16 epochs, a steepness of 40, 96 samples or 16 probes each
  // gained at most 0.4 point more, the probes at twice the time. Rivals
  // found again only every 10 epochs (20 epochs at twice the rate) read
  // 66.0%: the means move past the candidates found for them.
  RefineOptions refine{.epochs = 10};
  size_t refine_samples = 64;
  int32_t nb_alternates = 10;
  // The recognizer with clustering: its dictionary and how many of the
  // nearest clusters' characters the second stage searches.
  bool clustering = true;
  ClusteringOptions clustering_options;
  int32_t candidates_first_pass = 800;
  // The second stage searches the candidates by the fast cost and these
  // many of them by the accurate one (the plain recognizer's 20 lose about
  // half a point of top-1 on the held-out renders; 64 lose none of it).
  int32_t clustering_fast_pass = 64;
  // The similar-characters stage, and the extra renders of every Hangul
  // syllable its confusions are counted on.
  bool similar_characters = true;
  ConfusionOptions confusions;
  int32_t hangul_probes = 4;
  // The choice among the variants: characters per script measured, and the
  // difference of mean top-1 that counts as none when a script reads worse.
  size_t choice_chars = 150;
  double choice_tolerance = 0.002;
  // Where the build wrote the bigram table and the Korean word list; the
  // engine leaves out what is not there.
  std::filesystem::path language_data_dir = ASIAN_LANGUAGE_DATA_DIR;
  // The general engine library's data files; without them the engine has
  // no Latin engine and its final pass no reprocessing.
  std::filesystem::path latin_engine_data_dir = ASIAN_LATIN_ENGINE_DATA_DIR;
  std::function<void(const std::string&)> progress = [](const std::string&) {};
};

struct BuildReport {
  size_t nb_characters = 0;
  size_t nb_models = 0;
  size_t nb_samples = 0;
  size_t nb_held_out = 0;
  SearchSettings settings;
  TuningReport tuning;
  std::filesystem::path engine_file;
  // With several scripts, the engine file for each script's pages.
  std::vector<std::filesystem::path> language_engine_files;
  std::filesystem::path dictionary_file;
  bool calibrated = false;
  std::optional<FittedFunctions> fitted;
  std::filesystem::path same_proba_file;
  size_t nb_clusters = 0;
  size_t nb_confusion_pairs = 0;
  std::string chosen;                      // the variant's engine file name
  std::vector<std::string> variant_lines;  // what each variant measured
};

// Whether c is among the quarter of the ideographs that validation_char_fonts
// keeps out of those fonts.
bool kept_out_for_validation(const common::ExtendedUnicode& c);

// Leaves out the samples whose cut is tiny (tiny[i] for samples[i]) when at
// least a quarter of the cuts are not, as for a sign larger than that at two
// of the five training sizes (the ideographic full stop). A full stop,
// larger only at the largest size in a bold binarisation, keeps them all:
// the few larger cuts would otherwise leave it a model of those alone, far
// from its look on a page (Nanum Gothic's at 32 px read ◆). marked holds
// indices of samples and keeps those of the samples that stay, renumbered.
// Returns whether any sample was left out.
bool drop_tiny_cuts(const std::vector<bool>& tiny, std::vector<Features>& samples, std::vector<size_t>& marked);

// Whether fewer than a quarter of the cuts are not tiny: a small sign's.
bool mostly_tiny(const std::vector<bool>& tiny);

// The training cuts of one entry: per_size[j] renders of font covering[j]
// at each training size, with the font of each and whether it is tiny
// (under min_cut_pixels both ways: once the normalisation has blown it up,
// little of the shape is left). A small sign's cuts (mostly tiny) are also
// drawn at the small-sign sizes; those count among the tiny ones, so that
// drop_tiny_cuts keeps them all, and have no font (-1), so that no design
// is borrowed from them.
struct TrainingCuts {
  std::vector<Features> samples;
  std::vector<bool> tiny;
  std::vector<int32_t> font;
};
TrainingCuts render_training_cuts(const BuildConfig& config, SampleMaker& maker,
                                  ocr::GaborFeatureExtractorInlinedByBlock& extractor,
                                  const common::ExtendedUnicode& value, const std::vector<char16_t>& neighbours,
                                  const std::vector<int32_t>& covering, const std::vector<int32_t>& per_size,
                                  std::mt19937& random);

// Renders per size of each covering font (font numbers in covering, their
// styles in style_of_font), so that a style that few fonts draw (a single
// Kai or Fangsong design among a dozen Hei and Gothic ones) still weighs in
// the models: a font whose style has fewer of the covering fonts than a
// style has on average gets up to max_style_boost times samples_per_size.
std::vector<int32_t> samples_per_font(const BuildConfig& config, const std::vector<int32_t>& covering,
                                      const std::vector<int32_t>& style_of_font);

// The joined renders of an entry: how many, and the characters the
// neighbour cut with it is drawn from. A character of the Latin script is
// joined with Latin ones, as in a word, and the Latin characters together
// get as many joined renders as the other entries (joined_per_character
// each, their neighbours from their first script).
//
// Two letters cut as one are the joined images that lie nearest a model
// (the squared unit signs ㎝ and ㎱ are drawn from two letters), so they are
// what the calibration must learn from. At one render a character they
// were about 100 among 20,000 pairs whose ideographs lie far from any
// model; the calibration then gave a pair of letters read as such a sign
// 0.8 or more, and on a page that stopped the growth of smaller cuts before
// a letter alone was tried. With the Latin pairs as many as the others,
// running text read better in every script (character error rate of the
// Latin sentences 0.147 -> 0.083, of the Chinese ones 0.083 -> 0.073 and
// 0.066); three renders of every character and 90 of a Latin one read
// about as well.
struct JoinedRenders {
  int32_t count = 0;
  const std::vector<char16_t>* neighbours = nullptr;
};
JoinedRenders joined_renders(const BuildConfig& config, const Inventory& inventory, const InventoryEntry& e);

// Runs every stage; throws a std::string on a missing font or a write failure.
BuildReport build_engine(const BuildConfig& config);

// The file names the builder writes in its output directory.
inline constexpr const char* kEngineFile = "default_engine.xml";
inline constexpr const char* kDictionaryFile = "dictionary.bin";
inline constexpr const char* kSameProbaFile = "same_proba.bin";

// Whether a variant, by its top-1 on each script, reads better than the
// chosen one: its mean is higher by more than the tolerance. A variant that
// only adds the second look at look-alikes to the chosen one is taken too
// unless a script reads worse: each look was judged on designs it was not
// made from, which renders of the training fonts cannot show, so the choice
// only makes sure it costs them nothing.
bool reads_better(const std::vector<double>& candidate, const std::vector<double>& chosen, double tolerance,
                  bool adds_the_second_look);

// The engine file of an engine of several scripts for the pages of one
// script ("default_engine_ko.xml"). Its language comes first, so the
// special characters follow that language's usage (Korean takes ASCII
// punctuation after Hangul) and the segmentation and the final pass work
// under it (the Korean word spaces and line ends, the Japanese look-alike
// kana); and the recognizers read only the characters of the script's
// pages, so a simplified character is not read as its traditional twin,
// Korean pages get ASCII punctuation, not full-width marks, and Latin
// pages get ASCII alone, not the signs drawn like two letters (Ⅱ for ll,
// ㎝ for cm) that stopped the re-reading of their words by the general
// OCR engine. Its dictionary holds only the models it may answer with and
// those of the signs it leaves out (language_dictionary_file), so its
// search costs none of the others.
std::string language_engine_file(Script script);
// The dictionary of that engine file ("dictionary_ko.bin"): the models of
// the main dictionary whose character, or one that shares its score in the
// same-probability table, is one the engine reads, and those of the signs
// it leaves out for Latin letters (signs_read_for_latin_letters), which it
// never answers with.
std::string language_dictionary_file(Script script);

// The text of a character-set record holding the inventory's entries, their
// rotated forms included, but those whose character is one of left_out or
// drawn as one ASCII letter or digit.
std::u16string inventory_character_set(const Inventory& inventory, const std::set<char16_t>& left_out);

// A full-width letter or digit, or a Roman numeral written with one letter
// (Ⅰ, Ⅴ, Ⅹ, Ⅼ, Ⅽ, Ⅾ, Ⅿ and their small forms): one glyph with an ASCII
// character, which shares its score. Text of today sets the ASCII one, and
// after an ideograph the special-characters model would prefer the form
// ("Ｌｉｎｕｘ", "第５章") and keep the run from the general OCR engine's
// re-reading: the engine file of every script and those of one script's
// pages read none of them (the variants measured beside them do). So too
// the pinyin letter ɡ, which shares no score with g but which many designs
// draw as their g: read, it takes the g of Latin words ("lar ɡ e").
bool is_drawn_as_one_ascii_letter_or_digit(char16_t c);

// The text of a character-set record holding the inventory's entries, their
// rotated forms included, whose character is one of the script's pages and
// not one of left_out; without the characters drawn as one ASCII letter or
// digit, and for Korean without any full-width form of ASCII.
std::u16string script_character_set(const Inventory& inventory, Script script,
                                    const std::set<char16_t>& left_out = {});

// Per script (indexed by Script), the signs that the engine of the file,
// reading only that script's characters, takes for a small Latin letter or
// digit set before another, before a full stop, after or before a hyphen,
// or after an opening or before a closing parenthesis, or for the letters
// a sign of the inventory is drawn with, set as text writes them (㎈ for
// cal, ㎒ for MHz: same_proba_table::read_letter_decompositions), with
// more than the probability at which the growing of a blob on a page
// stops: the growing would never try the characters alone (Ⅱ for ll, ㎱
// for ns, ⒊ for 3., ┤ for -1, ⒡ for (0, ∥ for ll once Ⅱ is gone; Greek
// and Cyrillic letters count as signs, Ы for bl), and the general OCR engine's
// re-reading of the word stops at the sign. The engines for CJK pages leave
// them out. Read on renders of the usable training fonts, in small and in
// large type, set as on a page and binarised both ways pages are (by a
// threshold and as a grey page); empty for Latin.
std::vector<std::set<char16_t>> signs_read_for_latin_letters(const std::filesystem::path& engine_file,
                                                             const Inventory& inventory,
                                                             const std::vector<Script>& scripts,
                                                             const std::vector<ResolvedFont>& fonts,
                                                             const std::vector<bool>& usable,
                                                             const BuildConfig& config);

// The signs left out of the engine of every script: those left out of any
// one script's (it reads them all, and a Latin word may stand on the page
// of any script).
std::set<char16_t> signs_of_every_script(const std::vector<std::set<char16_t>>& left_out);

// The scripts with the given one first, the others in their order.
std::vector<Script> with_script_first(const std::vector<Script>& scripts, Script first);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_BUILDER_H_

// The engine description file of a built engine: a decision engine that
// reads one line at a time with the nearest-neighbour segmentor, the
// feature-based single-character recognizer naming the dictionary, bare or
// inside the similar-characters recognizer (the zoomed second look at
// look-alike pairs), that in turn bare or as the second stage of the
// recognizer with clustering, the whole bare or in its fitted wrapper, with the block Gabor extractor in its standard
// settings and the languages of the scripts built, and the language models
// whose data the engine directory holds: the special-characters and the
// typographical models first, the character bigrams second; and, when the
// engine directory holds the general engine library's data files, the
// renormalising adapter over that library as the Latin engine of the final
// pass, which then re-reads the Latin runs. Every resource the file names is
// a file of the engine directory, in the binary form.
#ifndef TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_
#define TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/dictionary_builder/inventory.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

// The two functions of the fitted wrapper around the recognizer:
// p(x0) = 1 / (exp(a x0 + b) + 1) and g(d) = a exp(b d).
struct FittedFunctions {
  double has_a_solution_a = 0.0;
  double has_a_solution_b = 0.0;
  double is_best_solution_a = 0.0;
  double is_best_solution_b = 0.0;
};

// The resource files of the engine directory; an empty name leaves out what
// needs the file.
struct EngineResources {
  std::string power_table_file = "fast_invert_x_power_y.bin";  // the segmentor's
  std::string font_metrics_file;  // the engine's and the typographical model's
  std::string bigram_file;        // the bigram model's
  std::string korean_words_file;  // the Korean word list of the final pass
};

// The typographical model's fit of a font-metrics distance d to a
// probability, 1 / (exp(a d + b) + 1), and its bounds. a = 10, b = 0 (the
// neutral 0.5 at d = 0, falling with the distance) was chosen on rendered
// pages of the training fonts read by the calibrated small engine: every a
// from 5 to 40 gave the same error rates, a point or two under those of the
// flat a = 0.
struct TypographicalSettings {
  double fit_a = 10.0;
  double fit_b = 0.0;
  double max_proba = 0.5;
  double min_proba = 0.00001;
};

// The bigram model's fit of a pair's conditional probability p to a weight,
// max_proba / (exp(a p + b) + 1) held between the bounds. With the model's
// own defaults (a = -90, b = 0.4, min 0.2) an unseen pair weighs 0.2 against
// the neutral 0.5, so a pair moves a reading's odds four times at most;
// but the fitted recognizer gives two readings of one blob 0.97 and 0.79
// when their distances differ by a hair (odds of 29 and 4), and the bigrams
// could not overturn such a read (를 read 믈 in small type). With a = -180
// and b = 2 an unseen pair weighs 0.06, a pair of p 0.01 about 0.22 and one
// of p 0.03 or more near 0.5. Chosen on rendered pages of the training
// fonts, sentences of our own beside the benchmark's: the running text read
// better in every script and size that changed (Korean at 6 points from 2.9
// to 1.3 errors in 100 characters), and the pages of drawn characters, where
// a pair says nothing, read as before; b = 3 or more cost the vertical
// pages.
struct BigramSettings {
  double fit_a = -180.0;
  double fit_b = 2.0;
  double max_proba = 0.5;
  double min_proba = 0.02;
};

// The Latin engine of the final pass: the general engine library through
// its renormalising adapter, with the English word list. Its distances
// (0 best, 255 worst) become probabilities of 0.98 for a sure reading, one
// half at about 80, falling by e for every 20 units behind the best; no
// blob goes to a second recognizer.
struct LatinEngineSettings {
  bool load_english_decision = true;
  double has_solution_a = 0.05;
  double has_solution_b = -4.0;
  double is_best_solution_a = 1.0;
  double is_best_solution_b = -0.05;
  double max_renormalized_proba = 0.0;
  bool reprocess = true;  // the decision engine's kov_post_processing
};

// The first stage of the recognizer with clustering: the clustered
// dictionary (whose projection its PCA extractor uses, over the block Gabor
// extractor) and how many of the nearest clusters' characters the second
// stage searches.
struct ClusteringStage {
  std::string dictionary_file;
  int32_t number_candidates_first_pass = 300;
  bool accurate_first_pass = true;  // every cluster by its exact distance
  int32_t max_fast_distance = 2147483647;
  int32_t max_nb_searched_clusters = -1;  // all, for the fast pass
  bool one_char_per_cluster = false;
};

struct EngineDescription {
  std::vector<std::string> dictionaries;  // file names, found through the search directories
  std::string same_proba_file;            // empty: none
  std::vector<Script> scripts;
  // The recognizers' character set, in the text form of a character-set
  // record; empty: every character.
  std::u16string character_set;
  int32_t nb_alternates = 10;
  int32_t nb_alternates_for_fast_pass = 20;
  std::optional<FittedFunctions> fitted;  // none: the plain recognizer
  std::optional<ClusteringStage> clustering;  // none: no first stage
  std::string confusing_table_file;           // empty: no similar-characters stage
  EngineResources resources;
  TypographicalSettings typographical;
  BigramSettings bigrams;
  std::optional<LatinEngineSettings> latin_engine;  // none: no Latin engine, no reprocessing
  // The segmentor's speck removal in each text zone: a speck whose box fits
  // in this many fortieths of the text's extent across the line goes,
  // unless it lies within a pixel of larger ink (0 keeps every speck). 4 is
  // a tenth of the line: 4 pixels in 12-point type at 300 dpi, 3 at 8
  // points. Chosen on rendered pages of the training fonts strewn with
  // specks of 1 to 3 pixels, which the engine read as stops, dots and
  // ideographs (running text at 12 points from about 5 to 1 error in 100
  // characters, at 8 points 4 to 2); the clean pages read as before but for
  // the diaeresis of a ü set upright in a column. 3 left the specks of
  // 8-point pages; 6 took the stops of Korean text.
  uint32_t despeckle_max_pixels = 4;
  // Pages are turned straight before they are binarised. Lines skewed by
  // more than about two degrees run into each other's bands: a page of
  // running text turned by three degrees clockwise read a quarter to two
  // fifths of its characters wrong, and columns turned by three degrees more
  // than half; turned straight, they read as the straight pages. A page
  // measured straight (under a tenth of a degree) is left as it is, and the
  // measure costs 10 to 20 ms on a page of 3.4 million pixels.
  bool deskew_image = true;
};

// The XML form of the file: the decision engine at the root, the recognizer
// under its "recognizer" member.
std::string engine_description_xml(const EngineDescription& description);
// The same file in the binary form.
std::string engine_description_binary(const EngineDescription& description);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_ENGINE_DESCRIPTION_H_

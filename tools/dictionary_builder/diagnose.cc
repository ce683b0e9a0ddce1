// dictionary_diagnose: how far the features carry on their own, and what a
// built engine loses on the way to its answer. Project tooling.
//
//   dictionary_diagnose [--script ko] [--n 200] [--hold FILES] [--spp 2] [--em 32]
//       renders training samples of one script's ideographs or Hangul
//       syllables as the builder does (warped unless NOWARP is set; --hold
//       keeps training font files out, to test on them), then ranks clean
//       renders at em --em of the held-out fonts, of the unseen fonts and of
//       the training fonts by: 1-nearest sample (Euclidean, and weighted by
//       the pooled spread; NO1NN skips both), nearest character mean, the
//       builder's models costed exactly, and the dictionary's own search. It
//       also prints, for the Korean pairs 목/묵, 봉/붕, 양/앙, the distance
//       between the two means beside the spread of the samples.
//       Environment: MAXMODELS, SIGMAFLOOR, SIGMACEIL, NORMALCOEF, SHRINK,
//       RATIOW (weight of the ratio feature), THREADS (default 4), DUMP and
//       DUMPTRAIN (directories for PGM files of the first test and training
//       cuts); LVQ (epochs of the refinement of the means, none unless
//       set), LVQRATE, LVQSTEEP, LVQCAND, LVQPROBES, LVQREFRESH (its
//       options) and LVQSUB (samples a character it uses).
//   dictionary_diagnose --engine ENGINE_FILE SCRIPT [unseen]
//       the engine's answers (fitted wrapper, plain recognizer) beside its
//       dictionary's search and an exact pass over every model, on clean
//       renders at em 32 of one training font a character or of the unseen
//       fonts. CORE keeps ideographs and Hangul syllables only, NCHARS sets
//       the count (300), SHOWMERGE lists the answers the search had right.
//
// The unseen fonts are measured here, never tuned on.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "features/gabor_block_extractor.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/measure.h"
#include "tools/dictionary_builder/model_builder.h"
#include "engine/single_char_result.h"
#include "tools/dictionary_builder/parallel.h"
#include "tools/dictionary_builder/sample_maker.h"

using namespace dictionary_builder;

namespace {

// One render reduced to its features. label is an index into chars, not a character code, and font
// an index into the resolved fonts; the counts and tables in main rely on both, so neither list
// may be reordered once samples exist.
struct Sample {
  int32_t label;
  int32_t font;
  Features x;
};

// Writes a cut as a PGM file into the directory that the environment
// variable names, when it is set.
void dump_cut(const char* variable, const char* name, const common::BasicImage& image) {
  // Dumping is optional: an unset or empty variable means no output. The directory is not created
  // here, and a file that cannot be opened costs a message on stderr while the run goes on.
  const char* dir = std::getenv(variable);
  if (dir == nullptr || *dir == 0) return;
  const std::string path = (std::filesystem::path(dir) / name).string();
  FILE* o = std::fopen(path.c_str(), "wb");
  if (o == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return;
  }
  // Binary PGM with one byte a pixel and 255 as the top value. Rows are fetched one at a time
  // through get_row, so nothing is assumed about how they lie in memory.
  std::fprintf(o, "P5 %d %d 255\n", image.get_width(), image.get_height());
  for (int y = 0; y < image.get_height(); ++y) std::fwrite(image.get_row(y), 1, static_cast<size_t>(image.get_width()), o);
  std::fclose(o);
}

// Squared distance, without the root, since ranking does not need it. With weights w, each squared
// difference is scaled first: a difference of 6 under a weight of 1/36 adds 1. The length of a
// sets the loop, so b and w must be at least as long.
double dist2(const Features& a, const Features& b, const std::vector<double>* w) {
  double s = 0;
  for (size_t d = 0; d < a.size(); ++d) {
    const double t = a[d] - b[d];
    s += w ? t * t * (*w)[d] : t * t;
  }
  return s;
}

}  // namespace

// A built engine against its own dictionary: the engine's answers (the
// fitted wrapper, the plain recognizer) beside the dictionary's search and
// an exact pass over every model, on clean renders at em 32.
int check_engine(const std::string& file, Script script, bool unseen_fonts) {
  LoadedEngine engine = load_engine_file(file);
  // A reference into the engine's first dictionary, so engine has to stay alive for the whole
  // function. The search and the exact pass below both read this tree; at(0) throws when the
  // engine holds no dictionary.
  const ocr::FeatureTree& tree = *engine.recognizer->dictionaries().at(0);
  std::vector<char16_t> chars = script_characters(script);
  if (std::getenv("CORE")) {  // ideographs and Hangul syllables only: no glyph-identical symbols
    std::vector<char16_t> kept;
    for (char16_t c : chars) {
      if ((c >= 0x4E00 && c <= 0x9FFF) || is_hangul_syllable(c)) kept.push_back(c);
    }
    chars = kept;
  }
  // Thins the list down to the requested count, after the CORE filter, so that the count applies
  // to the characters that remain.
  chars = spread_subset(chars, std::getenv("NCHARS") ? std::atoi(std::getenv("NCHARS")) : 300);
  const std::vector<ResolvedFont> fonts =
      resolve_fonts(unseen_fonts ? unseen_fonts_for(script) : training_fonts(), "/usr/share/fonts");
  SampleMaker maker(fonts);
  ocr::GaborFeatureExtractorInlinedByBlock ex;
  init_block_extractor(ex);
  std::mt19937 random(7);
  common::BasicImage image;
  int n = 0, ok_scorer = 0, ok_plain = 0, ok_search = 0, ok_exact = 0, ok_search_noratio = 0;
  // Reduces a result to one UTF-16 unit for comparison. A null result, a missing first
  // alternative, an answer of several units and a rotated answer all become 0, which then counts
  // as a wrong reading.
  auto top1 = [&](const ocr::SingleBlobResult* a) -> char16_t {
    if (a == nullptr || a->get_first_alternative() < 0) return 0;
    const std::u16string& v = a->get_alternative_value(a->get_first_alternative());
    return v.size() == 1 && !a->is_alternative_rotated(a->get_first_alternative()) ? v[0] : 0;
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    std::vector<int32_t> use;
    for (int32_t f = 0; f < maker.nb_fonts(); ++f) {
      // Ideographs are skipped on fonts whose path contains "alee", even where covers accepts
      // them, so those renders do not enter the score.
      const bool hanja_on_hangul_font = fonts[f].path.find("alee") != std::string::npos && chars[i] >= 0x4E00 && chars[i] <= 0x9FFF;
      if (maker.covers(f, chars[i]) && !hanja_on_hangul_font) use.push_back(f);
    }
    if (use.empty()) continue;
    // Training fonts are rotated over the characters, one font each, to keep the run short while
    // still touching several designs. With five usable fonts, characters 0, 1 and 2 take entries
    // 2, 4 and 1 (32, 39 and 46 modulo 5). Unseen fonts keep their full list.
    if (!unseen_fonts) use = {use[(i * 7 + 32) % use.size()]};
    for (int32_t f : use) {
      // A render that cannot be made is passed over before n is raised, so the percentages are
      // shares of the renders that were really tested.
      if (!maker.make(f, common::ExtendedUnicode{chars[i], 0}, chars, 32, Degradation::kNone, random, image)) continue;
      ++n;
      ok_scorer += top1(engine.scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr)) == chars[i];
      const char16_t plain = top1(engine.recognizer->recognise(image, nullptr, nullptr, true, nullptr, nullptr));
      ok_plain += plain == chars[i];
      // The same image the recognizer just read goes through the extractor again, so the search
      // and the exact pass can be set beside the engine's answer. A gap between exact and search
      // is lost in the tree; a gap between search and plain is lost after it.
      Features x;
      ex.extract(image, x, nullptr);
      ocr::ResultHeap heap(5);
      ocr::SearchOutValues out;
      tree.search(x, heap, out, nullptr, true);
      auto sorted = heap.sorted();
      // The first sorted entry is taken as the search's answer. A match on a rotated model counts
      // as wrong even when its character is right, in line with top1.
      const bool search_right = !sorted.empty() && sorted[0].second->value.unicode == chars[i] && !sorted[0].second->value.is_rotated;
      ok_search += search_right;
      if (search_right && plain != chars[i] && std::getenv("SHOWMERGE")) {
        std::printf("  %04x: search right, recognizer says %04x; search top:", chars[i], plain);
        for (auto& [c, m] : sorted) std::printf(" %04x%s:%.0f", m->value.unicode, m->value.is_rotated ? "r" : "", c);
        std::printf("\n");
      }
      // Costs every model with no pruning: the weighted distance plus the model's constant term,
      // the lowest sum winning and the earlier model keeping a tie. Without the constant, models
      // with different weights would not be compared on the same scale.
      double best = 1e300;
      const ocr::OptimizedSingleCharacterProperties* arg = nullptr;
      for (const auto& e : *tree.all_accurate_elems) {
        const double d = e.weighted_distance(x) + e.normal_distribution_coef;
        if (d < best) best = d, arg = &e;
      }
      ok_exact += arg != nullptr && arg->value.unicode == chars[i] && !arg->value.is_rotated;
      // Since n has already been raised, this lists exact misses among the first 14 renders at
      // most, as a sample rather than a full record.
      if (n < 15 && arg != nullptr && arg->value.unicode != chars[i]) {
        std::printf("  %04x: exact says %04x%s\n", chars[i], arg->value.unicode, arg->value.is_rotated ? " (rotated)" : "");
      }
      (void)ok_search_noratio;
    }
  }
  std::printf("%s %s renders %d: scorer %.1f plain %.1f tree.search %.1f exact %.1f\n", script_name(script),
              unseen_fonts ? "unseen" : "training", n, 100.0 * ok_scorer / n, 100.0 * ok_plain / n, 100.0 * ok_search / n,
              100.0 * ok_exact / n);
  std::printf("ratio index %d, nb_intermediate %d, optimality %.2f, good-match thresholds %.0f %.0f\n", tree.height_width_ratio_index,
              tree.nb_intermediate_elems, tree.optimality_ratio, tree.fast_dist_good_match_threshold, tree.accurate_dist_good_match_threshold);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--engine") {
    return check_engine(argv[2], script_from_name(argv[3]), argc >= 5 && std::string(argv[4]) == "unseen");
  }
  const int nb_threads = std::getenv("THREADS") ? std::atoi(std::getenv("THREADS")) : 4;
  Script script = Script::kKorean;
  size_t n = 200;
  std::string hold = "";
  std::string degr = "training";
  int spp = 2;
  int test_em = 32;
  // Options come as name and value pairs. A name that matches nothing is ignored together with its
  // value, and a last name without a value is not read. The numeric options throw when the text
  // does not start with a number.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--script") script = script_from_name(v);
    if (a == "--n") n = std::stoul(v);
    if (a == "--hold") hold = v;
    if (a == "--degradation") degr = v;
    if (a == "--spp") spp = std::stoi(v);
    if (a == "--em") test_em = std::stoi(v);
  }
  std::vector<FontEntry> font_entries = training_fonts();
  std::vector<FontEntry> unseen;
  // Picks the unseen fonts by package for the chosen script, so that a design is judged on the
  // script it is measured for.
  for (const FontEntry& f : unseen_fonts()) {
    const std::string p = f.package;
    if ((script == Script::kKorean && p == "fonts-alee") || (script == Script::kJapanese && p == "fonts-horai-umefont") ||
        ((script == Script::kSimplifiedChinese || script == Script::kTraditionalChinese) &&
         (p == "fonts-droid-fallback" || p == "fonts-arphic-gkai00mp")))
      unseen.push_back(f);
  }
  // Marks the border between the two kinds of font: entries below this index are training fonts,
  // those from it on are unseen. The roles below depend on the resolved list keeping this order
  // and length.
  const size_t nb_train = font_entries.size();
  for (const FontEntry& f : unseen) font_entries.push_back(f);
  const std::vector<ResolvedFont> fonts = resolve_fonts(font_entries, "/usr/share/fonts");
  std::vector<int> role(fonts.size(), 0);  // 0 train, 1 held out training font, 2 unseen
  for (size_t f = 0; f < fonts.size(); ++f) {
    // The bare file name is searched for inside the --hold text, so several names can be joined by
    // any separator, as in "a.ttf,b.ttc". All faces of a named file are held out together. Unseen
    // fonts are tested first and keep role 2 whatever --hold says.
    const std::string file = fonts[f].path.substr(fonts[f].path.rfind('/') + 1);
    if (f >= nb_train) role[f] = 2;
    else if (!hold.empty() && hold.find(file) != std::string::npos) role[f] = 1;
  }
  std::vector<char16_t> all = script_characters(script);
  // Narrows the script to Hangul syllables for Korean and to ideographs otherwise, which leaves
  // out symbols and letters that could share one glyph.
  if (script == Script::kKorean) {
    std::vector<char16_t> h;
    for (char16_t c : all) if (is_hangul_syllable(c)) h.push_back(c);
    all = h;
  } else {
    std::vector<char16_t> h;
    for (char16_t c : all) if (c >= 0x4E00 && c <= 0x9FFF) h.push_back(c);
    all = h;
  }
  std::vector<char16_t> chars = spread_subset(all, n);
  // Adds the six syllables of the pair report when the subset missed them, so chars can end up
  // longer than n. The report finds them with std::find and uses the position as an index, which
  // would run past the end if one were absent.
  for (char16_t c : std::u16string(u"목묵봉붕양앙")) if (script == Script::kKorean && std::find(chars.begin(), chars.end(), c) == chars.end()) chars.push_back(c);
  // Any text other than "none" or "light" selects the training degradation, including a misspelt
  // one.
  const Degradation train_d = degr == "none" ? Degradation::kNone : degr == "light" ? Degradation::kLight : Degradation::kTraining;

  // Four lists in parallel with chars, one slot a character. Sized before the threads start, they
  // need no lock, because task i writes to slot i alone.
  std::vector<std::vector<Sample>> train(chars.size()), test_held(chars.size()), test_unseen(chars.size()), test_seen(chars.size());
  for_each_parallel(
      chars.size(), nb_threads,
      [&] {
        auto w = std::make_unique<SampleWorker>(fonts);
        w->maker.set_warps(std::getenv("NOWARP") == nullptr);  // on unless NOWARP
        return w;
      },
      [&](size_t i, SampleWorker& w) {
        // The seed depends on the character's index and not on the thread, so a character gets the
        // same random stream whatever THREADS is.
        std::mt19937 random(1000 + i);
        const common::ExtendedUnicode v{chars[i], 0};
        std::map<std::string, std::vector<int32_t>> designs;
        // Groups the training faces by design. The font index is part of the key, so each face
        // forms a group of its own and the rotation through members below always lands on that
        // face. A key shared by several faces would instead spread the sizes over them.
        for (int32_t f = 0; f < w.maker.nb_fonts(); ++f) {
          // every face on its own
          if (w.maker.covers(f, chars[i]) && role[f] == 0) designs[fonts[f].path + std::to_string(f)].push_back(f);
        }
        for (auto& [name, members] : designs) {
          int32_t si = 0;
          // Each face gives five sizes times spp renders: at the default of 2 that is 10 samples,
          // fewer if some renders fail.
          for (int32_t size : {16, 22, 30, 40, 56}) {
            for (int k = 0; k < spp; ++k) {
              const int32_t f = members[static_cast<size_t>(si++) % members.size()];
              if (!w.maker.make(f, v, all, size, train_d, random, w.image)) continue;
              if (i < 2) {
                char name[64];
                std::snprintf(name, sizeof name, "train_%04x_f%02d_%02d_%d.pgm", chars[i], f, size, k);
                dump_cut("DUMPTRAIN", name, w.image);
              }
              Sample s{static_cast<int32_t>(i), f, {}};
              // The worker's image buffer is reused by the next render, so the features must be
              // taken before the loop moves on.
              w.extractor.extract(w.image, s.x, nullptr);
              train[i].push_back(std::move(s));
            }
          }
        }
        // The test renders are clean and at a single size. Training fonts go to test_seen, which
        // shows how well the known designs are read; at the default em of 32 the size itself is
        // not one of the training sizes.
        for (int32_t f = 0; f < w.maker.nb_fonts(); ++f) {
          if (!w.maker.covers(f, chars[i])) continue;
          if (role[f] == 0) {
            if (w.maker.make(f, v, all, test_em, Degradation::kNone, random, w.image)) {
              Sample s{static_cast<int32_t>(i), f, {}};
              w.extractor.extract(w.image, s.x, nullptr);
              test_seen[i].push_back(std::move(s));
            }
          } else if (w.maker.make(f, v, all, test_em, Degradation::kNone, random, w.image)) {
            Sample s{static_cast<int32_t>(i), f, {}};
            w.extractor.extract(w.image, s.x, nullptr);
            (role[f] == 1 ? test_held : test_unseen)[i].push_back(std::move(s));
            if (i < 6) {
              char name[64];
              std::snprintf(name, sizeof name, "diag_%04x_f%d.pgm", chars[i], f);
              dump_cut("DUMP", name, w.image);
            }
          }
        }
      });
  // One flat copy of all training samples for the nearest-sample search, which compares each test
  // render with every one of them.
  std::vector<Sample> flat;
  for (auto& v : train) for (auto& s : v) flat.push_back(s);
  // Models as the builder makes them.
  std::mt19937 random(5);
  std::vector<ClusterModel> models;
  ClusterOptions co;
  WeightOptions wo;
  if (const char* e = std::getenv("MAXMODELS")) co.max_models = std::atoi(e);
  if (const char* e = std::getenv("SIGMAFLOOR")) wo.sigma_floor = std::atof(e);
  if (const char* e = std::getenv("SIGMACEIL")) wo.sigma_ceiling = std::atof(e);
  if (const char* e = std::getenv("NORMALCOEF")) wo.normal_coef_weight = std::atof(e);
  if (const char* e = std::getenv("SHRINK")) wo.shrink = std::atof(e);
  // Runs in parallel with models: model_label[m] is the index in chars of the character that
  // models[m] belongs to. Refinement and every later lookup by model number rely on the two
  // staying in step, so nothing may be inserted, dropped or sorted in one alone.
  std::vector<int32_t> model_label;
  for (size_t i = 0; i < chars.size(); ++i) {
    std::vector<Features> xs;
    for (auto& s : train[i]) xs.push_back(s.x);
    for (auto& m : cluster_samples(common::ExtendedUnicode{chars[i], 0}, xs, co, random)) {
      models.push_back(m);
      model_label.push_back(static_cast<int32_t>(i));
    }
  }
  const int32_t dims = 301;
  if (const char* e = std::getenv("LVQ")) {
    RefineOptions ro;
    ro.epochs = std::atoi(e);
    if (const char* r = std::getenv("LVQRATE")) ro.rate = std::atof(r);
    if (const char* r = std::getenv("LVQSTEEP")) ro.steepness = std::atof(r);
    // Holds pointers into train rather than copies, so train must not change until refine_means
    // has returned.
    std::vector<RefineSample> rs;
    const size_t sub = std::getenv("LVQSUB") ? std::stoul(std::getenv("LVQSUB")) : 1000000;
    for (size_t i = 0; i < chars.size(); ++i) {
      // Takes at most sub samples a character, spread evenly over its list instead of the first
      // ones, which would all come from the first faces. With 10 samples and a limit of 4, k from
      // 0 to 3 picks positions 0, 2, 5 and 7.
      for (size_t k = 0; k < train[i].size() && k < sub; ++k) rs.push_back({static_cast<int32_t>(i), &train[i][k * train[i].size() / std::min(sub, train[i].size())].x});
    }
    if (const char* r = std::getenv("LVQCAND")) ro.nb_candidates = std::atoi(r);
    if (const char* r = std::getenv("LVQREFRESH")) ro.refresh_every = std::atoi(r);
    if (const char* r = std::getenv("LVQPROBES")) ro.probes_per_label = std::atoi(r);
    const RefineReport rr = refine_means(models, model_label, rs, {}, wo, dims, ro, nb_threads);
    std::printf("refined:");
    for (double t : rr.training_errors) std::printf(" %.4f", t);
    std::printf("\n");
  }
  // Measured after the optional refinement, so it describes the models that go into the
  // dictionary.
  std::vector<double> pooled = pooled_variance(models, dims);
  std::vector<double> inv_pooled(dims);
  // The floor of 36 on the variance, a spread of 6, keeps a nearly constant feature from ruling
  // the distance and avoids a division by zero. A variance of 9 is treated as 36, while one of 100
  // gives a weight of 0.01.
  for (int d = 0; d < dims; ++d) inv_pooled[d] = 1.0 / std::max(36.0, pooled[d]);
  // char means
  std::vector<Features> means(chars.size(), Features(dims, 0));
  for (size_t i = 0; i < chars.size(); ++i) {
    std::vector<double> m(dims, 0);
    for (auto& s : train[i]) for (int d = 0; d < dims; ++d) m[d] += s.x[d];
    // Means are rounded to whole numbers because Features holds integers. A character without
    // samples divides by 1 and ends with an all-zero mean instead of failing.
    for (int d = 0; d < dims; ++d) means[i][d] = static_cast<int32_t>(std::lround(m[d] / std::max<size_t>(1, train[i].size())));
  }
  auto tree = assemble_dictionary(models, wo, dims);
  // Overwrites the first weight byte of every model, before the similar models are worked out and
  // before any search, so the whole run sees the same weights. The value is stored in one byte:
  // 256 would wrap to 0.
  if (const char* e = std::getenv("RATIOW")) {
    for (auto& m : *tree->all_accurate_elems) m.sqrt_inverse_covariance_matrix_diag_bytes[0] = static_cast<uint8_t>(std::atoi(e));
  }
  SearchSettings ss;
  apply_search_settings(*tree, ss);
  fill_similar_models(*tree, 16, nb_threads);
  // Turns a model the search returns, known by its address, back into a character index. The
  // addresses hold only while the element vector is not resized, so the tree must be complete by
  // now.
  std::map<const ocr::OptimizedSingleCharacterProperties*, int32_t> label_of;
  for (size_t m = 0; m < tree->all_accurate_elems->size(); ++m) label_of[&(*tree->all_accurate_elems)[m]] = model_label[m];

  std::printf("script %s chars %zu train samples %zu models %zu\n", script_name(script), chars.size(), flat.size(), models.size());
  auto run = [&](const char* name, std::vector<std::vector<Sample>>& set) {
    std::vector<Sample> tests;
    for (auto& v : set) for (auto& s : v) tests.push_back(s);
    // An empty set prints nothing, as happens for "held" without --hold, and this return also
    // keeps the averages below from dividing by zero.
    if (tests.empty()) return;
    std::vector<int> ok(6, 0);
    std::map<int, std::pair<int, int>> per_font;
    // One row a test, so each thread writes to its own row; the totals are added up afterwards on
    // a single thread.
    std::vector<std::array<int, 6>> res(tests.size());
    const std::vector<Sample> none;
    // NO1NN swaps in an empty set. The loop then finds no neighbour, the labels stay at -1, and
    // both nearest-sample columns print 0.0, which means skipped and not misread.
    const std::vector<Sample>* nn_set = std::getenv("NO1NN") ? &none : &flat;
    for_each_parallel(tests.size(), nb_threads, [&](size_t t) {
      const Sample& q = tests[t];
      double b0 = 1e300, b1 = 1e300, b2 = 1e300, b3 = 1e300;
      int l0 = -1, l1 = -1, l2 = -1, l3 = -1;
      for (const Sample& s : *nn_set) {
        const double d0 = dist2(q.x, s.x, nullptr);
        if (d0 < b0) b0 = d0, l0 = s.label;
        const double d1 = dist2(q.x, s.x, &inv_pooled);
        if (d1 < b1) b1 = d1, l1 = s.label;
      }
      for (size_t i = 0; i < means.size(); ++i) {
        const double d = dist2(q.x, means[i], nullptr);
        if (d < b2) b2 = d, l2 = static_cast<int>(i);
      }
      // The exact reading with the models themselves, costed as in check_engine. It uses the same
      // models and weights as the search, so a search score below it is due to the tree's
      // shortcuts.
      for (size_t m = 0; m < tree->all_accurate_elems->size(); ++m) {
        const auto& e = (*tree->all_accurate_elems)[m];
        const double d = e.weighted_distance(q.x) + e.normal_distribution_coef;
        if (d < b3) b3 = d, l3 = model_label[m];
      }
      ocr::ResultHeap heap(5);
      ocr::SearchOutValues out;
      tree->search(q.x, heap, out, nullptr, true);
      auto sorted = heap.sorted();
      const int l4 = sorted.empty() ? -1 : label_of[sorted[0].second];
      int top5 = 0;
      // Counts a hit anywhere in the heap, which holds up to five models. A character can own
      // several models, so these five may name fewer than five characters.
      for (auto& [c, p] : sorted) if (label_of[p] == q.label) top5 = 1;
      // The order of these six flags is fixed by the summary line, which prints them by position,
      // and by the per-font tally, which reads entry 4 as the search's first answer.
      res[t] = {l0 == q.label, l1 == q.label, l2 == q.label, l3 == q.label, l4 == q.label, top5};
    });
    for (size_t t = 0; t < tests.size(); ++t) {
      for (int k = 0; k < 6; ++k) ok[k] += res[t][k];
      per_font[tests[t].font].first += res[t][4];
      per_font[tests[t].font].second += 1;
    }
    auto pc = [&](int k) { return 100.0 * ok[k] / tests.size(); };
    std::printf("%-8s n=%5zu  1nn-euclid %5.1f  1nn-pooled %5.1f  mean-euclid %5.1f  models-exact %5.1f  search %5.1f (top5 %5.1f)\n",
                name, tests.size(), pc(0), pc(1), pc(2), pc(3), pc(4), pc(5));
    for (auto& [f, c] : per_font) {
      std::printf("    %-40s search top1 %5.1f (%d)\n", fonts[f].path.substr(fonts[f].path.rfind('/') + 1).c_str(), 100.0 * c.first / c.second, c.second);
    }
  };
  if (script == Script::kKorean) {
    const std::u16string pairs = u"목묵봉붕양앙";
    // Steps through the string two syllables at a time: the first of each pair is the one
    // examined, the second its rival.
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
      const size_t a = std::find(chars.begin(), chars.end(), pairs[k]) - chars.begin();
      const size_t b = std::find(chars.begin(), chars.end(), pairs[k + 1]) - chars.begin();
      double within = 0;
      // The mean squared distance of the first syllable's training samples to their own mean, in
      // the same weighted units as the distance between the two means. When the means are no
      // further apart than this, the features hardly separate the pair.
      for (auto& s : train[a]) within += dist2(s.x, means[a], &inv_pooled);
      within /= train[a].size();
      std::printf("pair %zu: mean-to-mean %.0f, training sample to own mean %.0f (pooled-weighted)\n", k / 2,
                  dist2(means[a], means[b], &inv_pooled), within);
      // Shows the held-out and unseen renders of the pair's first syllable. A render whose
      // distance to its own mean is the smaller of the two would be read correctly between this
      // pair by the nearest mean.
      for (auto* set : {&test_held, &test_unseen}) {
        for (auto& q : (*set)[a]) {
          std::printf("    %-24s to own %.0f to other %.0f\n", fonts[q.font].path.substr(fonts[q.font].path.rfind('/') + 1).c_str(),
                      dist2(q.x, means[a], &inv_pooled), dist2(q.x, means[b], &inv_pooled));
        }
      }
    }
  }
  run("held", test_held);
  run("unseen", test_unseen);
  run("seen", test_seen);
  return 0;
}

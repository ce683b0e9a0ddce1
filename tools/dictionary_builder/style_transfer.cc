/*
 * Works out feature-space offsets that move samples of the reference fonts towards another font's
 * design. borrow_styles sorts the unrotated inventory entries into ideographs and Hangul syllables
 * and hands each class to borrow_within. That picks the lending fonts, renders clean means for the
 * class in parallel, and then has nearest_offsets turn those means into offsets. The second
 * parallel pass compares an entry with the others of its class, so it can start only once the
 * first has filled the means. moved_sample and shifts_to_common_mean stand outside that path and
 * work on finished feature vectors.
 */
#include "tools/dictionary_builder/style_transfer.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>

#include "features/gabor_block_extractor.h"
#include "recognizers/dictionary/feature_tree.h"
#include "tools/dictionary_builder/parallel.h"

namespace dictionary_builder {

namespace {

constexpr int32_t kMeanSizes[] = {30, 40};
constexpr float kFeatureMax = 1020.0f;

}  // namespace

// The mean is taken over the renders that succeed, at most two per font, so a font without the
// glyph does not pull it towards zero. If none succeeds the result stays empty, which callers read
// as "no mean for this entry".
std::vector<float> clean_mean_features(const std::vector<int32_t>& fonts, const InventoryEntry& e,
                                       const std::vector<char16_t>& neighbours, SampleMaker& maker,
                                       ocr::GaborFeatureExtractorInlinedByBlock& extractor, std::mt19937& random) {
  std::vector<float> sum;
  int32_t n = 0;
  common::BasicImage image;
  Features x;
  for (int32_t f : fonts) {
    for (int32_t size : kMeanSizes) {
      if (!maker.make(f, e.value, neighbours, size, Degradation::kNone, random, image)) continue;
      extractor.extract(image, x, nullptr);
      if (sum.empty()) sum.assign(x.size(), 0.0f);
      for (size_t d = 0; d < x.size() && d < sum.size(); ++d) sum[d] += static_cast<float>(x[d]);
      ++n;
    }
  }
  // With no render the vector is empty and the loop does nothing; the max only keeps the divisor
  // from being zero.
  for (float& v : sum) v /= static_cast<float>(std::max(1, n));
  return sum;
}

namespace {

constexpr int32_t kNbBlocks = ocr::GaborFeatureExtractorInlinedByBlock::kNbBlocks;
constexpr int32_t kBlocksPerSide = 5;

// Per feature, in the extractor's output order: its block (column
// kBlocksPerSide xi + row yi), or kNbBlocks for the ratio feature.
std::vector<int32_t> block_of_features() {
  constexpr uint32_t kFiltersPerBlock =
      ocr::GaborFeatureExtractorInlinedByBlock::kNbMagnitudes / ocr::GaborFeatureExtractorInlinedByBlock::kNbBlocks;
  const std::vector<uint32_t> order = ocr::block_feature_permutation(ocr::GaborBlockSettings{});
  // Starts every feature at kNbBlocks, so whatever the loop does not recognise as a magnitude
  // stays in the extra slot after the real blocks.
  std::vector<int32_t> block_of(order.size(), kNbBlocks);
  for (size_t x = 0; x < order.size(); ++x) {
    if (order[x] < static_cast<uint32_t>(ocr::GaborFeatureExtractorInlinedByBlock::kNbMagnitudes)) {
      // Before the permutation the magnitudes lie block after block, so dividing the unpermuted
      // index by the filters per block gives the block.
      block_of[x] = static_cast<int32_t>(order[x] / kFiltersPerBlock);
    }
  }
  return block_of;
}

// The squared distance over a block (counted twice) and the blocks around
// it, from the squared distances block by block.
float neighbourhood_distance(const std::array<float, kNbBlocks + 1>& part, int32_t block) {
  const int32_t bx = block / kBlocksPerSide, by = block % kBlocksPerSide;
  // Starting from the block's own distance is what counts it twice, since the loops below add it
  // again. Block 7 is column 1, row 2 and sums columns 0 to 2 by rows 1 to 3, plus itself. Corner
  // block 0 has only blocks 0, 1, 5 and 6 around it; the shorter sum does no harm, because
  // distances are only compared between entries for the same block.
  float d = part[static_cast<size_t>(block)];
  for (int32_t u = std::max(0, bx - 1); u <= std::min(kBlocksPerSide - 1, bx + 1); ++u) {
    for (int32_t v = std::max(0, by - 1); v <= std::min(kBlocksPerSide - 1, by + 1); ++v) {
      d += part[static_cast<size_t>(kBlocksPerSide * u + v)];
    }
  }
  return d;
}

}  // namespace

// Nearness is judged on the reference means alone, so the lender need not draw the borrower. The
// lender's mean minus the reference mean of the same entry leaves the difference in design, and
// that is what the borrower gets.
std::vector<std::vector<float>> nearest_offsets(size_t borrower, const std::vector<std::vector<float>>& reference_mean,
                                                const std::vector<std::vector<float>>& lender_mean, int32_t count,
                                                bool block_by_block) {
  static const std::vector<int32_t> block_of = block_of_features();
  // A borrower without a reference mean has an empty vector, fails the size test and gets no
  // offsets.
  if (borrower >= reference_mean.size() || reference_mean[borrower].size() != block_of.size()) return {};
  const std::vector<float>& me = reference_mean[borrower];
  // The nearest entries by each block, then overall.
  const size_t whole = kNbBlocks;
  std::vector<ocr::CostHeap<size_t>> nearest(kNbBlocks + 1, ocr::CostHeap<size_t>(count));
  std::array<float, kNbBlocks + 1> part{};
  for (size_t m = 0; m < reference_mean.size() && m < lender_mean.size(); ++m) {
    // An entry that the lender does not draw has an empty mean and drops out here. The borrower
    // itself is skipped too, or it would be its own nearest entry at distance 0.
    if (m == borrower || lender_mean[m].size() != me.size() || reference_mean[m].size() != me.size()) continue;
    part.fill(0.0f);
    for (size_t x = 0; x < me.size(); ++x) {
      const float t = me[x] - reference_mean[m][x];
      part[static_cast<size_t>(block_of[x])] += t * t;
    }
    float overall = 0.0f;
    for (float v : part) overall += v;
    nearest[whole].push(overall, m);
    if (!block_by_block) continue;
    for (int32_t block = 0; block < kNbBlocks; ++block) {
      nearest[static_cast<size_t>(block)].push(neighbourhood_distance(part, block), m);
    }
  }
  std::vector<std::vector<std::pair<double, size_t>>> sorted;
  for (const ocr::CostHeap<size_t>& n : nearest) sorted.push_back(n.sorted());
  std::vector<std::vector<float>> offsets;
  for (size_t i = 0; i < sorted[whole].size(); ++i) {
    std::vector<float> offset(me.size());
    for (size_t x = 0; x < me.size(); ++x) {
      // One offset can mix entries: its block 3 may come from one ideograph and its block 4 from
      // another. The ratio feature has block number kNbBlocks, which is also the index of the
      // overall heap, so it follows the overall ranking without a case of its own.
      const auto& by = sorted[block_by_block ? static_cast<size_t>(block_of[x]) : whole];
      // In block mode each heap is offered the same entries, so a block's list is not empty when
      // the overall one has an item.
      const size_t m = by[std::min(i, by.size() - 1)].second;
      offset[x] = lender_mean[m][x] - reference_mean[m][x];
    }
    offsets.push_back(std::move(offset));
  }
  return offsets;
}

// Features beyond the end of the offset stay unmoved. The clamp comes before the rounding: 1018
// moved by 5 gives 1020, 10 moved by 2.6 gives 13, and 2 moved by -5 gives 0.
Features moved_sample(const Features& x, const std::vector<float>& offset) {
  Features out(x.size());
  for (size_t d = 0; d < x.size(); ++d) {
    const float v = static_cast<float>(x[d]) + (d < offset.size() ? offset[d] : 0.0f);
    out[d] = static_cast<int32_t>(std::lround(std::clamp(v, 0.0f, kFeatureMax)));
  }
  return out;
}

// font_of runs parallel to at, not to samples, and needs an entry for each position of at. Example
// with one feature: font A has samples 10 and 20, font B has 30. The font means are 15 and 30, the
// common mean is 22.5, and the shifts are +7.5 for both samples of A and -7.5 for B's. Pooling the
// samples would give 20 and favour the font with more of them.
std::vector<std::vector<float>> shifts_to_common_mean(const std::vector<Features>& samples,
                                                      const std::vector<size_t>& at,
                                                      const std::vector<int32_t>& font_of) {
  std::map<int32_t, std::pair<std::vector<double>, size_t>> by_font;  // sum, count
  for (size_t i = 0; i < at.size(); ++i) {
    const Features& x = samples[at[i]];
    auto& [sum, n] = by_font[font_of[i]];
    sum.resize(std::max(sum.size(), x.size()), 0.0);
    for (size_t d = 0; d < x.size(); ++d) sum[d] += x[d];
    ++n;
  }
  std::vector<double> common;
  for (auto& [font, sum_n] : by_font) {
    std::vector<double>& mean = sum_n.first;
    // Turns the sum into the mean in place; the last loop relies on by_font holding means by then.
    for (double& v : mean) v /= static_cast<double>(sum_n.second);
    common.resize(std::max(common.size(), mean.size()), 0.0);
    for (size_t d = 0; d < mean.size(); ++d) common[d] += mean[d] / static_cast<double>(by_font.size());
  }
  std::vector<std::vector<float>> shifts(at.size());
  for (size_t i = 0; i < at.size(); ++i) {
    const std::vector<double>& mean = by_font[font_of[i]].first;
    shifts[i].resize(mean.size());
    for (size_t d = 0; d < mean.size(); ++d) shifts[i][d] = static_cast<float>(common[d] - mean[d]);
  }
  return shifts;
}

namespace {

// Borrowing within one class of entries (the ideographs, the Hangul
// syllables), given as inventory entry numbers.
// every_font: each font lends to every entry (its own design shifted by its
// neighbours'); otherwise only the styles an entry lacks are lent.
void borrow_within(const StyleTransferInput& input, const std::vector<ResolvedFont>& fonts,
                   const std::vector<size_t>& members, bool every_font,
                   std::vector<std::vector<BorrowedStyle>>& out) {
  const Inventory& inventory = *input.inventory;
  const int32_t nb_fonts = static_cast<int32_t>(fonts.size());
  SampleMaker coverage(fonts);
  // Also called from the parallel loop below, so input.draws must bear calls from several threads
  // at once.
  const auto usable_draws = [&](int32_t f, char16_t c) {
    return input.usable[static_cast<size_t>(f)] && coverage.covers(f, c) && input.draws(f, c);
  };
  // The fonts that lend: every font that draws enough of the class, or for
  // the styles an entry lacks, those of a style the reference fonts lack.
  std::vector<int32_t> sources;
  std::set<int32_t> reference_styles;
  for (int32_t f = 0; f < nb_fonts; ++f) {
    if (input.reference[static_cast<size_t>(f)]) reference_styles.insert(input.style_of_font[static_cast<size_t>(f)]);
  }
  for (int32_t f = 0; f < nb_fonts; ++f) {
    if (input.reference[static_cast<size_t>(f)] || !input.usable[static_cast<size_t>(f)]) continue;
    if (!every_font && reference_styles.count(input.style_of_font[static_cast<size_t>(f)])) continue;
    size_t drawn = 0;
    for (size_t i : members) drawn += usable_draws(f, inventory.entries[i].value.unicode) ? 1 : 0;
    // Both limits must hold. With 4 neighbours and a share of 0.5, a class of 1000 needs 500 drawn
    // entries, but a class of 6 needs 4, not 3.
    if (drawn >= static_cast<size_t>(input.neighbours) &&
        static_cast<double>(drawn) >= input.min_share * static_cast<double>(members.size())) {
      sources.push_back(f);
    }
  }
  if (sources.empty()) return;

  // What each entry borrows from which lending font.
  std::vector<std::vector<int32_t>> wanted(members.size());
  bool any = false;
  for (size_t j = 0; j < members.size(); ++j) {
    const char16_t c = inventory.entries[members[j]].value.unicode;
    std::set<int32_t> styles;
    for (int32_t f = 0; f < nb_fonts; ++f) {
      if (usable_draws(f, c)) styles.insert(input.style_of_font[static_cast<size_t>(f)]);
    }
    for (int32_t k : sources) {
      // One usable font that draws the character is enough for its style to count as present, and
      // then no other font of that style lends to it.
      if (every_font || !styles.count(input.style_of_font[static_cast<size_t>(k)])) {
        wanted[j].push_back(k);
        any = true;
      }
    }
  }
  if (!any) return;

  std::vector<int32_t> reference_fonts;
  for (int32_t f = 0; f < nb_fonts; ++f) {
    if (input.reference[static_cast<size_t>(f)] && input.usable[static_cast<size_t>(f)]) reference_fonts.push_back(f);
  }
  // Clean means: the reference fonts' for every entry, each lending font's
  // for the entries it draws.
  std::vector<std::vector<float>> reference_mean(members.size());
  std::vector<std::vector<std::vector<float>>> source_mean(sources.size(), std::vector<std::vector<float>>(members.size()));
  for_each_parallel(members.size(), input.nb_threads, [&] { return std::make_unique<SampleWorker>(fonts); },
                    [&](size_t j, SampleWorker& r) {
                      const InventoryEntry& e = inventory.entries[members[j]];
                      // The seed comes from the entry number, not from the worker, so the random
                      // draws for an entry do not depend on the number of threads or the order of
                      // the items.
                      std::mt19937 random(static_cast<uint32_t>(members[j]) * 7919u + 17u);
                      const std::vector<char16_t>& neighbours = script_neighbours(inventory, e);
                      reference_mean[j] = clean_mean_features(reference_fonts, e, neighbours, r.maker, r.extractor, random);
                      for (size_t s = 0; s < sources.size(); ++s) {
                        if (usable_draws(sources[s], e.value.unicode)) {
                          // Each item writes only position j, so no lock is needed. Where the font
                          // does not draw the entry the mean stays empty, and nearest_offsets
                          // passes over it.
                          source_mean[s][j] = clean_mean_features({sources[s]}, e, neighbours, r.maker, r.extractor, random);
                        }
                      }
                    });

  const int32_t k_nearest = input.neighbours;
  std::vector<size_t> wanting;
  for (size_t j = 0; j < members.size(); ++j) {
    // Without a reference mean there is nothing to measure nearness from, so such an entry borrows
    // nothing.
    if (!wanted[j].empty() && !reference_mean[j].empty()) wanting.push_back(j);
  }
  // Each item writes the one entry of its own.
  for_each_parallel(wanting.size(), input.nb_threads, [&](size_t w) {
    const size_t j = wanting[w];
    std::vector<BorrowedStyle> borrowed;
    for (int32_t k : wanted[j]) {
      // The search cannot fail, because wanted was filled from sources.
      const size_t s = static_cast<size_t>(std::find(sources.begin(), sources.end(), k) - sources.begin());
      BorrowedStyle b;
      b.font = k;
      b.lacking = !every_font;
      // A style the entry lacks is borrowed block by block; a font's shifts
      // between the entries it draws stay whole.
      b.offsets = nearest_offsets(j, reference_mean, source_mean[s], k_nearest, b.lacking);
      if (!b.offsets.empty()) borrowed.push_back(std::move(b));
    }
    out[members[j]] = std::move(borrowed);
  });
}

}  // namespace

std::vector<std::vector<BorrowedStyle>> borrow_styles(const StyleTransferInput& input,
                                                      const std::vector<ResolvedFont>& fonts) {
  const Inventory& inventory = *input.inventory;
  std::vector<std::vector<BorrowedStyle>> out(inventory.entries.size());
  std::vector<size_t> ideographs, syllables;  // inventory entries
  for (size_t i = 0; i < inventory.entries.size(); ++i) {
    const InventoryEntry& e = inventory.entries[i];
    // Rotated entries join neither class, so their list of borrowed styles stays empty.
    if (e.value.is_rotated != 0) continue;
    if (is_hanja(e.value.unicode)) ideographs.push_back(i);
    if (is_hangul_syllable(e.value.unicode)) syllables.push_back(i);
  }
  borrow_within(input, fonts, ideographs, false, out);
  borrow_within(input, fonts, syllables, true, out);
  return out;
}

}  // namespace dictionary_builder

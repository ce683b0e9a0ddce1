// Pairs of characters drawn alike: a fingerprint of every render, font by
// font, then the count of fonts that draw each candidate pair the same and
// apart.
#include "tools/dictionary_builder/same_glyphs.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "tools/dictionary_builder/glyph_renderer.h"
#include "tools/dictionary_builder/parallel.h"

namespace dictionary_builder {
namespace {

// FNV-1a over the render's size, its place and its coverage.
uint64_t fingerprint(const Glyph& g) {
  uint64_t h = 14695981039346656037ull;
  const auto add = [&h](uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (const int32_t v : {g.width, g.height, g.left, g.top}) {
    for (int32_t shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  }
  for (const uint8_t c : g.coverage) add(c);
  return h;
}

}  // namespace

std::vector<same_proba_table::GlyphPair> find_pairs_drawn_alike(const std::vector<char16_t>& characters,
                                                                const std::vector<ResolvedFont>& fonts,
                                                                const std::vector<bool>& usable, int32_t nb_threads) {
  // The fingerprint of each character a font draws with ink.
  std::vector<std::unordered_map<char16_t, uint64_t>> prints(fonts.size());
  for_each_parallel(
      fonts.size(), nb_threads, [] { return std::make_unique<GlyphRenderer>(); },
      [&](size_t f, GlyphRenderer& renderer) {
        if (!usable[f]) return;
        const int32_t face = renderer.open(fonts[f].path, fonts[f].entry.face);
        renderer.set_size(face, kSameGlyphEm);
        Glyph glyph;
        for (const char16_t c : characters) {
          if (!renderer.covers(face, c) || !renderer.render(face, c, glyph)) continue;
          if (glyph.width == 0 || glyph.height == 0) continue;
          prints[f][c] = fingerprint(glyph);
        }
      });
  // Candidates: the pairs some font draws the same.
  std::set<same_proba_table::GlyphPair> candidates;
  for (const auto& font : prints) {
    std::map<uint64_t, std::vector<char16_t>> by_print;
    for (const auto& [c, p] : font) by_print[p].push_back(c);
    for (auto& [p, chars] : by_print) {
      std::sort(chars.begin(), chars.end());
      for (size_t i = 0; i < chars.size(); ++i) {
        for (size_t j = i + 1; j < chars.size(); ++j) candidates.insert({chars[i], chars[j]});
      }
    }
  }
  std::vector<same_proba_table::GlyphPair> pairs;
  for (const auto& [a, b] : candidates) {
    int32_t same = 0, apart = 0;
    for (const auto& font : prints) {
      const auto x = font.find(a), y = font.find(b);
      if (x == font.end() || y == font.end()) continue;
      ++(x->second == y->second ? same : apart);
    }
    if (same >= 2 && same >= apart) pairs.push_back({a, b});
  }
  return pairs;
}

}  // namespace dictionary_builder

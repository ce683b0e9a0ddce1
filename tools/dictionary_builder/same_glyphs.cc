// Pairs of characters drawn alike: a fingerprint of every render, font by
// font, then the count of fonts that draw each candidate pair the same and
// apart; for the kana and ideographs, the overlap of their ink with each
// render's box scaled to one square.
#include "tools/dictionary_builder/same_glyphs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "tools/dictionary_builder/glyph_renderer.h"
#include "tools/dictionary_builder/inventory.h"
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
  // The size goes in before the coverage, so that two boxes of different proportions holding the
  // same bytes get different prints. The cast to unsigned gives negative offsets a defined bit
  // pattern, and the shifts feed the low byte first on every platform.
  for (const int32_t v : {g.width, g.height, g.left, g.top}) {
    for (int32_t shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  }
  for (const uint8_t c : g.coverage) add(c);
  return h;
}

// Every character that a usable font draws with ink, rendered at
// kSameGlyphEm and handed to take(font, character, render); a font a thread.
template <class Characters, class Take>
void render_in_fonts(const Characters& characters, const std::vector<ResolvedFont>& fonts,
                     const std::vector<bool>& usable, int32_t nb_threads, Take take) {
  // Faces and sizes are set on a renderer, so each thread has its own. take runs on several
  // threads at once, but no two of them share a font: callers size their per-font vector
  // beforehand and write only to slot f, which is why no lock is needed. glyph is reused from one
  // character to the next, so take must copy whatever it wants to keep.
  for_each_parallel(
      fonts.size(), nb_threads, [] { return std::make_unique<GlyphRenderer>(); },
      [&](size_t f, GlyphRenderer& renderer) {
        // The font's slot stays empty, and the counts made afterwards pass over it as a font that
        // draws neither character.
        if (!usable[f]) return;
        const int32_t face = renderer.open(fonts[f].path, fonts[f].entry.face);
        renderer.set_size(face, kSameGlyphEm);
        Glyph glyph;
        for (const char16_t c : characters) {
          if (!renderer.covers(face, c) || !renderer.render(face, c, glyph)) continue;
          if (glyph.width == 0 || glyph.height == 0) continue;
          take(f, c, glyph);
        }
      });
}

// A render's ink, its box scaled to a square of kShapeSide: a cell holds
// ink when its mean coverage is at least 100 of 255. A render narrower or
// lower than the square leaves cells without a pixel of their own; those
// take the pixel under their centre.
using Shape = std::array<bool, kShapeSide * kShapeSide>;

// Needs a render at least one pixel wide and high, which render_in_fonts ensures. Pixel x goes to
// column x * 12 / width: at width 24 two pixels share a column, while at width 5 the pixels fall
// in columns 0, 2, 4, 7 and 9 and the others stay empty.
Shape shape_of(const Glyph& g) {
  std::array<int64_t, kShapeSide * kShapeSide> sum{}, count{};
  for (int32_t y = 0; y < g.height; ++y) {
    for (int32_t x = 0; x < g.width; ++x) {
      const size_t cell = static_cast<size_t>(y * kShapeSide / g.height * kShapeSide + x * kShapeSide / g.width);
      sum[cell] += g.coverage[static_cast<size_t>(y * g.width + x)];
      ++count[cell];
    }
  }
  Shape shape{};
  for (int32_t cy = 0; cy < kShapeSide; ++cy) {
    for (int32_t cx = 0; cx < kShapeSide; ++cx) {
      const size_t i = static_cast<size_t>(cy * kShapeSide + cx);
      if (count[i] == 0) {
        // The centre of cell cx lies at (2 * cx + 1) / 24 of the width. At width 5, the empty
        // column 1 takes pixel 15 / 24 = 0 and column 11 takes pixel 115 / 24 = 4, so the index
        // stays inside the render.
        const int32_t x = (2 * cx + 1) * g.width / (2 * kShapeSide), y = (2 * cy + 1) * g.height / (2 * kShapeSide);
        sum[i] = g.coverage[static_cast<size_t>(y * g.width + x)];
        count[i] = 1;
      }
      shape[i] = sum[i] >= 100 * count[i];
    }
  }
  return shape;
}

// Whether kShapeFonts of the fonts that draw both, among those that
// counts(font) takes, draw a and b as one shape: their squares' ink
// overlapping by kShapeOverlap of its union.
template <class Counts>
bool drawn_as_one_shape(const std::vector<std::unordered_map<char16_t, Shape>>& shapes, char16_t a, char16_t b,
                        Counts counts) {
  // Fonts that draw the two apart do not count against the pair: unlike find_pairs_drawn_alike,
  // this asks for a fixed number of agreeing fonts and no majority.
  int32_t alike = 0;
  for (size_t f = 0; f < shapes.size(); ++f) {
    const auto x = shapes[f].find(a), y = shapes[f].find(b);
    if (x == shapes[f].end() || y == shapes[f].end() || !counts(f)) continue;
    int32_t both = 0, either = 0;
    for (size_t i = 0; i < x->second.size(); ++i) {
      both += x->second[i] && y->second[i] ? 1 : 0;
      either += x->second[i] || y->second[i] ? 1 : 0;
    }
    // With 80 cells inked in either square, 60 must be inked in both.
    if (both >= kShapeOverlap * either) ++alike;
  }
  return alike >= kShapeFonts;
}

// The ink box of a render, in pixels from the baseline up.
struct InkBox {
  int32_t top = 0;
  // The top less the height, so it is negative for ink that reaches below the baseline: a top of 4
  // and a height of 9 give -5.
  int32_t bottom = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// At an em of 40 the shift is 5 pixels. One difference is enough, and the ratio works in either
// order: heights of 10 and 7 differ (10 against 9.8), 9 and 7 do not.
bool differ_in_size_or_place(const InkBox& a, const InkBox& b) {
  const int32_t shift = kSameGlyphEm / 8;
  const auto ratio = [](int32_t x, int32_t y) { return std::max(x, y) >= 1.4 * std::min(x, y); };
  return std::abs(a.top - b.top) >= shift || std::abs(a.bottom - b.bottom) >= shift || ratio(a.height, b.height) ||
         ratio(a.width, b.width);
}

// Multiplying the sides instead of dividing the em avoids rounding the limits. At an em of 40, a
// mark is tiny up to 13 pixels both ways, or up to 6 pixels one way, so a long thin dash counts by
// its height alone.
bool is_tiny(const InkBox& b) {
  return (3 * b.width <= kSameGlyphEm && 3 * b.height <= kSameGlyphEm) || 6 * b.width <= kSameGlyphEm ||
         6 * b.height <= kSameGlyphEm;
}

}  // namespace

// Works in two passes: the first collects the excess for each ordered pair of characters over all
// their upright models, the second keeps the pairs found in both directions. The groups only
// decide which neighbours count as the same glyph; the pairs returned are of single characters.
std::vector<same_proba_table::GlyphPair> find_near_models(const ocr::FeatureTree& tree,
                                                          const std::vector<same_proba_table::Group>& groups,
                                                          std::vector<same_proba_table::GlyphPair>* spread_apart) {
  std::unordered_map<char16_t, size_t> group_of;
  for (size_t g = 0; g < groups.size(); ++g) {
    for (const common::ExtendedUnicode& c : groups[g]) {
      // Where a character stands in several groups, the first one holds, since emplace does not
      // overwrite.
      if (c.is_rotated == 0) group_of.emplace(c.unicode, g);
    }
  }
  // One key for the characters of one glyph.
  const auto glyph_of = [&](char16_t c) {
    const auto it = group_of.find(c);
    // Adding the group count keeps the keys of ungrouped characters clear of the group indices:
    // with 10 groups, A (65) gets key 75.
    return it != group_of.end() ? it->second : groups.size() + c;
  };
  // For each ordered pair (own character, neighbour's character), the
  // smallest excess of the neighbour's spread term over the own model's, in
  // the own model's mean sample distances.
  std::map<same_proba_table::GlyphPair, double> excess;
  for (const ocr::OptimizedSingleCharacterProperties& m : *tree.all_accurate_elems) {
    const double spread = m.averageDistanceFromSamplesToDicoElement_;
    const auto list = tree.similar_characters_differentiation.data.find(&m);
    // The spread is the divisor below, so a model whose spread is zero, negative or NaN is passed
    // over, along with the rotated models and those without a similar list.
    if (m.value.is_rotated != 0 || !(spread > 0.0) || list == tree.similar_characters_differentiation.data.end()) {
      continue;
    }
    // The first kNearNeighbours models of other glyphs.
    const size_t own = glyph_of(m.value.unicode);
    size_t seen = 0;
    for (size_t k = 0; k < list->second.size() && seen < kNearNeighbours; ++k) {
      const ocr::OptimizedSingleCharacterProperties& other = *list->second[k].second;
      if (glyph_of(other.value.unicode) == own) continue;
      // Counted before the test for rotation: a rotated model of another glyph uses up one of the
      // places although it yields no pair, whereas models of the own glyph use none.
      ++seen;
      if (other.value.is_rotated != 0) continue;
      // With a spread term of 5.0 here, 5.3 for the neighbour and a mean sample distance of 4.0,
      // the excess is 0.075, within the bound of 0.1. Seen from the neighbour the difference is
      // negative and passes, so in practice the model with the smaller spread term decides.
      const double e = (other.normal_distribution_coef - m.normal_distribution_coef) / spread;
      const auto [it, fresh] = excess.emplace(same_proba_table::GlyphPair{m.value.unicode, other.value.unicode}, e);
      // A character can have several models, and the most favourable of their meetings stands for
      // the pair.
      if (!fresh) it->second = std::min(it->second, e);
    }
  }
  std::vector<same_proba_table::GlyphPair> pairs;
  for (const auto& [pair, e] : excess) {
    // Each pair is judged once, from its entry in character order, and its mirror image is looked
    // up. The map's order makes both output lists sorted.
    if (pair.first > pair.second) continue;
    const auto back = excess.find({pair.second, pair.first});
    if (back == excess.end()) continue;
    if (e <= kSpreadExcess && back->second <= kSpreadExcess) {
      pairs.push_back(pair);
    } else if (spread_apart != nullptr) {
      spread_apart->push_back(pair);
    }
  }
  return pairs;
}

std::vector<same_proba_table::GlyphPair> keep_pairs_apart_in_size(
    const std::vector<same_proba_table::GlyphPair>& candidates, const std::vector<ResolvedFont>& fonts,
    const std::vector<bool>& usable, int32_t nb_threads) {
  std::set<char16_t> characters;
  for (const auto& [a, b] : candidates) characters.insert({a, b});
  std::vector<std::unordered_map<char16_t, InkBox>> boxes(fonts.size());
  render_in_fonts(characters, fonts, usable, nb_threads, [&](size_t f, char16_t c, const Glyph& glyph) {
    // The render's top is measured up from the baseline, so the bottom is found by subtracting the
    // height.
    boxes[f][c] = {glyph.top, glyph.top - glyph.height, glyph.width, glyph.height};
  });
  std::vector<same_proba_table::GlyphPair> pairs;
  for (const auto& [a, b] : candidates) {
    int32_t apart = 0, same = 0, tiny = 0;
    for (const auto& font : boxes) {
      const auto x = font.find(a), y = font.find(b);
      if (x == font.end() || y == font.end()) continue;
      ++(differ_in_size_or_place(x->second, y->second) ? apart : same);
      if (is_tiny(x->second) || is_tiny(y->second)) ++tiny;
    }
    // Fonts apart 4, same 2 and tiny 3 just pass: 4 >= 2, 4 >= 2 * 2 and 2 * 3 >= 4 + 2. One more
    // font drawing them the same would drop the pair, and so does having no font that draws both.
    if (apart >= 2 && apart >= 2 * same && 2 * tiny >= apart + same) pairs.push_back({a, b});
  }
  return pairs;
}

std::vector<same_proba_table::GlyphPair> keep_pairs_of_one_shape(
    const std::vector<same_proba_table::GlyphPair>& candidates, const std::vector<ResolvedFont>& fonts,
    const std::vector<bool>& usable, int32_t nb_threads) {
  std::set<char16_t> characters;
  for (const auto& [a, b] : candidates) characters.insert({a, b});
  // The small marks: at most kSmallMark of the em both ways.
  std::vector<std::unordered_map<char16_t, Shape>> shapes(fonts.size());
  std::vector<std::unordered_set<char16_t>> small(fonts.size());
  render_in_fonts(characters, fonts, usable, nb_threads, [&](size_t f, char16_t c, const Glyph& g) {
    shapes[f][c] = shape_of(g);
    // The longer side may reach 0.6 * 40 = 24 pixels. Smallness is noted font by font, as a mark
    // can be small in one design and not in another.
    if (std::max(g.width, g.height) <= kSmallMark * kSameGlyphEm) small[f].insert(c);
  });
  std::vector<same_proba_table::GlyphPair> pairs;
  for (const auto& [a, b] : candidates) {
    // a and b are copied by name because C++17 does not let a lambda capture structured bindings
    // directly. A font counts only if it draws both characters small.
    const auto both_small = [&, a = a, b = b](size_t f) { return small[f].count(a) != 0 && small[f].count(b) != 0; };
    if (drawn_as_one_shape(shapes, a, b, both_small)) pairs.push_back({std::min(a, b), std::max(a, b)});
  }
  // Candidates may come in either order or more than once; with each pair put in character order,
  // sorting brings the repeats together for unique.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

std::vector<same_proba_table::GlyphPair> find_pairs_drawn_alike(
    const std::vector<char16_t>& characters, const std::vector<ResolvedFont>& fonts, const std::vector<bool>& usable,
    int32_t nb_threads, std::vector<same_proba_table::GlyphPair>* drawn_alike_twice) {
  // The fingerprint of each character a font draws with ink.
  std::vector<std::unordered_map<char16_t, uint64_t>> prints(fonts.size());
  render_in_fonts(characters, fonts, usable, nb_threads,
                  [&](size_t f, char16_t c, const Glyph& glyph) { prints[f][c] = fingerprint(glyph); });
  // Candidates: the pairs some font draws the same.
  std::set<same_proba_table::GlyphPair> candidates;
  // Grouping a font's characters by print finds the equal pairs without comparing every character
  // with every other. The sort puts the smaller character first in each pair, and the set drops
  // pairs that several fonts propose.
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
    // A pair the same in 2 fonts and apart in 2 is kept; the same in 2 and apart in 3, it goes to
    // drawn_alike_twice alone. That list therefore contains every pair returned here. A font
    // lacking either character has no say.
    if (same >= 2 && same >= apart) pairs.push_back({a, b});
    if (same >= 2 && drawn_alike_twice != nullptr) drawn_alike_twice->push_back({a, b});
  }
  return pairs;
}

namespace {

// The two code points left out, U+00D7 and U+00F7, are the multiplication and division signs,
// which sit among the accented letters.
bool is_latin_letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c <= kLastLatinCharacter && c != 0xD7 && c != 0xF7);
}

// The phonetic, Greek and Cyrillic letters.
bool is_foreign_letter(char16_t c) {
  return (c >= 0x0250 && c <= 0x02AF) || (c >= 0x0391 && c <= 0x03C9) || (c >= 0x0400 && c <= 0x045F);
}

bool is_hangul_jamo(char16_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E) || (c >= 0xFFA0 && c <= 0xFFDC);
}

}  // namespace

JamoLookAlikes jamo_look_alikes(const std::vector<same_proba_table::Group>& variant_groups,
                                const std::vector<same_proba_table::GlyphPair>& pairs) {
  JamoLookAlikes out;
  std::set<char16_t> split;  // the characters of the groups that lose their jamo
  // The groups are joined before they are split, because a jamo may be the only link between two
  // other characters. From the pairs (ー, ㅡ) and (ㅡ, 一) comes one group of three; if ー leads it,
  // the results are the pair (ー, 一) and the loan (ㅡ, ー).
  for (const same_proba_table::Group& group : same_proba_table::join_pairs(variant_groups, pairs)) {
    std::vector<char16_t> jamo, others;
    for (const common::ExtendedUnicode& c : group) {
      if (c.is_rotated == 0) (is_hangul_jamo(c.unicode) ? jamo : others).push_back(c.unicode);
    }
    if (jamo.empty() || others.empty()) continue;
    // Tying each to the first holds the other characters together once the pairs through the jamo
    // are gone. A single one needs no pair.
    for (size_t i = 1; i < others.size(); ++i) out.pairs.push_back({others.front(), others[i]});
    for (char16_t j : jamo) out.look_alikes.push_back({j, others.front()});
    split.insert(jamo.begin(), jamo.end());
    split.insert(others.begin(), others.end());
  }
  for (const auto& [a, b] : pairs) {
    // Only pairs between a jamo and another character are dropped. Two jamo of a split group stay
    // paired, as do pairs in groups made up wholly of jamo or wholly of others. out.pairs is left
    // unsorted, and can repeat a pair added above.
    const bool crossing = split.count(a) != 0 && split.count(b) != 0 && is_hangul_jamo(a) != is_hangul_jamo(b);
    if (!crossing) out.pairs.push_back({a, b});
  }
  std::sort(out.look_alikes.begin(), out.look_alikes.end());
  return out;
}

LatinLookAlikes latin_look_alikes(const std::vector<same_proba_table::GlyphPair>& drawn_alike,
                                  const std::vector<same_proba_table::GlyphPair>& drawn_alike_twice) {
  LatinLookAlikes out;
  // Joining the pairs first lets a look-alike reach its letter through another one: with P-Р and
  // Р-Ρ, both Р and Ρ are lent P. The split goes by code point alone, so signs up to
  // kLastLatinCharacter stand on the letters' side too.
  for (const same_proba_table::Group& group : same_proba_table::join_pairs({}, drawn_alike)) {
    std::vector<char16_t> letters, others;
    for (const common::ExtendedUnicode& c : group) {
      if (c.is_rotated == 0) (c.unicode <= kLastLatinCharacter ? letters : others).push_back(c.unicode);
    }
    for (char16_t o : others) {
      for (char16_t l : letters) out.look_alikes.push_back({o, l});
    }
  }
  for (const auto& [a, b] : drawn_alike) {
    // Pairs across the boundary are left out here, since the loans above replace them; keeping
    // them would make the relation two-way again.
    if ((a <= kLastLatinCharacter) == (b <= kLastLatinCharacter)) out.alike.push_back({a, b});
  }
  for (const auto& [a, b] : drawn_alike_twice) {
    // Testing one order is enough: find_pairs_drawn_alike puts the smaller character first, and
    // the Latin ranges all lie below the foreign ones.
    if (is_latin_letter(a) && is_foreign_letter(b)) out.look_alikes.push_back({b, a});
  }
  std::sort(out.look_alikes.begin(), out.look_alikes.end());
  // A pair can arrive by both routes, through its group and through drawn_alike_twice.
  out.look_alikes.erase(std::unique(out.look_alikes.begin(), out.look_alikes.end()), out.look_alikes.end());
  return out;
}

std::vector<same_proba_table::GlyphPair> keep_pairs_of_one_ascii_sign(
    const std::vector<same_proba_table::GlyphPair>& pairs, const std::vector<same_proba_table::Group>& groups) {
  // Components of upright characters, each with the ASCII signs it holds;
  // a pair joins two of them unless together they would hold two signs.
  std::unordered_map<char16_t, size_t> component;
  // signs and parent grow together and share their index. Only the entry of a component's root is
  // kept up to date, so signs must be read through the result of find.
  std::vector<std::set<char16_t>> signs;
  std::vector<size_t> parent;
  const auto find = [&](size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  const auto component_of = [&](char16_t c) {
    const auto [it, fresh] = component.emplace(c, parent.size());
    if (fresh) {
      parent.push_back(parent.size());
      signs.emplace_back();
      // The range is printable ASCII without the space, so letters and digits count as signs as
      // well.
      if (c >= 0x21 && c <= 0x7E) signs.back().insert(c);
    }
    return find(it->second);
  };
  // Both arguments must be roots. Linking a lower node would move only part of a component and
  // lose its signs.
  const auto join = [&](size_t x, size_t y) {
    if (x == y) return;
    parent[y] = x;
    signs[x].insert(signs[y].begin(), signs[y].end());
  };
  // The groups are given and are joined without the test, so a component may hold two signs from
  // the start; the test below then refuses every pair that would add to it from outside.
  for (const same_proba_table::Group& group : groups) {
    for (const common::ExtendedUnicode& c : group) {
      if (c.is_rotated == 0 && group.front().is_rotated == 0) {
        join(component_of(group.front().unicode), component_of(c.unicode));
      }
    }
  }
  std::vector<same_proba_table::GlyphPair> kept;
  for (const auto& [a, b] : pairs) {
    const size_t x = component_of(a), y = component_of(b);
    std::set<char16_t> both = signs[x];
    both.insert(signs[y].begin(), signs[y].end());
    // A pair within one component ties nothing new and is kept whatever signs are there. Otherwise
    // the order decides: after : with ： and ： with ；, the pair of ； with ; is refused, because the
    // component already holds the colon.
    if (x != y && both.size() > 1) continue;
    join(x, y);
    kept.push_back({a, b});
  }
  return kept;
}

std::vector<same_proba_table::GlyphPair> small_kana_pairs(const std::vector<char16_t>& characters,
                                                          const std::map<char16_t, std::string>& names) {
  // The names of the kana the characters hold: hiragana, katakana and its
  // phonetic extensions, the half-width katakana.
  std::map<std::string, char16_t> by_name;
  for (const char16_t c : characters) {
    const bool kana = (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF65 && c <= 0xFF9F);
    const auto name = names.find(c);
    if (kana && name != names.end()) by_name.emplace(name->second, c);
  }
  std::vector<same_proba_table::GlyphPair> pairs;
  static const std::string kSmall = " SMALL ";
  for (const auto& [name, small] : by_name) {
    const size_t at = name.find(kSmall);
    if (at == std::string::npos) continue;
    // HIRAGANA LETTER SMALL A becomes HIRAGANA LETTER A. The rest of the name stays, so hiragana,
    // katakana and half-width forms pair only within their own kind. A small kana whose full-size
    // letter is not among the characters gets no pair.
    const auto full = by_name.find(name.substr(0, at) + " " + name.substr(at + kSmall.size()));
    if (full == by_name.end()) continue;
    // The small form is not always the lower code point: ㇰ (U+31F0) comes after ク (U+30AF). The
    // sort below is needed because by_name runs in the order of the names.
    pairs.push_back({std::min(small, full->second), std::max(small, full->second)});
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<same_proba_table::GlyphPair> kana_ideograph_pairs(const std::vector<same_proba_table::GlyphPair>& candidates,
                                                              const std::vector<ResolvedFont>& fonts,
                                                              const std::vector<bool>& usable, int32_t nb_threads) {
  // U+30FB, the katakana middle dot, lies within the range but is no letter.
  const auto kana = [](char16_t c) { return c >= 0x3041 && c <= 0x30FF && c != 0x30FB; };
  std::vector<same_proba_table::GlyphPair> kept;
  std::set<char16_t> characters;
  for (const auto& [a, b] : candidates) {
    // Filtering comes before rendering, so only characters of pairs that mix kana and ideographs
    // are drawn.
    if ((kana(a) && is_hanja(b)) || (kana(b) && is_hanja(a))) {
      kept.push_back({std::min(a, b), std::max(a, b)});
      characters.insert({a, b});
    }
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  std::vector<std::unordered_map<char16_t, Shape>> shapes(fonts.size());
  render_in_fonts(characters, fonts, usable, nb_threads,
                  [&](size_t f, char16_t c, const Glyph& g) { shapes[f][c] = shape_of(g); });
  std::vector<same_proba_table::GlyphPair> pairs;
  for (const auto& [a, b] : kept) {
    // Every font that draws both counts here, at whatever size, unlike in keep_pairs_of_one_shape.
    if (drawn_as_one_shape(shapes, a, b, [](size_t) { return true; })) pairs.push_back({a, b});
  }
  return pairs;
}

namespace {

// Whether the render's ink is one solid bar, as bar_pairs says.
bool is_solid_bar(const Glyph& g) {
  // The bounds start inverted, so the first inked pixel sets all four. They enclose only pixels of
  // at least half coverage, so a faint row along the edge does not make the bar thicker.
  int32_t top = g.height, bottom = -1, left = g.width, right = -1, ink = 0;
  for (int32_t y = 0; y < g.height; ++y) {
    for (int32_t x = 0; x < g.width; ++x) {
      if (g.coverage[static_cast<size_t>(y * g.width + x)] < 128) continue;
      ++ink;
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  }
  if (ink == 0) return false;
  const int32_t width = right - left + 1, height = bottom - top + 1;
  // A box of 20 by 3 is long enough (20 >= 9) and needs about 54 of its 60 pixels inked. An
  // upright bar fails on the width.
  return width >= kBarLength * height && ink >= kBarFill * width * height;
}

}  // namespace

std::vector<same_proba_table::GlyphPair> bar_pairs(const std::vector<char16_t>& characters,
                                                   const std::vector<ResolvedFont>& fonts,
                                                   const std::vector<bool>& usable, int32_t nb_threads) {
  // Per font, whether each character it draws is a bar.
  std::vector<std::unordered_map<char16_t, bool>> bars(fonts.size());
  render_in_fonts(characters, fonts, usable, nb_threads,
                  [&](size_t f, char16_t c, const Glyph& glyph) { bars[f][c] = is_solid_bar(glyph); });
  // The set drops repeated characters and puts found in character order, so its first entry is the
  // smallest and the pairs come out sorted.
  std::set<char16_t> sorted(characters.begin(), characters.end());
  std::vector<char16_t> found;
  for (const char16_t c : sorted) {
    int32_t bar = 0, other = 0;
    for (const auto& font : bars) {
      const auto it = font.find(c);
      if (it != font.end()) ++(it->second ? bar : other);
    }
    if (bar >= 2 && bar >= other) found.push_back(c);
  }
  std::vector<same_proba_table::GlyphPair> pairs;
  // Pairing each bar with the first is enough to link them all, without listing every combination;
  // a single bar gives no pair.
  for (size_t i = 1; i < found.size(); ++i) pairs.push_back({found.front(), found[i]});
  return pairs;
}

std::vector<same_proba_table::GlyphPair> case_pairs_of_one_shape(const std::vector<char16_t>& characters) {
  const std::set<char16_t> present(characters.begin(), characters.end());
  std::vector<same_proba_table::GlyphPair> pairs;
  for (const char16_t small : kLettersOfOneShape) {
    // In ASCII a capital lies 0x20 below its small letter: c is 0x63, C is 0x43. A letter outside
    // ASCII added to the list might not follow this.
    const char16_t capital = static_cast<char16_t>(small - 0x20);
    if (present.count(small) && present.count(capital)) pairs.push_back({capital, small});
  }
  return pairs;  // sorted, as the letters are
}

constexpr char16_t kTen = u'\u5341';  // 十

std::vector<same_proba_table::GlyphPair> plus_sign_pairs(const std::vector<char16_t>& characters) {
  const std::set<char16_t> present(characters.begin(), characters.end());
  if (present.count(u'+') == 0 || present.count(kTen) == 0) return {};
  return {{u'+', kTen}};
}

std::vector<same_proba_table::GlyphPair> thin_stroke_pairs(const std::vector<char16_t>& characters) {
  constexpr char16_t kWhiteCircle = u'\u25CB', kIdeographicFullStop = u'\u3002';
  const std::set<char16_t> present(characters.begin(), characters.end());
  std::vector<same_proba_table::GlyphPair> pairs;
  if (present.count(kTen) != 0) {
    // ┼ to ╋ (single and heavy lines), ╪ and ╫ (single and double).
    for (char16_t cross = u'\u253C'; cross <= u'\u254B'; ++cross) {
      if (present.count(cross) != 0) pairs.push_back({cross, kTen});
    }
    for (const char16_t cross : {u'\u256A', u'\u256B'}) {
      if (present.count(cross) != 0) pairs.push_back({cross, kTen});
    }
  }
  // The circle, U+25CB, comes after the last cross, U+256B, so this pair has to be added last; no
  // sort follows.
  if (present.count(kWhiteCircle) != 0 && present.count(kIdeographicFullStop) != 0) {
    pairs.push_back({kWhiteCircle, kIdeographicFullStop});
  }
  return pairs;  // sorted, the crosses before the circle
}

}  // namespace dictionary_builder

// The distances between observed character boxes and the font metrics.
//
// Per font, both texts are laid out glyph by glyph from their origins
// (string_box). The full distance (pair_distance) scales the observed pair to
// the font pair's perimeter, then adds
//   alignment  the difference of the centre offsets across the line, with a
//              dead zone of 1/30 of 1.2 times the height of "1", over that
//              height;
//   sizes      0.4 x (weighted errors of the height and width ratios)^2;
//   spacing    0.1 x (shortfall of the observed gap against the expected
//              gap, in units of the space's advance)^2;
// and multiplies by 10 (by 20 for two Latin texts). A rotated text keeps the
// size term only. The reduced distance (shape_distance) keeps the sizes and
// the alignment without dead zone. The list-level distances take the best
// font, or half the best plus half the mean of the better half.
//
// Degenerate inputs (a box without width or height, a zero reference size)
// give kMaxFontDistance instead of infinities or NaN.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_debug_log.h"

namespace ocr {
namespace {

constexpr double kRatioSquaredAbove = 1.5;
constexpr double kSizeWeight = 0.4;
constexpr double kSpacingWeight = 0.1;
constexpr double kReducedWidthWeight = 0.4;
constexpr double kReducedHeightWeight = 0.6;
constexpr double kAlignmentScaleFactor = 1.2;
constexpr double kAlignmentDeadZoneDivisor = 30;
constexpr double kFinalFactor = 10.0;
constexpr double kLatinFactor = 2;
constexpr double kMinimumGap = 0.001;
constexpr char16_t kLeftCornerBracket = u'\u300C';
constexpr char16_t kRightCornerBracket = u'\u300D';
constexpr char16_t kLastLatin = u'\u024F';

Box to_box(const GlyphBox& g) { return Box{double(g.max.x), double(g.max.y), double(g.min.x), double(g.min.y)}; }

double area(const Box& b) { return b.width() * b.height(); }

bool degenerate(const Box& b) { return !(b.width() > 0.0) || !(b.height() > 0.0); }

void merge_into(Box& box, const Box& other) {
  box.x_max = std::max(box.x_max, other.x_max);
  box.y_max = std::max(box.y_max, other.y_max);
  box.x_min = std::min(box.x_min, other.x_min);
  box.y_min = std::min(box.y_min, other.y_min);
}

Box scaled(const Box& b, double s) { return Box{b.x_max * s, b.y_max * s, b.x_min * s, b.y_min * s}; }

double centre_x(const Box& b) { return (b.x_max + b.x_min) / 2; }
double centre_y(const Box& b) { return (b.y_max + b.y_min) / 2; }

// A finite distance: anything undefined or beyond the maximum is the maximum.
double bounded(double distance) {
  return std::isnan(distance) || distance > kMaxFontDistance ? kMaxFontDistance : distance;
}

void warn_null_box(char16_t c) {
  std::cout << "error, found a null box in font metrics for character'" << common::encode_utf8_char(c) << "'"
            << " (" << static_cast<unsigned>(c) << ") " << std::endl;
}

// The scale that gives the observed pair the font pair's perimeter.
double pair_scale(const Box& a, const Box& b, const Box& o1, const Box& o2) {
  return (2 * (a.height() + a.width()) + 2 * (b.height() + b.width())) /
         (2 * (o1.width() + o1.height()) + 2 * (o2.width() + o2.height()));
}

// 1 - the ratio of the observed to the font ratio, folded below 1.
double ratio_error(double observed, double font) {
  double q = observed / font;
  if (q > 1.0) q = 1 / q;
  return 1 - q;
}

// The alignment scale: 1.2 times the height of "1".
double alignment_scale(const FontDescription& font) {
  const GlyphBox& one = font.require_glyph(u'1').horizontal_box;
  return kAlignmentScaleFactor * static_cast<int16_t>(one.max.y - one.min.y);
}

// The difference of the centre offsets of the observed and the font pair,
// across the line.
double alignment_offset(const Box& o1, const Box& o2, const Box& a, const Box& b, uint32_t mode) {
  if (mode == kHorizontalMode) {
    return std::fabs((centre_y(o1) - centre_y(o2)) - (centre_y(a) - centre_y(b)));
  }
  return std::fabs((centre_x(o1) - centre_x(o2)) - (centre_x(a) - centre_x(b)));
}

// The terms of one full evaluation, kept for the debug log.
struct PairTerms {
  double height_error = 0, height_factor = 0, width_error = 0, width_factor = 0;
  double size_diff = 0, alignment_x = 0, alignment_y = 0, spacing = 0, total = 0, result = 0;
};

void write_terms(std::ostream& out, const FontDescription& font, const PairTerms& t) {
  out << "font: " << common::encode_utf8(font.name) << std::endl;
  out << "heightError   = " << t.height_error << std::endl;
  out << "heightFactor   = " << t.height_factor << std::endl;
  out << "widthError    = " << t.width_error << std::endl;
  out << "widthFactor    = " << t.width_factor << std::endl;
  out << "heightAndWidthDiff = " << t.size_diff << " (contribution = " << kSizeWeight * t.size_diff * t.size_diff
      << " )" << std::endl;
  out << "aligmentDiffInX     = " << t.alignment_x << " (contribution = " << t.alignment_x * t.alignment_x << " )"
      << std::endl;
  out << "aligmentDiffInY     = " << t.alignment_y << " (contribution = " << t.alignment_y * t.alignment_y << " )"
      << std::endl;
  out << "spacingDistance     = " << t.spacing << " (contribution = " << kSpacingWeight * t.spacing * t.spacing
      << " )" << std::endl;
  out << "-----------------------------------------------" << std::endl;
  out << "total diff= " << t.total << std::endl;
  out << "reproccessed diff= " << t.result << std::endl << std::endl;
}

// The drawing of a font that cannot set the pair.
void draw_unset_pair(FontMetricsDebugLog* log, const FontDescription& font, const std::u16string& previous,
                     bool previous_rotated, const Box& previous_box, const std::u16string& current,
                     bool current_rotated, const Box& current_box) {
  if (log == nullptr) return;
  log->draw_font_comparison(previous, previous_rotated, previous_box, Box{}, current, current_rotated, current_box,
                            Box{}, font, kMaxFontDistance, true, 0.0);
}

}  // namespace

bool FontDescription::string_box(const std::u16string& text, uint32_t mode, bool rotated, Box& box,
                                 double& pen) const {
  if (text.empty()) return false;
  const bool horizontal = mode == kHorizontalMode;
  const auto glyph_box = [&](const GlyphMetrics& g) {
    if (horizontal) return to_box(g.horizontal_box);
    const Box b = to_box(g.vertical_box);
    return rotated && !g.vertical_box_already_rotated ? rotate_box(b) : b;
  };
  const GlyphMetrics* first = find_glyph(text[0]);
  if (first == nullptr) return false;
  box = glyph_box(*first);
  if (area(box) == 0.0) {
    if (!horizontal) return false;
    warn_null_box(text[0]);
  }
  pen = horizontal ? first->size_full_char : first->height_full_char;
  for (size_t i = 1; i < text.size(); ++i) {
    const GlyphMetrics* glyph = find_glyph(text[i]);
    if (glyph == nullptr) return false;
    Box b = glyph_box(*glyph);
    if (horizontal) {
      b.x_max += pen;
      b.x_min += pen;
      pen += glyph->size_full_char;
    } else {
      b.y_max += pen;
      b.y_min += pen;
      pen += glyph->height_full_char;
    }
    merge_into(box, b);
  }
  return true;
}

Box FontDescription::rotate_box(const Box& in) const {
  const GlyphBox& low_line = require_glyph(u'_').horizontal_box;
  const GlyphBox& m = require_glyph(u'M').horizontal_box;
  const double k = double(low_line.max.x) + static_cast<int16_t>(low_line.max.x - low_line.min.x) -
                   static_cast<int16_t>(m.max.y - m.min.y);
  return Box{k - in.y_min, 0.0, k - in.y_max, in.x_min - in.x_max};
}

double FontDescription::spacing_distance(const std::u16string& previous, const Box& a, const Box& o1,
                                         double previous_pen, const std::u16string& current, const Box& b,
                                         const Box& o2, uint32_t mode, bool spacing, double& expected_gap) const {
  const bool horizontal = mode == kHorizontalMode;
  double e = horizontal ? (previous_pen - a.x_max) + b.x_min : (previous_pen - a.y_max) + b.y_min;
  const GlyphMetrics& space = require_glyph(u' ');
  const double unit = horizontal ? space.size_full_char : space.height_full_char;
  const char16_t last = previous.back(), first = current.front();
  double gap = 0;
  if (horizontal) {
    gap = o2.x_min - o1.x_max;
    if (const int32_t* kern = find_kerning(last, first)) e += *kern;
  } else {
    gap = o2.y_min - o1.y_max;
  }
  if (e <= 0.0) e = kMinimumGap;
  expected_gap = e;
  if (gap > e) return 0.0;
  const bool bracket = last == kLeftCornerBracket || last == kRightCornerBracket || first == kLeftCornerBracket ||
                       first == kRightCornerBracket;
  if (bracket && last > kLastLatin && first > kLastLatin) {
    return e > 2 * gap ? std::fabs((e * 0.5 - gap) / unit) : 0.0;
  }
  return std::fabs((e - gap) / unit);
}

namespace {

// The reference boxes of both strings, the observed boxes scaled onto them
// and the square roots of the height and width ratios of both pairs.
struct ScaledPair {
  Box a, b, o1, o2;
  double pen_a = 0, pen_b = 0;
  double rh = 0, rw = 0, oh = 0, ow = 0;
};

// False, with the pair drawn as unset, when a string has no reference box or
// a box is degenerate.
bool scale_pair(const FontDescription& font, const std::u16string& previous, bool previous_rotated,
                const Box& previous_box, const std::u16string& current, bool current_rotated, const Box& current_box,
                uint32_t mode, FontMetricsDebugLog* log, ScaledPair& p) {
  if (!font.string_box(previous, mode, previous_rotated, p.a, p.pen_a) ||
      !font.string_box(current, mode, current_rotated, p.b, p.pen_b) || degenerate(p.a) || degenerate(p.b) ||
      degenerate(previous_box) || degenerate(current_box)) {
    draw_unset_pair(log, font, previous, previous_rotated, previous_box, current, current_rotated, current_box);
    return false;
  }
  const double s = pair_scale(p.a, p.b, previous_box, current_box);
  p.o1 = scaled(previous_box, s);
  p.o2 = scaled(current_box, s);
  p.rh = std::sqrt(p.a.height() / p.b.height());
  p.rw = std::sqrt(p.a.width() / p.b.width());
  p.oh = std::sqrt(p.o1.height() / p.o2.height());
  p.ow = std::sqrt(p.o1.width() / p.o2.width());
  return true;
}

}  // namespace

double FontDescription::pair_distance(const std::u16string& previous, bool previous_rotated,
                                      const Box& previous_box, const std::u16string& current, bool current_rotated,
                                      const Box& current_box, uint32_t mode, bool spacing,
                                      FontMetricsDebugLog* log) const {
  ScaledPair p;
  if (!scale_pair(*this, previous, previous_rotated, previous_box, current, current_rotated, current_box, mode, log, p)) {
    return kMaxFontDistance;
  }
  const Box &a = p.a, &b = p.b, &o1 = p.o1, &o2 = p.o2;
  const double rh = p.rh, rw = p.rw, oh = p.oh, ow = p.ow;
  PairTerms t;
  t.height_error = ratio_error(oh, rh);
  if (rh > kRatioSquaredAbove) t.height_error *= t.height_error;
  t.width_error = ratio_error(ow, rw);
  if (rw > kRatioSquaredAbove) t.width_error *= t.width_error;
  const double sum = o1.width() + o1.height() + o2.height() + o2.width();
  t.height_factor = (o1.height() + o2.height()) / sum;
  t.width_factor = (o1.width() + o2.width()) / sum;
  t.size_diff = t.width_factor * t.width_error + t.height_factor * t.height_error;
  double expected_gap = 0;
  t.spacing = spacing_distance(previous, a, o1, p.pen_a, current, b, o2, mode, spacing, expected_gap);
  const double r = alignment_scale(*this);
  const double alignment = std::max(0.0, alignment_offset(o1, o2, a, b, mode) - r / kAlignmentDeadZoneDivisor) / r;
  (mode == kHorizontalMode ? t.alignment_y : t.alignment_x) = alignment;
  if (previous_rotated || current_rotated) {
    t.total = 2 * kSizeWeight * t.size_diff * t.size_diff;
  } else {
    t.total = alignment * alignment + kSizeWeight * t.size_diff * t.size_diff + kSpacingWeight * t.spacing * t.spacing;
  }
  t.result = kFinalFactor * t.total;
  if (common::is_latin_string(previous) && common::is_latin_string(current)) t.result *= kLatinFactor;
  t.result = bounded(t.result);
  if (log != nullptr) {
    write_terms(log->get_stream(), *this, t);
    log->draw_font_comparison(previous, previous_rotated, o1, a, current, current_rotated, o2, b, *this, t.total,
                              mode == kHorizontalMode, expected_gap);
  }
  return t.result;
}

double FontDescription::shape_distance(const std::u16string& previous, bool previous_rotated,
                                       const Box& previous_box, const std::u16string& current, bool current_rotated,
                                       const Box& current_box, uint32_t mode, bool spacing,
                                       FontMetricsDebugLog* log) const {
  ScaledPair p;
  if (!scale_pair(*this, previous, previous_rotated, previous_box, current, current_rotated, current_box, mode, log, p)) {
    return kMaxFontDistance;
  }
  const Box &a = p.a, &b = p.b, &o1 = p.o1, &o2 = p.o2;
  const double rh = p.rh, rw = p.rw, oh = p.oh, ow = p.ow;
  const double d = kReducedWidthWeight * ratio_error(ow, rw) + kReducedHeightWeight * ratio_error(oh, rh);
  const double alignment = alignment_offset(o1, o2, a, b, mode) / alignment_scale(*this);
  return bounded(kFinalFactor * (alignment * alignment + d * d));
}

double AllFontMetrics::best_font_distance(const std::u16string& previous, bool previous_rotated,
                                          const Box& previous_box, const std::u16string& current,
                                          bool current_rotated, const Box& current_box, uint32_t mode, bool spacing,
                                          FontMetricsDebugLog* log) const {
  double best = kMaxFontDistance;
  for (const FontDescription& font : font_descriptions) {
    const double d = font.pair_distance(previous, previous_rotated, previous_box, current, current_rotated,
                                        current_box, mode, spacing, log);
    if (d < best) best = d;
  }
  if (log != nullptr) {
    log->draw_evaluation(previous, previous_rotated, previous_box, current, current_rotated, current_box, best,
                         "distance");
  }
  return best;
}

double AllFontMetrics::robust_distance(const std::u16string& previous, bool previous_rotated,
                                       const Box& previous_box, const std::u16string& current, bool current_rotated,
                                       const Box& current_box, uint32_t mode, bool spacing,
                                       FontMetricsDebugLog* log) const {
  std::vector<double> distances;
  distances.reserve(font_descriptions.size());
  double best = kMaxFontDistance;
  for (const FontDescription& font : font_descriptions) {
    const double d = font.shape_distance(previous, previous_rotated, previous_box, current, current_rotated,
                                         current_box, mode, spacing, log);
    distances.push_back(d);
    best = std::min(best, d);
  }
  if (log != nullptr) {
    log->draw_evaluation(previous, previous_rotated, previous_box, current, current_rotated, current_box, best,
                         "distance");
  }
  const size_t kept = distances.size() / 2;
  // With fewer than two fonts the better half is empty: the best alone.
  if (kept == 0) return best;
  std::sort(distances.begin(), distances.end());
  double sum = 0;
  for (size_t i = 0; i < kept; ++i) sum += distances[i];
  return 0.5 * (sum / static_cast<double>(kept)) + 0.5 * best;
}

Box& AllFontMetrics::average_box(Box& out, const common::ExtendedUnicode& character) const {
  const std::u16string text(1, static_cast<char16_t>(character.unicode));
  Box sum;
  int count = 0;
  for (const FontDescription& font : font_descriptions) {
    Box box;
    double pen = 0;
    if (!font.string_box(text, 0, character.is_rotated != 0, box, pen)) continue;
    sum.x_max += box.x_max;
    sum.y_max += box.y_max;
    sum.x_min += box.x_min;
    sum.y_min += box.y_min;
    ++count;
  }
  out = Box{};
  if (count != 0) out = Box{sum.x_max / count, sum.y_max / count, sum.x_min / count, sum.y_min / count};
  return out;
}

}  // namespace ocr

// Line rendering, degradation and cutting of samples.
#include "tools/dictionary_builder/sample_maker.h"

#include <algorithm>
#include <cmath>

#include "adapters/prepro/prepro_library.h"
#include "foundation/preprocessing/preprocessing_images.h"
#include "foundation/resources/ressources_manager.h"

namespace dictionary_builder {

void init_block_extractor(ocr::GaborFeatureExtractorInlinedByBlock& extractor) {
  const std::vector<std::u16string> no_directories;
  common::RessourcesManager manager;
  extractor.init_with_ressources(no_directories.begin(), no_directories.end(), manager);
}

namespace {

constexpr double kPi = 3.14159265358979323846;
// The share of the training lines drawn in another weight of their design.
constexpr double kReweighted = 0.12;

// A float coverage plane (0 paper .. 1 ink).
struct Plane {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<float> v;
  float& at(int32_t x, int32_t y) { return v[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  float get(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.0f;
    return v[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

void blur(Plane& p, double sigma) {
  if (sigma < 0.2) return;
  const int32_t r = static_cast<int32_t>(std::ceil(2.5 * sigma));
  std::vector<float> k(static_cast<size_t>(2 * r + 1));
  float sum = 0.0f;
  for (int32_t i = -r; i <= r; ++i) sum += k[static_cast<size_t>(i + r)] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
  for (float& x : k) x /= sum;
  Plane tmp = p;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      float s = 0.0f;
      for (int32_t i = -r; i <= r; ++i) s += k[static_cast<size_t>(i + r)] * p.get(x + i, y);
      tmp.at(x, y) = s;
    }
  }
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      float s = 0.0f;
      for (int32_t i = -r; i <= r; ++i) s += k[static_cast<size_t>(i + r)] * tmp.get(x, y + i);
      p.at(x, y) = s;
    }
  }
}

// A smooth warp of the design, drawn once per sample: an affine map about
// the plane's centre (rotation, width against height, slant) and a low
// frequency displacement field, so that one font's samples also stand for
// the nearby designs of other fonts (narrower or wider proportions, slanted
// or wavering strokes), which the fonts alone do not cover.
struct Warp {
  double a = 1, b = 0, c = 0, d = 1;  // source offset = [a b; c d] (output offset)
  double amplitude = 0;               // pixels
  double fx[2] = {0, 0}, fy[2] = {0, 0}, px[2] = {0, 0}, py[2] = {0, 0};

  void source(double x, double y, double cx, double cy, double& sx, double& sy) const {
    const double u = x - cx, v = y - cy;
    sx = a * u + b * v + cx;
    sy = c * u + d * v + cy;
    if (amplitude > 0) {
      sx += amplitude * std::sin(fx[0] * y + px[0]) * std::cos(fx[1] * x + px[1]);
      sy += amplitude * std::sin(fy[0] * x + py[0]) * std::cos(fy[1] * y + py[1]);
    }
  }
};

Warp random_warp(std::mt19937& random, int32_t em) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Warp w;
  const double angle = unit(random) < 0.35 ? (unit(random) * 2.0 - 1.0) * 2.0 * kPi / 180.0 : 0.0;
  // Width against height within +-15 %, slant within +-0.15.
  const double aspect = unit(random) < 0.6 ? std::exp((unit(random) * 2.0 - 1.0) * 0.15) : 1.0;
  const double slant = unit(random) < 0.4 ? (unit(random) * 2.0 - 1.0) * 0.15 : 0.0;
  const double ca = std::cos(angle), sa = std::sin(angle);
  // Output to source: the inverse of rotate * scale(aspect, 1 / aspect) * shear.
  const double sx = 1.0 / std::sqrt(aspect), sy = std::sqrt(aspect);
  // forward M = R * S * H with H = [1 slant; 0 1], S = diag(1/sx, 1/sy)
  const double m00 = ca / sx, m01 = ca * slant / sx - sa / sy, m10 = sa / sx, m11 = sa * slant / sx + ca / sy;
  const double det = m00 * m11 - m01 * m10;
  w.a = m11 / det, w.b = -m01 / det, w.c = -m10 / det, w.d = m00 / det;
  if (unit(random) < 0.4) {
    w.amplitude = em * (0.01 + 0.025 * unit(random));
    for (int k = 0; k < 2; ++k) {
      w.fx[k] = 2 * kPi / (em * (0.6 + unit(random)));
      w.fy[k] = 2 * kPi / (em * (0.6 + unit(random)));
      w.px[k] = 2 * kPi * unit(random);
      w.py[k] = 2 * kPi * unit(random);
    }
  }
  return w;
}

void warp(Plane& p, const Warp& w) {
  const double cx = 0.5 * p.width, cy = 0.5 * p.height;
  Plane out = p;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      double sx = 0, sy = 0;
      w.source(x, y, cx, cy, sx, sy);
      const int32_t x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
      const float fx = static_cast<float>(sx - x0), fy = static_cast<float>(sy - y0);
      out.at(x, y) = (1 - fy) * ((1 - fx) * p.get(x0, y0) + fx * p.get(x0 + 1, y0)) +
                     fy * ((1 - fx) * p.get(x0, y0 + 1) + fx * p.get(x0 + 1, y0 + 1));
    }
  }
  p = std::move(out);
}

// The box of the coverage at least `level`, or false when there is none.
bool ink_box(const Plane& p, float level, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      if (p.v[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] >= level) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  }
  return x1 >= 0;
}

}  // namespace

SampleMaker::SampleMaker(const std::vector<ResolvedFont>& fonts) : prepro_(ocr::load_prepro_library()) {
  for (const ResolvedFont& f : fonts) stroke_.push_back(renderer_.stroke_width(renderer_.open(f.path, f.entry.face)));
  nb_fonts_ = static_cast<int32_t>(fonts.size());
  glyphs_.resize(5);
}

bool SampleMaker::make(int32_t font, const common::ExtendedUnicode& target, const std::vector<char16_t>& neighbours,
                       int32_t em, Degradation degradation, std::mt19937& random, common::BasicImage& image) {
  return cut(font, target, 1, neighbours, em, degradation, random, image);
}

bool SampleMaker::make_pair(int32_t font, const common::ExtendedUnicode& target, const std::vector<char16_t>& neighbours,
                            int32_t em, Degradation degradation, std::mt19937& random, common::BasicImage& image) {
  if (target.is_rotated != 0) return false;
  return cut(font, target, 2, neighbours, em, degradation, random, image);
}

bool SampleMaker::make_run(int32_t font, const std::u16string& run, const std::vector<char16_t>& neighbours,
                           int32_t em, Degradation degradation, std::mt19937& random, common::BasicImage& image) {
  if (run.empty()) return false;
  return cut(font, common::ExtendedUnicode{run[0], 0}, static_cast<int32_t>(run.size()), neighbours, em, degradation,
             random, image, &run);
}

bool SampleMaker::cut(int32_t font, const common::ExtendedUnicode& target, int32_t span,
                      const std::vector<char16_t>& neighbours, int32_t em, Degradation degradation, std::mt19937& random,
                      common::BasicImage& image, const std::u16string* spanned) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const bool set = degradation == Degradation::kSet || degradation == Degradation::kSetGreyPage;
  const bool vary = degradation != Degradation::kNone && !set;
  const bool degrade = degradation == Degradation::kTraining;
  const FaceMetrics metrics = renderer_.set_size(font, em);
  // The line: up to two neighbours a side, the target in the middle.
  std::vector<char16_t> line;
  const int32_t left = vary ? static_cast<int32_t>(unit(random) * 3) : 1;
  const int32_t right = vary ? static_cast<int32_t>(unit(random) * 3) : 1;
  auto pick = [&]() -> char16_t {
    for (int tries = 0; tries < 8 && !neighbours.empty(); ++tries) {
      const char16_t c = neighbours[static_cast<size_t>(unit(random) * neighbours.size()) % neighbours.size()];
      if (renderer_.covers(font, c)) return c;
    }
    return 0;
  };
  for (int32_t i = 0; i < left; ++i) line.push_back(pick());
  const size_t target_at = line.size();
  line.push_back(target.unicode);
  // The characters after the target that the cut spans with it.
  for (int32_t i = 1; i < span; ++i) {
    const char16_t c = spanned != nullptr ? (*spanned)[static_cast<size_t>(i)] : pick();
    if (c == 0) return false;
    line.push_back(c);
  }
  const size_t target_end = line.size();
  for (int32_t i = 0; i < right; ++i) line.push_back(pick());
  if (glyphs_.size() < line.size()) glyphs_.resize(line.size());

  // Erosion or dilation: some lines are drawn in another weight of their
  // design, every stroke made thinner or bolder on the outline, so that a
  // face also stands for its light and bold weights. The width lies
  // between those of the thinnest and the blackest faces (about 0.03 and
  // 0.16 of the em), and never under 0.8 pixel.
  int32_t widening = 0;
  if (degrade && stroke_[static_cast<size_t>(font)] > 0 && unit(random) < kReweighted) {
    const double own = stroke_[static_cast<size_t>(font)] * em;
    const double factor = std::exp(std::log(0.4) + unit(random) * (std::log(2.0) - std::log(0.4)));
    const double width = std::clamp(own * factor, std::max(0.8, 0.03 * em), 0.16 * em);
    widening = static_cast<int32_t>(std::lround((width - own) * 64.0));
  }

  int32_t tracking = set ? 0 : em / 10;
  if (vary) tracking = static_cast<int32_t>(std::lround(em * (unit(random) * 0.16 - 0.05)));
  std::vector<Placed> placed;
  int32_t pen = em;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == 0) continue;
    Glyph& g = glyphs_[i];
    const bool in_target = i >= target_at && i < target_end;
    if (!renderer_.render(font, line[i], g, widening)) {
      if (in_target) return false;
      continue;
    }
    if (in_target && g.width * g.height == 0) return false;
    placed.push_back({&g, pen});
    pen += g.advance + tracking;
  }
  // The target's ink box on the line (of all the characters it spans).
  auto in_target = [&](const Glyph* g) { return g >= &glyphs_[target_at] && g < &glyphs_[0] + target_end; };
  const int32_t baseline = em + metrics.ascender;
  int32_t box_x0 = 0, box_y0 = 0, box_x1 = -1, box_y1 = -1;
  for (const Placed& p : placed) {
    if (!in_target(p.glyph)) continue;
    const Glyph& t = *p.glyph;
    for (int32_t y = 0; y < t.height; ++y) {
      for (int32_t x = 0; x < t.width; ++x) {
        if (t.coverage[static_cast<size_t>(y * t.width + x)] < 64) continue;
        const int32_t lx = p.x + t.left + x, ly = baseline - t.top + y;
        if (box_x1 < box_x0) {
          box_x0 = box_x1 = lx, box_y0 = box_y1 = ly;
        } else {
          box_x0 = std::min(box_x0, lx), box_y0 = std::min(box_y0, ly);
          box_x1 = std::max(box_x1, lx), box_y1 = std::max(box_y1, ly);
        }
      }
    }
  }
  if (box_x1 < box_x0) return false;

  // The plane: the target's box with half an em around it.
  const int32_t pad = em / 2 + 2;
  Plane plane;
  const int32_t ox = box_x0 - pad, oy = box_y0 - pad;
  plane.width = box_x1 - box_x0 + 1 + 2 * pad;
  plane.height = box_y1 - box_y0 + 1 + 2 * pad;
  plane.v.assign(static_cast<size_t>(plane.width) * static_cast<size_t>(plane.height), 0.0f);
  // The target alone on a plane of its own, to find its box after a warp.
  Plane own = plane;
  for (const Placed& p : placed) {
    const Glyph& g = *p.glyph;
    for (int32_t y = 0; y < g.height; ++y) {
      const int32_t py = baseline - g.top + y - oy;
      if (py < 0 || py >= plane.height) continue;
      for (int32_t x = 0; x < g.width; ++x) {
        const int32_t px = p.x + g.left + x - ox;
        if (px < 0 || px >= plane.width) continue;
        const float c = g.coverage[static_cast<size_t>(y * g.width + x)] / 255.0f;
        float& v = plane.at(px, py);
        v = std::max(v, c);
        if (in_target(&g)) own.at(px, py) = c;
      }
    }
  }
  // The target's box on the plane (moved by a warp).
  int32_t tx0 = pad, ty0 = pad, tx1 = pad + box_x1 - box_x0, ty1 = pad + box_y1 - box_y0;

  double threshold = 0.5;
  if (degrade) {
    Warp w;
    bool moved = true;
    if (warps_) {
      w = random_warp(random, em);
    } else if (unit(random) < 0.35) {  // a small rotation alone
      const double a = (unit(random) * 2.0 - 1.0) * 2.0 * kPi / 180.0;
      w.a = std::cos(a), w.b = std::sin(a), w.c = -std::sin(a), w.d = std::cos(a);
    } else {
      moved = false;
    }
    if (moved) {
      warp(plane, w);
      // A rotation of two degrees at most leaves the box where it was; a
      // warp moves it.
      if (warps_) {
        warp(own, w);
        if (!ink_box(own, 0.25f, tx0, ty0, tx1, ty1)) return false;
      }
    }
    const double sigma = unit(random) < 0.5 ? 0.0 : 0.3 + unit(random) * 0.9 * std::min(1.0, em / 24.0);
    blur(plane, sigma);
    // The threshold follows the ink's darkest coverage after the blur, as a
    // scanner's binarisation does: a fixed one would wipe out thin strokes.
    float peak = 0.0f;
    for (float v : plane.v) peak = std::max(peak, v);
    if (unit(random) < 0.2) {  // ringing around edges, as JPEG leaves it
      Plane soft = plane;
      blur(soft, 1.2);
      const float amount = static_cast<float>(0.3 + 0.5 * unit(random));
      for (size_t i = 0; i < plane.v.size(); ++i) plane.v[i] += amount * (plane.v[i] - soft.v[i]);
    }
    const double noise = unit(random) < 0.5 ? 0.0 : unit(random) * 0.08;
    if (noise > 0) {
      std::normal_distribution<float> gauss(0.0f, static_cast<float>(noise));
      for (float& v : plane.v) v += gauss(random);
    }
    if (unit(random) < 0.15) {  // broken strokes: small holes in the ink
      const int32_t holes = 1 + static_cast<int32_t>(unit(random) * 4);
      for (int32_t h = 0; h < holes; ++h) {
        const int32_t cx = tx0 + static_cast<int32_t>(unit(random) * (tx1 - tx0 + 1));
        const int32_t cy = ty0 + static_cast<int32_t>(unit(random) * (ty1 - ty0 + 1));
        const int32_t r = 1 + em / 32;
        for (int32_t y = cy - r; y <= cy + r; ++y) {
          for (int32_t x = cx - r; x <= cx + r; ++x) {
            if (x >= 0 && y >= 0 && x < plane.width && y < plane.height) plane.at(x, y) = 0.0f;
          }
        }
      }
    }
    threshold = (0.3 + unit(random) * 0.4) * std::max(0.2f, std::min(1.0f, peak));
  } else if (vary) {
    threshold = 0.35 + unit(random) * 0.3;
  }

  // Ink by the library's binarisation of the line as a grey page, with
  // paper around the plane as the lines of a page have.
  common::BasicImage page_ink;
  constexpr int32_t kPaper = 16;
  if ((degrade && unit(random) < 0.5) || degradation == Degradation::kSetGreyPage) {
    common::BasicImage grey(plane.height + 2 * kPaper, plane.width + 2 * kPaper, common::kGreyImage, 300, 300);
    for (int32_t y = 0; y < grey.get_height(); ++y) {
      uint8_t* row = grey.get_row(y);
      for (int32_t x = 0; x < grey.get_width(); ++x) {
        const int32_t px = x - kPaper, py = y - kPaper;
        const float v = px >= 0 && py >= 0 && px < plane.width && py < plane.height ? plane.at(px, py) : 0.0f;
        row[x] = static_cast<uint8_t>(std::lround(255.0 * (1.0 - std::clamp(v, 0.0f, 1.0f))));
      }
    }
    page_ink.expand_bilevel_to_grey(ocr::BinarizedImage(grey, prepro_, 0, 0, 0));
  }
  const auto ink = [&](int32_t x, int32_t y) {
    return page_ink.get_width() > 0 ? page_ink.get_row(y + kPaper)[x + kPaper] == 0 : plane.at(x, y) > threshold;
  };

  // The cut: the target's box (a pixel more or less), shrunk to the ink in it.
  const int32_t margin = vary ? static_cast<int32_t>(unit(random) * 2) : 0;
  int32_t cx0 = std::max(0, tx0 - margin), cy0 = std::max(0, ty0 - margin);
  int32_t cx1 = std::min(plane.width - 1, tx1 + margin);
  int32_t cy1 = std::min(plane.height - 1, ty1 + margin);
  int32_t ix0 = cx1 + 1, iy0 = cy1 + 1, ix1 = -1, iy1 = -1;
  for (int32_t y = cy0; y <= cy1; ++y) {
    for (int32_t x = cx0; x <= cx1; ++x) {
      if (ink(x, y)) ix0 = std::min(ix0, x), iy0 = std::min(iy0, y), ix1 = std::max(ix1, x), iy1 = std::max(iy1, y);
    }
  }
  if (ix1 < 0) return false;
  const int32_t w = ix1 - ix0 + 1, h = iy1 - iy0 + 1;
  const bool turn = target.is_rotated != 0;
  image.reset(turn ? w : h, turn ? h : w, common::kGreyImage, 300, 300);
  for (int32_t y = 0; y < image.get_height(); ++y) {
    uint8_t* row = image.get_row(y);
    for (int32_t x = 0; x < image.get_width(); ++x) {
      // A quarter turn clockwise: output (x, y) comes from source (y, h - 1 - x).
      const int32_t sx = turn ? ix0 + y : ix0 + x;
      const int32_t sy = turn ? iy0 + (h - 1 - x) : iy0 + y;
      row[x] = ink(sx, sy) ? 0 : 255;
    }
  }
  return true;
}

}  // namespace dictionary_builder

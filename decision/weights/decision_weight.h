// The weights of the decision search: ocr::DecisionGraphWeight (what the
// decision graph and the language models give one arc or one path end) and
// ocr::AverageProba (what the transducers, the composition and the search
// carry), with the operations every algorithm of the search is written
// against.
//
// The weight concept
//  - A weight is a probability with pixel counts. The probability of a path
//    is a mean of the probabilities along it weighted by pixel counts, so a
//    large character counts for more than a dot.
//  - Greater is better everywhere, also where the search speaks of costs,
//    shortest paths and lower bounds: is_better(a, b) is a strict weak order
//    (higher proba first, then more real pixels); equal weights rank above
//    neither.
//  - 0.5 is the neutral model probability: fuse(g, {0.5, n, n}) has g's
//    probability whatever the pixel counts.
//  - Final weights are {1.0, 0} where a path may end and {0.0, 1000000}
//    where it may not (kEndAllowed, kEndForbidden): a probability of zero that
//    speaks for so many pixels drags any path extended by it to about zero.
//
// Laws of the two operations
//  - fuse(explicit, implicit) joins the graph's weight with one language
//    model's weight at one composition level. It keeps the explicit weight's
//    real pixel count, takes the greater of the two pixel counts, and never
//    lets a model that speaks for more pixels raise the probability above
//    twice the model's own. It is not symmetric.
//  - combine(a, b) extends a path weight by one more weight (an arc, a final
//    weight or a distance to the end). It is symmetric, adds both pixel
//    counts, and weights each probability by its count raised to at least 5
//    over the plain sum of counts: a weight of fewer than 5 pixels (a space,
//    a final weight) therefore lifts the mean, and results above 1.0 occur.
//    Such results keep their place in the order; only a probability written
//    back into a result is clamped (to_result_probability).
//  - Every AverageProba made by a conversion, fuse or combine stores its pixel
//    counts rounded to single precision (counts above 2^24 lose digits).
//
// All of these are trivially copyable values and allocation-free inline
// arithmetic; only the text writers live in the .cc.
#ifndef DECISION_WEIGHTS_DECISION_WEIGHT_H_
#define DECISION_WEIGHTS_DECISION_WEIGHT_H_

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

namespace ocr {

struct DecisionGraphWeight {
  double proba = 0.0;
  // Ink pixels that proba speaks for; 0 for spaces, newlines and path ends.
  int32_t nb_pixels = 0;
};

inline constexpr DecisionGraphWeight kEndAllowed{1.0, 0};
inline constexpr DecisionGraphWeight kEndForbidden{0.0, 1000000};
inline constexpr double kNeutralProba = 0.5;

namespace internal {
// Pixel counts are kept at single precision.
inline double to_float_precision(double count) { return static_cast<double>(static_cast<float>(count)); }
}  // namespace internal

struct AverageProba {
  // A pixel-weighted mean along a path; may exceed 1.0 (see combine).
  double proba = 0.0;
  // Ink pixels actually covered; breaks ties in the order.
  double real_nb_pixels = 0.0;
  // Pixels that weight proba in the mean; a model may raise it above the
  // covered pixels.
  double nb_pixels = 0.0;

  AverageProba() = default;
  AverageProba(double proba, double real_nb_pixels, double nb_pixels)
      : proba(proba), real_nb_pixels(real_nb_pixels), nb_pixels(nb_pixels) {}
  // {p, n, n}, n at single precision.
  explicit AverageProba(const DecisionGraphWeight& weight)
      : proba(weight.proba),
        real_nb_pixels(internal::to_float_precision(weight.nb_pixels)),
        nb_pixels(internal::to_float_precision(weight.nb_pixels)) {}
};

// The explicit weight a = {p, ., A} (the graph below) fused with the implicit
// weight b = {q, ., B} (this level's model).
inline AverageProba fuse(const AverageProba& explicit_weight, const AverageProba& implicit_weight) {
  const double p = explicit_weight.proba;
  const double q = implicit_weight.proba;
  const double a = explicit_weight.nb_pixels;
  const double b = implicit_weight.nb_pixels;
  const double d = p * q + (1.0 - p) * (1.0 - q);
  const double r = d == 0.0 ? 0.0 : p * q / d;
  double proba = r;
  if (a > b) {
    // The model covers fewer pixels: move back towards the graph's own
    // probability for the pixels it does not speak for.
    proba = r * (b / a) + p * ((a - b) / a);
  } else if (a < b && r > 2.0 * q) {
    proba = r * (a / b) + 2.0 * q * ((b - a) / b);
  }
  return AverageProba(proba, internal::to_float_precision(explicit_weight.real_nb_pixels),
                      internal::to_float_precision(std::max(a, b)));
}

// A path weight extended by one more weight; symmetric.
inline AverageProba combine(const AverageProba& a, const AverageProba& b) {
  const double s = a.nb_pixels + b.nb_pixels;
  const double proba = s == 0.0 ? (a.proba + b.proba) * 0.5
                                : (std::max(a.nb_pixels, 5.0) * a.proba + std::max(b.nb_pixels, 5.0) * b.proba) / s;
  return AverageProba(proba, internal::to_float_precision(a.real_nb_pixels + b.real_nb_pixels),
                      internal::to_float_precision(s));
}

// a ranks strictly above b.
inline bool is_better(const AverageProba& a, const AverageProba& b) {
  return a.proba > b.proba || (a.proba == b.proba && a.real_nb_pixels > b.real_nb_pixels);
}

// The probability to store in a result for a path weight: combine may give
// more than 1.0, which ranks paths correctly but is no probability.
inline double to_result_probability(const AverageProba& weight) { return std::min(weight.proba, 1.0); }

// 16 significant digits, truncated: "0" for 0.0, 1.0 as 1.000000000000000,
// 0.5 as 5.000000000000000e-1; every power of ten as exactly
// 1.000000000000000e<k>; "nan", "inf" and "-inf" for those values.
void write_probability(std::ostream& out, double x);
// {0.5, 120} as 5.000000000000000e-1 ( nb pixels=120).
void write_decision_graph_weight(std::ostream& out, const DecisionGraphWeight& weight);
// {1.0, 120, 120} as 1.000000000000000 ( real nb pixels = 120 nb pixels = 120),
// the counts as a default-formatted stream writes them.
void write_average_proba(std::ostream& out, const AverageProba& weight);

std::string to_string(const DecisionGraphWeight& weight);
std::string to_string(const AverageProba& weight);

}  // namespace ocr

#endif  // DECISION_WEIGHTS_DECISION_WEIGHT_H_

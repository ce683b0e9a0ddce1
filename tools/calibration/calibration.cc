// Fitting the fitted recognizer's functions: a penalised logistic regression
// by Newton's method and a profiled least-squares fit of a scaled
// exponential (see calibration.h for the models and the fallbacks).
#include "tools/calibration/calibration.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calibration {
namespace {

// log(1 / (1 + exp(-t))), without overflow for either sign of t.
double log_sigmoid(double t) { return t >= 0.0 ? -std::log1p(std::exp(-t)) : t - std::log1p(std::exp(t)); }

double sigmoid(double t) {
  if (t >= 0.0) return 1.0 / (1.0 + std::exp(-t));
  const double e = std::exp(t);
  return e / (1.0 + e);
}

// p = 1 / (exp(b) + 1) for a constant rate p in (0, 1).
ocr::LogisticFunction constant_logistic(double p) { return {0.0, std::log((1.0 - p) / p)}; }

void set_info(FitInfo* info, const FitInfo& value) {
  if (info != nullptr) *info = value;
}

// The penalised log-likelihood of sigmoid(w0 + w1 z) and its Newton step.
struct LogisticProblem {
  const std::vector<double>& z;
  const std::vector<bool>& y;
  double ridge;

  double objective(double w0, double w1) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double t = w0 + w1 * z[i];
      sum += y[i] ? log_sigmoid(t) : log_sigmoid(-t);
    }
    return sum - 0.5 * ridge * w1 * w1;
  }

  // The Newton direction (H^-1 g for the negated Hessian H) and the
  // gradient's size.
  void newton_direction(double w0, double w1, double& d0, double& d1, double& gradient_norm) const {
    double g0 = 0.0, g1 = -ridge * w1, h00 = 0.0, h01 = 0.0, h11 = ridge;
    for (std::size_t i = 0; i < z.size(); ++i) {
      const double p = sigmoid(w0 + w1 * z[i]);
      const double r = (y[i] ? 1.0 : 0.0) - p;
      const double v = p * (1.0 - p);
      g0 += r;
      g1 += r * z[i];
      h00 += v;
      h01 += v * z[i];
      h11 += v * z[i] * z[i];
    }
    // A damping far below any real curvature keeps the system solvable when
    // every weight p (1 - p) has underflowed on separated data.
    const double damping = 1e-12 * static_cast<double>(z.size());
    h00 += damping;
    h11 += damping;
    const double det = h00 * h11 - h01 * h01;
    d0 = (h11 * g0 - h01 * g1) / det;
    d1 = (h00 * g1 - h01 * g0) / det;
    gradient_norm = std::max(std::abs(g0), std::abs(g1));
  }
};

}  // namespace

ocr::LogisticFunction fit_logistic(const std::vector<double>& x, const std::vector<bool>& y,
                                   const FitOptions& options, FitInfo* info) {
  FitInfo fit;
  std::vector<double> xs;
  std::vector<bool> ys;
  const std::size_t n_in = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n_in; ++i) {
    if (!std::isfinite(x[i])) {
      ++fit.nb_skipped;
      continue;
    }
    xs.push_back(x[i]);
    ys.push_back(y[i]);
  }
  const std::size_t n = xs.size();
  const std::size_t k = static_cast<std::size_t>(std::count(ys.begin(), ys.end(), true));
  fit.nb_samples = n;
  fit.nb_positive = k;
  fit.converged = true;
  if (n == 0) {
    fit.fallback = "no sample: a = b = 0";
    set_info(info, fit);
    return {0.0, 0.0};
  }
  const double smoothed_rate = (static_cast<double>(k) + 0.5) / (static_cast<double>(n) + 1.0);
  if (k == 0 || k == n) {
    fit.fallback = "one class only: constant smoothed rate";
    set_info(info, fit);
    return constant_logistic(smoothed_rate);
  }
  double mean = 0.0;
  for (double v : xs) mean += v;
  mean /= static_cast<double>(n);
  double variance = 0.0;
  for (double v : xs) variance += (v - mean) * (v - mean);
  const double spread = std::sqrt(variance / static_cast<double>(n));
  if (!(spread > 0.0) || !std::isfinite(spread)) {
    fit.fallback = "constant value: constant smoothed rate";
    set_info(info, fit);
    return constant_logistic(smoothed_rate);
  }
  std::vector<double> z(n);
  for (std::size_t i = 0; i < n; ++i) z[i] = (xs[i] - mean) / spread;

  const LogisticProblem problem{z, ys, options.ridge};
  const double rate = static_cast<double>(k) / static_cast<double>(n);
  double w0 = std::log(rate / (1.0 - rate));
  double w1 = 0.0;
  double current = problem.objective(w0, w1);
  fit.converged = false;
  for (fit.iterations = 0; fit.iterations < options.max_iterations;) {
    double d0 = 0.0, d1 = 0.0, gradient_norm = 0.0;
    problem.newton_direction(w0, w1, d0, d1, gradient_norm);
    if (gradient_norm < 1e-10 * static_cast<double>(n)) {
      fit.converged = true;
      break;
    }
    if (!std::isfinite(d0) || !std::isfinite(d1)) break;
    ++fit.iterations;
    // Step halving: the full Newton step, halved until it improves.
    bool moved = false;
    for (double step = 1.0; step > 1e-12; step *= 0.5) {
      const double n0 = w0 + step * d0;
      const double n1 = w1 + step * d1;
      const double next = problem.objective(n0, n1);
      if (std::isfinite(next) && next >= current) {
        const double change = std::max(std::abs(n0 - w0), std::abs(n1 - w1));
        w0 = n0;
        w1 = n1;
        moved = change > 0.0;
        const bool small = change < 1e-10 * (1.0 + std::max(std::abs(w0), std::abs(w1)));
        current = next;
        if (small) fit.converged = true;
        break;
      }
    }
    if (!moved || fit.converged) {
      fit.converged = true;  // no step improves: at the optimum to precision
      break;
    }
  }
  // sigmoid(w0 + w1 (x - mean) / spread) = 1 / (exp(a x + b) + 1).
  const ocr::LogisticFunction result{-w1 / spread, -w0 + w1 * mean / spread};
  if (!std::isfinite(result.a) || !std::isfinite(result.b)) {
    fit.fallback = "no finite optimum: constant smoothed rate";
    set_info(info, fit);
    return constant_logistic(smoothed_rate);
  }
  set_info(info, fit);
  return result;
}

namespace {

// For a fixed exponent beta (on gaps scaled to mean size 1), the least
// squares of y against s a exp(beta u), s the sample's factor, are
// sum y - A^2 / B with A = sum y s exp(beta u), B = sum s^2 exp(2 beta u),
// reached at a = A / B. Both sums are taken relative to the largest
// exponent so neither overflows.
struct ExponentialProblem {
  const std::vector<double>& u;
  const std::vector<double>& s;
  const std::vector<bool>& y;

  // A^2 / B, the part of the fit explained (to be maximised), and log a.
  double explained(double beta, double* log_a = nullptr) const {
    double top = -std::numeric_limits<double>::infinity();
    for (double v : u) top = std::max(top, beta * v);
    double a_sum = 0.0, b_sum = 0.0;
    for (std::size_t i = 0; i < u.size(); ++i) {
      const double e = s[i] * std::exp(beta * u[i] - top);
      if (y[i]) a_sum += e;
      b_sum += e * e;
    }
    if (log_a != nullptr) *log_a = -top + std::log(a_sum) - std::log(b_sum);
    return a_sum * a_sum / b_sum;
  }
};

constexpr double kLowestBeta = -40.0;
constexpr double kHighestBeta = 10.0;
constexpr double kBetaGridStep = 0.25;

}  // namespace

ocr::LogisticFunction fit_scaled_exponential(const std::vector<double>& d, const std::vector<bool>& y,
                                             const FitOptions& options, FitInfo* info) {
  return fit_scaled_exponential(d, std::vector<double>(d.size(), 1.0), y, options, info);
}

ocr::LogisticFunction fit_scaled_exponential(const std::vector<double>& d, const std::vector<double>& factors,
                                             const std::vector<bool>& y, const FitOptions& options, FitInfo* info) {
  FitInfo fit;
  std::vector<double> ds, ss;
  std::vector<bool> ys;
  const std::size_t n_in = std::min({d.size(), factors.size(), y.size()});
  for (std::size_t i = 0; i < n_in; ++i) {
    if (!std::isfinite(d[i]) || d[i] == 0.0 || !std::isfinite(factors[i]) || !(factors[i] > 0.0)) {
      ++fit.nb_skipped;
      continue;
    }
    ds.push_back(d[i]);
    ss.push_back(factors[i]);
    ys.push_back(y[i]);
  }
  const std::size_t n = ds.size();
  const std::size_t k = static_cast<std::size_t>(std::count(ys.begin(), ys.end(), true));
  fit.nb_samples = n;
  fit.nb_positive = k;
  fit.converged = true;
  if (n == 0) {
    fit.fallback = "no sample: a = b = 0";
    set_info(info, fit);
    return {0.0, 0.0};
  }
  if (k == 0) {
    fit.fallback = "no correct alternative: a = b = 0";
    set_info(info, fit);
    return {0.0, 0.0};
  }
  const auto [low, high] = std::minmax_element(ds.begin(), ds.end());
  if (*low == *high) {
    fit.fallback = "one gap value: b = 0, a by least squares";
    set_info(info, fit);
    double top = 0.0, bottom = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (ys[i]) top += ss[i];
      bottom += ss[i] * ss[i];
    }
    return {top / bottom, 0.0};
  }
  double scale = 0.0;
  for (double v : ds) scale += std::abs(v);
  scale /= static_cast<double>(n);
  std::vector<double> u(n);
  for (std::size_t i = 0; i < n; ++i) u[i] = ds[i] / scale;
  const ExponentialProblem problem{u, ss, ys};

  double best_beta = kLowestBeta;
  double best = -1.0;
  for (double beta = kLowestBeta; beta <= kHighestBeta + 1e-9; beta += kBetaGridStep) {
    const double value = problem.explained(beta);
    if (value > best) {
      best = value;
      best_beta = beta;
    }
  }
  // Golden-section search between the grid neighbours of the best point.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double left = std::max(kLowestBeta, best_beta - kBetaGridStep);
  double right = std::min(kHighestBeta, best_beta + kBetaGridStep);
  double c = right - ratio * (right - left);
  double e = left + ratio * (right - left);
  double fc = problem.explained(c);
  double fe = problem.explained(e);
  fit.iterations = 0;
  while (right - left > 1e-9 && fit.iterations < std::max(options.max_iterations, 60)) {
    ++fit.iterations;
    if (fc > fe) {
      right = e;
      e = c;
      fe = fc;
      c = right - ratio * (right - left);
      fc = problem.explained(c);
    } else {
      left = c;
      c = e;
      fc = fe;
      e = left + ratio * (right - left);
      fe = problem.explained(e);
    }
  }
  const double beta = 0.5 * (left + right);
  // An optimum at the edge of the searched exponents is a limit, not a fit.
  fit.converged = right - left <= 1e-9 && beta > kLowestBeta + 1e-6 && beta < kHighestBeta - 1e-6;
  double log_a = 0.0;
  problem.explained(beta, &log_a);
  const ocr::LogisticFunction result{std::exp(std::min(log_a, 700.0)), beta / scale};
  set_info(info, fit);
  return result;
}

ocr::LogisticFunction fit_has_a_solution(const std::vector<Answer>& answers, const FitOptions& options,
                                         FitInfo* info) {
  std::vector<double> x;
  std::vector<bool> y;
  for (const Answer& answer : answers) {
    if (answer.empty()) continue;
    x.push_back(answer.front().local_value);
    y.push_back(answer.front().correct);
  }
  return fit_logistic(x, y, options, info);
}

ocr::LogisticFunction fit_is_best_solution(const std::vector<Answer>& answers, const FitOptions& options,
                                           FitInfo* info, const ocr::LogisticFunction* has_a_solution) {
  std::vector<double> d, factors;
  std::vector<bool> y;
  for (const Answer& answer : answers) {
    const double x0 = answer.empty() ? 0.0 : answer.front().local_value;
    const double factor = has_a_solution == nullptr ? 1.0 : ocr::logistic_of(*has_a_solution, x0);
    for (std::size_t i = 1; i < answer.size(); ++i) {
      d.push_back(answer[i].local_value - x0);
      factors.push_back(factor);
      y.push_back(answer[i].correct);
    }
  }
  return fit_scaled_exponential(d, factors, y, options, info);
}

Calibration fit_calibration(const std::vector<Answer>& answers, const FitOptions& options) {
  Calibration c;
  c.has_a_solution = fit_has_a_solution(answers, options, &c.has_a_solution_info);
  c.is_best_solution = fit_is_best_solution(answers, options, &c.is_best_solution_info,
                                            options.gaps_times_first ? &c.has_a_solution : nullptr);
  return c;
}

}  // namespace calibration

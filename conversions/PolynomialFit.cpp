// Least squares and minimax fits on a scaled variable, and the float32 rounding of a table with
// the lower coefficients fitted again after each rounding.
#include "conversions/PolynomialFit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

using Vector = std::vector<long double>;
using MatrixL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using VectorL = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

// T_0(u) ... T_m(u) into row.
void Chebyshev(long double u, int m, long double* row) {
  row[0] = 1;
  if (m >= 1) row[1] = u;
  for (int k = 2; k <= m; ++k) row[k] = 2 * u * row[k - 1] - row[k - 2];
}

long double ChebyshevSum(const Vector& c, long double u) {
  // Clenshaw's recurrence.
  long double b1 = 0, b2 = 0;
  for (int k = static_cast<int>(c.size()) - 1; k >= 1; --k) {
    const long double b0 = 2 * u * b1 - b2 + c[k];
    b2 = b1;
    b1 = b0;
  }
  return u * b1 - b2 + c[0];
}

Vector LeastSquares(const Vector& u, const Vector& y, int m) {
  Eigen::MatrixXd a(u.size(), m + 1);
  Eigen::VectorXd b(u.size());
  long double row[10];
  for (std::size_t j = 0; j < u.size(); ++j) {
    Chebyshev(u[j], m, row);
    for (int k = 0; k <= m; ++k) a(j, k) = static_cast<double>(row[k]);
    b(j) = static_cast<double>(y[j]);
  }
  const Eigen::VectorXd c = a.colPivHouseholderQr().solve(b);
  Vector out(m + 1);
  for (int k = 0; k <= m; ++k) out[k] = c(k);
  // One step of refinement in extended precision: the residual of the double solution, fitted
  // again, so the start is as good as the extended-precision samples.
  Eigen::VectorXd residual(u.size());
  for (std::size_t j = 0; j < u.size(); ++j)
    residual(j) = static_cast<double>(y[j] - ChebyshevSum(out, u[j]));
  const Eigen::VectorXd correction = a.colPivHouseholderQr().solve(residual);
  for (int k = 0; k <= m; ++k) out[k] += correction(k);
  return out;
}

// The alternating extremes of the error e: one index per run of one sign (its largest), thinned
// to `count` keeping the alternation and the largest error. Empty when there are too few runs.
std::vector<std::size_t> Reference(const Vector& e, std::size_t count) {
  std::vector<std::size_t> at;
  for (std::size_t j = 0; j < e.size(); ++j) {
    if (e[j] == 0) continue;
    if (!at.empty() && std::signbit(e[at.back()]) == std::signbit(e[j])) {
      if (std::fabs(e[j]) > std::fabs(e[at.back()])) at.back() = j;
    } else {
      at.push_back(j);
    }
  }
  auto size = [&](std::size_t i) { return std::fabs(e[at[i]]); };
  while (at.size() > count) {
    if (at.size() == count + 1) {
      // One too many: drop the smaller end.
      if (size(0) < size(at.size() - 1))
        at.erase(at.begin());
      else
        at.pop_back();
      continue;
    }
    std::size_t least = 0;
    for (std::size_t i = 1; i < at.size(); ++i)
      if (size(i) < size(least)) least = i;
    if (least == 0 || least == at.size() - 1) {
      at.erase(at.begin() + static_cast<long>(least));
    } else {
      // Dropping an inner extreme joins its two neighbours, of one sign: keep the larger.
      const std::size_t other = size(least - 1) < size(least + 1) ? least - 1 : least + 1;
      at.erase(at.begin() + static_cast<long>(std::max(least, other)));
      at.erase(at.begin() + static_cast<long>(std::min(least, other)));
    }
  }
  if (at.size() < count) at.clear();
  return at;
}

long double WorstOf(const Vector& u, const Vector& y, const Vector& c, Vector& e) {
  long double worst = 0;
  for (std::size_t j = 0; j < u.size(); ++j) {
    e[j] = y[j] - ChebyshevSum(c, u[j]);
    worst = std::max(worst, std::fabs(e[j]));
  }
  return worst;
}

// The levelled solution on a reference: coefficients c and the level E with
// y - p = +-E alternating over the reference. Answers |E|.
long double Level(const Vector& u, const Vector& y, int m, const std::vector<std::size_t>& ref,
                  Vector& c) {
  const std::size_t count = ref.size();
  MatrixL a(count, count);
  VectorL b(count);
  long double row[10];
  for (std::size_t i = 0; i < count; ++i) {
    Chebyshev(u[ref[i]], m, row);
    for (int k = 0; k <= m; ++k) a(i, k) = row[k];
    a(i, m + 1) = (i % 2 == 0) ? 1 : -1;
    b(i) = y[ref[i]];
  }
  const VectorL s = a.partialPivLu().solve(b);
  c.assign(m + 1, 0);
  for (int k = 0; k <= m; ++k) c[k] = s(k);
  return std::fabs(s(m + 1));
}

// The exchange: on a reference of m + 2 samples the error alternates with one size; the
// reference moves to the error's new extremes until the largest error is that size. A reference
// kept from the fit one degree higher starts it (one end dropped: the one whose level is the
// larger, as the best reference has the largest level); else the least-squares fit's extremes.
Vector Minimax(const Vector& u, const Vector& y, int m, std::vector<std::size_t>& ref) {
  const std::size_t count = static_cast<std::size_t>(m) + 2;
  Vector c, e(u.size());
  if (u.size() < count) return LeastSquares(u, y, m);
  if (ref.size() == count + 1) {
    std::vector<std::size_t> first(ref.begin() + 1, ref.end()), last(ref.begin(), ref.end() - 1);
    Vector unused;
    ref = Level(u, y, m, first, unused) > Level(u, y, m, last, unused) ? first : last;
  } else {
    c = LeastSquares(u, y, m);
    WorstOf(u, y, c, e);
    ref = Reference(e, count);
    if (ref.empty()) return c;
  }
  Vector best;
  long double bestWorst = INFINITY;
  std::vector<std::size_t> bestRef;
  for (int step = 0; step < 60; ++step) {
    const long double level = Level(u, y, m, ref, c);
    const long double worst = WorstOf(u, y, c, e);
    if (worst < bestWorst) {
      bestWorst = worst;
      best = c;
      bestRef = ref;
    }
    if (worst - level <= 1e-6L * worst) break;
    std::vector<std::size_t> next = Reference(e, count);
    if (next.empty() || next == ref) break;
    ref = std::move(next);
  }
  ref = bestRef;
  return best;
}

// Chebyshev coefficients on u = (2x - lo - hi)/(hi - lo) as coefficients of powers of x.
Vector RawPowers(const Vector& c, long double lo, long double hi) {
  const int m = static_cast<int>(c.size()) - 1;
  // Powers of u: T_k as integer polynomials, summed.
  Vector inU(m + 1, 0), tPrev(m + 1, 0), tCur(m + 1, 0);
  tPrev[0] = 1;
  inU[0] += c[0];
  if (m >= 1) {
    tCur[1] = 1;
    inU[1] += c[1];
  }
  for (int k = 2; k <= m; ++k) {
    Vector next(m + 1, 0);
    for (int i = 0; i < k; ++i) next[i + 1] += 2 * tCur[i];
    for (int i = 0; i <= k; ++i) next[i] -= tPrev[i];
    for (int i = 0; i <= k; ++i) inU[i] += c[k] * next[i];
    tPrev = tCur;
    tCur = next;
  }
  // u = alpha·x + beta; (alpha·x + beta)^k by the binomial theorem.
  const long double alpha = 2 / (hi - lo), beta = -(lo + hi) / (hi - lo);
  Vector out(m + 1, 0);
  for (int k = 0; k <= m; ++k) {
    long double binomial = 1;  // C(k, i)
    for (int i = 0; i <= k; ++i) {
      out[i] += inU[k] * binomial * std::pow(alpha, i) * std::pow(beta, k - i);
      binomial = binomial * (k - i) / (i + 1);
    }
  }
  return out;
}

}  // namespace

long double PolynomialAt(const LinearizationTable& table, int degree, long double x) {
  long double acc = table.K[degree];
  for (int i = degree - 1; i >= 0; --i) acc = acc * x + table.K[i];
  return acc;
}

long double PolynomialSlopeAt(const LinearizationTable& table, int degree, long double x) {
  long double acc = 0;
  for (int i = degree; i >= 1; --i) acc = acc * x + i * static_cast<long double>(table.K[i]);
  return acc;
}

std::optional<LinearizationTable> FitTable(const FitSamples& samples, int degree, FitNorm norm,
                                           std::string& error) {
  const std::size_t n = samples.X.size();
  if (degree < 1 || degree > 9) {
    error = "the degree must be 1 to 9";
    return std::nullopt;
  }
  if (n < static_cast<std::size_t>(degree) + 1 || n != samples.Y.size() ||
      !(samples.X.front() < samples.X.back())) {
    error = "too few points for degree " + std::to_string(degree);
    return std::nullopt;
  }
  const long double lo = samples.X.front(), hi = samples.X.back();
  Vector x(n), u(n), target(n);
  for (std::size_t j = 0; j < n; ++j) {
    x[j] = samples.X[j];
    u[j] = (2 * x[j] - lo - hi) / (hi - lo);
  }
  LinearizationTable table;
  std::vector<std::size_t> reference;
  for (int m = degree; m >= 0; --m) {
    // What the coefficients not yet fixed must still make up.
    for (std::size_t j = 0; j < n; ++j) {
      long double fixed = 0, power = 1;
      for (int i = degree; i > m; --i) fixed = fixed * x[j] + table.K[i];
      for (int i = 0; i <= m; ++i) power *= x[j];
      target[j] = samples.Y[j] - fixed * power;
    }
    const Vector c =
        norm == FitNorm::Minimax ? Minimax(u, target, m, reference) : LeastSquares(u, target, m);
    const long double k = RawPowers(c, lo, hi)[m];
    if (!std::isfinite(k) || std::fabs(k) > FLT_MAX) {
      error = "coefficient k[" + std::to_string(m) + "] is beyond float32";
      return std::nullopt;
    }
    // A coefficient that underflows costs nothing: the lower ones take up what it loses.
    const float rounded = static_cast<float>(k);
    table.K[m] = rounded;
  }
  return table;
}

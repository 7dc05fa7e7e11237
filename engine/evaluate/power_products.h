#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "context/context.h"

// x^2 and x^3 as products where that is provably what pow returns, so that a sweep gives the
// single point's very bits.
//
// glibc's pow is not correctly rounded (about one x in a thousand has pow(x, 2) != x*x) but
// states a worst case of E = 0.54 ULP (exp's 0.509, 0.511 without fma, plus log's 1.3 * 2^-68,
// 1.5 without fma, times |y * log(x)| * 2^53). With p = fl(x*x) and its exact error e = x^2 - p
// (Dekker's product, or one fma), a pow within E ULP returns p whenever |e| < (1 - E) ULP. So
// |e| <= 0.44 ULP from 2^-900 to 2^1000, and 0.48 ULP from 2^-64 to 2^64 (|y * log(x)| <= 44.4,
// E <= 0.513). A p at a power of two (the ULP below is half) or outside those ranges is left to
// pow. The cube is p*x with both roundings' error, judged the same way.
//
// Other C libraries (MinGW's, emscripten's) state no bound: there the sweep calls pow.
namespace dervala {

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
inline constexpr bool kPowWithinHalfUlpAndABit = true;
#else
inline constexpr bool kPowWithinHalfUlpAndABit = false;
#endif

namespace power_products {

// The exact error of a*b - product, where neither overflows nor underflows.
inline double ProductError(double a, double b, double product) {
#if defined(__FMA__)
  return std::fma(a, b, -product);
#else
  // Dekker's split: each half has 26 bits, so that the partial products are exact.
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a;
  const double aHigh = ca - (ca - a);
  const double aLow = a - aHigh;
  const double cb = kSplit * b;
  const double bHigh = cb - (cb - b);
  const double bLow = b - bHigh;
  return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// |product| from 2^-900 to 2^1000: every partial product of its error is exact.
inline bool InRange(double product) {
  const double magnitude = std::fabs(product);
  return (magnitude >= 0x1p-900) & (magnitude < 0x1p1001);
}

// The product is in range and not a power of two, and |error| is within 0.44 of its ULP, or
// 0.48 from 2^-64 to 2^64. Branch-free, so that a loop of them vectorises.
inline bool Provable(double product, double error) {
  constexpr std::uint64_t kExponent = 0x7FF0000000000000;
  const double power = BitCast<double>(BitCast<std::uint64_t>(product) & kExponent);
  const double magnitude = std::fabs(product);
  const double margin = (magnitude >= 0x1p-64) & (magnitude < 0x1p64) ? 0.48 : 0.44;
  return InRange(product) & (magnitude != power) & (std::fabs(error) <= margin * 0x1p-52 * power);
}

}  // namespace power_products

// pow(x, 2) without calling pow where that is provably the same: true and the value, or
// false where pow must be asked.
inline bool SquareAsPow(double x, double& value) {
  if constexpr (!kPowWithinHalfUlpAndABit) {
    return false;
  }
  const double square = x * x;
  value = square;
  return power_products::Provable(square, power_products::ProductError(x, x, square));
}

// pow(x, 3) likewise: x^3 = (p + e) * x = q + f + e*x, with q = fl(p*x) and f its error;
// the rounding of e*x is below 2^-104 of q. Two roundings may leave the cube nearer to a
// neighbour c of q than to q itself; c is judged as p is.
inline bool CubeAsPow(double x, double& value) {
  if constexpr (!kPowWithinHalfUlpAndABit) {
    return false;
  }
  const double square = x * x;
  const double squareError = power_products::ProductError(x, x, square);
  const double product = square * x;
  const double error = power_products::ProductError(square, x, product) + squareError * x;
  const double ulp =
      BitCast<double>(BitCast<std::uint64_t>(product) & 0x7FF0000000000000) * 0x1p-52;
  // Written as a product of the comparisons, which vectorises where a choice does not.
  const double step =
      ulp * (static_cast<double>(error > ulp / 2) - static_cast<double>(error < -ulp / 2));
  value = product + step;
  return power_products::InRange(square) & power_products::Provable(value, error - step);
}

}  // namespace dervala

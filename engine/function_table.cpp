#include <cmath>

#include "calculate.h"
#include "expression_stack.h"

namespace dervala {

namespace {

// A restricted domain is written as "fail unless inside", so that not-a-number, which is
// inside no domain, fails too.

int Reciprocal(double base, double& value) {
  if (base == 0) {
    return kInvalidArgument;
  }
  value = 1 / base;
  return 0;
}

int Divide(double a, double b, double& value) {
  if (b == 0) {
    return kDivideByZero;
  }
  value = a / b;
  return 0;
}

int Group(double v, double& value) {
  value = v;
  return 0;
}
int Sin(double v, double& value) {
  value = std::sin(v);
  return 0;
}
int Cos(double v, double& value) {
  value = std::cos(v);
  return 0;
}
int Tan(double v, double& value) {
  value = std::tan(v);
  return 0;
}
int Sec(double v, double& value) { return Reciprocal(std::cos(v), value); }
int Cosec(double v, double& value) { return Reciprocal(std::sin(v), value); }
int Cot(double v, double& value) { return Reciprocal(std::tan(v), value); }
int Sinh(double v, double& value) {
  value = std::sinh(v);
  return 0;
}
int Cosh(double v, double& value) {
  value = std::cosh(v);
  return 0;
}
int Tanh(double v, double& value) {
  value = std::tanh(v);
  return 0;
}
int Sech(double v, double& value) { return Reciprocal(std::cosh(v), value); }
int Cosech(double v, double& value) { return Reciprocal(std::sinh(v), value); }
int Coth(double v, double& value) { return Reciprocal(std::tanh(v), value); }

bool InUnitRange(double w) { return w >= -1 && w <= 1; }

int Asin(double v, double& value) {
  if (!InUnitRange(v)) {
    return kInvalidArgument;
  }
  value = std::asin(v);
  return 0;
}
int Acos(double v, double& value) {
  if (!InUnitRange(v)) {
    return kInvalidArgument;
  }
  value = std::acos(v);
  return 0;
}
int Atan(double v, double& value) {
  value = std::atan(v);
  return 0;
}
int Asec(double v, double& value) {
  if (v == 0 || !InUnitRange(1 / v)) {
    return kInvalidArgument;
  }
  value = std::acos(1 / v);
  return 0;
}
int Acosec(double v, double& value) {
  if (v == 0 || !InUnitRange(1 / v)) {
    return kInvalidArgument;
  }
  value = std::asin(1 / v);
  return 0;
}
int Acot(double v, double& value) {
  if (v == 0) {
    return kInvalidArgument;
  }
  value = std::atan(1 / v);
  return 0;
}
int Sqrt(double v, double& value) {
  if (!(v >= 0)) {
    return kInvalidArgument;
  }
  value = std::sqrt(v);
  return 0;
}
int Log10(double v, double& value) {
  if (!(v > 0)) {
    return kInvalidArgument;
  }
  value = std::log10(v);
  return 0;
}
int Log(double v, double& value) {
  if (!(v > 0)) {
    return kInvalidArgument;
  }
  value = std::log(v);
  return 0;
}
int Sign(double v, double& value) {
  value = v < 0 ? -1 : 1;
  return 0;
}
int Abs(double v, double& value) {
  value = std::fabs(v);
  return 0;
}

// The inverse hyperbolic functions are their logarithmic forms, evaluated from the
// argument's value with the operations, the order and the checks that the engine applies
// to the written form, so that both give the same bits and the same failures:
//   asinh  log(v+sqrt(v*v+1))              acosh   log(v+sqrt(v*v-1))
//   atanh  log((1+v)/(1-v))/2              asech   log((sqrt(-v*v+1)+1)/v)
//   acoth  log((v+1)/(v-1))/2              acosech log((sign(v)*sqrt(v*v+1)+1)/v)
// Evaluating the written form instead would cost three evaluations of the argument per
// level of nesting.

int Asinh(double v, double& value) {
  double root = 0;
  if (const int code = Sqrt(v * v + 1, root); code < 0) {
    return code;
  }
  return Log(v + root, value);
}
int Acosh(double v, double& value) {
  double root = 0;
  if (const int code = Sqrt(v * v - 1, root); code < 0) {
    return code;
  }
  return Log(v + root, value);
}
int Atanh(double v, double& value) {
  double ratio = 0;
  double logarithm = 0;
  if (const int code = Divide(1 + v, 1 - v, ratio); code < 0) {
    return code;
  }
  if (const int code = Log(ratio, logarithm); code < 0) {
    return code;
  }
  return Divide(logarithm, 2, value);
}
int Asech(double v, double& value) {
  double root = 0;
  double ratio = 0;
  if (const int code = Sqrt((v * -1) * v + 1, root); code < 0) {
    return code;
  }
  if (const int code = Divide(root + 1, v, ratio); code < 0) {
    return code;
  }
  return Log(ratio, value);
}
int Acosech(double v, double& value) {
  double sign = 0;
  double root = 0;
  double ratio = 0;
  Sign(v, sign);
  if (const int code = Sqrt(v * v + 1, root); code < 0) {
    return code;
  }
  if (const int code = Divide(sign * root + 1, v, ratio); code < 0) {
    return code;
  }
  return Log(ratio, value);
}
int Acoth(double v, double& value) {
  double ratio = 0;
  double logarithm = 0;
  if (const int code = Divide(v + 1, v - 1, ratio); code < 0) {
    return code;
  }
  if (const int code = Log(ratio, logarithm); code < 0) {
    return code;
  }
  return Divide(logarithm, 2, value);
}

}  // namespace

// The derivative templates keep a negated square in brackets ("-(cosec(U)^2)"), because
// a leading sign binds tighter than "^". acosech is odd, so its derivative takes abs(U).
// The rules in words keep those brackets too, so that they read the same either way.
const std::array<FunctionEntry, kFunctionCount> kFunctionTable = {{
    {"(", "", "D", Group, "U′"},
    {"sin(", "sin(", "D*cos(U)", Sin, "cos(U)·U′"},
    {"cos(", "cos(", "D*-sin(U)", Cos, "-sin(U)·U′"},
    {"tan(", "tan(", "D*sec(U)^2", Tan, "sec(U)^2·U′"},
    {"sec(", "sec(", "D*sec(U)*tan(U)", Sec, "sec(U)·tan(U)·U′"},
    {"cosec(", "cosec(", "(-D)*cosec(U)*cot(U)", Cosec, "-cosec(U)·cot(U)·U′"},
    {"cot(", "cot(", "D*-(cosec(U)^2)", Cot, "-(cosec(U)^2)·U′"},
    {"sinh(", "sinh(", "D*cosh(U)", Sinh, "cosh(U)·U′"},
    {"cosh(", "cosh(", "D*sinh(U)", Cosh, "sinh(U)·U′"},
    {"tanh(", "tanh(", "D*sech(U)^2", Tanh, "sech(U)^2·U′"},
    {"sech(", "sech(", "(-D)*sech(U)*tanh(U)", Sech, "-sech(U)·tanh(U)·U′"},
    {"cosech(", "cosech(", "(-D)*cosech(U)*coth(U)", Cosech, "-cosech(U)·coth(U)·U′"},
    {"coth(", "coth(", "D*-(cosech(U)^2)", Coth, "-(cosech(U)^2)·U′"},
    {"asin(", "asin(", "D/sqrt(1-(U)^2)", Asin, "U′/sqrt(1-U^2)"},
    {"acos(", "acos(", "(-D)/sqrt(1-(U)^2)", Acos, "-U′/sqrt(1-U^2)"},
    {"atan(", "atan(", "D/(1+(U)^2)", Atan, "U′/(1+U^2)"},
    {"asec(", "asec(", "D/(abs(U)*sqrt((U)^2-1))", Asec, "U′/(abs(U)·sqrt(U^2-1))"},
    {"acosec(", "acosec(", "(-D)/(abs(U)*sqrt((U)^2-1))", Acosec, "-U′/(abs(U)·sqrt(U^2-1))"},
    {"acot(", "acot(", "(-D)/(1+(U)^2)", Acot, "-U′/(1+U^2)"},
    {"asinh(", "asinh(", "D/sqrt((U)^2+1)", Asinh, "U′/sqrt(U^2+1)"},
    {"acosh(", "acosh(", "D/sqrt((U)^2-1)", Acosh, "U′/sqrt(U^2-1)"},
    {"atanh(", "atanh(", "D/(1-(U)^2)", Atanh, "U′/(1-U^2)"},
    {"asech(", "asech(", "(-D)/((U)*sqrt(1-(U)^2))", Asech, "-U′/(U·sqrt(1-U^2))"},
    {"acosech(", "acosech(", "(-D)/(abs(U)*sqrt(1+(U)^2))", Acosech, "-U′/(abs(U)·sqrt(1+U^2))"},
    {"acoth(", "acoth(", "D/(1-(U)^2)", Acoth, "U′/(1-U^2)"},
    {"sqrt(", "sqrt(", "D/(2*sqrt(U))", Sqrt, "U′/(2·sqrt(U))"},
    {"log10(", "log10(", "D/((U)*log(10))", Log10, "U′/(U·ln(10))"},
    {"log(", "log(", "D/(U)", Log, "U′/U"},
    {"ln(", "log(", "D/(U)", Log, "U′/U"},
    {"sign(", "sign(", "0", Sign, "0"},
    {"abs(", "abs(", "D*(U)/abs(U)", Abs, "U·U′/abs(U)"},
}};

std::string FunctionOfX(int index) {
  return std::string(kFunctionTable[static_cast<std::size_t>(index)].prefix) + "x)";
}

}  // namespace dervala

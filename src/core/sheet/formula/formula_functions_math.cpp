// SUM, COUNT, COUNTA, MAX, MIN, AVERAGE, ROUND, ROUNDUP, ROUNDDOWN, ABS, INT, MOD.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/base/decimal_text.h"
#include "core/sheet/formula/formula_function_families.h"

namespace mbtq::sheet {
namespace {

// Calls add(x) for every number SUM would add: numbers inside ranges (their text, Booleans
// and blanks are skipped) and direct arguments converted (numeric text, TRUE as 1, an empty
// argument as 0). The first error met is the result.
template <class Add>
bool CollectNumbers(CallArgs& args, Add&& add, Operand* error) {
  for (size_t i = 0; i < args.size(); ++i) {
    Operand arg = args.Get(i);
    if (arg.is_ref) {
      bool failed = false;
      args.evaluator().ForEachValue(arg.ref, [&](int, int, const Cell& c) {
        if (failed) return;
        if (c.type == CellType::kNumber) {
          add(c.number);
        } else if (c.type == CellType::kError) {
          *error = c.value();
          failed = true;
        }
      });
      if (failed) return false;
      continue;
    }
    double x = 0;
    CellValue e;
    if (!ToNumber(arg.value, &x, &e)) {
      *error = std::move(e);
      return false;
    }
    add(x);
  }
  return true;
}

Operand Sum(CallArgs& args) {
  double total = 0;
  Operand error;
  if (!CollectNumbers(
          args, [&](double x) { total += x; }, &error))
    return error;
  return NumberResult(total);
}

Operand Average(CallArgs& args) {
  double total = 0;
  double count = 0;
  Operand error;
  if (!CollectNumbers(
          args, [&](double x) { total += x, ++count; }, &error))
    return error;
  if (count == 0) return ErrorValue(kErrorDiv0);
  return NumberResult(total / count);
}

template <bool kMax>
Operand Extreme(CallArgs& args) {
  double best =
      kMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  bool any = false;
  Operand error;
  auto take = [&](double x) {
    best = kMax ? std::max(best, x) : std::min(best, x);
    any = true;
  };
  if (!CollectNumbers(args, take, &error)) return error;
  return NumberResult(any ? best : 0);
}

// COUNT: numbers in ranges; direct arguments that are or read as numbers. Errors count as
// nothing, they are not passed on.
Operand Count(CallArgs& args) {
  double count = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    Operand arg = args.Get(i);
    if (arg.is_ref) {
      args.evaluator().ForEachValue(arg.ref, [&](int, int, const Cell& c) {
        if (c.type == CellType::kNumber) ++count;
      });
      continue;
    }
    double x = 0;
    CellValue e;
    if (!IsError(arg.value) && ToNumber(arg.value, &x, &e)) ++count;
  }
  return CellValue::Number(count);
}

// COUNTA: cells in ranges that are not blank; every direct argument.
Operand CountA(CallArgs& args) {
  double count = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    Operand arg = args.Get(i);
    if (arg.is_ref) {
      args.evaluator().ForEachValue(arg.ref, [&](int, int, const Cell&) { ++count; });
    } else {
      ++count;
    }
  }
  return CellValue::Number(count);
}

// Digits argument of the ROUND family: truncated, kept within what a double can show.
bool DigitsArg(CallArgs& args, size_t i, int* digits, Operand* error) {
  double n = 0;
  if (!NumberArg(args, i, &n, error)) return false;
  *digits = static_cast<int>(std::clamp(std::trunc(n), -400.0, 400.0));
  return true;
}

Operand Round(CallArgs& args) {
  double x = 0;
  int digits = 0;
  Operand error;
  if (!NumberArg(args, 0, &x, &error) || !DigitsArg(args, 1, &digits, &error)) return error;
  if (digits >= 0) return NumberResult(base::RoundDecimals(digits, x));
  if (digits < -308) return NumberResult(0);
  const double scale = std::pow(10.0, -digits);
  return NumberResult(base::RoundDecimals(0, x / scale) * scale);
}

// x cut to `digits` decimals (negative: to tens, hundreds, ...) on its 15-digit decimal
// text, the way the clerk sees the number, so ROUNDUP(1.1*3,1) is 3.3; `away` rounds away
// from zero when anything non-zero was cut.
double RoundDirected(double x, int digits, bool away) {
  if (x == 0 || !std::isfinite(x)) return x;
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
  std::string mantissa;
  const char* e = buffer;
  for (; *e && *e != 'e'; ++e) {
    if (*e != '.') mantissa.push_back(*e);
  }
  const int exponent = std::atoi(e + 1);  // the first digit stands for 10^exponent
  const long keep = static_cast<long>(exponent) + 1 + digits;
  if (keep >= static_cast<long>(mantissa.size())) return x;
  std::string kept = keep > 0 ? mantissa.substr(0, static_cast<size_t>(keep)) : std::string();
  const bool cut_nonzero =
      mantissa.find_first_not_of('0', static_cast<size_t>(std::max(keep, 0L))) != std::string::npos;
  if (away && cut_nonzero) {
    // Add one unit in the last kept place.
    size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    if (k == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[k - 1];
    }
  }
  if (kept.empty()) return 0;
  // The last kept digit stands for 10^-digits, also after a carry ("99" to "100").
  const std::string text = kept + "e" + std::to_string(-digits);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return x < 0 ? -value : value;
}

template <bool kAway>
Operand RoundDirectedFn(CallArgs& args) {
  double x = 0;
  int digits = 0;
  Operand error;
  if (!NumberArg(args, 0, &x, &error) || !DigitsArg(args, 1, &digits, &error)) return error;
  return NumberResult(RoundDirected(x, digits, kAway));
}

Operand Abs(CallArgs& args) {
  double x = 0;
  Operand error;
  if (!NumberArg(args, 0, &x, &error)) return error;
  return NumberResult(std::fabs(x));
}

Operand Int(CallArgs& args) {
  double x = 0;
  Operand error;
  if (!NumberArg(args, 0, &x, &error)) return error;
  return NumberResult(std::floor(x));
}

// The remainder takes the divisor's sign: MOD(-3,2) is 1.
Operand Mod(CallArgs& args) {
  double n = 0;
  double d = 0;
  Operand error;
  if (!NumberArg(args, 0, &n, &error) || !NumberArg(args, 1, &d, &error)) return error;
  if (d == 0) return ErrorValue(kErrorDiv0);
  return NumberResult(n - d * std::floor(n / d));
}

const FunctionInfo kFunctions[] = {
    {"SUM", 1, -1, Sum},
    {"COUNT", 1, -1, Count},
    {"COUNTA", 1, -1, CountA},
    {"MAX", 1, -1, Extreme<true>},
    {"MIN", 1, -1, Extreme<false>},
    {"AVERAGE", 1, -1, Average},
    {"ROUND", 2, 2, Round},
    {"ROUNDUP", 2, 2, RoundDirectedFn<true>},
    {"ROUNDDOWN", 2, 2, RoundDirectedFn<false>},
    {"ABS", 1, 1, Abs},
    {"INT", 1, 1, Int},
    {"MOD", 2, 2, Mod},
};

}  // namespace

std::span<const FunctionInfo> MathFunctions() { return kFunctions; }

}  // namespace mbtq::sheet

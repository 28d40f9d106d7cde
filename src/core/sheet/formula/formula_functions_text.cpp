// LEFT, RIGHT, MID, LEN, CONCATENATE, TEXT, VALUE; lengths and positions count characters.
#include <cmath>

#include "core/base/text_utils.h"
#include "core/sheet/format/number_format.h"
#include "core/sheet/formula/formula_function_families.h"

namespace mbtq::sheet {
namespace {

// A character count argument: truncated; negative is #VALUE!.
bool CountArg(CallArgs& args, size_t i, size_t* count, Operand* error) {
  double n = 0;
  if (!NumberArg(args, i, &n, error)) return false;
  // A fraction such as -0.5 truncates to -0, which is not below zero, so it counts as 0; counts
  // above 1e9 are capped there.
  n = std::trunc(n);
  if (n < 0) {
    *error = ErrorValue(kErrorValue);
    return false;
  }
  *count = n > 1e9 ? static_cast<size_t>(1e9) : static_cast<size_t>(n);
  return true;
}

template <bool kLeft>
Operand LeftRight(CallArgs& args) {
  std::string text;
  // One character when the count is left out entirely; a written but empty count, as in LEFT(x,),
  // reads as a blank and so as 0 characters.
  size_t count = 1;
  Operand error;
  if (!TextArg(args, 0, &text, &error)) return error;
  if (args.size() > 1 && !CountArg(args, 1, &count, &error)) return error;
  return CellValue::Text(kLeft ? base::Utf8Left(text, count) : base::Utf8Right(text, count));
}

Operand Mid(CallArgs& args) {
  std::string text;
  double start = 0;
  size_t count = 0;
  Operand error;
  if (!TextArg(args, 0, &text, &error) || !NumberArg(args, 1, &start, &error) ||
      !CountArg(args, 2, &count, &error)) {
    return error;
  }
  // The start is one-based: MID("abc",2,5) starts at offset 1 and gives "bc".
  start = std::trunc(start);
  if (start < 1) return ErrorValue(kErrorValue);
  // A start beyond any possible text gives "" and keeps the size_t cast bounded.
  if (start > 1e9) return CellValue::Text("");
  return CellValue::Text(base::Utf8Mid(text, static_cast<size_t>(start) - 1, count));
}

Operand Len(CallArgs& args) {
  std::string text;
  Operand error;
  if (!TextArg(args, 0, &text, &error)) return error;
  return CellValue::Number(static_cast<double>(base::Utf8Length(text)));
}

Operand Concatenate(CallArgs& args) {
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string part;
    Operand error;
    if (!TextArg(args, i, &part, &error)) return error;
    out += part;
    // The byte size is checked first because a UTF-8 character takes at least one byte, so the
    // character count can pass the limit only when the byte size has.
    if (out.size() > kMaxTextLength && base::Utf8Length(out) > kMaxTextLength) {
      return ErrorValue(kErrorValue);
    }
  }
  return CellValue::Text(std::move(out));
}

// TEXT(value, format): numeric text is formatted as the number it reads as.
Operand Text(CallArgs& args) {
  CellValue value = args.Scalar(0);
  std::string format;
  Operand error;
  // An error in the value is returned before the format argument is evaluated.
  if (IsError(value)) return value;
  if (!TextArg(args, 1, &format, &error)) return error;
  double x = 0;
  // A blank value is formatted as the number 0.
  if (value.type == CellType::kEmpty) value = CellValue::Number(0);
  if (value.type == CellType::kText && TextToNumber(value.text, &x)) value = CellValue::Number(x);
  return CellValue::Text(FormatValue(value, format));
}

Operand Value(CallArgs& args) {
  CellValue v = args.Scalar(0);
  double x = 0;
  // Unlike NumberArg, a Boolean here is #VALUE! rather than 1 or 0, and a blank is 0.
  switch (v.type) {
    case CellType::kError:
      return v;
    case CellType::kEmpty:
      return CellValue::Number(0);
    case CellType::kNumber:
      return v;
    case CellType::kText:
      if (TextToNumber(v.text, &x)) return NumberResult(x);
      return ErrorValue(kErrorValue);
    case CellType::kBoolean:
      return ErrorValue(kErrorValue);
  }
  // This is reached only by a type the switch does not list.
  return ErrorValue(kErrorValue);
}

const FunctionInfo kFunctions[] = {
    {"LEFT", 1, 2, LeftRight<true>},
    {"RIGHT", 1, 2, LeftRight<false>},
    {"MID", 3, 3, Mid},
    {"LEN", 1, 1, Len},
    {"CONCATENATE", 1, -1, Concatenate},
    {"TEXT", 2, 2, Text},
    {"VALUE", 1, 1, Value},
};

}  // namespace

std::span<const FunctionInfo> TextFunctions() { return kFunctions; }

}  // namespace mbtq::sheet

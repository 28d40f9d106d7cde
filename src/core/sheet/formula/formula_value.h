// Scalar values of formula evaluation (the workbook's CellValue) and Excel's implicit
// conversions between them: numeric text in arithmetic, Booleans as 1/0, empty as 0 or "".
#pragma once

#include <string>
#include <string_view>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {

// The error values a formula can produce; cells store them as these texts.
inline constexpr std::string_view kErrorNull = "#NULL!";
inline constexpr std::string_view kErrorDiv0 = "#DIV/0!";
inline constexpr std::string_view kErrorValue = "#VALUE!";
inline constexpr std::string_view kErrorRef = "#REF!";
inline constexpr std::string_view kErrorName = "#NAME?";
inline constexpr std::string_view kErrorNum = "#NUM!";
inline constexpr std::string_view kErrorNA = "#N/A";

// One of the error texts above (case-insensitive); `canonical` gets the upper-case form.
bool IsErrorCode(std::string_view text, std::string* canonical = nullptr);
inline CellValue ErrorValue(std::string_view code) { return CellValue::Error(std::string(code)); }
inline bool IsError(const CellValue& v) { return v.type == CellType::kError; }

// Excel's longest text; longer results of "&" and CONCATENATE are #VALUE!, which also keeps
// formulas that double a text from cell to cell from exhausting memory.
inline constexpr size_t kMaxTextLength = 32767;

// A finite result as a number; infinity or NaN become #NUM!.
CellValue NumberResult(double x);

// A number as Excel writes it in text contexts ("&", LEFT, ...): at most 15 significant
// digits, no trailing zeros, "1E+21" style for very large or very small magnitudes.
std::string NumberToText(double x);

// Text that stands for a number: "12", " -1.5e3 ", "50%", "1,234.5", or a date
// "yyyy-mm-dd"/"yyyy/mm/dd" (its serial). Anything else gives false.
bool TextToNumber(std::string_view text, double* x);

// The number of a value in arithmetic: empty 0, Boolean 1/0, numeric text; other text gives
// #VALUE! in `error`, an error value gives itself.
bool ToNumber(const CellValue& v, double* x, CellValue* error);
// The truth of a value: numbers are true when not 0, "TRUE"/"FALSE" text counts, empty is
// false; other text gives #VALUE!, an error value gives itself.
bool ToBoolean(const CellValue& v, bool* b, CellValue* error);
// The text of a non-error value: numbers by NumberToText, Booleans "TRUE"/"FALSE", empty "".
std::string ToText(const CellValue& v);

// Text comparison without regard to case (the letters base::FoldCodePoint folds): <0, 0, >0.
int CompareTextNoCase(std::string_view a, std::string_view b);
inline bool EqualsTextNoCase(std::string_view a, std::string_view b) {
  return CompareTextNoCase(a, b) == 0;
}

// Excel's order for comparison operators: numbers < texts < Booleans, texts without regard
// to case; an empty side takes the other's type (0, "" or FALSE). Neither side is an error.
int CompareValues(const CellValue& a, const CellValue& b);

}  // namespace mbtq::sheet

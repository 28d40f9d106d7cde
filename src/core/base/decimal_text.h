// Numbers as the clerk sees them: rounding done on the decimal text (so 2.345 rounds to 2.35
// as typed, not as stored in binary), number patterns for displays and tolerant parsing.
#pragma once

#include <string>
#include <string_view>

namespace mbtq::base {

// x written as its shortest decimal text, rounded half away from zero to at most n decimals,
// without trailing zeros ("0." + n "#"): (2, 2.345) gives "2.35", (2, 2.0) gives "2".
std::string FormatRounded(int n, double x);
// The number FormatRounded's text stands for.
double RoundDecimals(int n, double x);
// The "0.######" display of a number.
std::string NumberText(double x);

// Reads a number typed or pasted by the clerk: blanks and thousands separators "," are
// ignored; empty, non-numeric or non-finite texts give false.
bool ParseNumber(std::string_view text, double* value);

// Formats with a simple picture of the kind "0.00", "#,##0.00", "#,##0", "0.######": "0" is a
// digit always shown, "#" one shown only when needed, "," anywhere in the integer part turns
// thousands separators on. Text before and after the picture is copied as it is.
std::string FormatNumber(double x, std::string_view pattern);

}  // namespace mbtq::base

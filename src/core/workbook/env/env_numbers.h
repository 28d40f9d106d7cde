// How the environmental-tax sheets read and write numbers: a text that is no number counts
// 0, amounts are written "0.##" and pollution equivalents with at most six decimals, both from
// unrounded values, and the relief's due amount is rounded half to even on its decimal text.
#pragma once

#include <string>
#include <string_view>

#include "core/sheet/workbook.h"

namespace mbtq::workbook {

// The number a text stands for; 0 when it is none.
double EnvNumber(std::string_view text);
// A cell's number: a number cell's value, otherwise the number its text stands for (or 0).
double EnvCellNumber(const sheet::Sheet& sheet, int row, int col);
// An integer text ("65", "-3"); `fallback` for anything else, fractions included.
int EnvInteger(std::string_view text, int fallback);

// "0.##": at most two decimals, no trailing zeros.
std::string EnvAmountText(double x);
// At most six decimals, no trailing zeros.
std::string EnvUnitsText(double x);

// x from its shortest decimal text, rounded to n decimals with halves to the even digit:
// 0.025 gives 0.02, 0.035 gives 0.04, 2.5 with n = 0 gives 2.
double RoundHalfEven(int n, double x);

}  // namespace mbtq::workbook

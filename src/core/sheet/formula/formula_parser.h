// Parses A1 formula text into a syntax tree with Excel's operator precedence; function names
// and sheet names are resolved here so evaluation does no lookups by name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/sheet/formula/formula_ast.h"

namespace mbtq::sheet {

// Sheet caption to sheet index; -1 when there is no such sheet.
using SheetResolver = std::function<int(std::string_view caption)>;

// Parses `text` (without "="; a leading "=" is skipped). References without a sheet name
// point into `own_sheet`; named sheets go through `resolve` (none: every name is unknown).
// False with `error` when the text is no formula.
bool ParseFormula(std::string_view text, int own_sheet, const SheetResolver& resolve,
                  FormulaNode* root, std::string* error);

}  // namespace mbtq::sheet

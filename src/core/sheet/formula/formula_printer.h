// Writes a formula tree back as A1 text (without "="), the way it was read: numbers as
// written, parentheses kept, sheet names quoted as they were; used after references moved.
#pragma once

#include <string>
#include <string_view>

#include "core/sheet/formula/formula_ast.h"

namespace mbtq::sheet {

std::string PrintFormula(const FormulaNode& root);

// A sheet name as a reference prefix needs it: plain names as they are, others in quotes
// with inner quotes doubled ('it''s').
std::string SheetPrefix(std::string_view name, bool force_quotes);

}  // namespace mbtq::sheet

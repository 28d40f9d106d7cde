// A cell value as comparable text for test expectations: "6", "\"abc\"", "TRUE", "#DIV/0!",
// "empty".
#pragma once

#include <cstdio>
#include <string>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {

inline std::string Show(const CellValue& v) {
  char buffer[64];
  switch (v.type) {
    case CellType::kEmpty:
      return "empty";
    case CellType::kNumber:
      std::snprintf(buffer, sizeof buffer, "%.15g", v.number);
      return buffer;
    case CellType::kText:
      return "\"" + v.text + "\"";
    case CellType::kBoolean:
      return v.number != 0 ? "TRUE" : "FALSE";
    case CellType::kError:
      return v.text;
  }
  return "?";
}

}  // namespace mbtq::sheet

#include "dump_json.h"

#include "core/sheet/number_format.h"

namespace mbtq::tools {
namespace {

using nlohmann::ordered_json;
using namespace mbtq::sheet;

const char* StateName(SheetState s) {
  switch (s) {
    case SheetState::kHidden:
      return "hidden";
    case SheetState::kVeryHidden:
      return "veryHidden";
    default:
      return "visible";
  }
}

const char* TypeName(CellType t) {
  switch (t) {
    case CellType::kNumber:
      return "number";
    case CellType::kText:
      return "text";
    case CellType::kBoolean:
      return "boolean";
    case CellType::kError:
      return "error";
    default:
      return "empty";
  }
}

ordered_json Protection(const SheetProtection& p) {
  // Each option as what the protected sheet still allows.
  return ordered_json{{"formatCells", !p.format_cells},
                      {"formatColumns", !p.format_columns},
                      {"formatRows", !p.format_rows},
                      {"insertColumns", !p.insert_columns},
                      {"insertRows", !p.insert_rows},
                      {"insertHyperlinks", !p.insert_hyperlinks},
                      {"deleteColumns", !p.delete_columns},
                      {"deleteRows", !p.delete_rows},
                      {"selectLockedCells", !p.select_locked_cells},
                      {"selectUnlockedCells", !p.select_unlocked_cells},
                      {"sort", !p.sort},
                      {"autoFilter", !p.auto_filter},
                      {"pivotTables", !p.pivot_tables},
                      {"objects", !p.objects},
                      {"scenarios", !p.scenarios},
                      {"password", !p.password_hash.empty() || !p.hash_value.empty()}};
}

ordered_json CellJson(const Sheet& sheet, int row, int col, const Cell& c) {
  const Style& style = sheet.workbook().styles().Get(c.style);
  ordered_json j;
  j["address"] = CellName(row, col);
  j["type"] = TypeName(c.type);
  switch (c.type) {
    case CellType::kNumber:
      j["value"] = c.number;
      break;
    case CellType::kBoolean:
      j["value"] = c.boolean();
      break;
    case CellType::kText:
    case CellType::kError:
      j["value"] = c.text;
      break;
    default:
      j["value"] = nullptr;
      break;
  }
  if (c.HasFormula()) j["formula"] = "=" + c.formula;
  j["text"] = CellDisplayText(c, style);
  j["locked"] = style.locked;
  uint32_t rgb = 0;
  if (sheet.FillColor(row, col, &rgb))
    j["fill"] = RgbHex(rgb);
  else
    j["fill"] = nullptr;
  return j;
}

}  // namespace

ordered_json DumpWorkbook(const Workbook& book) {
  ordered_json sheets = ordered_json::array();
  for (int i = 0; i < book.SheetCount(); ++i) {
    const Sheet& s = book.GetSheet(i);
    ordered_json j;
    j["caption"] = s.caption();
    j["state"] = StateName(s.state());
    j["protected"] = s.IsProtected();
    if (s.IsProtected()) j["protection"] = Protection(s.protection());
    j["frozenRows"] = s.pane().frozen_rows;
    j["frozenColumns"] = s.pane().frozen_cols;
    ordered_json merges = ordered_json::array();
    for (const Range& m : s.merges()) merges.push_back(RangeName(m));
    j["merges"] = merges;
    ordered_json hidden_rows = ordered_json::array(), heights = ordered_json::object();
    s.ForEachRow([&](int row, const RowProps& p, const auto&, const auto&) {
      if (p.hidden) hidden_rows.push_back(row + 1);
      if (p.height > 0) heights[std::to_string(row + 1)] = p.height;
    });
    j["hiddenRows"] = hidden_rows;
    ordered_json hidden_cols = ordered_json::array(), widths = ordered_json::object();
    for (const ColumnRun& r : s.columns()) {
      for (int c = r.first; c <= r.last && c - r.first < 1024; ++c) {
        if (r.hidden) hidden_cols.push_back(ColumnName(c));
        if (r.width > 0) widths[ColumnName(c)] = r.width;
      }
    }
    j["hiddenColumns"] = hidden_cols;
    j["columnWidths"] = widths;
    j["rowHeights"] = heights;
    ordered_json cells = ordered_json::array();
    s.ForEachCell([&](int row, int col, const Cell& c) {
      if (!c.IsBlank()) cells.push_back(CellJson(s, row, col, c));
    });
    j["cells"] = cells;
    sheets.push_back(std::move(j));
  }
  ordered_json out;
  out["activeSheet"] = book.SheetCount() ? book.GetSheet(book.active_sheet()).caption() : "";
  out["sheets"] = sheets;
  return out;
}

}  // namespace mbtq::tools

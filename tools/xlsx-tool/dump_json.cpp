/*
 * Writes a workbook as JSON through JsonStream: one object per sheet with its caption, state,
 * protection, frozen panes, merges, hidden rows and columns, sizes, and one entry for each
 * non-blank cell. Small helpers turn enums, protection flags and single cells into values. Each
 * cell is built as a complete ordered_json and handed over as one value, while the sheets and cell
 * lists are streamed piece by piece. Keys appear in the order of the calls, so this order is the
 * layout of the output.
 */
#include "dump_json.h"

#include "core/sheet/format/number_format.h"
#include "json_stream.h"

namespace mbtq::tools {
namespace {

using ordered_json = base::Json;
using namespace mbtq::sheet;

// Any state other than hidden or veryHidden is reported as "visible".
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

// Any type not listed here, including an empty cell, is reported as "empty".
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

// Each flag is negated, so true means the action is allowed. "password" only tells whether either
// hash field is set; no hash text is printed.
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

// The JSON type of "value" follows the cell type: a number, a bool, a string for both text and
// errors, or null. The formula gets its leading '=' added back, "text" is the display text under
// the cell's style, and "fill" is a hex colour or null when FillColor reports none.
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

void WriteWorkbookJson(const Workbook& book, std::ostream& out) {
  JsonStream json(out);
  json.BeginObject();
  json.Key("activeSheet");
  // A workbook with no sheets gives "" here, so GetSheet is never called with an invalid index.
  json.Value(book.SheetCount() ? book.GetSheet(book.active_sheet()).caption() : "");
  json.Key("sheets");
  json.BeginArray();
  for (int i = 0; i < book.SheetCount(); ++i) {
    const Sheet& s = book.GetSheet(i);
    json.BeginObject();
    json.Key("caption");
    json.Value(s.caption());
    json.Key("state");
    json.Value(StateName(s.state()));
    json.Key("protected");
    json.Value(s.IsProtected());
    // The "protection" key is present only for protected sheets.
    if (s.IsProtected()) {
      json.Key("protection");
      json.Value(Protection(s.protection()));
    }
    json.Key("frozenRows");
    json.Value(s.pane().frozen_rows);
    json.Key("frozenColumns");
    json.Value(s.pane().frozen_cols);
    json.Key("merges");
    json.BeginArray();
    for (const Range& m : s.merges()) json.Value(RangeName(m));
    json.EndArray();
    json.Key("hiddenRows");
    json.BeginArray();
    s.ForEachRow([&](int row, const RowProps& p, const auto&, const auto&) {
      // Rows are 0-based inside the sheet and printed 1-based, so row 0 is listed as 1.
      if (p.hidden) json.Value(row + 1);
    });
    json.EndArray();
    // Long runs of columns are listed up to 1024 columns each.
    auto each_column = [&](auto&& f) {
      // Calls f once for each column of each run, capped per run; a run from 5 to 5000 yields
      // columns 5 through 1028.
      for (const ColumnRun& r : s.columns())
        for (int c = r.first; c <= r.last && c - r.first < 1024; ++c) f(r, c);
    };
    json.Key("hiddenColumns");
    json.BeginArray();
    each_column([&](const ColumnRun& r, int c) {
      if (r.hidden) json.Value(ColumnName(c));
    });
    json.EndArray();
    json.Key("columnWidths");
    json.BeginObject();
    each_column([&](const ColumnRun& r, int c) {
      // A width of zero or less means the column has no width of its own, so it is skipped.
      if (r.width <= 0) return;
      json.Key(ColumnName(c));
      json.Value(r.width);
    });
    json.EndObject();
    json.Key("rowHeights");
    json.BeginObject();
    s.ForEachRow([&](int row, const RowProps& p, const auto&, const auto&) {
      // Heights are skipped in the same way, and their keys are 1-based row numbers written as
      // strings.
      if (p.height <= 0) return;
      json.Key(std::to_string(row + 1));
      json.Value(p.height);
    });
    json.EndObject();
    json.Key("cells");
    json.BeginArray();
    s.ForEachCell([&](int row, int col, const Cell& c) {
      // Blank cells are left out entirely rather than written as "empty".
      if (!c.IsBlank()) json.Value(CellJson(s, row, col, c));
    });
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  // The closing brace is followed by a final newline.
  out << "\n";
}

}  // namespace mbtq::tools

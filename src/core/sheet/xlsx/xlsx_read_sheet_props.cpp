/*
 * Reads the worksheet elements other than cells into a Sheet: column runs, merged ranges, the
 * first sheet view with its frozen pane, default sizes and protection flags. ReadColumns and
 * ReadMerges check their input and report failure to the caller. The view, format and protection
 * readers accept any input, clamping values or falling back to defaults, and some keep the raw
 * attributes as name and value text.
 */
#include "core/sheet/xlsx/xlsx_read_sheet_props.h"

#include <algorithm>
#include <charconv>

#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet::xlsx {

bool ReadColumns(const pugi::xml_node& cols, const std::vector<uint32_t>& xf_map, Sheet& sheet) {
  std::vector<ColumnRun> runs;
  for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
    if (!Is(c, "col")) continue;
    // Both bounds must parse and form a 1-based range within kMaxColumns; one bad col refuses the
    // whole element and leaves the sheet's columns unchanged.
    long long mn = 0, mx = 0;
    if (!ParseInteger(Attr(c, "min").value(), &mn) || !ParseInteger(Attr(c, "max").value(), &mx) ||
        mn < 1 || mx < mn || mx > kMaxColumns)
      return false;
    ColumnRun r;
    r.first = static_cast<int>(mn - 1);
    r.last = static_cast<int>(mx - 1);
    // customWidth="0" marks a width that only fills the attribute (LibreOffice, us).
    pugi::xml_attribute custom = Attr(c, "customWidth");
    // The width is taken when customWidth is absent or true, and a negative width becomes 0;
    // otherwise the run keeps its default width.
    if (!custom || AttrTrue(custom)) r.width = std::max(0.0, Attr(c, "width").as_double(0));
    r.hidden = AttrTrue(Attr(c, "hidden"));
    r.style = XfStyle(xf_map, Attr(c, "style"));
    r.outline = std::clamp(Attr(c, "outlineLevel").as_int(0), 0, 7);
    r.collapsed = AttrTrue(Attr(c, "collapsed"));
    runs.push_back(r);
  }
  // All runs replace the sheet's columns in one call.
  sheet.SetColumns(std::move(runs));
  return true;
}

bool ReadMerges(const pugi::xml_node& merges, Sheet& sheet, std::string* bad_ref) {
  for (pugi::xml_node m = merges.first_child(); m; m = m.next_sibling()) {
    if (!Is(m, "mergeCell")) continue;
    Range r;
    // The first bad ref stops the loop; merges added before it stay in the sheet.
    if (!ParseRangeName(Attr(m, "ref").value(), &r)) {
      *bad_ref = Attr(m, "ref").value();
      return false;
    }
    sheet.AddMerge(r);  // overlapping or single-cell merges are dropped
  }
  return true;
}

void ReadSheetView(const pugi::xml_node& views, Sheet& sheet) {
  // Only the first sheetView is read; every one of its attributes is appended to view_attributes
  // as text.
  pugi::xml_node view = Child(views, "sheetView");
  if (!view) return;
  for (pugi::xml_attribute a = view.first_attribute(); a; a = a.next_attribute())
    sheet.view_attributes().emplace_back(a.name(), a.value());
  pugi::xml_node pane = Child(view, "pane");
  if (!pane) return;
  // Only frozen panes are modelled; a plain split is dropped.
  std::string_view state = Attr(pane, "state").value();
  if (state != "frozen" && state != "frozenSplit") return;
  Pane p;
  // Split counts are clamped so that a frozen pane leaves at least one column and one row.
  p.frozen_cols = std::clamp(Attr(pane, "xSplit").as_int(0), 0, kMaxColumns - 1);
  p.frozen_rows = std::clamp(Attr(pane, "ySplit").as_int(0), 0, kMaxRows - 1);
  // The top-left cell defaults to the first unfrozen cell: xSplit 2 and ySplit 1 give row 1,
  // column 2, unless topLeftCell is parsed over it.
  int row = p.frozen_rows, col = p.frozen_cols;
  if (pugi::xml_attribute tl = Attr(pane, "topLeftCell")) ParseCellName(tl.value(), &row, &col);
  p.top_row = row;
  p.left_col = col;
  sheet.SetPane(p);
}

namespace {

void ReadSize(std::string_view text, double* size) {
  double value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a whole, positive number replaces the default.
  if (r.ec == std::errc() && r.ptr == text.data() + text.size() && value > 0) *size = value;
}

}  // namespace

void ReadSheetFormat(const pugi::xml_node& n, Sheet& sheet) {
  SheetFormat f;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view k = a.name();
    if (k == "defaultRowHeight")
      ReadSize(a.value(), &f.default_row_height);
    else if (k == "defaultColWidth")
      ReadSize(a.value(), &f.default_col_width);
    else if (k == "baseColWidth")
      ReadSize(a.value(), &f.base_col_width);
    else
      f.attributes.emplace_back(a.name(), a.value());
  }
  sheet.SetFormat(f);
}

void ReadSheetProtection(const pugi::xml_node& n, Sheet& sheet) {
  SheetProtection p;
  // Each flag falls back to its default when absent: false for sheet, objects, scenarios and the
  // two select flags, true for all the others.
  auto flag = [&](std::string_view name, bool fallback) {
    pugi::xml_attribute a = Attr(n, name);
    return a ? AttrTrue(a) : fallback;
  };
  p.enabled = flag("sheet", false);
  p.objects = flag("objects", false);
  p.scenarios = flag("scenarios", false);
  p.format_cells = flag("formatCells", true);
  p.format_columns = flag("formatColumns", true);
  p.format_rows = flag("formatRows", true);
  p.insert_columns = flag("insertColumns", true);
  p.insert_rows = flag("insertRows", true);
  p.insert_hyperlinks = flag("insertHyperlinks", true);
  p.delete_columns = flag("deleteColumns", true);
  p.delete_rows = flag("deleteRows", true);
  p.select_locked_cells = flag("selectLockedCells", false);
  p.sort = flag("sort", true);
  p.auto_filter = flag("autoFilter", true);
  p.pivot_tables = flag("pivotTables", true);
  p.select_unlocked_cells = flag("selectUnlockedCells", false);
  // The legacy password and the hash fields are kept as raw text and are not checked here.
  p.password_hash = Attr(n, "password").value();
  p.algorithm_name = Attr(n, "algorithmName").value();
  p.hash_value = Attr(n, "hashValue").value();
  p.salt_value = Attr(n, "saltValue").value();
  p.spin_count = Attr(n, "spinCount").value();
  sheet.SetProtection(p);
}

}  // namespace mbtq::sheet::xlsx

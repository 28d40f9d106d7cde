// Writing a worksheet part: view and pane, columns, rows and cells, protection, merges,
// with the elements we keep in their places.
#include <charconv>

#include "core/sheet/xlsx/xlsx_write_parts.h"
#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet::xlsx {
namespace {

// Ranks of the worksheet children we write ourselves (see the reader's order).
enum Rank {
  // Kept elements of a rank are written right after our own element of that rank, so these values
  // fix where ours fall among them.
  kDimension = 2,
  kSheetViews = 3,
  kSheetFormatPr = 4,
  kCols = 5,
  kSheetData = 6,
  kSheetProtection = 8,
  kMergeCells = 15,
  kLastRank = 39,
};

void AppendInt(std::string& out, long long v) {
  // 24 chars hold any long long in decimal, sign included.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendViews(std::string& out, const Sheet& sheet, bool selected) {
  out += "<sheetViews><sheetView";
  bool has_view_id = false;
  for (const auto& [name, value] : sheet.view_attributes()) {
    // tabSelected comes only from `selected`, so a kept value never marks a second tab.
    if (name == "tabSelected") continue;
    if (name == "workbookViewId") has_view_id = true;
    AppendAttr(out, name, value);
  }
  if (selected) out += " tabSelected=\"1\"";
  if (!has_view_id) out += " workbookViewId=\"0\"";
  const Pane& p = sheet.pane();
  if (p.frozen_rows <= 0 && p.frozen_cols <= 0) {
    out += "/></sheetViews>";
    return;
  }
  // Frozen rows alone leave the pane below (bottomLeft), frozen columns alone the pane at the
  // right (topRight), and both the bottom-right pane.
  const char* active = p.frozen_rows > 0 && p.frozen_cols > 0 ? "bottomRight"
                       : p.frozen_rows > 0                    ? "bottomLeft"
                                                              : "topRight";
  out += "><pane";
  if (p.frozen_cols > 0) out += " xSplit=\"" + std::to_string(p.frozen_cols) + '"';
  if (p.frozen_rows > 0) out += " ySplit=\"" + std::to_string(p.frozen_rows) + '"';
  // The top-left cell of the scrolling pane is never inside the frozen area; with frozen_rows 2
  // and top_row 0, top becomes 2.
  int top = std::max(p.top_row, p.frozen_rows), left = std::max(p.left_col, p.frozen_cols);
  out += " topLeftCell=\"" + CellName(top, left) + "\" activePane=\"" + active +
         "\" state=\"frozen\"/><selection pane=\"" + active + "\"/></sheetView></sheetViews>";
}

void AppendFormat(std::string& out, const SheetFormat& f) {
  out += "<sheetFormatPr";
  // A base width of 8 is left out, a default column width is written only when it is positive, and
  // the row height is always written.
  if (f.base_col_width != 8) {
    out += " baseColWidth=\"";
    AppendNumber(out, f.base_col_width);
    out += '"';
  }
  if (f.default_col_width > 0) {
    out += " defaultColWidth=\"";
    AppendNumber(out, f.default_col_width);
    out += '"';
  }
  out += " defaultRowHeight=\"";
  AppendNumber(out, f.default_row_height);
  out += '"';
  for (const auto& [name, value] : f.attributes) AppendAttr(out, name, value);
  out += "/>";
}

void AppendCols(std::string& out, const Sheet& sheet) {
  if (sheet.columns().empty()) return;
  out += "<cols>";
  for (const ColumnRun& r : sheet.columns()) {
    // Runs are stored zero-based and written one-based: first 0 and last 2 become min="1" max="3".
    out += "<col min=\"" + std::to_string(r.first + 1) + "\" max=\"" + std::to_string(r.last + 1) +
           '"';
    // A column without its own width still needs one in the file: the default.
    out += " width=\"";
    AppendNumber(out, r.width > 0 ? r.width : 9.140625);
    out += '"';
    if (r.style) out += " style=\"" + std::to_string(r.style) + '"';
    if (r.hidden) out += " hidden=\"1\"";
    // customWidth="0" marks the written width as the default rather than a set one.
    out += r.width > 0 ? " customWidth=\"1\"" : " customWidth=\"0\"";
    if (r.outline) out += " outlineLevel=\"" + std::to_string(r.outline) + '"';
    if (r.collapsed) out += " collapsed=\"1\"";
    out += "/>";
  }
  out += "</cols>";
}

void AppendProtection(std::string& out, const SheetProtection& p) {
  if (!p.enabled) return;
  out += "<sheetProtection";
  // The hash attributes win over the legacy password hash. With neither, protection is written
  // without a password.
  if (!p.algorithm_name.empty()) {
    AppendAttr(out, "algorithmName", p.algorithm_name);
    AppendAttr(out, "hashValue", p.hash_value);
    AppendAttr(out, "saltValue", p.salt_value);
    AppendAttr(out, "spinCount", p.spin_count);
  } else if (!p.password_hash.empty()) {
    AppendAttr(out, "password", p.password_hash);
  }
  out += " sheet=\"1\"";
  // An attribute is written only when it differs from the default given as the third argument, so
  // format_cells true is left out and false is written as formatCells="0".
  auto flag = [&](const char* name, bool value, bool file_default) {
    if (value != file_default) {
      out += ' ';
      out += name;
      out += value ? "=\"1\"" : "=\"0\"";
    }
  };
  flag("objects", p.objects, false);
  flag("scenarios", p.scenarios, false);
  flag("formatCells", p.format_cells, true);
  flag("formatColumns", p.format_columns, true);
  flag("formatRows", p.format_rows, true);
  flag("insertColumns", p.insert_columns, true);
  flag("insertRows", p.insert_rows, true);
  flag("insertHyperlinks", p.insert_hyperlinks, true);
  flag("deleteColumns", p.delete_columns, true);
  flag("deleteRows", p.delete_rows, true);
  flag("selectLockedCells", p.select_locked_cells, false);
  flag("sort", p.sort, true);
  flag("autoFilter", p.auto_filter, true);
  flag("pivotTables", p.pivot_tables, true);
  flag("selectUnlockedCells", p.select_unlocked_cells, false);
  out += "/>";
}

// Writes <row> and <c> straight into the output. row_text_ holds the one-based row number that
// every cell reference in the row ends with, and names_ caches column names by index.
class DataWriter {
 public:
  DataWriter(std::string& out, SharedStrings& strings) : out_(out), strings_(strings) {}

  void Row(int row, const RowProps& props, const std::vector<int32_t>& cols,
           const std::vector<Cell>& cells) {
    row_text_.clear();
    AppendInt(row_text_, row + 1);
    out_ += "<row r=\"";
    out_ += row_text_;
    out_ += '"';
    if (props.style) {
      out_ += " s=\"";
      AppendInt(out_, props.style);
      out_ += "\" customFormat=\"1\"";
    }
    if (props.height > 0) {
      out_ += " ht=\"";
      AppendNumber(out_, props.height);
      out_ += "\" customHeight=\"1\"";
    }
    if (props.hidden) out_ += " hidden=\"1\"";
    if (props.outline) {
      out_ += " outlineLevel=\"";
      AppendInt(out_, props.outline);
      out_ += '"';
    }
    if (props.collapsed) out_ += " collapsed=\"1\"";
    if (cols.empty()) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    for (size_t i = 0; i < cols.size(); ++i) CellXml(cols[i], cells[i]);
    out_ += "</row>";
  }

 private:
  const std::string& Column(int col) {
    // The cache grows on demand, so each column name is built once per writer.
    if (static_cast<size_t>(col) >= names_.size()) names_.resize(col + 1);
    if (names_[col].empty()) names_[col] = ColumnName(col);
    return names_[col];
  }

  void CellXml(int col, const Cell& c) {
    out_ += "<c r=\"";
    out_ += Column(col);
    out_ += row_text_;
    out_ += '"';
    if (c.style) {
      out_ += " s=\"";
      AppendInt(out_, c.style);
      out_ += '"';
    }
    switch (c.type) {
      case CellType::kText:
        // A formula's text result is written inline as t="str". Plain text goes to the shared
        // strings as t="s", with its index as the value.
        out_ += c.HasFormula() ? " t=\"str\"" : " t=\"s\"";
        break;
      case CellType::kBoolean:
        out_ += " t=\"b\"";
        break;
      case CellType::kError:
        out_ += " t=\"e\"";
        break;
      default:
        break;
    }
    // A blank cell is still written when it has a style, as an empty element carrying s.
    if (c.IsBlank()) {
      out_ += "/>";
      return;
    }
    out_ += '>';
    if (c.HasFormula()) {
      out_ += "<f>";
      AppendEscaped(out_, c.formula);
      out_ += "</f>";
    }
    switch (c.type) {
      case CellType::kNumber:
        out_ += "<v>";
        AppendNumber(out_, c.number);
        out_ += "</v>";
        break;
      case CellType::kText:
        out_ += "<v>";
        if (c.HasFormula())
          AppendEscaped(out_, c.text);
        else
          AppendInt(out_, strings_.Add(c.text));
        out_ += "</v>";
        break;
      case CellType::kBoolean:
        out_ += c.boolean() ? "<v>1</v>" : "<v>0</v>";
        break;
      case CellType::kError:
        out_ += "<v>";
        AppendEscaped(out_, c.text);
        out_ += "</v>";
        break;
      default:
        break;
    }
    out_ += "</c>";
  }

  std::string& out_;
  SharedStrings& strings_;
  std::string row_text_;
  std::vector<std::string> names_;
};

}  // namespace

// Every call counts toward uses_, but a text gets a new index only the first time: "a", "b", "a"
// give 0, 1, 0 with uses 3 and two entries. The views must stay valid until Xml runs.
uint32_t SharedStrings::Add(std::string_view text) {
  ++uses_;
  auto [it, added] = index_.try_emplace(text, static_cast<uint32_t>(list_.size()));
  if (added) list_.push_back(text);
  return it->second;
}

std::string SharedStrings::Xml() const {
  std::string out(kXmlDecl);
  out += "<sst xmlns=\"";
  out += kMainNs;
  out += "\" count=\"" + std::to_string(uses_) + "\" uniqueCount=\"" +
         std::to_string(list_.size()) + "\">";
  for (std::string_view s : list_) {
    // Leading or trailing spaces, tabs or newlines get xml:space="preserve" so XML readers keep
    // them.
    bool keep_space = !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '\n' ||
                                     s.back() == '\n' || s.front() == '\t' || s.back() == '\t');
    out += keep_space ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    AppendEscaped(out, s);
    out += "</t></si>";
  }
  out += "</sst>";
  return out;
}

// Kept xmlns and, when written here, xmlns:r are skipped so they don't appear twice on the root.
void OpenRoot(std::string& out, std::string_view name,
              const std::vector<std::pair<std::string, std::string>>& kept_attributes,
              bool with_rel_ns) {
  out += '<';
  out += name;
  AppendAttr(out, "xmlns", kMainNs);
  if (with_rel_ns) AppendAttr(out, "xmlns:r", kRelNs);
  for (const auto& [k, v] : kept_attributes) {
    if (k == "xmlns" || (with_rel_ns && k == "xmlns:r")) continue;
    AppendAttr(out, k, v);
  }
  out += '>';
}

// Each call scans every kept element and keeps the stored order within the rank.
void AppendKept(std::string& out, const std::vector<KeptXml>& kept, int rank) {
  for (const KeptXml& k : kept)
    if (k.rank == rank) out += k.xml;
}

std::string WorksheetXml(const Sheet& sheet, bool selected, SharedStrings& strings) {
  const KeptPartXml& kept = sheet.kept();
  std::string out(kXmlDecl);
  // Reserves about 40 bytes per cell up front so the text is not copied again and again as it
  // grows.
  out.reserve(sheet.CellCount() * 40 + 4096);
  OpenRoot(out, "worksheet", kept.root_attributes, true);
  AppendKept(out, kept.elements, 0);
  AppendKept(out, kept.elements, 1);
  Range dim = sheet.StoredRange();
  // A sheet with no stored cells still gets dimension A1.
  out += "<dimension ref=\"" + (dim.IsValid() ? RangeName(dim) : std::string("A1")) + "\"/>";
  AppendKept(out, kept.elements, kDimension);
  AppendViews(out, sheet, selected);
  AppendKept(out, kept.elements, kSheetViews);
  AppendFormat(out, sheet.format());
  AppendKept(out, kept.elements, kSheetFormatPr);
  AppendCols(out, sheet);
  AppendKept(out, kept.elements, kCols);
  out += "<sheetData>";
  DataWriter data(out, strings);
  sheet.ForEachRow([&](int row, const RowProps& props, const std::vector<int32_t>& cols,
                       const std::vector<Cell>& cells) {
    // Rows with no cells and default properties are left out.
    if (cols.empty() && props == RowProps{}) return;
    data.Row(row, props, cols, cells);
  });
  out += "</sheetData>";
  // Ranks between our own elements are walked in turn, so kept elements land between sheetData and
  // sheetProtection, between that and mergeCells, and after mergeCells up to the last rank.
  for (int rank = kSheetData; rank < kSheetProtection; ++rank) AppendKept(out, kept.elements, rank);
  AppendProtection(out, sheet.protection());
  for (int rank = kSheetProtection; rank < kMergeCells; ++rank)
    AppendKept(out, kept.elements, rank);
  if (!sheet.merges().empty()) {
    out += "<mergeCells count=\"" + std::to_string(sheet.merges().size()) + "\">";
    for (const Range& m : sheet.merges()) out += "<mergeCell ref=\"" + RangeName(m) + "\"/>";
    out += "</mergeCells>";
  }
  for (int rank = kMergeCells; rank <= kLastRank; ++rank) AppendKept(out, kept.elements, rank);
  out += "</worksheet>";
  return out;
}

}  // namespace mbtq::sheet::xlsx

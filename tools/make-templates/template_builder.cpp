// Turns a template description into sheets, heading cells, column styles and protection.
#include "template_builder.h"

#include <algorithm>
#include <vector>

#include "core/sheet/cell_address.h"

namespace mbtq::tools {
namespace {

using nlohmann::ordered_json;
using sheet::Range;
using sheet::Style;

// Fill used for heading cells, which also covers group headings.
constexpr uint32_t kHeadingFill = 0xDDEBF7;
constexpr uint32_t kComputedFill = 0xD9D9D9;  // the grey the client paints locked cells with
constexpr const char* kFontName = "宋体";

// Built-in number format ids: General, "0", "0.00", "#,##0.00", "@".
int FormatId(const std::string& name) {
  if (name == "int") return 1;
  if (name == "amt") return 2;
  if (name == "money") return 4;
  // Dates share the text format, so they are stored and shown as entered text.
  if (name == "text" || name == "date") return 49;
  // Any other name, including an empty one, gets 0, the General format.
  return 0;
}

// Thin border with the default colour.
sheet::BorderSide Thin() { return {"thin", sheet::Color{}}; }

// Every style starts here from this font, size 10 and vertical centring.
Style BaseStyle() {
  Style s;
  s.font.name = kFontName;
  s.font.size = 10;
  s.alignment.vertical = "center";
  return s;
}

Style BoxedStyle() {
  Style s = BaseStyle();
  s.border.left = s.border.right = s.border.top = s.border.bottom = Thin();
  return s;
}

// Style ids are interned once per workbook and shared by every sheet.
struct Styles {
  uint32_t title, heading, label, input, group_label, computed;
};

// Interns the six shared styles. Input cells are the only unlocked ones, with a bottom rule and
// the text format. Computed cells are boxed and grey, with format 2.
Styles MakeStyles(sheet::StyleTable& table) {
  Styles st;
  Style t = BaseStyle();
  t.font.size = 16;
  t.font.bold = true;
  t.alignment.horizontal = "center";
  st.title = table.Intern(t);
  Style h = BoxedStyle();
  h.font.bold = true;
  h.alignment.horizontal = "center";
  h.alignment.wrap = true;
  h.fill = sheet::Fill::Solid(kHeadingFill);
  st.heading = table.Intern(h);
  st.label = table.Intern(BaseStyle());
  Style g = BaseStyle();
  g.alignment.horizontal = "right";
  st.group_label = table.Intern(g);
  Style in = BaseStyle();
  in.border.bottom = Thin();
  in.locked = false;
  in.num_fmt_id = 49;
  st.input = table.Intern(in);
  Style calc = BoxedStyle();
  calc.num_fmt_id = 2;
  calc.fill = sheet::Fill::Solid(kComputedFill);
  st.computed = table.Intern(calc);
  return st;
}

// kind in is unlocked for entry, calc is locked and grey, and fix is only locked.
struct Column {
  std::string heading;
  double width = 12;
  std::string kind;  // "in", "calc" or "fix"
  std::string format;
};

// "heading|width|kind|format"; an empty text is a gap that keeps its column free.
bool ParseColumn(const std::string& text, Column* col, std::string* error) {
  // Splits on every bar. For example, "Amount|15|calc|money" gives heading Amount, width 15, kind
  // calc and format money. Text without bars is a heading with the defaults.
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // parts holds at least one element, even for empty text.
  col->heading = parts[0];
  if (parts.size() > 1 && !parts[1].empty()) {
    // stod reads a leading number and ignores what follows, so 12abc gives 12; only text with no
    // leading number throws.
    try {
      col->width = std::stod(parts[1]);
    } catch (...) {
      *error = "bad width in column \"" + text + "\"";
      return false;
    }
  }
  // An empty kind means in. A missing format means text, but an empty format stays empty and maps
  // to General.
  col->kind = parts.size() > 2 && !parts[2].empty() ? parts[2] : "in";
  col->format = parts.size() > 3 ? parts[3] : "text";
  if (col->kind != "in" && col->kind != "calc" && col->kind != "fix") {
    *error = "bad kind in column \"" + text + "\"";
    return false;
  }
  return true;
}

// Accepts a range name or a single cell, which becomes a one-cell range.
bool ParseRange(const std::string& text, Range* range, std::string* error) {
  if (sheet::ParseRangeName(text, range)) return true;
  int row = 0, col = 0;
  if (sheet::ParseCellName(text, &row, &col)) {
    *range = {row, col, row, col};
    return true;
  }
  *error = "bad cell or range \"" + text + "\"";
  return false;
}

// Heading rows hold locked, stored cells so that the unlocked column styles stay below them.
void FillHeadingArea(sheet::Sheet& sh, int last_heading_row, int last_col, uint32_t label) {
  // Rows run zero-based through last_heading_row inclusive. Only positions without a stored cell
  // get the label style, so cells already written keep theirs.
  for (int r = 0; r <= last_heading_row; ++r)
    for (int c = 0; c <= last_col; ++c)
      if (!sh.Find(r, c)) sh.SetStyle(r, c, label);
}

// Styles every cell of the range, writes the text into the top-left cell and merges when the range
// has more than one cell. Text starting with = and longer than one character becomes a formula
// without the =, so a lone = is written as text.
void PutMerged(sheet::Sheet& sh, const Range& range, const std::string& text, uint32_t style) {
  for (int r = range.top; r <= range.bottom; ++r)
    for (int c = range.left; c <= range.right; ++c) sh.SetStyle(r, c, style);
  if (text.size() > 1 && text[0] == '=')
    sh.SetFormula(range.top, range.left, text.substr(1));
  else if (!text.empty())
    sh.SetText(range.top, range.left, text);
  if (range.top != range.bottom || range.left != range.right) sh.AddMerge(range);
}

bool BuildSheet(const ordered_json& d, sheet::Workbook& book, const Styles& st,
                std::string* error) {
  sheet::Sheet* sh = book.AddSheet(d.value("caption", ""), error);
  if (!sh) return false;
  auto& table = book.styles();

  // Columns first: they fix the width of the title and the heading area.
  std::vector<Column> cols;
  for (const auto& c : d.value("columns", ordered_json::array())) {
    Column col;
    if (!ParseColumn(c.get<std::string>(), &col, error)) return false;
    cols.push_back(col);
  }
  const int first_col = sheet::ColumnIndex(d.value("start", "A"));
  // last_col is the larger of the last described column and span, so span can widen the title and
  // the heading area past the columns.
  const int last_col = std::max(first_col + static_cast<int>(cols.size()) - 1,
                                sheet::ColumnIndex(d.value("span", "A")));
  // The description gives one-based rows, which are made zero-based here. For example, head_row 3
  // gives index 2, and first_data then defaults to (2+2)-1 = 3, the row after the heading row.
  const int head_row = d.value("head_row", 1) - 1;
  const int head_top = d.value("head_top", d.value("head_row", 1)) - 1;
  const int first_data = d.value("first_data_row", head_row + 2) - 1;

  for (size_t i = 0; i < cols.size(); ++i) {
    const Column& col = cols[i];
    const int c = first_col + static_cast<int>(i);
    sh->SetColumnWidth(c, c, col.width);
    if (col.heading.empty()) continue;
    Style s = BoxedStyle();
    s.num_fmt_id = FormatId(col.format);
    // Only in columns stay unlocked, so protection lets users type only there.
    s.locked = col.kind != "in";
    if (col.kind == "calc") s.fill = sheet::Fill::Solid(kComputedFill);
    // Copies the current column runs, restyles the run for this column and writes them back. A gap
    // column keeps its width but gets no style.
    std::vector<sheet::ColumnRun> runs = sh->columns();
    for (auto& run : runs) {
      // Widths were set per column, so each run is one column.
      if (run.first == c && run.last == c) run.style = table.Intern(s);
    }
    sh->SetColumns(runs);
  }

  // The title spans row 0 from column 0 to last_col.
  if (d.contains("title"))
    PutMerged(*sh, {0, 0, 0, last_col}, d["title"].get<std::string>(), st.title);
  for (const auto& cell : d.value("cells", ordered_json::array())) {
    Range r;
    if (!ParseRange(cell.at(0).get<std::string>(), &r, error)) return false;
    // A missing or unknown kind uses the label style; calc is applied after the chain.
    const std::string kind = cell.size() > 2 ? cell.at(2).get<std::string>() : "";
    uint32_t style = kind == "in"      ? st.input
                     : kind == "head"  ? st.heading
                     : kind == "right" ? st.group_label
                                       : st.label;
    if (kind == "calc") style = st.computed;
    PutMerged(*sh, r, cell.at(1).get<std::string>(), style);
  }
  for (const auto& g : d.value("groups", ordered_json::array())) {
    Range r;
    if (!ParseRange(g.at(0).get<std::string>(), &r, error)) return false;
    PutMerged(*sh, r, g.at(1).get<std::string>(), st.heading);
  }
  // Column headings; where no group heading sits above, the heading spans the group rows too.
  for (size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].heading.empty()) continue;
    const int c = first_col + static_cast<int>(i);
    // The heading starts below the lowest group row that is merged or non-blank in this column;
    // otherwise it starts at head_top.
    int top = head_top;
    for (int r = head_top; r < head_row; ++r)
      if (sh->MergeAt(r, c) || (sh->Find(r, c) && !sh->Find(r, c)->IsBlank())) top = r + 1;
    PutMerged(*sh, {top, c, head_row, c}, cols[i].heading, st.heading);
  }
  // Every cell above first_data gets a stored locked cell, so the unlocked column styles apply
  // only from the data rows down.
  FillHeadingArea(*sh, first_data - 1, last_col, st.label);

  for (const auto& h : d.value("hidden_columns", ordered_json::array())) {
    const std::string t = h.get<std::string>();
    const size_t colon = t.find(':');
    // A run such as B:D hides B through D, and a single letter hides one column. A negative left,
    // or a right before left, refuses.
    const int left = sheet::ColumnIndex(t.substr(0, colon));
    const int right = colon == std::string::npos ? left : sheet::ColumnIndex(t.substr(colon + 1));
    if (left < 0 || right < left) {
      *error = "bad hidden column run \"" + t + "\"";
      return false;
    }
    sh->SetColumnHidden(left, right, true);
  }
  const ordered_json heights = d.value("row_heights", ordered_json::object());
  // Keys are one-based row numbers as text; stoi throws on a non-number, and BuildTemplate reports
  // that exception.
  for (const auto& [row, height] : heights.items())
    sh->SetRowHeight(std::stoi(row) - 1, height.get<double>());
  // Freezes the rows above the first data row; nothing is frozen when first_data is 0.
  if (d.value("freeze", false) && first_data > 0) sh->SetPane({first_data, 0, first_data, 0});
  if (d.value("hidden", false)) sh->SetState(sheet::SheetState::kHidden);
  sheet::SheetProtection p;
  // Protection is on unless the description sets protect to false.
  p.enabled = d.value("protect", true);
  sh->SetProtection(p);
  return true;
}

}  // namespace

// Interns the shared styles, builds each sheet in order and makes the first sheet active. JSON
// access errors and other exceptions become the error text. A failing sheet leaves the earlier
// sheets in book.
bool BuildTemplate(const ordered_json& description, sheet::Workbook* book, std::string* error) {
  try {
    Styles st = MakeStyles(book->styles());
    for (const auto& d : description.at("sheets"))
      if (!BuildSheet(d, *book, st, error)) return false;
    book->SetActiveSheet(0);
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

}  // namespace mbtq::tools

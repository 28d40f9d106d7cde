// Reading a worksheet part into a sheet: cells, rows, columns, merges, panes, protection.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "core/sheet/format/number_format.h"
#include "core/sheet/formula/shared_formula.h"
#include "core/sheet/xlsx/xlsx_read_parts.h"
#include "core/sheet/xlsx/xlsx_read_sheet_props.h"
#include "core/sheet/xlsx/xlsx_sheet_split.h"
#include "core/sheet/xlsx/xlsx_xml.h"

namespace mbtq::sheet::xlsx {
namespace {

// The order of worksheet children the file format demands.
int SheetRank(std::string_view name) {
  // The rank is the index plus one, so 0 can mean that no known element came before; an unknown
  // name returns -1.
  static const char* const kOrder[] = {"sheetPr",
                                       "dimension",
                                       "sheetViews",
                                       "sheetFormatPr",
                                       "cols",
                                       "sheetData",
                                       "sheetCalcPr",
                                       "sheetProtection",
                                       "protectedRanges",
                                       "scenarios",
                                       "autoFilter",
                                       "sortState",
                                       "dataConsolidate",
                                       "customSheetViews",
                                       "mergeCells",
                                       "phoneticPr",
                                       "conditionalFormatting",
                                       "dataValidations",
                                       "hyperlinks",
                                       "printOptions",
                                       "pageMargins",
                                       "pageSetup",
                                       "headerFooter",
                                       "rowBreaks",
                                       "colBreaks",
                                       "customProperties",
                                       "cellWatches",
                                       "ignoredErrors",
                                       "smartTags",
                                       "drawing",
                                       "legacyDrawing",
                                       "legacyDrawingHF",
                                       "drawingHF",
                                       "picture",
                                       "oleObjects",
                                       "controls",
                                       "webPublishItems",
                                       "tableParts",
                                       "extLst"};
  for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
    if (name == kOrder[i]) return i + 1;
  return -1;
}

// Returns false so callers can write `return Fail(...)` or `ok = Read(...) || Fail(...)`.
bool Fail(std::string* error, const std::string& part, const std::string& what) {
  if (error) *error = part + "：" + what;
  return false;
}

// from_chars rejects leading spaces and a plus sign, so these are stripped first, along with
// trailing spaces; the whole remainder must then parse.
bool ParseDouble(std::string_view v, double* out) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '+')) v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// ISO date-time of a t="d" cell as a serial number.
bool IsoDateSerial(std::string_view v, double* serial) {
  base::CivilDate d;
  std::string text(v);
  // T becomes a space, and a Z or +offset after position 10 is cut, so "YYYY-MM-DDThh:mm:ssZ"
  // reaches ParseDate as "YYYY-MM-DD hh:mm:ss"; the offset is dropped, not applied.
  if (size_t t = text.find('T'); t != std::string::npos) text[t] = ' ';
  if (size_t z = text.find_first_of("Z+"); z != std::string::npos && z > 10) text.resize(z);
  if (!base::ParseDate(text, &d)) return false;
  *serial = DateToSerial(d);
  return true;
}

// The defining cell of a shared formula; later cells with the same si shift its formula by their
// distance from row and col.
struct SharedMaster {
  int row, col;
  std::string formula;
};

// Reads one worksheet part into a Sheet. row_ and masters_ persist across ReadTree and every row
// slice, so slices read in order behave like one sheetData.
class SheetReader {
 public:
  SheetReader(const std::string& part, const SheetInput& in, Sheet& sheet, std::string* error)
      : part_(part), in_(in), sheet_(sheet), error_(error), sheet_index_(sheet.index()) {}

  // Large sheets: the text around the rows as one small tree, the rows a slice at a time
  // (parsed in place), so no tree of the whole sheet is ever built.
  bool Read(std::string& data) {
    SheetDataSplit split;
    // Without a separable sheetData, the whole part is parsed as one tree.
    if (!SplitSheetData(data, &split)) return ReadTree(data);
    // The surrounding text goes through ReadTree first, which also resets the sheet's kept XML
    // before any rows are read.
    if (!ReadTree(split.outside)) return false;
    for (size_t pos = split.rows_begin; pos < split.rows_end;) {
      size_t end = SliceEnd(data, pos, split.rows_end, kSliceRows, kSliceBytes);
      pugi::xml_document slice;
      // Parsing in place rewrites the bytes of data itself, so no slice is copied; parse_fragment
      // lets a run of row elements load without a single root.
      pugi::xml_parse_result r = slice.load_buffer_inplace(
          data.data() + pos, end - pos,
          pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment,
          pugi::encoding_utf8);
      if (!r) return Fail(error_, part_, std::string("XML 格式错误（") + r.description() + "）");
      if (!ReadRows(slice)) return false;
      pos = end;
    }
    return true;
  }

 private:
  // Budgets handed to SliceEnd: at most this many rows and bytes per slice.
  static constexpr size_t kSliceRows = 1000;
  static constexpr size_t kSliceBytes = 1 << 20;

  bool ReadTree(const std::string& data) {
    pugi::xml_document doc;
    if (!ParsePart(data, part_, &doc, error_)) return false;
    pugi::xml_node root = Root(doc);
    if (!Is(root, "worksheet")) return Fail(error_, part_, "不是工作表");
    KeptPartXml& kept = sheet_.kept();
    // The kept XML is reset so that the sheet does not carry elements from an earlier read.
    kept = {};
    kept.root_attributes = Attributes(root);
    int last_rank = 0;
    std::string bad;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view k = LocalName(c.name());
      int rank = SheetRank(k);
      // An unknown element inherits the rank of the one before it, so it is kept with that
      // neighbour's rank.
      if (rank < 0) rank = last_rank;
      last_rank = rank;
      bool ok = true;
      if (k == "sheetData")
        ok = ReadRows(c);
      else if (k == "cols")
        ok = ReadColumns(c, *in_.xf_map, sheet_) || Fail(error_, part_, "列定义超出范围");
      else if (k == "mergeCells")
        ok = ReadMerges(c, sheet_, &bad) || Fail(error_, part_, "合并区域无效：" + bad);
      else if (k == "sheetViews")
        ReadSheetView(c, sheet_);
      else if (k == "sheetProtection")
        ReadSheetProtection(c, sheet_);
      else if (k == "sheetFormatPr")
        ReadSheetFormat(c, sheet_);
      else if (k == "dimension")
        continue;
      else if (!KeepElement(c, rank, &kept.elements))
        return Fail(error_, part_, "XML 嵌套过深");
      if (!ok) return false;
    }
    return true;
  }

  uint32_t StyleOf(const pugi::xml_attribute& s) const { return XfStyle(*in_.xf_map, s); }

  // "AB12" -> (11, 27); false beyond the sheet limits or when malformed.
  static bool CellRefOf(const char* s, int* row, int* col) {
    // Uppercase letters only; each step multiplies by 26 and stops as soon as the column passes
    // kMaxColumns, which also keeps c from overflowing.
    int c = 0, i = 0;
    while (s[i] >= 'A' && s[i] <= 'Z') {
      c = c * 26 + (s[i] - 'A' + 1);
      if (c > kMaxColumns) return false;
      ++i;
    }
    if (i == 0) return false;
    long long r = 0;
    int start = i;
    while (s[i] >= '0' && s[i] <= '9') {
      r = r * 10 + (s[i] - '0');
      if (r > kMaxRows) return false;
      ++i;
    }
    // Anything the fast path does not take, such as lowercase letters, "$", trailing text or row
    // 0, goes to ParseCellName, whose answer stands.
    if (s[i] != 0 || i == start || r == 0) return ParseCellName(s, row, col);
    *row = static_cast<int>(r - 1);
    *col = c - 1;
    return true;
  }

  bool ReadRows(const pugi::xml_node& parent) {
    // row_ is a member, so a row without r at the start of one slice follows the last row of the
    // slice before.
    int& row = row_;
    for (pugi::xml_node r = parent.first_child(); r; r = r.next_sibling()) {
      if (!Is(r, "row")) continue;
      if (pugi::xml_attribute ra = Attr(r, "r")) {
        long long v = 0;
        if (!ParseInteger(ra.value(), &v) || v < 1 || v > kMaxRows)
          return Fail(error_, part_, std::string("行号超出范围：") + ra.value());
        row = static_cast<int>(v - 1);
      } else {
        // row_ starts at -1, so the first unnumbered row is row 0.
        if (++row >= kMaxRows) return Fail(error_, part_, "行号超出范围");
      }
      RowProps props;
      for (pugi::xml_attribute a = r.first_attribute(); a; a = a.next_attribute()) {
        std::string_view k = LocalName(a.name());
        if (k == "ht")
          props.height = a.as_double(0);
        else if (k == "hidden")
          props.hidden = AttrTrue(a);
        else if (k == "outlineLevel")
          props.outline = static_cast<uint8_t>(std::clamp(a.as_int(0), 0, 7));
        else if (k == "collapsed")
          props.collapsed = AttrTrue(a);
      }
      // The row's s is used only when customFormat is true.
      if (AttrTrue(Attr(r, "customFormat"))) props.style = StyleOf(Attr(r, "s"));
      // Heights outside 0 to 409.5 are treated as unset rather than refused.
      if (props.height < 0 || props.height > 409.5) props.height = 0;
      if (!(props == RowProps{})) sheet_.SetRowProperties(row, props);
      // Counting the c children first lets the row reserve its cell storage once.
      size_t cells = 0;
      for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) cells += Is(c, "c");
      if (cells) sheet_.ReserveCells(row, cells);
      // Reset for each row, so an unaddressed first cell is column 0 and each later cell follows
      // the one before.
      int col = -1;
      for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
        if (!Is(c, "c")) continue;
        if (!ReadCell(c, row, &col)) return false;
      }
    }
    return true;
  }

  bool ReadCell(const pugi::xml_node& c, int row, int* col) {
    int r = row;
    if (pugi::xml_attribute ref = Attr(c, "r")) {
      int cr = 0, cc = 0;
      if (!CellRefOf(ref.value(), &cr, &cc))
        return Fail(error_, part_, std::string("单元格地址无效或超出范围：") + ref.value());
      // An explicit cell reference also overrides the row number, for this cell only.
      r = cr;
      *col = cc;
    } else if (++*col >= kMaxColumns) {
      return Fail(error_, part_, "列号超出范围");
    }
    // The budget is shared by all sheets through cells_left and spent before the cell is created.
    if (*in_.cells_left == 0) return Fail(error_, part_, "单元格过多，拒绝打开");
    --*in_.cells_left;

    // A missing t attribute means a number.
    const char* type = "n";
    uint32_t style = 0;
    for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
      std::string_view k = LocalName(a.name());
      if (k == "t")
        type = a.value();
      else if (k == "s")
        style = StyleOf(a);
    }
    pugi::xml_node v, f, is;
    for (pugi::xml_node k = c.first_child(); k; k = k.next_sibling()) {
      std::string_view n = LocalName(k.name());
      if (n == "v")
        v = k;
      else if (n == "f")
        f = k;
      else if (n == "is")
        is = k;
    }
    // Every c element gets a cell, even one without a value, and all its fields are reset, so a
    // repeated reference keeps only the later content.
    Cell& cell = sheet_.At(r, *col);
    cell.style = style;
    cell.type = CellType::kEmpty;
    cell.number = 0;
    cell.text.clear();
    cell.formula.clear();
    std::string_view t = type;
    const char* value = v.text().get();
    if (t == "s") {
      long long i = -1;
      // An s cell without v stays empty; a v that is not an index into the shared strings fails
      // the read.
      if (v) {
        if (!ParseInteger(value, &i) || i < 0 || i >= static_cast<long long>(in_.strings->size()))
          return Fail(error_, part_, "共享字符串索引无效：" + CellName(r, *col));
        cell.type = CellType::kText;
        cell.text = (*in_.strings)[static_cast<size_t>(i)];
      }
    } else if (t == "inlineStr") {
      // Rich inline text under is wins; a bare v is accepted as well.
      if (is) {
        cell.type = CellType::kText;
        cell.text = RichText(is);
      } else if (v) {
        cell.type = CellType::kText;
        cell.text = DecodeEscapes(value);
      }
    } else if (t == "str") {
      if (v) {
        cell.type = CellType::kText;
        cell.text = DecodeEscapes(value);
      }
    } else if (t == "b") {
      if (v) {
        cell.type = CellType::kBoolean;
        // Only "1" and "true" count as true; any other value, "TRUE" included, reads as false.
        cell.number = (std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0) ? 1 : 0;
      }
    } else if (t == "e") {
      if (v) {
        cell.type = CellType::kError;
        cell.text = value;
      }
    } else if (t == "d") {
      // An empty value leaves the cell empty instead of failing.
      if (v && *value) {
        double serial = 0;
        if (!IsoDateSerial(value, &serial))
          return Fail(error_, part_, "日期值无效：" + CellName(r, *col));
        cell.type = CellType::kNumber;
        cell.number = serial;
      }
    } else {
      // Covers "n" and any unrecognised type.
      if (v && *value) {
        if (!ParseDouble(value, &cell.number))
          return Fail(error_, part_, "数值无效：" + CellName(r, *col));
        cell.type = CellType::kNumber;
      }
    }
    // The formula is read after the value, so a cached result stays in the cell beside its
    // formula.
    if (f) ReadFormula(f, r, *col, cell);
    return true;
  }

  void ReadFormula(const pugi::xml_node& f, int row, int col, Cell& cell) {
    std::string_view kind = Attr(f, "t").value();
    if (kind == "dataTable") return;  // a what-if table: only its values are kept
    std::string text = DecodeEscapes(f.text().get());
    // The defining cell has text and registers under si; a dependent has empty text and takes the
    // master's formula shifted by the distance, so a cell two rows below its master gets
    // OffsetFormula(text, 2, 0).
    if (kind == "shared") {
      pugi::xml_attribute si = Attr(f, "si");
      // A shared formula without si is ignored; the cell keeps only its value.
      if (!si) return;
      int id = si.as_int(-1);
      if (!text.empty()) {
        masters_[id] = {row, col, text};
      } else if (auto it = masters_.find(id); it != masters_.end()) {
        text = OffsetFormula(it->second.formula, row - it->second.row, col - it->second.col);
      }
    }
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    cell.formula = std::move(text);
    // Results are never empty (an empty reference gives 0): an empty cell has none cached.
    if (cell.HasFormula() && cell.type == CellType::kEmpty && in_.uncached)
      in_.uncached->push_back({sheet_index_, row, col});
  }

  // References to the caller's objects: the reader lives only for one ReadWorksheet call.
  const std::string& part_;
  const SheetInput& in_;
  Sheet& sheet_;
  std::string* error_;
  int sheet_index_;
  // Keyed by the si attribute; a later master with the same si replaces the earlier one.
  std::unordered_map<int, SharedMaster> masters_;
  int row_ = -1;  // the last row read; rows without a number follow it
};

}  // namespace

bool ReadWorksheet(std::string& data, const std::string& part, const SheetInput& input,
                   Sheet& sheet, std::string* error) {
  return SheetReader(part, input, sheet, error).Read(data);
}

}  // namespace mbtq::sheet::xlsx

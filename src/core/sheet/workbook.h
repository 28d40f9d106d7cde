// The workbook model: sheets of sparse cells with values, formulas and shared styles, sheet
// and row/column properties, merges, change notification with batches, and the hook into
// formula recalculation.
//
// For the formula engine:
// - A cell holds a value (empty, number, text, Boolean, error text such as "#REF!"), an
//   optional formula text stored WITHOUT the leading "=" (as in the file) and a style index.
// - Value edits (SetValue, SetFormula, ClearCell, ...) call Calculator::CellsChanged, once per
//   outermost Batch with every changed cell. SetCachedValue is the engine's way to store a
//   result: it keeps the formula and notifies listeners, but never calls the Calculator.
// - Row edits shift cells, merges and row properties, then call Calculator::RowsInserted/
//   RowsDeleted; the engine rewrites formula texts in all sheets (At()/ForEachCell give raw
//   access without notifications) and marks references into deleted rows "#REF!".
// - Without a Calculator attached, formula cells keep the cached values read from the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sheet/calc_hook.h"
#include "core/sheet/cell_address.h"
#include "core/sheet/style.h"

namespace mbtq::sheet {

enum class CellType : uint8_t { kEmpty, kNumber, kText, kBoolean, kError };

// A value without formula and style: what edits pass in and the engine stores as a result.
struct CellValue {
  CellType type = CellType::kEmpty;
  double number = 0;  // kNumber; kBoolean as 1 or 0
  std::string text;   // kText; kError: the code, e.g. "#DIV/0!"

  static CellValue Empty() { return {}; }
  static CellValue Number(double x) { return {CellType::kNumber, x, {}}; }
  static CellValue Text(std::string s) { return {CellType::kText, 0, std::move(s)}; }
  static CellValue Boolean(bool b) { return {CellType::kBoolean, b ? 1.0 : 0.0, {}}; }
  static CellValue Error(std::string code) { return {CellType::kError, 0, std::move(code)}; }
  bool boolean() const { return number != 0; }
  friend bool operator==(const CellValue&, const CellValue&) = default;
};

struct Cell {
  CellType type = CellType::kEmpty;
  uint32_t style = 0;
  double number = 0;
  std::string text;
  std::string formula;  // without "="; empty: no formula

  bool HasFormula() const { return !formula.empty(); }
  bool boolean() const { return number != 0; }
  // Stored but blank: no value and no formula (it may still carry a style).
  bool IsBlank() const { return type == CellType::kEmpty && formula.empty(); }
  CellValue value() const { return {type, number, text}; }
  void SetValue(CellValue v) {
    type = v.type;
    number = v.number;
    text = std::move(v.text);
  }
};

enum class SheetState : uint8_t { kVisible, kHidden, kVeryHidden };

// Sheet protection as the file has it. The option flags follow the file's meaning: true for
// sheet..scenarios and the format/insert/delete/sort/autoFilter/pivotTables options means the
// action is forbidden; true for select_locked_cells/select_unlocked_cells means selecting is
// forbidden too.
struct SheetProtection {
  bool enabled = false;
  bool objects = false;
  bool scenarios = false;
  bool format_cells = true;
  bool format_columns = true;
  bool format_rows = true;
  bool insert_columns = true;
  bool insert_rows = true;
  bool insert_hyperlinks = true;
  bool delete_columns = true;
  bool delete_rows = true;
  bool select_locked_cells = false;
  bool sort = true;
  bool auto_filter = true;
  bool pivot_tables = true;
  bool select_unlocked_cells = false;
  // Password: the legacy 16-bit hash ("password", hex) or the modern hash, kept as read.
  std::string password_hash;
  std::string algorithm_name;
  std::string hash_value;
  std::string salt_value;
  std::string spin_count;
  friend bool operator==(const SheetProtection&, const SheetProtection&) = default;
};

// The frozen part of a sheet: rows above / columns left of the split stay in view.
struct Pane {
  int frozen_rows = 0;
  int frozen_cols = 0;
  int top_row = 0;   // first row shown in the lower pane
  int left_col = 0;  // first column shown in the right pane
  friend bool operator==(const Pane&, const Pane&) = default;
};

// The sheet's sizes for rows and columns without sizes of their own, as <sheetFormatPr>.
struct SheetFormat {
  double default_row_height = 15;  // points
  double default_col_width = 0;    // characters, padding included; 0: from base_col_width
  double base_col_width = 8;       // digits of the default font
  // The element's other attributes (zeroHeight, outline levels, ...), kept as read.
  std::vector<std::pair<std::string, std::string>> attributes;
  friend bool operator==(const SheetFormat&, const SheetFormat&) = default;
};

struct RowProps {
  double height = 0;  // points; 0: default height
  bool hidden = false;
  uint8_t outline = 0;
  bool collapsed = false;
  uint32_t style = 0;  // row style (customFormat); 0: none
  friend bool operator==(const RowProps&, const RowProps&) = default;
};

// A run of columns sharing properties, as <col min max> in the file (0-based, inclusive).
struct ColumnRun {
  int first = 0;
  int last = 0;
  double width = 0;  // characters; 0: default width
  bool hidden = false;
  uint32_t style = 0;
  int outline = 0;
  bool collapsed = false;
  friend bool operator==(const ColumnRun&, const ColumnRun&) = default;
};

// What changed: a bounding rectangle on one sheet and the kinds of change.
struct ChangeRect {
  enum Kind : unsigned { kValues = 1, kStyles = 2, kStructure = 4, kSheet = 8 };
  int sheet = 0;
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  unsigned kinds = 0;
};
using ChangeListener = std::function<void(const ChangeRect&)>;

// A raw XML element we don't model, written back unchanged; `rank` places it among the
// element's siblings in the order the file format demands.
struct KeptXml {
  int rank = 0;
  std::string xml;
};

// A part we regenerate but don't fully model: the root element's attributes (namespace
// declarations, mc:Ignorable, ...) and the child elements we don't model.
struct KeptPartXml {
  std::vector<std::pair<std::string, std::string>> root_attributes;
  std::vector<KeptXml> elements;
};

// Package parts we don't model (theme, drawings, printer settings, ...), byte for byte.
struct KeptPart {
  std::string name;  // path inside the package, e.g. "xl/theme/theme1.xml"
  std::string data;
};

class Workbook;

class Sheet {
 public:
  Sheet(Workbook* book, std::string caption);
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  const std::string& caption() const { return caption_; }
  // Its tab position.
  int index() const;
  Workbook& workbook() const { return *book_; }

  SheetState state() const { return state_; }
  void SetState(SheetState state);
  const SheetProtection& protection() const { return protection_; }
  void SetProtection(const SheetProtection& protection);
  bool IsProtected() const { return protection_.enabled; }
  const Pane& pane() const { return pane_; }
  void SetPane(const Pane& pane);
  const SheetFormat& format() const { return format_; }
  void SetFormat(const SheetFormat& format);

  // --- cells (0-based) ---
  const Cell* Find(int row, int col) const;
  Cell* Find(int row, int col);
  // Raw access that creates the cell; no notification, no recalculation.
  Cell& At(int row, int col);
  // Room for `count` cells in `row`, so a reader filling it does not grow it step by step.
  void ReserveCells(int row, size_t count);

  // Value edits: notify listeners and the Calculator. Out-of-limits addresses are ignored.
  void SetValue(int row, int col, CellValue value);  // drops the formula
  void SetNumber(int row, int col, double x) { SetValue(row, col, CellValue::Number(x)); }
  void SetText(int row, int col, std::string s) {
    SetValue(row, col, CellValue::Text(std::move(s)));
  }
  void SetBoolean(int row, int col, bool b) { SetValue(row, col, CellValue::Boolean(b)); }
  // `formula` without "=" (a leading "=" is dropped); the cached value stays until the
  // engine stores a result. An empty formula drops the formula and keeps the value.
  void SetFormula(int row, int col, std::string formula);
  // The engine's result of a formula cell: listeners only.
  void SetCachedValue(int row, int col, CellValue value);
  // Drops value and formula, keeps the style.
  void ClearCell(int row, int col);

  // Style edits: listeners only.
  uint32_t StyleAt(int row, int col) const;
  const Style& CellStyle(int row, int col) const;
  void SetStyle(int row, int col, uint32_t style);
  // Every cell of `range` gets its style changed by `change` (each distinct source style
  // is derived once). Each position becomes a stored cell: meant for cell ranges, not for
  // whole columns.
  void ChangeStyle(const Range& range, const std::function<void(Style&)>& change);
  void SetLocked(const Range& range, bool locked);
  void SetFillColor(const Range& range, uint32_t rgb);  // solid fill, 0xRRGGBB
  void ClearFill(const Range& range);
  bool IsLocked(int row, int col) const;
  // 0xRRGGBB of a solid fill; false when the cell has none.
  bool FillColor(int row, int col, uint32_t* rgb) const;

  // Display text by the cell's number format; "" for blank cells.
  std::string DisplayText(int row, int col) const;
  // Numbers as "0.######", others as displayed.
  std::string PlainText(int row, int col) const;

  // Every stored cell, row-major (blank cells that only carry a style included).
  template <class F>
  void ForEachCell(F&& f) const {
    for (const Row& r : rows_)
      for (size_t i = 0; i < r.cols.size(); ++i) f(r.index, r.cols[i], r.cells[i]);
  }
  template <class F>
  void ForEachCell(F&& f) {
    for (Row& r : rows_)
      for (size_t i = 0; i < r.cols.size(); ++i) f(r.index, r.cols[i], r.cells[i]);
  }
  // Every stored row in order: f(row, const RowProps&, const std::vector<int32_t>& cols,
  // const std::vector<Cell>& cells) with columns ascending (a row may have no cells).
  template <class F>
  void ForEachRow(F&& f) const {
    for (const Row& r : rows_) f(r.index, r.props, r.cols, r.cells);
  }
  // Stored cells inside `range`, row-major.
  template <class F>
  void ForEachCellIn(const Range& range, F&& f) const {
    for (auto it = LowerRow(range.top); it != rows_.end() && it->index <= range.bottom; ++it)
      for (size_t i = LowerCol(*it, range.left); i < it->cols.size() && it->cols[i] <= range.right;
           ++i)
        f(it->index, it->cols[i], it->cells[i]);
  }
  size_t CellCount() const;
  // Bounding box of stored cells that hold a value or formula; invalid when none.
  Range UsedRange() const;
  // Bounding box of every stored cell, styled blanks included (the file's dimension).
  Range StoredRange() const;

  // --- rows and columns ---
  RowProps RowProperties(int row) const;
  void SetRowProperties(int row, const RowProps& props);
  bool IsRowHidden(int row) const { return RowProperties(row).hidden; }
  void SetRowHidden(int row, bool hidden);
  double RowHeight(int row) const { return RowProperties(row).height; }
  void SetRowHeight(int row, double height);

  const std::vector<ColumnRun>& columns() const { return columns_; }
  // The run holding `col`, or a default one.
  ColumnRun Column(int col) const;
  bool IsColumnHidden(int col) const { return Column(col).hidden; }
  double ColumnWidth(int col) const { return Column(col).width; }
  void SetColumnHidden(int first, int last, bool hidden);
  void SetColumnWidth(int first, int last, double width);
  // Replaces all column runs (sorted, non-overlapping after the call). For the reader.
  void SetColumns(std::vector<ColumnRun> runs);

  // --- merged ranges ---
  const std::vector<Range>& merges() const { return merges_; }
  // False when `range` overlaps an existing merge or is a single cell.
  bool AddMerge(const Range& range);
  bool RemoveMerge(const Range& range);
  // The merge holding the cell, or nullptr.
  const Range* MergeAt(int row, int col) const;
  // The top-left cell of the merge holding (row, col); the cell itself when not merged.
  CellRef MergeTopLeft(int row, int col) const;

  // --- row structure (cells, merges, row properties shift; then the Calculator) ---
  // False (nothing changed) for rows beyond the limits, a count below 1, or an insertion
  // that would push stored rows past the last row.
  bool InsertRows(int at, int count);
  bool DeleteRows(int at, int count);
  // Every cell of row `from` holding a value gives its value (a formula cell its current
  // value), its locked flag and its fill to the cell of row `to` in the same column; other
  // style parts of `to` stay.
  void CopyRow(int from, int to);

  // What the file had that we don't model, written back unchanged.
  KeptPartXml& kept() { return kept_; }
  const KeptPartXml& kept() const { return kept_; }
  // <sheetView> attributes other than those of the pane, kept as read.
  std::vector<std::pair<std::string, std::string>>& view_attributes() { return view_attrs_; }
  const std::vector<std::pair<std::string, std::string>>& view_attributes() const {
    return view_attrs_;
  }
  // Where the sheet lives in the package ("" for a new sheet).
  const std::string& part_name() const { return part_name_; }
  void set_part_name(std::string name) { part_name_ = std::move(name); }

 private:
  friend class Workbook;
  struct Row {
    int index = 0;
    RowProps props;
    std::vector<int32_t> cols;  // sorted
    std::vector<Cell> cells;    // parallel to cols
  };
  using RowIt = std::vector<Row>::const_iterator;
  RowIt LowerRow(int row) const;
  static size_t LowerCol(const Row& r, int col);
  Row& RowAt(int row);              // creates
  Cell& Written(int row, int col);  // At() for a value edit
  const Row* FindRow(int row) const;
  void ValuesChanged(int row, int col);
  void Notify(int top, int left, int bottom, int right, unsigned kinds);
  void ModifyColumns(int first, int last, const std::function<void(ColumnRun&)>& change);

  Workbook* book_;
  std::string caption_;
  SheetState state_ = SheetState::kVisible;
  SheetProtection protection_;
  Pane pane_;
  SheetFormat format_;
  std::vector<Row> rows_;  // sorted by index
  std::vector<ColumnRun> columns_;
  std::vector<Range> merges_;
  KeptPartXml kept_;
  std::vector<std::pair<std::string, std::string>> view_attrs_;
  std::string part_name_;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  Sheet& GetSheet(int index) { return *sheets_.at(index); }
  const Sheet& GetSheet(int index) const { return *sheets_.at(index); }
  // By caption, case-insensitively; nullptr when there is none.
  Sheet* FindSheet(std::string_view caption);
  const Sheet* FindSheet(std::string_view caption) const;
  int SheetIndex(std::string_view caption) const;  // -1 when none
  // Appends a sheet; nullptr with `error` when the caption is empty, too long (31), holds
  // one of []:*?/\ or is already taken.
  Sheet* AddSheet(std::string caption, std::string* error = nullptr);
  static bool ValidCaption(std::string_view caption, std::string* error);

  int active_sheet() const { return active_sheet_; }
  void SetActiveSheet(int index);

  StyleTable& styles() { return styles_; }
  const StyleTable& styles() const { return styles_; }

  // --- change notification ---
  int AddListener(ChangeListener listener);
  void RemoveListener(int id);
  // Nestable: notifications and Calculator calls are collected until the outermost end.
  void BeginBatch();
  void EndBatch();
  bool InBatch() const { return batch_depth_ > 0; }
  // Tells listeners (and, for kValues, the Calculator) about a raw edit made through At().
  void NotifyChanged(const ChangeRect& rect);

  // --- recalculation ---
  void SetCalculator(Calculator* calculator) { calculator_ = calculator; }
  Calculator* calculator() const { return calculator_; }
  // Recalculates every formula when a Calculator is attached.
  void RecalculateAll();

  // --- kept parts of the package ---
  std::vector<KeptPart>& kept_parts() { return kept_parts_; }
  const std::vector<KeptPart>& kept_parts() const { return kept_parts_; }
  // Raw parts of workbook.xml (definedNames, calcPr, ...) and styles.xml (dxfs, cellStyles,
  // ...) we don't model.
  KeptPartXml& kept_workbook() { return kept_workbook_; }
  const KeptPartXml& kept_workbook() const { return kept_workbook_; }
  KeptPartXml& kept_styles() { return kept_styles_; }
  const KeptPartXml& kept_styles() const { return kept_styles_; }
  // The workbook part's path in the package.
  const std::string& workbook_part() const { return workbook_part_; }
  void set_workbook_part(std::string name) { workbook_part_ = std::move(name); }

 private:
  friend class Sheet;
  void CellChanged(const CellRef& ref);
  void Collect(const ChangeRect& rect);  // listeners only
  void Deliver(const ChangeRect& rect);
  void Flush();

  std::vector<std::unique_ptr<Sheet>> sheets_;
  int active_sheet_ = 0;
  StyleTable styles_;
  Calculator* calculator_ = nullptr;

  std::vector<std::pair<int, ChangeListener>> listeners_;
  int next_listener_ = 1;
  int batch_depth_ = 0;
  std::vector<ChangeRect> pending_;  // at most one per sheet and kind set
  std::vector<CellRef> pending_cells_;

  std::vector<KeptPart> kept_parts_;
  KeptPartXml kept_workbook_;
  KeptPartXml kept_styles_;
  std::string workbook_part_ = "xl/workbook.xml";
};

// Opens a batch for its lifetime.
class Batch {
 public:
  explicit Batch(Workbook& book) : book_(book) { book_.BeginBatch(); }
  ~Batch() { book_.EndBatch(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

 private:
  Workbook& book_;
};

}  // namespace mbtq::sheet

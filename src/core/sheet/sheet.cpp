// Sheet: cells and their values, styles and texts, row properties.
#include <algorithm>

#include "core/sheet/workbook.h"

namespace mbtq::sheet {
namespace {

bool InLimits(int row, int col) {
  return row >= 0 && row < kMaxRows && col >= 0 && col < kMaxColumns;
}

}  // namespace

Sheet::Sheet(Workbook* book, std::string caption) : book_(book), caption_(std::move(caption)) {}

// Linear search of the book's sheet list by address; -1 when the sheet is not in its book. Notify
// and ValuesChanged call this on every change.
int Sheet::index() const {
  for (int i = 0; i < book_->SheetCount(); ++i)
    if (book_->sheets_[i].get() == this) return i;
  return -1;
}

void Sheet::SetState(SheetState state) {
  state_ = state;
  // Sheet-wide changes report an empty rectangle with the kSheet kind.
  Notify(0, 0, 0, 0, ChangeRect::kSheet);
}

void Sheet::SetProtection(const SheetProtection& protection) {
  protection_ = protection;
  Notify(0, 0, 0, 0, ChangeRect::kSheet);
}

void Sheet::SetPane(const Pane& pane) {
  pane_ = pane;
  Notify(0, 0, 0, 0, ChangeRect::kSheet);
}

void Sheet::SetFormat(const SheetFormat& format) {
  format_ = format;
  Notify(0, 0, 0, 0, ChangeRect::kSheet);
}

// rows_ stays sorted by ascending index with no two rows sharing one, so a binary search finds a
// row or the place it belongs.
Sheet::RowIt Sheet::LowerRow(int row) const {
  return std::lower_bound(rows_.begin(), rows_.end(), row,
                          [](const Row& r, int i) { return r.index < i; });
}

// A row's cols are sorted ascending and run parallel to its cells: cells[i] is the cell in column
// cols[i].
size_t Sheet::LowerCol(const Row& r, int col) {
  return std::lower_bound(r.cols.begin(), r.cols.end(), col) - r.cols.begin();
}

const Sheet::Row* Sheet::FindRow(int row) const {
  auto it = LowerRow(row);
  return it != rows_.end() && it->index == row ? &*it : nullptr;
}

Sheet::Row& Sheet::RowAt(int row) {
  // Turns the const iterator of LowerRow into a mutable one by its offset; inserting keeps the
  // order but may move the other rows, so references to them held across this call can dangle.
  auto it = rows_.begin() + (LowerRow(row) - rows_.cbegin());
  if (it != rows_.end() && it->index == row) return *it;
  Row r;
  r.index = row;
  return *rows_.insert(it, std::move(r));
}

const Cell* Sheet::Find(int row, int col) const {
  const Row* r = FindRow(row);
  if (!r) return nullptr;
  size_t i = LowerCol(*r, col);
  return i < r->cols.size() && r->cols[i] == col ? &r->cells[i] : nullptr;
}

Cell* Sheet::Find(int row, int col) {
  return const_cast<Cell*>(static_cast<const Sheet*>(this)->Find(row, col));
}

void Sheet::ReserveCells(int row, size_t count) {
  if (!InLimits(row, 0)) return;
  // The last row is checked first, so reserving for a row being appended skips the search; a
  // missing row is created.
  Row& r = !rows_.empty() && rows_.back().index == row ? rows_.back() : RowAt(row);
  count = std::min(count, static_cast<size_t>(kMaxColumns));
  r.cols.reserve(count);
  r.cells.reserve(count);
}

Cell& Sheet::At(int row, int col) {
  // Coordinates off the sheet get a per-thread throwaway cell, emptied on each such call, so
  // writes to it are lost and the sheet is unchanged.
  static thread_local Cell scratch;
  if (!InLimits(row, col)) {
    scratch = Cell{};
    return scratch;
  }
  // The reader appends in order: the last row and its end are the common case.
  Row* r;
  if (!rows_.empty() && rows_.back().index == row)
    r = &rows_.back();
  else
    r = &RowAt(row);
  // Appending past the last column needs no search; otherwise the column is found, or inserted at
  // its sorted place in both cols and cells.
  if (r->cols.empty() || r->cols.back() < col) {
    r->cols.push_back(col);
    r->cells.emplace_back();
    return r->cells.back();
  }
  size_t i = LowerCol(*r, col);
  if (i < r->cols.size() && r->cols[i] == col) return r->cells[i];
  r->cols.insert(r->cols.begin() + i, col);
  return *r->cells.emplace(r->cells.begin() + i);
}

void Sheet::Notify(int top, int left, int bottom, int right, unsigned kinds) {
  // The change is handed to the book tagged with this sheet's index.
  book_->Collect({index(), top, left, bottom, right, kinds});
}

void Sheet::ValuesChanged(int row, int col) { book_->CellChanged({index(), row, col}); }

Cell& Sheet::Written(int row, int col) {
  if (Cell* existing = Find(row, col)) return *existing;
  // A new cell takes the format its row or column gives it, as typing into it would.
  const uint32_t inherited = StyleAt(row, col);
  Cell& c = At(row, col);
  c.style = inherited;
  return c;
}

void Sheet::SetValue(int row, int col, CellValue value) {
  if (!InLimits(row, col)) return;
  Cell& c = Written(row, col);
  c.SetValue(std::move(value));
  // Storing a value makes the cell a constant: any formula is dropped.
  c.formula.clear();
  ValuesChanged(row, col);
}

void Sheet::SetFormula(int row, int col, std::string formula) {
  if (!InLimits(row, col)) return;
  // A leading '=' is stripped, so "=A1" and "A1" are stored alike; the cell's stored value is not
  // touched here.
  if (!formula.empty() && formula[0] == '=') formula.erase(0, 1);
  Written(row, col).formula = std::move(formula);
  ValuesChanged(row, col);
}

void Sheet::SetCachedValue(int row, int col, CellValue value) {
  if (!InLimits(row, col)) return;
  // Unlike SetValue, this keeps the formula, uses At so a new cell inherits no style, and only
  // notifies a value change instead of reporting a changed cell to the book.
  At(row, col).SetValue(std::move(value));
  Notify(row, col, row, col, ChangeRect::kValues);
}

void Sheet::ClearCell(int row, int col) {
  Cell* c = Find(row, col);
  // Missing or already blank cells change nothing; a cleared cell stays stored with its style.
  if (!c || c->IsBlank()) return;
  c->SetValue(CellValue::Empty());
  c->formula.clear();
  ValuesChanged(row, col);
}

uint32_t Sheet::StyleAt(int row, int col) const {
  const Cell* c = Find(row, col);
  if (c) return c->style;
  // Precedence: the cell's own style, then a non-zero row style, then the style of the column's
  // run.
  if (const Row* r = FindRow(row); r && r->props.style) return r->props.style;
  return Column(col).style;
}

const Style& Sheet::CellStyle(int row, int col) const {
  return book_->styles().Get(StyleAt(row, col));
}

void Sheet::SetStyle(int row, int col, uint32_t style) {
  if (!InLimits(row, col)) return;
  At(row, col).style = style;
  Notify(row, col, row, col, ChangeRect::kStyles);
}

void Sheet::ChangeStyle(const Range& range, const std::function<void(Style&)>& change) {
  // A range reaching past the sheet is ignored as a whole.
  if (!range.IsValid() || range.bottom >= kMaxRows || range.right >= kMaxColumns) return;
  // Caches each source style's result so every distinct style is derived once: 10,000 cells all of
  // style 0 cost one Derive call.
  std::vector<std::pair<uint32_t, uint32_t>> derived;  // source -> result
  auto map = [&](uint32_t from) {
    for (auto& [a, b] : derived)
      if (a == from) return b;
    uint32_t to = book_->styles().Derive(from, change);
    derived.emplace_back(from, to);
    return to;
  };
  for (int r = range.top; r <= range.bottom; ++r)
    for (int c = range.left; c <= range.right; ++c) {
      uint32_t from = StyleAt(r, c);
      // Every cell of the range is created, blank ones included, so the new style holds even where
      // no value is stored.
      At(r, c).style = map(from);
    }
  Notify(range.top, range.left, range.bottom, range.right, ChangeRect::kStyles);
}

void Sheet::SetLocked(const Range& range, bool locked) {
  ChangeStyle(range, [locked](Style& s) { s.locked = locked; });
}

void Sheet::SetFillColor(const Range& range, uint32_t rgb) {
  ChangeStyle(range, [rgb](Style& s) { s.fill = Fill::Solid(rgb); });
}

void Sheet::ClearFill(const Range& range) {
  ChangeStyle(range, [](Style& s) { s.fill = Fill{}; });
}

bool Sheet::IsLocked(int row, int col) const { return CellStyle(row, col).locked; }

bool Sheet::FillColor(int row, int col, uint32_t* rgb) const {
  const Fill& f = CellStyle(row, col).fill;
  if (!f.IsSolid()) return false;
  // A solid fill paints its foreground colour.
  *rgb = f.fg.IsSet() ? f.fg.ToRgb() : 0;
  return true;
}

size_t Sheet::CellCount() const {
  size_t n = 0;
  // Counts stored cells, blank ones included.
  for (const Row& r : rows_) n += r.cols.size();
  return n;
}

Range Sheet::UsedRange() const {
  Range used;
  for (const Row& r : rows_) {
    for (size_t i = 0; i < r.cols.size(); ++i) {
      // Blank cells, such as those ChangeStyle creates only to carry a style, do not widen the
      // used range.
      if (r.cells[i].IsBlank()) continue;
      used = used.Union({r.index, r.cols[i], r.index, r.cols[i]});
    }
  }
  return used;
}

Range Sheet::StoredRange() const {
  Range stored;
  for (const Row& r : rows_)
    if (!r.cols.empty()) stored = stored.Union({r.index, r.cols.front(), r.index, r.cols.back()});
  return stored;
}

RowProps Sheet::RowProperties(int row) const {
  const Row* r = FindRow(row);
  return r ? r->props : RowProps{};
}

void Sheet::SetRowProperties(int row, const RowProps& props) {
  if (row < 0 || row >= kMaxRows) return;
  // Default properties for a row that is not stored change nothing, so no empty row is created;
  // otherwise the row is created if needed.
  if (props == RowProps{} && !FindRow(row)) return;
  RowAt(row).props = props;
  Notify(row, 0, row, kMaxColumns - 1, ChangeRect::kStyles);
}

void Sheet::SetRowHidden(int row, bool hidden) {
  // Starts from the current properties, defaults for a row not stored, and changes only the hidden
  // flag.
  RowProps p = RowProperties(row);
  p.hidden = hidden;
  SetRowProperties(row, p);
}

void Sheet::SetRowHeight(int row, double height) {
  RowProps p = RowProperties(row);
  p.height = height;
  SetRowProperties(row, p);
}

}  // namespace mbtq::sheet

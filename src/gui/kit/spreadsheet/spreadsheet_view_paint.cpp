/*
 * Turns a workbook's styles into cached screen looks and paints one pane of a sheet with them.
 * StyleLooks builds one CellLook per style index on first use and keeps it until Reset.
 * SheetPainter::PaintPane drives each pass in order: it collects the shown rows and columns as
 * Lines, gathers the merged areas near the pane, then draws background, grid, fills and the locked
 * overlay, text, borders and selection. Later passes draw over earlier ones. PaintText,
 * PaintBorders and PaintSelection read rows_, cols_ and merges_, so they depend on PaintPane
 * having filled those first.
 */
#include "gui/kit/spreadsheet/spreadsheet_view_paint.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/sheet/format/number_format.h"
#include "gui/kit/qt_text.h"

namespace mbtq::gui {
namespace {

// Pixels kept clear on each side of cell text; they also count in the fit test for numbers and in
// the width that spilling text needs.
constexpr int kTextPad = 2;

// Unset and automatic colours give the caller's `automatic`, so text falls back to black and
// borders to black. Every other colour comes from the low 24 bits of ToRgb; no alpha is taken.
QColor ToQColor(const sheet::Color& c, const QColor& automatic) {
  using Kind = sheet::Color::Kind;
  if (!c.IsSet() || c.kind == Kind::kAuto) return automatic;
  // The legacy palette's two system entries: window text and window background.
  if (c.kind == Kind::kIndexed && c.index == 64) return automatic;
  if (c.kind == Kind::kIndexed && c.index == 65) return Qt::white;
  // For example, rgb 0x336699 gives red 0x33, green 0x66 and blue 0x99.
  uint32_t rgb = c.ToRgb();
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// An empty or "none" style leaves width 0, which HasBorder and PaintBorders read as no line. Any
// other name not listed below, "thin" included, stays a solid 1-pixel line.
CellLook::Side MakeSide(const sheet::BorderSide& s) {
  CellLook::Side out;
  const std::string& st = s.style;
  if (st.empty() || st == "none") return out;
  out.color = ToQColor(s.color, Qt::black);
  out.width = 1;
  if (st == "hair" || st == "dotted") {
    out.pen = Qt::DotLine;
  } else if (st == "dashed") {
    out.pen = Qt::DashLine;
  } else if (st == "dashDot") {
    out.pen = Qt::DashDotLine;
  } else if (st == "dashDotDot") {
    out.pen = Qt::DashDotDotLine;
  } else if (st == "medium") {
    out.width = 2;
  } else if (st == "mediumDashed") {
    out.width = 2;
    out.pen = Qt::DashLine;
  } else if (st == "mediumDashDot" || st == "slantDashDot") {
    out.width = 2;
    out.pen = Qt::DashDotLine;
  } else if (st == "mediumDashDotDot") {
    out.width = 2;
    out.pen = Qt::DashDotDotLine;
  } else if (st == "thick") {
    out.width = 3;
  } else if (st == "double") {
    // The width of 3 only marks the side as present and wide; DrawSide draws a double side as two
    // 1-pixel lines instead.
    out.width = 3;
    out.double_line = true;
  }
  return out;
}

// `*has_fill` is set on every path. An empty or "none" pattern returns the default brush with
// has_fill false. Pattern names not listed get Dense4Pattern. Only the foreground colour is used;
// the white already painted under the pane shows between the dots.
QBrush MakeFill(const sheet::Fill& fill, bool* has_fill) {
  *has_fill = false;
  if (fill.pattern.empty() || fill.pattern == "none") return {};
  *has_fill = true;
  QColor fg = ToQColor(fill.fg, Qt::black);
  if (fill.IsSolid()) return QBrush(fg);
  // Patterned fills: the pattern's density in the foreground colour.
  Qt::BrushStyle style = Qt::Dense4Pattern;
  if (fill.pattern == "darkGray")
    style = Qt::Dense3Pattern;
  else if (fill.pattern == "lightGray")
    style = Qt::Dense5Pattern;
  else if (fill.pattern == "gray125")
    style = Qt::Dense6Pattern;
  else if (fill.pattern == "gray0625")
    style = Qt::Dense7Pattern;
  return QBrush(fg, style);
}

// Points become pixels as size * dpi / 72, rounded and at least 1; 11 pt at 96 dpi gives 14.67, so
// 15 px. Any underline value other than "none" gives a single underline.
QFont MakeFont(const sheet::Font& f, double dpi) {
  QFont font(Q(f.name));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(f.size * dpi / 72.0))));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setStrikeOut(f.strike);
  font.setUnderline(!f.underline.empty() && f.underline != "none");
  return font;
}

// A double side is two 1-pixel lines one pixel either side of the given line: dx is set for a
// vertical line and dy for a horizontal one. Other sides use a flat cap, so thick or dashed lines
// do not run past their end points.
void DrawSide(QPainter& p, const CellLook::Side& s, int x1, int y1, int x2, int y2) {
  if (s.double_line) {
    p.setPen(QPen(s.color, 1));
    int dx = x1 == x2 ? 1 : 0, dy = y1 == y2 ? 1 : 0;
    p.drawLine(x1 - dx, y1 - dy, x2 - dx, y2 - dy);
    p.drawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    return;
  }
  p.setPen(QPen(s.color, s.width, s.pen, Qt::FlatCap));
  p.drawLine(x1, y1, x2, y2);
}

// Clamps in 64 bits before narrowing, so sheet positions beyond the int range cannot wrap around.
int Clamp(int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

// Missing and empty cells show nothing. The zero test applies only to number cells, so a text cell
// holding "0" is still shown.
QString ShownText(const sheet::Sheet& sheet, int row, int col, bool show_zero_values) {
  const sheet::Cell* cell = sheet.Find(row, col);
  if (!cell || cell->type == sheet::CellType::kEmpty) return {};
  if (!show_zero_values && cell->type == sheet::CellType::kNumber && cell->number == 0) return {};
  return Q(sheet::CellDisplayText(*cell, sheet.workbook().styles().Get(cell->style)));
}

// When the resolved family matches the requested one (ignoring case), the widest advance of '0' to
// '9' is measured. Otherwise the width is 0.47 of the pixel size; a 15 px font gives 7. Either way
// the result is held to 5..12.
int DigitWidthOf(const QFont& font) {
  int digit = 0;
  if (QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) == 0) {
    QFontMetrics fm(font);
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
  } else {
    digit = static_cast<int>(std::lround(font.pixelSize() * 0.47));
  }
  return std::clamp(digit, 5, 12);
}

// ---------------------------------------------------------------- StyleLooks

void StyleLooks::Reset(const sheet::StyleTable* styles, double dpi, int digit_width) {
  // Every cached look depends on the style table, dpi and digit width, so the cache is dropped.
  // The table is only pointed to and must outlive its use here.
  styles_ = styles;
  dpi_ = dpi;
  digit_width_ = digit_width;
  looks_.clear();
}

// An index past the table falls back to style 0; with no table the count is 1 and a default Style
// is used. Each look sits in its own unique_ptr, so growing the slot vector keeps earlier
// references valid until the next Reset.
const CellLook& StyleLooks::Get(uint32_t index) {
  size_t count = styles_ ? styles_->size() : 1;
  if (index >= count) index = 0;
  if (looks_.size() < count) looks_.resize(count);
  std::unique_ptr<CellLook>& slot = looks_[index];
  if (slot) return *slot;
  slot = std::make_unique<CellLook>();
  CellLook& look = *slot;
  sheet::Style style = styles_ ? styles_->Get(index) : sheet::Style{};
  look.font = MakeFont(style.font, dpi_);
  look.metrics = QFontMetrics(look.font);
  look.text_color = ToQColor(style.font.color, Qt::black);
  look.fill = MakeFill(style.fill, &look.has_fill);
  const sheet::Alignment& a = style.alignment;
  // Any other value, such as "general" or empty, leaves horizontal empty, and PaintText then
  // chooses by value type. "fill", "justify" and "distributed" are drawn left-aligned.
  if (a.horizontal == "left" || a.horizontal == "fill")
    look.horizontal = Qt::AlignLeft;
  else if (a.horizontal == "center" || a.horizontal == "centerContinuous")
    look.horizontal = Qt::AlignHCenter;
  else if (a.horizontal == "right")
    look.horizontal = Qt::AlignRight;
  else if (a.horizontal == "justify" || a.horizontal == "distributed")
    look.horizontal = Qt::AlignLeft;
  // Values not named keep the CellLook default of bottom alignment.
  if (a.vertical == "top")
    look.vertical = Qt::AlignTop;
  else if (a.vertical == "center" || a.vertical == "justify" || a.vertical == "distributed")
    look.vertical = Qt::AlignVCenter;
  look.wrap = a.wrap || a.horizontal == "justify" || a.horizontal == "distributed" ||
              a.vertical == "justify" || a.vertical == "distributed";
  // Each indent level is the digit width plus 2 pixels; level 2 with 7-pixel digits gives 18 px.
  look.indent = a.indent * (digit_width_ + 2);
  look.locked = style.locked;
  look.left = MakeSide(style.border.left);
  look.right = MakeSide(style.border.right);
  look.top = MakeSide(style.border.top);
  look.bottom = MakeSide(style.border.bottom);
  return look;
}

// Builds the style 0 look if it is not cached yet.
QFont StyleLooks::DefaultFont() { return Get(0).font; }

// Counts the slot vector's capacity plus the fixed size of each built CellLook; memory held inside
// QFont and QBrush is not counted.
size_t StyleLooks::Bytes() const {
  size_t n = looks_.capacity() * sizeof(looks_[0]);
  for (const auto& l : looks_)
    if (l) n += sizeof(CellLook);
  return n;
}

// ---------------------------------------------------------------- SheetPainter

SheetPainter::SheetPainter(const sheet::Sheet& sheet, const SheetGeometry& geometry,
                           StyleLooks& looks, const PaintOptions& options)
    : sheet_(sheet), geometry_(geometry), looks_(looks), options_(options) {}

// Starts at the pane's first row and column and steps with Shown, so hidden indices are skipped.
// It stops when Shown finds none (-1) or passes the pane's last index. Each Line's start is the
// pane offset plus the axis position.
void SheetPainter::CollectLines(const PaneLayout& pane) {
  rows_.clear();
  cols_.clear();
  const Axis& ra = geometry_.rows();
  const Axis& ca = geometry_.cols();
  for (int r = pane.first_row; r >= 0 && r <= pane.last_row; r = ra.Shown(r + 1, 1))
    rows_.push_back({r, pane.y0 + ra.Position(r), ra.Size(r)});
  for (int c = pane.first_col; c >= 0 && c <= pane.last_col; c = ca.Shown(c + 1, 1))
    cols_.push_back({c, pane.x0 + ca.Position(c), ca.Size(c)});
}

// Linear search, but only over the merges gathered for this pane.
const sheet::Range* SheetPainter::MergeOf(int row, int col) const {
  for (const sheet::Range* m : merges_)
    if (m->Contains(row, col)) return m;
  return nullptr;
}

// The end edges use the position of right+1 and bottom+1, so hidden rows or columns inside the
// area add no pixels.
QRect SheetPainter::MergeRect(const PaneLayout& pane, const sheet::Range& m) const {
  int64_t x1 = pane.x0 + geometry_.cols().Position(m.left);
  int64_t x2 = pane.x0 + geometry_.cols().Position(m.right + 1);
  int64_t y1 = pane.y0 + geometry_.rows().Position(m.top);
  int64_t y2 = pane.y0 + geometry_.rows().Position(m.bottom + 1);
  // Far-away corners are pulled in: the pane clips anyway and QRect is 32-bit.
  int l = Clamp(x1, pane.left - 4096, pane.right + 4096);
  int r = Clamp(x2, pane.left - 4096, pane.right + 4096);
  int t = Clamp(y1, pane.top - 4096, pane.bottom + 4096);
  int b = Clamp(y2, pane.top - 4096, pane.bottom + 4096);
  return QRect(l, t, r - l, b - t);
}

void SheetPainter::PaintPane(QPainter& p, const PaneLayout& pane, const SelectionMarks& sel) {
  CollectLines(pane);
  // With nothing shown it returns before save, so the pane is not even cleared to white.
  if (rows_.empty() || cols_.empty()) return;
  const QRect clip(pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top);
  p.save();
  p.setClipRect(clip);
  p.fillRect(clip, Qt::white);

  const sheet::Range shown{rows_.front().index, cols_.front().index, rows_.back().index,
                           cols_.back().index};
  // One row and column more before: the borders pass looks at them.
  const sheet::Range near{std::max(0, shown.top - 1), std::max(0, shown.left - 1), shown.bottom,
                          shown.right};
  merges_.clear();
  for (const sheet::Range& m : sheet_.merges())
    if (m.Intersects(near)) merges_.push_back(&m);

  // Looks are resolved once per shown cell into a grid of nr * nc pointers; they stay valid
  // because StyleLooks keeps each look at a fixed address.
  const size_t nr = rows_.size(), nc = cols_.size();
  std::vector<const CellLook*> looks(nr * nc);
  for (size_t i = 0; i < nr; ++i)
    for (size_t j = 0; j < nc; ++j)
      looks[i * nc + j] = &looks_.Get(sheet_.StyleAt(rows_[i].index, cols_[j].index));

  // Each grid line sits on the last pixel of its row or column, start + size - 1; a row at y 40
  // with height 20 gets its line at 59. Fills drawn afterwards cover the lines of filled cells.
  if (options_.show_grid) {
    p.setPen(options_.grid_color);
    for (const Line& r : rows_) {
      int y = static_cast<int>(r.start + r.size - 1);
      p.drawLine(clip.left(), y, clip.right(), y);
    }
    for (const Line& c : cols_) {
      int x = static_cast<int>(c.start + c.size - 1);
      p.drawLine(x, clip.top(), x, clip.bottom());
    }
  }

  // Fills and the locked overlay of single cells, then of merged areas.
  for (size_t i = 0; i < nr; ++i) {
    for (size_t j = 0; j < nc; ++j) {
      const CellLook* look = looks[i * nc + j];
      bool overlay = options_.overlay_locked && look->locked;
      if (!look->has_fill && !overlay) continue;
      // Cells inside a merged area are skipped here; the loop below fills the area as a whole.
      if (!merges_.empty() && MergeOf(rows_[i].index, cols_[j].index)) continue;
      QRect cell(static_cast<int>(cols_[j].start), static_cast<int>(rows_[i].start), cols_[j].size,
                 rows_[i].size);
      if (look->has_fill) p.fillRect(cell, look->fill);
      if (overlay) p.fillRect(cell, options_.locked_overlay);
    }
  }
  // A merge takes the style of its top-left cell. Without a fill, the area is whitened except its
  // last column and row of pixels, which erases inner grid lines but keeps the outer right and
  // bottom ones.
  for (const sheet::Range* m : merges_) {
    QRect area = MergeRect(pane, *m);
    const CellLook& look = looks_.Get(sheet_.StyleAt(m->top, m->left));
    if (look.has_fill)
      p.fillRect(area, look.fill);
    else
      p.fillRect(area.adjusted(0, 0, -1, -1), Qt::white);  // no grid inside the area
    if (options_.overlay_locked && look.locked) p.fillRect(area, options_.locked_overlay);
  }

  // Text of single cells: only stored cells are visited.
  const sheet::Range text_range{shown.top, shown.left, shown.bottom, shown.right};
  // The row cursor only moves forward, so it finds rows only when cells arrive in ascending row
  // order.
  size_t i = 0;
  sheet_.ForEachCellIn(text_range, [&](int row, int col, const sheet::Cell& cell) {
    if (cell.type == sheet::CellType::kEmpty) return;
    while (i < nr && rows_[i].index < row) ++i;
    if (i >= nr || rows_[i].index != row) return;  // hidden row
    // Binary search works because cols_ is ascending by index.
    auto it = std::lower_bound(cols_.begin(), cols_.end(), col,
                               [](const Line& l, int c) { return l.index < c; });
    if (it == cols_.end() || it->index != col) return;  // hidden column
    if (!merges_.empty() && MergeOf(row, col)) return;
    size_t j = static_cast<size_t>(it - cols_.begin());
    QRect rect(static_cast<int>(it->start), static_cast<int>(rows_[i].start), it->size,
               rows_[i].size);
    PaintText(p, pane, row, col, rect, clip, i, j);
  });
  // Merged text gets nr and nc as its positions; these fail PaintText's bounds test, so merged
  // text never spills.
  for (const sheet::Range* m : merges_) {
    const sheet::Cell* cell = sheet_.Find(m->top, m->left);
    if (!cell || cell->type == sheet::CellType::kEmpty) continue;
    PaintText(p, pane, m->top, m->left, MergeRect(pane, *m), clip, nr, nc);
  }

  // The pane clip is set again because PaintText narrowed it to each text's area.
  p.setClipRect(clip);
  PaintBorders(p, pane);
  PaintSelection(p, pane, sel);
  p.restore();
}

// `row_pos`/`col_pos` locate the cell among the shown lines for text that spills into
// empty neighbours; merged areas pass the line counts (no spilling).
void SheetPainter::PaintText(QPainter& p, const PaneLayout&, int row, int col, const QRect& cell,
                             const QRect& clip, size_t row_pos, size_t col_pos) {
  QString text = ShownText(sheet_, row, col, options_.show_zero_values);
  if (text.isEmpty()) return;
  const sheet::Cell* c = sheet_.Find(row, col);
  const CellLook& look = looks_.Get(sheet_.StyleAt(row, col));
  const bool number = c && c->type == sheet::CellType::kNumber;
  Qt::Alignment h = look.horizontal;
  // With no alignment of its own, a number goes right, text goes left and any other value type is
  // centred.
  if (!h) {
    h = number                                   ? Qt::AlignRight
        : c && c->type == sheet::CellType::kText ? Qt::AlignLeft
                                                 : Qt::AlignHCenter;
  }
  const QFontMetrics& fm = look.metrics;
  QRect area = cell;
  // Room for text inside the cell: a 64 px cell without indent leaves 60 px. If '#' is 7 px wide,
  // an overlong number shows 60 / 7 = 8 marks.
  const int inner = cell.width() - 2 * kTextPad - look.indent;
  if (!look.wrap && number && fm.horizontalAdvance(text) > inner) {
    // A number that does not fit is never cut: the cell shows "#" marks instead.
    text = QString(std::max(1, inner / std::max(1, fm.horizontalAdvance(QLatin1Char('#')))),
                   QLatin1Char('#'));
  } else if (!look.wrap && !number && row_pos < rows_.size() && col_pos < cols_.size() &&
             (h == Qt::AlignLeft || h == Qt::AlignRight)) {
    // Text spills into empty neighbours on the side it runs to.
    const int needed = fm.horizontalAdvance(text) + 2 * kTextPad + look.indent;
    // Grows the area one shown column at a time toward the side the text runs to. It stops once
    // the text fits, at a non-empty or merged neighbour, or at the pane's first or last shown
    // column.
    const int step = h == Qt::AlignLeft ? 1 : -1;
    int64_t k = static_cast<int64_t>(col_pos) + step;
    while (area.width() < needed && k >= 0 && k < static_cast<int64_t>(cols_.size())) {
      const Line& next = cols_[static_cast<size_t>(k)];
      const sheet::Cell* n = sheet_.Find(row, next.index);
      if ((n && n->type != sheet::CellType::kEmpty) || MergeOf(row, next.index)) break;
      // The grid line between the two cells goes under the text.
      const Line& prev = cols_[static_cast<size_t>(step > 0 ? k - 1 : k)];
      const CellLook& under = looks_.Get(sheet_.StyleAt(row, prev.index));
      if (options_.show_grid && !under.has_fill) {
        // The patch is one pixel wide and leaves the bottom pixel alone, so the horizontal grid
        // line is kept. Filled cells need no patch because their fill already covers their grid
        // line.
        QRect line(static_cast<int>(prev.start + prev.size - 1), cell.top(), 1, cell.height() - 1);
        p.fillRect(line, Qt::white);
        if (options_.overlay_locked && under.locked) p.fillRect(line, options_.locked_overlay);
      }
      if (step > 0)
        area.setRight(static_cast<int>(next.start + next.size - 1));
      else
        area.setLeft(static_cast<int>(next.start));
      k += step;
    }
  }
  // Two pixels of padding on the left and three on the right, one of them for the grid line, plus
  // one pixel at the top and bottom.
  QRect inside = area.adjusted(kTextPad, 1, -kTextPad - 1, -1);
  if (h == Qt::AlignLeft) inside.setLeft(inside.left() + look.indent);
  if (h == Qt::AlignRight) inside.setRight(inside.right() - look.indent);
  int flags = static_cast<int>(h | look.vertical);
  flags |= look.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
  // Clipping to the grown area within the pane keeps text from running past where spilling
  // stopped; text that does not spill stays inside its own cell.
  p.setClipRect(area.intersected(clip));
  // Font and pen are changed only when they differ, to spare state changes on the painter.
  if (p.font() != look.font) p.setFont(look.font);
  if (p.pen().color() != look.text_color) p.setPen(look.text_color);
  p.drawText(inside, flags, text);
}

// Each cell draws its own sides. Left and top go one pixel before the cell, on the previous cell's
// grid pixel; right and bottom go on the cell's own last pixel. Inside a merge, only the sides on
// the area's outer edge are drawn.
void SheetPainter::PaintBorders(QPainter& p, const PaneLayout& pane) {
  // The row and column before the pane draw their bottom and right lines on its edge.
  std::vector<Line> rows = rows_, cols = cols_;
  const Axis& ra = geometry_.rows();
  const Axis& ca = geometry_.cols();
  // The previous shown row or column is added, when there is one, so its bottom or right side
  // still lands on the pane's first pixel line.
  if (int r = ra.Shown(rows.front().index - 1, -1); r >= 0)
    rows.insert(rows.begin(), {r, pane.y0 + ra.Position(r), ra.Size(r)});
  if (int c = ca.Shown(cols.front().index - 1, -1); c >= 0)
    cols.insert(cols.begin(), {c, pane.x0 + ca.Position(c), ca.Size(c)});
  for (const Line& r : rows) {
    for (const Line& c : cols) {
      const CellLook& look = looks_.Get(sheet_.StyleAt(r.index, c.index));
      if (!look.HasBorder()) continue;
      const sheet::Range* m = merges_.empty() ? nullptr : MergeOf(r.index, c.index);
      const int x = static_cast<int>(c.start), y = static_cast<int>(r.start);
      const int x2 = x + c.size - 1, y2 = y + r.size - 1;
      if (look.left.width && (!m || c.index == m->left))
        DrawSide(p, look.left, x - 1, y - 1, x - 1, y2);
      if (look.right.width && (!m || c.index == m->right))
        DrawSide(p, look.right, x2, y - 1, x2, y2);
      if (look.top.width && (!m || r.index == m->top))
        DrawSide(p, look.top, x - 1, y - 1, x2, y - 1);
      if (look.bottom.width && (!m || r.index == m->bottom))
        DrawSide(p, look.bottom, x - 1, y2, x2, y2);
    }
  }
}

// Fills the selected range, minus the active cell or its merged area, with the translucent fill. A
// 2-pixel frame goes round the range and a 1-pixel frame round the active cell. Without focus the
// frame colour's alpha drops to 150.
void SheetPainter::PaintSelection(QPainter& p, const PaneLayout& pane, const SelectionMarks& s) {
  if (!s.range.IsValid()) return;
  const sheet::Range shown{rows_.front().index, cols_.front().index, rows_.back().index,
                           cols_.back().index};
  sheet::Range active{s.active_row, s.active_col, s.active_row, s.active_col};
  if (const sheet::Range* m = sheet_.MergeAt(s.active_row, s.active_col)) active = *m;
  QRect whole = MergeRect(pane, s.range);
  // A selection that is only the active cell, or its merge, gets no fill, just the frame.
  if (s.range.Intersects(shown) && s.range != active) {
    QRegion fill(whole);
    if (active.Intersects(shown)) fill -= MergeRect(pane, active);
    p.save();
    p.setClipRegion(fill, Qt::IntersectClip);
    p.fillRect(whole, options_.selection_fill);
    p.restore();
  }
  QColor frame = options_.selection_frame;
  if (!options_.has_focus) frame.setAlpha(150);
  p.setPen(QPen(frame, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::NoBrush);
  if (s.range.Intersects(shown)) p.drawRect(whole.adjusted(0, 0, -1, -1));
  if (s.range != active && active.Intersects(shown)) {
    p.setPen(QPen(frame, 1));
    p.drawRect(MergeRect(pane, active).adjusted(0, 0, -1, -1));
  }
}

}  // namespace mbtq::gui

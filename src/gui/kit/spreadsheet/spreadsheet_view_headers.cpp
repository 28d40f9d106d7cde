/*
 * Sizes and paints the row and column headers, the corner and the frozen-pane lines, and maps
 * header clicks to selections. Headers are painted per strip: the panes of the layout's first row
 * band give the column strips, and those of the first column band give the row strips. Each strip
 * has its own clip and origin, so frozen and scrolled parts draw independently. HitHeaders
 * classifies a press, and HeaderSelection turns the press and the current drag end into whole
 * rows, whole columns or the whole sheet.
 */
#include "gui/kit/spreadsheet/spreadsheet_view_headers.h"
#include "gui/kit/qt_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <string>

namespace mbtq::gui {
namespace {

// One span of a header, with the first and last index it shows.
struct Strip {
  int lo, hi;      // viewport pixels
  int64_t origin;  // viewport pixel of index 0
  int first, last;
};

// The distinct column strips (panes of the first row band) or row strips (panes of the first
// column band) of the layout.
std::vector<Strip> Strips(const ScreenLayout& layout, bool columns) {
  std::vector<Strip> out;
  const auto& panes = layout.panes();
  if (panes.empty()) return out;
  // Only panes sharing the first pane's top edge (for columns) or left edge (for rows) are kept,
  // so with frozen panes each column or row range is taken once, not once per pane row or column.
  int edge = columns ? panes.front().top : panes.front().left;
  for (const PaneLayout& p : panes) {
    if ((columns ? p.top : p.left) != edge) continue;
    if (columns)
      out.push_back({p.left, p.right, p.x0, p.first_col, p.last_col});
    else
      out.push_back({p.top, p.bottom, p.y0, p.first_row, p.last_row});
  }
  return out;
}

}  // namespace

int RowHeaderWidth(const QFont& font, int rows) {
  QFontMetrics fm(font);
  // The width fits the digit count of the largest row number: for 1048576 rows that is seven zeros
  // plus 12 pixels, with 26 pixels as the floor.
  int digits = static_cast<int>(std::to_string(std::max(rows, 1)).size());
  return std::max(26, fm.horizontalAdvance(QString(digits, QLatin1Char('0'))) + 12);
}

int ColumnHeaderHeight(const QFont& font) { return std::max(22, QFontMetrics(font).height() + 6); }

void PaintHeaders(QPainter& p, const ScreenLayout& layout, const SheetGeometry& geometry,
                  const sheet::Range& sel, const HeaderLook& look) {
  const int hw = layout.header_width(), hh = layout.header_height();
  if (hw <= 0 && hh <= 0) return;
  p.save();
  p.setFont(look.font);
  // Whole rows are selected when the selection spans every column, and whole columns when it spans
  // every row. Their headers get the lighter mark colour instead of the plain selected colour.
  const bool whole_rows = sel.left == 0 && sel.right >= sheet::kMaxColumns - 1;
  const bool whole_cols = sel.top == 0 && sel.bottom >= sheet::kMaxRows - 1;

  for (const Strip& s : Strips(layout, true)) {
    p.save();
    p.setClipRect(QRect(s.lo, 0, s.hi - s.lo, hh));
    p.fillRect(QRect(s.lo, 0, s.hi - s.lo, hh), look.background);
    // The loop steps with Shown, which skips hidden columns; Shown returns -1 past the last
    // column, and that ends the loop.
    for (int c = s.first; c >= 0 && c <= s.last; c = geometry.cols().Shown(c + 1, 1)) {
      int x = static_cast<int>(s.origin + geometry.cols().Position(c));
      int w = geometry.cols().Size(c);
      QRect cell(x, 0, w, hh);
      bool selected = sel.IsValid() && c >= sel.left && c <= sel.right;
      if (selected) p.fillRect(cell, whole_cols ? look.mark.lighter(170) : look.selected);
      p.setPen(look.line);
      p.drawLine(x + w - 1, 0, x + w - 1, hh - 1);
      p.setPen(look.text);
      p.drawText(cell.adjusted(0, 0, -1, -1), Qt::AlignCenter, Q(sheet::ColumnName(c)));
      // A 2-pixel bar in the mark colour along the edge that faces the cells.
      if (selected) p.fillRect(QRect(x, hh - 2, w, 2), look.mark);
    }
    p.restore();
  }
  for (const Strip& s : Strips(layout, false)) {
    p.save();
    p.setClipRect(QRect(0, s.lo, hw, s.hi - s.lo));
    p.fillRect(QRect(0, s.lo, hw, s.hi - s.lo), look.background);
    for (int r = s.first; r >= 0 && r <= s.last; r = geometry.rows().Shown(r + 1, 1)) {
      int y = static_cast<int>(s.origin + geometry.rows().Position(r));
      int h = geometry.rows().Size(r);
      QRect cell(0, y, hw, h);
      bool selected = sel.IsValid() && r >= sel.top && r <= sel.bottom;
      if (selected) p.fillRect(cell, whole_rows ? look.mark.lighter(170) : look.selected);
      p.setPen(look.line);
      p.drawLine(0, y + h - 1, hw - 1, y + h - 1);
      p.setPen(look.text);
      p.drawText(cell.adjusted(0, 0, -4, -1), Qt::AlignVCenter | Qt::AlignRight,
                 QString::number(r + 1));
      if (selected) p.fillRect(QRect(hw - 2, y, 2, h), look.mark);
    }
    p.restore();
  }
  // Corner and the lines that close the headers off from the cells.
  p.fillRect(QRect(0, 0, hw, hh), look.background);
  p.setPen(look.line);
  p.drawLine(0, hh - 1, layout.width() - 1, hh - 1);
  p.drawLine(hw - 1, 0, hw - 1, layout.height() - 1);
  p.setBrush(look.line);
  p.setPen(Qt::NoPen);
  // A small triangle in the corner, sized by half the smaller header dimension: with hw=40 and
  // hh=22, t=11 and the points are (36,18), (36,11) and (29,18).
  const int t = std::min(hw, hh) / 2;
  const QPoint corner[] = {QPoint(hw - 4, hh - 4), QPoint(hw - 4, hh - 4 - t + 4),
                           QPoint(hw - 4 - t + 4, hh - 4)};
  p.drawPolygon(corner, 3);
  p.restore();
}

void PaintFrozenLines(QPainter& p, const ScreenLayout& layout, const SheetGeometry& geometry,
                      const HeaderLook& look) {
  p.save();
  p.setPen(QPen(look.frozen_line, 1));
  if (geometry.frozen_rows() > 0) {
    // frozen_bottom() is the first pixel below the frozen rows, so the line is drawn on the last
    // pixel of the frozen part.
    int y = layout.frozen_bottom() - 1;
    p.drawLine(0, y, layout.width() - 1, y);
  }
  if (geometry.frozen_cols() > 0) {
    int x = layout.frozen_right() - 1;
    p.drawLine(x, 0, x, layout.height() - 1);
  }
  p.restore();
}

HeaderHit HitHeaders(const ScreenLayout& layout, QPoint pos) {
  HeaderHit hit;
  const bool in_cols = pos.y() >= 0 && pos.y() < layout.header_height();
  const bool in_rows = pos.x() >= 0 && pos.x() < layout.header_width();
  // A point inside both header bands is the corner.
  if (in_cols && in_rows) {
    hit.kind = HeaderHit::kCorner;
  } else if (in_cols) {
    // A point beyond the last shown column leaves the index at -1 and the kind at kNone.
    hit.index = layout.ColumnAtX(pos.x());
    if (hit.index >= 0) hit.kind = HeaderHit::kColumn;
  } else if (in_rows) {
    hit.index = layout.RowAtY(pos.y());
    if (hit.index >= 0) hit.kind = HeaderHit::kRow;
  }
  return hit;
}

sheet::Range HeaderSelection(const HeaderHit& from, const HeaderHit& to) {
  // The two ends can be in either order, and only from.kind decides the shape; the corner ignores
  // both indices.
  const int lo = std::min(from.index, to.index), hi = std::max(from.index, to.index);
  switch (from.kind) {
    case HeaderHit::kColumn:
      return {0, lo, sheet::kMaxRows - 1, hi};
    case HeaderHit::kRow:
      return {lo, 0, hi, sheet::kMaxColumns - 1};
    case HeaderHit::kCorner:
      return {0, 0, sheet::kMaxRows - 1, sheet::kMaxColumns - 1};
    default:
      return {};
  }
}

}  // namespace mbtq::gui

// The row and column headers of the spreadsheet view: their sizes, painting (with the
// selected rows and columns marked) and what a click on them selects.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>

#include "core/sheet/cell_address.h"
#include "gui/kit/spreadsheet/spreadsheet_view_model.h"

class QPainter;

namespace mbtq::gui {

struct HeaderLook {
  QFont font;
  QColor background{240, 240, 240};
  QColor selected{212, 221, 234};
  QColor line{200, 200, 200};
  QColor text{60, 60, 60};
  QColor mark{0, 102, 204};  // the edge next to the selected part
  QColor frozen_line{153, 180, 209};
};

// Wide enough for the largest row number up to `rows`, never narrower than 26 pixels.
int RowHeaderWidth(const QFont& font, int rows);
// Never lower than 22 pixels.
int ColumnHeaderHeight(const QFont& font);

// Paints both headers and the corner of `layout` for `geometry`, marking `selection`.
void PaintHeaders(QPainter& painter, const ScreenLayout& layout, const SheetGeometry& geometry,
                  const sheet::Range& selection, const HeaderLook& look);
// The lines between the frozen and the scrolled part.
void PaintFrozenLines(QPainter& painter, const ScreenLayout& layout, const SheetGeometry& geometry,
                      const HeaderLook& look);

// What a press at a viewport point means for the headers.
struct HeaderHit {
  enum Kind { kNone, kCorner, kColumn, kRow } kind = kNone;
  int index = -1;  // the column or row
};
HeaderHit HitHeaders(const ScreenLayout& layout, QPoint pos);
// The whole rows or columns between two header hits of the same kind (all cells for the
// corner).
sheet::Range HeaderSelection(const HeaderHit& from, const HeaderHit& to);

}  // namespace mbtq::gui

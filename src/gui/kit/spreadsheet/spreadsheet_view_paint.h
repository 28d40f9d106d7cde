// Painting the cells of one pane of the spreadsheet view: fills, grid lines, merged areas,
// text by style and number format, borders, the locked-cell overlay and the selection.
// Only the rows and columns the pane shows are read from the sheet.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/sheet/style.h"
#include "core/sheet/workbook.h"
#include "gui/kit/spreadsheet/spreadsheet_view_model.h"

class QPainter;

namespace mbtq::gui {

// The text a cell shows: its display text by number format, or nothing for a zero number
// when zero values are not shown.
QString ShownText(const sheet::Sheet& sheet, int row, int col, bool show_zero_values);

// The widest digit of `font` in pixels, which column widths count in. A font this machine
// lacks is drawn with a substitute of other proportions: then the font's nominal digit width
// (a little under half its pixel size) keeps the columns as the file's author saw them.
int DigitWidthOf(const QFont& font);

// One style index as the screen needs it, resolved once.
struct CellLook {
  struct Side {
    int width = 0;  // pixels; 0: no line
    Qt::PenStyle pen = Qt::SolidLine;
    bool double_line = false;
    QColor color;
  };
  QFont font;
  QFontMetrics metrics{QFont()};
  QColor text_color;
  bool has_fill = false;
  QBrush fill;
  Qt::Alignment horizontal;  // empty: by value type (numbers right, text left)
  Qt::Alignment vertical = Qt::AlignBottom;
  bool wrap = false;
  int indent = 0;  // pixels
  bool locked = true;
  Side left, right, top, bottom;
  bool HasBorder() const { return left.width || right.width || top.width || bottom.width; }
};

// CellLook per style index of one workbook, made on first use.
class StyleLooks {
 public:
  // `dpi` turns font points into pixels; `digit_width` sizes indents.
  void Reset(const sheet::StyleTable* styles, double dpi, int digit_width);
  const CellLook& Get(uint32_t index);
  // The workbook's default font (style 0) as a QFont.
  QFont DefaultFont();
  size_t Bytes() const;

 private:
  const sheet::StyleTable* styles_ = nullptr;
  double dpi_ = 96;
  int digit_width_ = 7;
  std::vector<std::unique_ptr<CellLook>> looks_;
};

struct PaintOptions {
  bool show_zero_values = true;
  bool show_grid = true;
  bool overlay_locked = false;  // the sheet is protected
  bool has_focus = false;
  QColor grid_color{218, 220, 224};
  QColor locked_overlay{40, 48, 64, 38};
  QColor selection_fill{0, 120, 215, 40};
  QColor selection_frame{0, 102, 204};
};

// What is selected on the sheet being painted.
struct SelectionMarks {
  sheet::Range range;
  int active_row = 0;
  int active_col = 0;
};

class SheetPainter {
 public:
  SheetPainter(const sheet::Sheet& sheet, const SheetGeometry& geometry, StyleLooks& looks,
               const PaintOptions& options);

  void PaintPane(QPainter& painter, const PaneLayout& pane, const SelectionMarks& selection);

 private:
  struct Line {
    int index;
    int64_t start;  // viewport pixel
    int size;
  };
  void CollectLines(const PaneLayout& pane);
  const sheet::Range* MergeOf(int row, int col) const;
  QRect MergeRect(const PaneLayout& pane, const sheet::Range& m) const;
  void PaintText(QPainter& painter, const PaneLayout& pane, int row, int col, const QRect& cell,
                 const QRect& overflow_limit, size_t row_pos, size_t col_pos);
  void PaintBorders(QPainter& painter, const PaneLayout& pane);
  void PaintSelection(QPainter& painter, const PaneLayout& pane, const SelectionMarks& s);

  const sheet::Sheet& sheet_;
  const SheetGeometry& geometry_;
  StyleLooks& looks_;
  const PaintOptions& options_;
  std::vector<Line> rows_;
  std::vector<Line> cols_;
  std::vector<const sheet::Range*> merges_;  // those meeting the pane
};

}  // namespace mbtq::gui

// The spreadsheet view's picture of one sheet: pixel sizes and positions of rows and columns
// (hidden ones have no size), the frozen part and the scrolled part, and hit tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/sheet/workbook.h"

namespace mbtq::gui {

// Excel's column width in characters (as the file stores it, padding included) in pixels for
// a font whose widest digit is `digit_width` pixels.
int ColumnWidthToPixels(double width, int digit_width);
// The width of a column without a width of its own, from the sheet's base width in digits.
int DefaultColumnPixels(double base_digits, int digit_width);
// A row height in points in pixels at `dpi`.
int PointsToPixels(double points, double dpi);

// Pixel sizes along rows or columns: one default size and runs of indices that differ from
// it (a hidden index has size 0), with running sums so that positions and hit tests stay
// logarithmic however long the sheet is.
class Axis {
 public:
  // Drops the runs. `limit` is one past the last index (the sheet limit).
  void Reset(int default_size, int limit);
  // Runs must come in ascending order without overlap; equal neighbours are joined.
  void Add(int first, int last, int size);

  int default_size() const { return default_size_; }
  int limit() const { return limit_; }
  int Size(int index) const;
  bool IsHidden(int index) const { return Size(index) == 0; }
  // Pixels from the start of index 0 to the start of `index` (index may equal limit()).
  int64_t Position(int index) const;
  // The shown index whose span holds `pos` (pixels from the start of index 0); the last
  // shown index when `pos` lies beyond, the first when before.
  int IndexAt(int64_t pos) const;
  // The nearest shown index from `index` on in direction `step` (+1 or -1), `index` itself
  // when shown; -1 when there is none.
  int Shown(int index, int step) const;
  // Memory held, for the benchmark.
  size_t Bytes() const;

 private:
  int RunBefore(int index) const;  // last run starting at or before index, or -1

  int default_size_ = 20;
  int limit_ = 0;
  std::vector<int32_t> first_;
  std::vector<int32_t> last_;
  std::vector<int32_t> size_;
  std::vector<int64_t> excess_;  // sum of (size - default) over the runs before
};

// Unit conversion of one screen.
struct ViewMetrics {
  double dpi = 96;
  int digit_width = 7;  // widest digit of the workbook's default font, pixels
};

// Rows and columns of one sheet in pixels, plus how far the sheet reaches.
class SheetGeometry {
 public:
  void Build(const sheet::Sheet& sheet, const ViewMetrics& metrics);

  const Axis& rows() const { return rows_; }
  const Axis& cols() const { return cols_; }
  // One past the last row/column that holds a stored cell or a row property.
  int used_rows() const { return used_rows_; }
  int used_cols() const { return used_cols_; }
  int frozen_rows() const { return frozen_rows_; }
  int frozen_cols() const { return frozen_cols_; }
  size_t Bytes() const { return rows_.Bytes() + cols_.Bytes(); }

 private:
  Axis rows_;
  Axis cols_;
  int used_rows_ = 0;
  int used_cols_ = 0;
  int frozen_rows_ = 0;
  int frozen_cols_ = 0;
};

// One of up to four panes on the screen (frozen corner, frozen rows, frozen columns, the
// scrolled part): where it lies in viewport pixels and how sheet positions map into it.
struct PaneLayout {
  int left = 0, top = 0, right = 0, bottom = 0;  // viewport pixels, right/bottom exclusive
  int64_t x0 = 0;  // viewport x of the start of column 0: x = x0 + cols.Position(c)
  int64_t y0 = 0;  // viewport y of the start of row 0
  int first_row = 0, last_row = -1;  // what it shows, inclusive
  int first_col = 0, last_col = -1;
  bool IsEmpty() const {
    return right <= left || bottom <= top || last_row < first_row || last_col < first_col;
  }
};

// The screen split into panes for a geometry, header sizes, the viewport size and the
// scroll offsets (pixels into the scrolled rows/columns).
class ScreenLayout {
 public:
  void Build(const SheetGeometry& geometry, int header_width, int header_height, int width,
             int height, int scroll_x, int scroll_y);

  const std::vector<PaneLayout>& panes() const { return panes_; }
  int header_width() const { return header_width_; }
  int header_height() const { return header_height_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Viewport pixels where the frozen rows/columns end and the scrolled part starts.
  int frozen_bottom() const { return frozen_bottom_; }
  int frozen_right() const { return frozen_right_; }
  // Viewport x/y of the start of a column/row as its pane places it (frozen indices in the
  // frozen pane, the others in the scrolled one).
  int64_t ColumnX(int col) const;
  int64_t RowY(int row) const;
  // The row/column under a viewport pixel; -1 inside the headers.
  int RowAtY(int y) const;
  int ColumnAtX(int x) const;

 private:
  const SheetGeometry* geometry_ = nullptr;
  std::vector<PaneLayout> panes_;
  int header_width_ = 0;
  int header_height_ = 0;
  int width_ = 0;
  int height_ = 0;
  int frozen_bottom_ = 0;
  int frozen_right_ = 0;
  int scroll_x_ = 0;
  int scroll_y_ = 0;
};

}  // namespace mbtq::gui

/*
 * Converts sheet sizes to pixels and lays a sheet out on screen. An Axis stores one direction as
 * sorted runs of non-default sizes, each with the running pixel excess of the runs before it, so
 * Size and Position are binary searches. SheetGeometry::Build fills the row and column axes from a
 * Sheet and ViewMetrics and clamps the frozen counts. ScreenLayout::Build cuts the viewport into
 * at most four panes (frozen or scrolled rows by frozen or scrolled columns), whose origins and
 * index ranges map pixels to cells and back.
 */
#include "gui/kit/spreadsheet/spreadsheet_view_model.h"

#include <algorithm>
#include <cmath>

#include "core/sheet/cell_address.h"

namespace mbtq::gui {

int ColumnWidthToPixels(double width, int digit_width) {
  if (width <= 0 || digit_width <= 0) return 0;
  // Excel's own rounding: a width stored in the file already holds the 5-pixel padding.
  double chars = (256.0 * width + std::trunc(128.0 / digit_width)) / 256.0;
  return static_cast<int>(std::trunc(chars * digit_width));
}

int DefaultColumnPixels(double base_digits, int digit_width) {
  // With 8 base digits and a 7-pixel digit: 56+5 = 61, rounded up to a multiple of 8 gives 64.
  int px = static_cast<int>(std::lround(base_digits * digit_width)) + 5;
  return (px + 7) / 8 * 8;
}

int PointsToPixels(double points, double dpi) {
  // 15 points at 96 dpi give 20 pixels; negative results become 0.
  return std::max(0, static_cast<int>(std::lround(points * dpi / 72.0)));
}

// ---------------------------------------------------------------- Axis

void Axis::Reset(int default_size, int limit) {
  // A default size of at least 1 keeps positions strictly rising for indices without a run.
  default_size_ = std::max(1, default_size);
  limit_ = std::max(0, limit);
  first_.clear();
  last_.clear();
  size_.clear();
  excess_.clear();
}

// RunBefore's binary search and the running excess both need runs added in ascending,
// non-overlapping order. Sizes equal to the default are dropped, and a run that directly follows
// one of the same size is merged into it, so Add(3,3,0) then Add(4,4,0) leave the single run 3..4.
void Axis::Add(int first, int last, int size) {
  first = std::max(first, 0);
  last = std::min(last, limit_ - 1);
  if (first > last || size == default_size_) return;
  if (!first_.empty() && last_.back() + 1 == first && size_.back() == size) {
    last_.back() = last;
    return;
  }
  int64_t excess = 0;
  if (!first_.empty()) {
    // The excess is the sum of (size - default) over all earlier runs. With default 20, hidden
    // rows 3..4 and then row 10 at 30 pixels, the second run's excess is 2*(0-20) = -40.
    excess =
        excess_.back() + int64_t{last_.back() - first_.back() + 1} * (size_.back() - default_size_);
  }
  first_.push_back(first);
  last_.push_back(last);
  size_.push_back(size);
  excess_.push_back(excess);
}

int Axis::RunBefore(int index) const {
  // Gives the index of the last run whose first index is at or before index, or -1 when none is.
  auto it = std::upper_bound(first_.begin(), first_.end(), index);
  return static_cast<int>(it - first_.begin()) - 1;
}

int Axis::Size(int index) const {
  int k = RunBefore(index);
  return k >= 0 && index <= last_[k] ? size_[k] : default_size_;
}

int64_t Axis::Position(int index) const {
  // Continuing the example, Position(12) = 12*20 - 40 + 1*(30-20) = 210. Clamping to limit_ makes
  // Position(limit_) the axis's full length.
  index = std::clamp(index, 0, limit_);
  int64_t base = int64_t{index} * default_size_;
  int k = RunBefore(index);
  if (k < 0) return base;
  int covered = std::min(index, last_[k] + 1) - first_[k];
  return base + excess_[k] + int64_t{covered} * (size_[k] - default_size_);
}

int Axis::IndexAt(int64_t pos) const {
  // Positions before 0 map to the first shown index, and positions past the end map to the last
  // shown one.
  if (limit_ == 0) return -1;
  if (pos < 0) return Shown(0, 1);
  if (pos >= Position(limit_)) return Shown(limit_ - 1, -1);
  int lo = 0, hi = limit_ - 1;
  while (lo < hi) {  // the largest index starting at or before pos
    int mid = lo + (hi - lo + 1) / 2;
    if (Position(mid) <= pos)
      lo = mid;
    else
      hi = mid - 1;
  }
  // If the index found has zero size, the nearest shown index before it is returned.
  return Size(lo) > 0 ? lo : Shown(lo, -1);
}

int Axis::Shown(int index, int step) const {
  while (index >= 0 && index < limit_) {
    int k = RunBefore(index);
    // The index is shown unless it lies inside a run of size 0. A hidden run is skipped whole in
    // the step direction, and the result is -1 once the walk leaves [0, limit_).
    if (k < 0 || index > last_[k] || size_[k] > 0) return index;
    index = step > 0 ? last_[k] + 1 : first_[k] - 1;
  }
  return -1;
}

size_t Axis::Bytes() const {
  // Counts reserved capacity, not just the elements in use.
  return first_.capacity() * sizeof(int32_t) + last_.capacity() * sizeof(int32_t) +
         size_.capacity() * sizeof(int32_t) + excess_.capacity() * sizeof(int64_t);
}

// ---------------------------------------------------------------- SheetGeometry

void SheetGeometry::Build(const sheet::Sheet& sheet, const ViewMetrics& metrics) {
  const sheet::SheetFormat& format = sheet.format();
  int row_px = PointsToPixels(format.default_row_height, metrics.dpi);
  // An explicit default width wins when it is positive; otherwise the width comes from the base
  // digit count.
  int col_px = format.default_col_width > 0
                   ? ColumnWidthToPixels(format.default_col_width, metrics.digit_width)
                   : DefaultColumnPixels(format.base_col_width, metrics.digit_width);

  rows_.Reset(row_px, sheet::kMaxRows);
  used_rows_ = 0;
  used_cols_ = 0;
  sheet.ForEachRow([&](int row, const sheet::RowProps& props, const std::vector<int32_t>& cols,
                       const std::vector<sheet::Cell>&) {
    // Hidden rows get size 0, and explicit heights get at least 1 pixel. used_rows_ ends as the
    // last row visited plus one, and the columns reach as far as the widest row's last column.
    if (props.hidden)
      rows_.Add(row, row, 0);
    else if (props.height > 0)
      rows_.Add(row, row, std::max(1, PointsToPixels(props.height, metrics.dpi)));
    used_rows_ = row + 1;
    if (!cols.empty()) used_cols_ = std::max(used_cols_, cols.back() + 1);
  });
  for (const sheet::Range& m : sheet.merges()) {
    // Merged areas also count as used, even beyond the last filled row or column.
    used_rows_ = std::max(used_rows_, m.bottom + 1);
    used_cols_ = std::max(used_cols_, m.right + 1);
  }

  cols_.Reset(col_px, sheet::kMaxColumns);
  for (const sheet::ColumnRun& run : sheet.columns()) {
    // A run without a width gets col_px, the default, which Add then drops.
    int size = run.hidden      ? 0
               : run.width > 0 ? std::max(1, ColumnWidthToPixels(run.width, metrics.digit_width))
                               : col_px;
    cols_.Add(run.first, run.last, size);
  }
  // The frozen counts are clamped so that at least one row and one column stay in the scrolled
  // part.
  frozen_rows_ = std::clamp(sheet.pane().frozen_rows, 0, sheet::kMaxRows - 1);
  frozen_cols_ = std::clamp(sheet.pane().frozen_cols, 0, sheet::kMaxColumns - 1);
}

// ---------------------------------------------------------------- ScreenLayout

namespace {

// One frozen or scrolled stretch of the viewport along one axis.
struct Band {
  int lo, hi;       // viewport pixels, hi exclusive
  int64_t origin;   // viewport pixel of index 0
  int first, last;  // indices shown
};

// The indices of `axis` inside [lo, hi) with index 0 at `origin`, kept within [min, max].
Band MakeBand(const Axis& axis, int lo, int hi, int64_t origin, int min, int max) {
  Band b{lo, hi, origin, 0, -1};
  if (hi <= lo || max < min) return b;
  // The band's edge pixels are turned into indices relative to origin and then forced into [min,
  // max] by Shown. A band with nothing shown keeps first 0 and last -1.
  int first = axis.IndexAt(lo - origin);
  int last = axis.IndexAt(hi - 1 - origin);
  if (first < min) first = axis.Shown(min, 1);
  if (last > max) last = axis.Shown(max, -1);
  if (first < 0 || last < 0) return b;
  b.first = first;
  b.last = last;
  return b;
}

}  // namespace

void ScreenLayout::Build(const SheetGeometry& geometry, int header_width, int header_height,
                         int width, int height, int scroll_x, int scroll_y) {
  geometry_ = &geometry;
  header_width_ = header_width;
  header_height_ = header_height;
  width_ = width;
  height_ = height;
  scroll_x_ = scroll_x;
  scroll_y_ = scroll_y;
  const Axis& rows = geometry.rows();
  const Axis& cols = geometry.cols();
  int fr = geometry.frozen_rows(), fc = geometry.frozen_cols();
  // The frozen part ends after the header plus the total size of the frozen rows, but never below
  // the viewport.
  frozen_bottom_ = static_cast<int>(std::min<int64_t>(height, header_height + rows.Position(fr)));
  frozen_right_ = static_cast<int>(std::min<int64_t>(width, header_width + cols.Position(fc)));

  std::vector<Band> row_bands, col_bands;
  if (fr > 0)
    row_bands.push_back(MakeBand(rows, header_height, frozen_bottom_, header_height, 0, fr - 1));
  // The origin header_height - scroll_y means that at scroll_y = 0 the first scrolled pixel falls
  // on row fr, right under the frozen rows.
  row_bands.push_back(MakeBand(rows, frozen_bottom_, height, int64_t{header_height} - scroll_y, fr,
                               rows.limit() - 1));
  if (fc > 0)
    col_bands.push_back(MakeBand(cols, header_width, frozen_right_, header_width, 0, fc - 1));
  col_bands.push_back(
      MakeBand(cols, frozen_right_, width, int64_t{header_width} - scroll_x, fc, cols.limit() - 1));

  // Bands are crossed with rows outside, so the first panes form the top band, which Strips in the
  // header code relies on; empty panes are dropped.
  panes_.clear();
  for (const Band& r : row_bands) {
    for (const Band& c : col_bands) {
      PaneLayout p;
      p.left = c.lo;
      p.right = c.hi;
      p.top = r.lo;
      p.bottom = r.hi;
      p.x0 = c.origin;
      p.y0 = r.origin;
      p.first_row = r.first;
      p.last_row = r.last;
      p.first_col = c.first;
      p.last_col = c.last;
      if (!p.IsEmpty()) panes_.push_back(p);
    }
  }
}

int64_t ScreenLayout::ColumnX(int col) const {
  int64_t pos = geometry_->cols().Position(col);
  // Frozen columns sit at fixed positions after the header, and every other column is shifted left
  // by the horizontal scroll.
  if (col < geometry_->frozen_cols()) return header_width_ + pos;
  return int64_t{header_width_} - scroll_x_ + pos;
}

int64_t ScreenLayout::RowY(int row) const {
  int64_t pos = geometry_->rows().Position(row);
  if (row < geometry_->frozen_rows()) return header_height_ + pos;
  return int64_t{header_height_} - scroll_y_ + pos;
}

int ScreenLayout::RowAtY(int y) const {
  if (y < header_height_) return -1;
  const Axis& rows = geometry_->rows();
  int fr = geometry_->frozen_rows();
  // In the frozen part a hit never goes past the last frozen row. In the scrolled part an index
  // that falls under the frozen rows becomes the first shown row from fr.
  if (y < frozen_bottom_) return std::min(rows.IndexAt(y - header_height_), fr - 1);
  int row = rows.IndexAt(int64_t{y} - header_height_ + scroll_y_);
  return row < fr ? rows.Shown(fr, 1) : row;
}

int ScreenLayout::ColumnAtX(int x) const {
  if (x < header_width_) return -1;
  const Axis& cols = geometry_->cols();
  int fc = geometry_->frozen_cols();
  // Same as RowAtY, with columns, header_width_ and scroll_x_.
  if (x < frozen_right_) return std::min(cols.IndexAt(x - header_width_), fc - 1);
  int col = cols.IndexAt(int64_t{x} - header_width_ + scroll_x_);
  return col < fc ? cols.Shown(fc, 1) : col;
}

}  // namespace mbtq::gui

/*
 * Implements sheet lookup and creation, listener registration, and batched change notification
 * that drives the Calculator. Value edits enter through CellChanged or NotifyChanged, which open a
 * batch, queue changed cells for the engine and merge rectangles into pending_. The outermost
 * EndBatch flushes queued cells to the Calculator first; the results it stores arrive while the
 * batch is still open, so they join the same delivery. Listeners then receive each pending
 * rectangle, and Calculator exceptions are reported rather than propagated.
 */
#include "core/sheet/workbook.h"

#include <algorithm>
#include <exception>

#include "core/base/log.h"
#include "core/base/text_utils.h"

namespace mbtq::sheet {

Calculator::~Calculator() = default;

Workbook::Workbook() = default;
Workbook::~Workbook() = default;

Sheet* Workbook::FindSheet(std::string_view caption) {
  int i = SheetIndex(caption);
  return i < 0 ? nullptr : sheets_[i].get();
}

const Sheet* Workbook::FindSheet(std::string_view caption) const {
  int i = SheetIndex(caption);
  return i < 0 ? nullptr : sheets_[i].get();
}

// Linear scan, so lookup cost grows with the sheet count.
int Workbook::SheetIndex(std::string_view caption) const {
  for (size_t i = 0; i < sheets_.size(); ++i)
    if (base::EqualsNoCase(sheets_[i]->caption(), caption)) return static_cast<int>(i);
  return -1;
}

// Rules are checked in order and only the first failure's message is written. The length limit
// counts UTF-8 characters, not bytes.
bool Workbook::ValidCaption(std::string_view caption, std::string* error) {
  auto fail = [error](const char* text) {
    if (error) *error = text;
    return false;
  };
  if (caption.empty()) return fail("工作表名称不能为空");
  if (base::Utf8Length(caption) > 31) return fail("工作表名称不能超过 31 个字符");
  if (caption.find_first_of("[]:*?/\\") != std::string_view::npos)
    return fail("工作表名称不能包含 [ ] : * ? / \\");
  if (caption.front() == '\'' || caption.back() == '\'')
    return fail("工作表名称不能以单引号开头或结尾");
  return true;
}

Sheet* Workbook::AddSheet(std::string caption, std::string* error) {
  if (!ValidCaption(caption, error)) return nullptr;
  if (SheetIndex(caption) >= 0) {
    if (error) *error = "工作表名称已存在：" + caption;
    return nullptr;
  }
  sheets_.push_back(std::make_unique<Sheet>(this, std::move(caption)));
  // Reports the sheet itself: kind kSheet at the new index, with an all-zero rectangle.
  Collect({SheetCount() - 1, 0, 0, 0, 0, ChangeRect::kSheet});
  return sheets_.back().get();
}

// An out-of-range index leaves the active sheet unchanged.
void Workbook::SetActiveSheet(int index) {
  if (index >= 0 && index < SheetCount()) active_sheet_ = index;
}

int Workbook::AddListener(ChangeListener listener) {
  listeners_.emplace_back(next_listener_, std::move(listener));
  // Ids start at 1 and only increase, so removing a stale id never hits a newer listener.
  return next_listener_++;
}

void Workbook::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Workbook::BeginBatch() { ++batch_depth_; }

// An EndBatch without a matching BeginBatch does nothing.
void Workbook::EndBatch() {
  if (batch_depth_ == 0) return;
  if (batch_depth_ == 1) {
    // Results of the recalculation join this delivery.
    Flush();
  }
  --batch_depth_;
  if (batch_depth_ == 0) {
    // Delivery happens at depth 0, so edits a listener makes are delivered to listeners at once
    // instead of being queued.
    std::vector<ChangeRect> rects = std::move(pending_);
    pending_.clear();
    for (const ChangeRect& r : rects) Deliver(r);
  }
}

// Only kValues changes on a valid sheet with a Calculator attached reach the engine; everything
// else goes to listeners only.
void Workbook::NotifyChanged(const ChangeRect& rect) {
  if (!(rect.kinds & ChangeRect::kValues) || !calculator_ || rect.sheet < 0 ||
      rect.sheet >= SheetCount()) {
    Collect(rect);
    return;
  }
  // A raw edit: the engine sees every stored cell of the rectangle.
  BeginBatch();
  // Only stored cells are queued; positions with no stored cell are not.
  sheets_[rect.sheet]->ForEachCellIn({rect.top, rect.left, rect.bottom, rect.right},
                                     [&](int row, int col, const Cell&) {
                                       pending_cells_.push_back({rect.sheet, row, col});
                                     });
  Collect(rect);
  EndBatch();
}

void Workbook::Collect(const ChangeRect& rect) {
  if (batch_depth_ == 0) {
    Deliver(rect);
    return;
  }
  // Merges into the sheet's pending entry whatever its kinds, as a bounding box. For example,
  // pending (2,3)-(2,3) plus (5,1)-(5,1) becomes top 2, left 1, bottom 5, right 3.
  for (ChangeRect& p : pending_) {
    if (p.sheet == rect.sheet) {
      p.top = std::min(p.top, rect.top);
      p.left = std::min(p.left, rect.left);
      p.bottom = std::max(p.bottom, rect.bottom);
      p.right = std::max(p.right, rect.right);
      p.kinds |= rect.kinds;
      return;
    }
  }
  pending_.push_back(rect);
}

void Workbook::CellChanged(const CellRef& ref) {
  BeginBatch();
  if (calculator_) pending_cells_.push_back(ref);
  Collect({ref.sheet, ref.row, ref.col, ref.row, ref.col, ChangeRect::kValues});
  EndBatch();
}

void Workbook::Flush() {
  // Without a Calculator, queued cells are simply discarded.
  if (!calculator_) {
    pending_cells_.clear();
    return;
  }
  std::vector<CellRef> cells = std::move(pending_cells_);
  pending_cells_.clear();
  if (cells.empty()) return;
  try {
    calculator_->CellsChanged(cells);
  } catch (const std::exception& e) {
    base::ReportError(std::string("recalculation failed: ") + e.what());
  } catch (...) {
    base::ReportError("recalculation failed");
  }
  pending_cells_.clear();
}

void Workbook::Deliver(const ChangeRect& rect) {
  // A listener may add or remove listeners while it runs.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) fn(rect);
}

// The batch gathers every result the engine stores into one delivery.
void Workbook::RecalculateAll() {
  if (!calculator_) return;
  BeginBatch();
  try {
    calculator_->RecalculateAll();
  } catch (const std::exception& e) {
    base::ReportError(std::string("recalculation failed: ") + e.what());
  } catch (...) {
    base::ReportError("recalculation failed");
  }
  EndBatch();
}

}  // namespace mbtq::sheet

// The texts of a sheet's cells: they follow the number formats, so they live with them.
#include "core/sheet/format/number_format.h"
#include "core/sheet/workbook.h"

namespace mbtq::sheet {

std::string Sheet::DisplayText(int row, int col) const {
  const Cell* c = Find(row, col);
  if (!c) return {};
  return CellDisplayText(*c, book_->styles().Get(c->style));
}

std::string Sheet::PlainText(int row, int col) const {
  const Cell* c = Find(row, col);
  if (!c) return {};
  return CellPlainText(*c, book_->styles().Get(c->style));
}

}  // namespace mbtq::sheet

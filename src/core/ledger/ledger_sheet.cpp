#include "core/ledger/ledger_sheet.h"

namespace mbtq::ledger {

bool IsLedgerWorkbook(const sheet::Workbook& book) {
  if (book.SheetCount() < 1) return false;
  const sheet::Sheet& first = book.GetSheet(0);
  return first.state() == sheet::SheetState::kVisible && first.caption() == kLedgerSheetCaption;
}

}  // namespace mbtq::ledger

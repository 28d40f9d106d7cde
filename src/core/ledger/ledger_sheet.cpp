/*
 * Recognises the ledger workbook by its first sheet, and copies a template to its work copy by
 * reading the whole file into memory and writing it through an atomic file that is committed only
 * after a successful write.
 */
#include "core/ledger/ledger_sheet.h"

#include <fstream>
#include <sstream>

#include "core/base/atomic_file.h"

namespace mbtq::ledger {

bool IsLedgerWorkbook(const sheet::Workbook& book) {
  // The count test comes first, so GetSheet(0) is never asked of a book without sheets.
  return book.SheetCount() > 0 && book.GetSheet(0).state() == sheet::SheetState::kVisible &&
         book.GetSheet(0).caption() == kLedgerSheetCaption;
}

bool CopyWorkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::stringstream bytes;
  bytes << in.rdbuf();
  base::AtomicFile out(to);
  return out.ok() && out.Write(bytes.str()) && out.Commit();
}

}  // namespace mbtq::ledger

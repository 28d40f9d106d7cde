/*
 * Turns a check result into a flat JSON report and a built request into printable text.
 * CheckReport fills the sheet caption only when result.sheet indexes a sheet of the book. It fills
 * the cell name only when the row and column are also non-negative.
 */
#include "core/workbook/request/filing_report.h"

#include "core/base/json.h"
#include "core/sheet/cell_address.h"

namespace mbtq::workbook {

base::Json CheckReport(const sheet::Workbook& book, const CheckResult& result) {
  base::Json report = base::Json::object();
  report["ok"] = result.ok;
  report["message"] = result.message;
  report["summary"] = result.summary;
  // A negative or out-of-range sheet index, as an unlocated result has, gives empty sheet and cell
  // texts.
  const bool located = result.sheet >= 0 && result.sheet < book.SheetCount();
  report["sheet"] = located ? book.GetSheet(result.sheet).caption() : std::string();
  report["cell"] =
      located && result.row >= 0 && result.col >= 0 ? sheet::CellName(result.row, result.col) : "";
  return report;
}

std::string RequestText(const RequestResult& result) {
  // Non-empty XML is printed as it is, even when the JSON is also filled.
  if (!result.xml.empty()) return result.xml;
  // Invalid UTF-8 is replaced instead of throwing, and a newline ends the text.
  return result.json.dump(2, ' ', false, base::Json::error_handler_t::replace) + "\n";
}

bool BuildsXml(const FilingContext& context) {
  return context.kind == TemplateKind::kCigaretteWholesale;
}

}  // namespace mbtq::workbook

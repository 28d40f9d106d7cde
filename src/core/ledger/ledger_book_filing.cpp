// The filing actions of the ledger book: generating the collection sheet from the ticked rows,
// choosing the 子目 of the 产权转移书据 row, and the upload, with the session's documents.
#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/ui_port.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/ledger/filing_check.h"
#include "core/ledger/filing_rate.h"
#include "core/ledger/filing_sheet.h"
#include "core/ledger/filing_subitem.h"
#include "core/ledger/filing_upload.h"
#include "core/ledger/ledger_book.h"
#include "core/platform/paths.h"

namespace mbtq::ledger {

bool LedgerBook::CheckFiling(bool by_period) {
  return CheckFilingSelection(state_, by_period, &table);
}

bool LedgerBook::GenerateFiling(bool by_period) {
  bool generated = false;
  try {
    const base::Json* zspmxx = nullptr;
    if (auto* shared = bureau::Session().Shared(); shared && shared->jsStampItems)
      zspmxx = base::MemberOf(*shared->jsStampItems, "zspmxx");
    FilingInput input;
    input.template_file = TemplateFile(kFilingTemplateName);
    input.work_dir = platform::PerUserDir();
    input.by_period = by_period;
    input.zspmxx = zspmxx;
    input.lookup = SessionRateLookup();
    generated = GenerateFilingSheet(*this, input, &state_);
  } catch (const std::exception& e) {
    base::ReportError(std::string("生成申报数据失败！") + e.what());
  }
  base::Ui().ShowWaitMsg("");
  return generated;
}

std::unique_ptr<sheet::Workbook> LedgerBook::OpenFilingSheet() {
  std::string error;
  std::unique_ptr<sheet::Workbook> book = LoadFilingSheet(state_.CurrentFiling, &error);
  if (!book) base::ShowMsg(owner_, "生成申报数据失败，模板文件有误！" + error);
  return book;
}

bool LedgerBook::ChooseSubItem(sheet::Workbook* book, const std::string& chosen) {
  return ledger::ChooseSubItem(&state_, book, chosen, SessionRateLookup());
}

bool LedgerBook::Upload(const sheet::Workbook* shown) {
  // Events run while the bureau answers and may close the window that owns this book: the
  // upload works on copies and touches nothing of the book after the send.
  const LedgerState snapshot = state_;
  UploadInput input;
  input.shown = shown;
  input.saved_dir = bureau::Session().SavedDir();
  input.client_version = bureau::AppVersion();
  return UploadFiling(snapshot, input);
}

}  // namespace mbtq::ledger

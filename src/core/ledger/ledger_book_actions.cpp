// The entry and management pages' actions of the ledger book, completed with the current
// enterprise, the shared dataset and the program folder.
#include "core/base/messages.h"
#include "core/bureau/session.h"
#include "core/db/database.h"
#include "core/ledger/ledger_book.h"
#include "core/ledger/ledger_export.h"
#include "core/ledger/ledger_import.h"
#include "core/ledger/ledger_sheet.h"
#include "core/ledger/session_codes.h"
#include "core/platform/paths.h"

namespace mbtq::ledger {

// `focus` is cleared first, so a control named by an earlier failed check does not survive a
// passing one.
bool LedgerBook::SaveEntry(const EntryForm& form, std::string* focus) {
  focus->clear();
  if (const std::optional<EntryCheck> failed = CheckEntry(form)) {
    *focus = failed->focus;
    base::ShowMsg(owner_, failed->message);
    return false;
  }
  const bureau::TRNsrxx& e = bureau::Session().Enterprise();
  // The row is saved under the session enterprise's djxh and shxydm, with Now() as its stamp.
  if (!ledger::SaveEntry(form, e.djxh, e.shxydm, Now(), db::qryMain())) return false;
  base::ShowMsg(owner_, "保存成功！");
  return true;
}

std::vector<CodeOption> LedgerBook::SubItemChoices(const std::string& zspm_dm) const {
  return ledger::SubItemChoices(state_, zspm_dm);
}

bool LedgerBook::CopyCurrentRow(EntryForm* form) const {
  // A negative RecNo means the table has no current row.
  if (table.RecNo() < 0) return false;
  CopyRowToEntry(table, state_, form);
  return true;
}

bool LedgerBook::Query(const LedgerCriteria& criteria) {
  // Every tick is cleared before the query, so no selection carries over to the new rows.
  ledger::SelectAll(false, &state_, &table);
  return QueryLedger(criteria, bureau::Session().Enterprise().djxh, state_, db::qryMain(), &table);
}

void LedgerBook::ApplySelection(const LedgerCriteria& criteria) {
  ApplySelectionRules(criteria, state_, &table);
}

void LedgerBook::SelectAll(bool on) { ledger::SelectAll(on, &state_, &table); }

bool LedgerBook::ToggleSelectAll() { return ledger::ToggleSelectAll(&state_, &table); }

bool LedgerBook::DeleteTicked() { return ledger::DeleteTicked(db::qryMain(), &table); }

bool LedgerBook::DownloadTemplate(const std::filesystem::path& folder) {
  return ledger::DownloadTemplate(TemplateFile(kLedgerTemplateName), folder);
}

bool LedgerBook::Export(const std::filesystem::path& folder) {
  // The template is copied into the per-user folder; the export is named after the enterprise's
  // shxydm.
  return ExportLedger(*this, TemplateFile(kLedgerTemplateName), platform::PerUserDir(), folder,
                      bureau::Session().Enterprise().shxydm);
}

bool LedgerBook::Import(const std::filesystem::path& file) {
  // The import's outcome details are not used here; only the success flag is returned.
  ImportOutcome outcome;
  return ImportLedger(file, {bureau::Session().Enterprise().shxydm, SessionAuthorities()}, this,
                      &outcome);
}

bool LedgerBook::SaveImported() {
  const bureau::TRNsrxx& e = bureau::Session().Enterprise();
  // Imported rows are saved for the session enterprise and stamped with Now().
  return SaveImportedRows(this, e.djxh, e.shxydm, Now());
}

}  // namespace mbtq::ledger

/*
 * Runs the ledger book's show sequence and builds its grid, using the session's enterprise, its
 * authorities and the program folder. Show always refreshes the recognised items. When the schema
 * is already loaded it only reloads the code tables; otherwise it does the first-show loading.
 * RebuildGrid turns the schema's ledger entry into the grid layout and reapplies it to the table.
 * Dates and stamps come from clock_.
 */
#include "core/ledger/ledger_book.h"

#include <utility>

#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/default_quarter.h"
#include "core/ledger/session_codes.h"

namespace mbtq::ledger {

LedgerBook::LedgerBook(base::WindowRef owner) : owner_(owner) {}

ShowResult LedgerBook::Show() {
  ShowResult result;
  state_.RecognizedItems = RecognizedStampItems();
  if (state_.LedgerSchema) {
    LoadCodeTables();
    // On a repeat show the result stays all false, whatever the code tables return.
    return result;
  }
  result.first = true;
  // The LoadSchema result is not checked: the code tables and the default quarter still load, and
  // the next show retries the schema.
  LoadSchema();
  result.fill_lists = LoadCodeTables();
  const QuarterRange quarter = ComputeDefaultQuarter(base::Today(clock_));
  state_.QuarterStart = quarter.start;
  state_.QuarterEnd = quarter.end;
  return result;
}

bool LedgerBook::LoadSchema() {
  base::Json document;
  std::string error;
  if (!LoadLedgerSchema(bureau::AppDir() / "DS" / "SchemaManager.json", &document, &error)) {
    state_.LedgerSchema.reset();
    base::ShowMsg(owner_, "模块初始化出错！" + error);
    return false;
  }
  state_.LedgerSchema = std::move(document);
  return true;
}

bool LedgerBook::LoadCodeTables() {
  return ledger::LoadCodeTables(
      {bureau::Session().Enterprise().djxh, SessionAuthorities(), base::Today(clock_).year},
      &state_);
}

bool LedgerBook::RebuildGrid() {
  // Without a schema the entry is null, and BuildLedgerGrid then yields an empty grid.
  const base::Json* entry = state_.LedgerSchema ? LedgerSchemaEntry(*state_.LedgerSchema) : nullptr;
  const std::vector<std::string> authorities = SessionAuthorities();
  std::string error;
  const bool built = BuildLedgerGrid(
      entry, state_,
      [&authorities](std::vector<SubItem>* items) { return ReloadSubItems(authorities, items); },
      &grid, &error);
  // This runs even when the build failed, so the table takes whatever fields the grid received
  // before the failure.
  ApplyLedgerGrid(grid, &table);
  return built;
}

EntryLists LedgerBook::Lists() const {
  return {TransferSubItemList(state_.SubItems), state_.StampItems, ReliefOptions(state_.Reliefs)};
}

std::string LedgerBook::Now() const {
  return base::FormatDate(base::LocalNow(clock_), "yyyy-mm-dd hh:nn:ss");
}

std::filesystem::path LedgerBook::TemplateFile(std::string_view name) const {
  return bureau::AppDir() / "template" / std::string(name);
}

}  // namespace mbtq::ledger

/*
 * Checks the ticked ledger rows (a nonzero integer bz) before filing, for the period or per
 * occasion. The walk runs with the grid frozen by TableFreeze and unticks rows whose signing date
 * falls outside the quarter or before kFilingLawDate. Per occasion, it refuses recognized 税目 and
 * mixed signing dates. Any refusal or exception becomes one message shown after the grid is
 * restored.
 */
#include "core/ledger/filing_check.h"

#include <exception>
#include <string>

#include "core/base/messages.h"
#include "core/base/ui_port.h"

namespace mbtq::ledger {
namespace {

// Restores the row and the grid's display however the walk ends.
class TableFreeze {
 public:
  // Saves the current record number and stops grid updates until the destructor runs.
  explicit TableFreeze(db::MemTable* table) : table_(table), row_(table->RecNo()) {
    table_->DisableControls();
  }
  ~TableFreeze() {
    table_->CheckBrowseMode();
    // Returns to the saved row only while it is still in range, then restores the display.
    if (row_ >= 0 && row_ < table_->RecordCount()) table_->MoveTo(row_);
    table_->EnableControls();
  }
  TableFreeze(const TableFreeze&) = delete;
  TableFreeze& operator=(const TableFreeze&) = delete;

 private:
  db::MemTable* table_;
  int row_;
};

std::string DatePart(const std::string& text) { return text.substr(0, 10); }

}  // namespace

bool RowTicked(const db::MemTable& table, int row) {
  const int bz = table.FieldIndex("bz");
  if (bz < 0) return false;
  // Only an integer flag counts; a NULL, real or text bz reads as unticked.
  const auto* flag = std::get_if<int64_t>(&table.RecordAt(row)[bz]);
  return flag != nullptr && *flag != 0;
}

bool CheckFilingSelection(const LedgerState& state, bool by_period, db::MemTable* table) {
  base::Ui().ShowWaitMsg("正在校验数据，请等待...");
  bool passed = false;
  std::string refusal;
  {
    TableFreeze freeze(table);
    try {
      const int zspm = table->FieldIndex("zspm_dm");
      const int signed_on = table->FieldIndex("ynspzsllsrq");
      std::string first_date;
      int kept = 0;
      int dropped = 0;
      for (int r = 0; r < table->RecordCount() && refusal.empty(); ++r) {
        if (!RowTicked(*table, r)) continue;
        const db::Row& row = table->RecordAt(r);
        const std::string item = zspm < 0 ? std::string() : db::ValueText(row[zspm]);
        if (!by_period && state.IsRecognized(item)) {
          refusal = "按次申报不允许勾选已认定的税目！";
          break;
        }
        const std::string d =
            signed_on < 0 ? std::string() : DatePart(db::ValueText(row[signed_on]));
        // "yyyy-mm-dd" texts sort like the days they name, so plain string comparison checks the
        // range. A blank date never passes.
        if (!d.empty() && d >= state.QuarterStart && d <= state.QuarterEnd && d >= kFilingLawDate) {
          // Per occasion, every kept row must share the first kept row's signing date.
          if (!by_period && !first_date.empty() && first_date != d) {
            refusal = "按次申报不允许操作多个日期台账！";
            break;
          }
          first_date = d;
          ++kept;
          continue;
        }
        // A row that fails the date test is unticked through a posted edit and counted, and the
        // walk goes on.
        table->MoveTo(r);
        table->Edit();
        table->Set("bz", db::Value(int64_t{0}));
        table->Post();
        ++dropped;
      }
      if (refusal.empty()) {
        if (dropped > 0) base::ShowMsg(nullptr, "已自动过滤不在属期范围内的台账。");
        // Having only dropped rows still refuses.
        if (kept == 0) {
          refusal = "无符合要求的申报数据。";
        } else {
          passed = true;
        }
      }
    } catch (const std::exception& e) {
      refusal = std::string("校验数据出错！") + e.what();
    }
  }
  if (!refusal.empty()) base::ShowMsg(nullptr, refusal);
  base::Ui().ShowWaitMsg("");
  return passed;
}

}  // namespace mbtq::ledger

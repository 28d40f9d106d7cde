// A saved row laid over a freshly filled one: the saved cells go where the clerk may type,
// then the rules of the quantities entered recompute the row, as if the clerk had typed them.
#include <exception>
#include <string>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/sheet/cell_address.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/env/env_row.h"
#include "core/workbook/env/env_rules.h"
#include "core/workbook/env/env_sheets.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

class SavedRow {
 public:
  SavedRow(ReportBook& book, sheet::Sheet& sheet, const Json& data, int row)
      : book_(book), sheet_(sheet), data_(data), row_(row) {}

  void WriteUnlocked() {
    for (const auto& [name, value] : data_.items()) {
      const int number = EnvInteger(name, 0);
      if (number <= 0 || number > sheet::kMaxColumns) continue;
      if (sheet_.IsLocked(row_, number - 1)) continue;
      Write(number - 1, base::MemberText(data_, name));
    }
  }

  // The rule of a title's cell, when the map has it (and, `only_unlocked`, the cell is open).
  void Rule(std::string_view title, bool only_unlocked) {
    const int col = EnvRow::Col(title);
    if (col < 0 || (only_unlocked && sheet_.IsLocked(row_, col))) return;
    try {
      EnvRuleOutcome outcome;
      EnvCellChanged(book_, row_, col, &outcome);
      if (!outcome.message.empty()) base::ShowMsg(book_.Owner(), outcome.message);
    } catch (const std::exception& e) {
      // The row stays as far as it got; the log says which amounts were not computed.
      base::ReportError("ApplySavedRow 第" + std::to_string(row_ + 1) + "行第" +
                        std::to_string(col + 1) + "列（" + std::string(title) + "）：" + e.what());
    }
  }

  // The saved text of a title's column written whether the cell is locked or not, then its rule.
  void Restore(std::string_view title) {
    const int col = EnvRow::Col(title);
    if (col < 0) return;
    Write(col, base::MemberText(data_, std::to_string(col + 1)));
    Rule(title, false);
  }

 private:
  void Write(int col, std::string text) {
    if (text.empty()) {
      sheet_.ClearCell(row_, col);
    } else {
      sheet_.SetText(row_, col, std::move(text));
    }
  }

  ReportBook& book_;
  sheet::Sheet& sheet_;
  const Json& data_;
  int row_;
};

}  // namespace

void ApplySavedRow(ReportBook& book, const Json& element, int row) {
  const Json* data = base::MemberOf(element, "Data");
  sheet::Workbook* wb = book.Book();
  if (data == nullptr || !data->is_object() || wb == nullptr || row < 0) return;
  wb->BeginBatch();
  SavedRow saved(book, wb->GetSheet(wb->active_sheet()), *data, row);
  saved.WriteUnlocked();
  const std::string& form = book.sbbddm();
  if (form == "hbsdqsjsb") {
    saved.Rule(kColDischargeVolume, true);
    saved.Rule(kColCalculationBase, true);
    saved.Rule(kColEmissionAmount, true);
    saved.Restore(kColReliefCode);
  } else if (form == "hbsgfjsb") {
    saved.Rule(kColWasteProduced, true);
    saved.Restore(kColReliefCode);
  } else if (form == "hbszcjsb") {
    saved.Rule(kColDecibels, true);
    saved.Restore(kColTaxPaid);
  } else if (form == "hbscycsjsb") {
    saved.Rule(kColFeatureFactor, true);
    saved.Rule(kColFeatureCount, true);
  }
  wb->EndBatch();
}

}  // namespace mbtq::workbook

// The stamp-duty collection sheet of a filing: the template's layout, generation from the
// ticked ledger rows into a work copy, and the sheet as the window shows it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/json_fwd.h"
#include "core/ledger/filing_rate.h"
#include "core/ledger/filing_rows.h"
#include "core/ledger/ledger_book.h"
#include "core/ledger/ledger_state.h"
#include "core/sheet/workbook.h"

namespace mbtq::ledger {

inline constexpr std::string_view kFilingTemplateName = "印花税税源信息采集.xlsx";
inline constexpr std::string_view kFilingSheetCaption = "印花税税源信息采集表";
inline constexpr std::string_view kSettlementSheet = "实际结算信息";
inline constexpr std::string_view kCounterpartySheet = "对方书立人信息";
inline constexpr std::string_view kFilingWorkCopy = "tmpYhssb.xlsx";
// 0-based sheet row of the first collection row (sheet row 8).
inline constexpr int kFirstFilingRow = 7;
// Formula cells of M and T are emptied down to sheet row 2201.
inline constexpr int kLastFormulaRow = 2200;
inline constexpr char kMoreInfo[] = "更多信息";

struct FilingInput {
  std::filesystem::path template_file;
  std::filesystem::path work_dir;  // the per-user folder
  bool by_period = true;
  // jsStampItems.zspmxx; null: no recognized 税目.
  const base::Json* zspmxx = nullptr;
  RateLookup lookup;
};

// Builds the collection rows from the ticked rows of `book`, writes them into a copy of the
// template and saves it as the work copy. On success the state holds the new CurrentFiling,
// FilingDetails, FilingUuids and SubItemRow; on failure ("准备数据申报失败！", "生成申报数据失败，
// 模板文件有误！") the previous generation stays. Shows and hides the wait message.
bool GenerateFilingSheet(const LedgerBook& book, const FilingInput& input, LedgerState* state);

// Writes the collection rows (codes reduced, rates, tax, filing type and period, details)
// into the template's sheets. `rows` gets the members the sheet shows.
void WriteFilingRows(sheet::Workbook* book, base::Json* rows, const TRsbinfo& filing,
                     LedgerState* state, const RateLookup& lookup);

// The first sheet is visible and named as the collection sheet, and both detail sheets exist.
bool IsFilingWorkbook(const sheet::Workbook& book);

// The sheet as shown: B3/D3 the period, formula cells of M and T emptied, A-U locked from the
// first row to 20 rows past the last.
void PrepareFilingSheet(sheet::Workbook* book, const TRsbinfo& filing);
// Reads CurrentFiling.aFile and prepares it; null with the reason when it cannot be read.
std::unique_ptr<sheet::Workbook> LoadFilingSheet(const TRsbinfo& filing, std::string* error);

}  // namespace mbtq::ledger

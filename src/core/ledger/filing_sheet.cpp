/*
 * Generates and reopens the stamp-duty collection workbook. GenerateFilingSheet copies the
 * template to the work folder, merges the ticked ledger rows and zero rows into a copy of the
 * state, writes them through WriteFilingRows, saves, and only then replaces the caller's state.
 * WriteFilingRows also completes each JSON row with the members the upload needs: reduced codes,
 * rate, tax, filing type and period. LoadFilingSheet reopens the saved work copy and
 * PrepareFilingSheet readies it for display.
 */
#include "core/ledger/filing_sheet.h"

#include <exception>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/base/ui_port.h"
#include "core/ledger/filing_check.h"
#include "core/ledger/ledger_sheet.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"

namespace mbtq::ledger {
namespace {

using base::Json;

constexpr int kLockedColumns = 21;  // A-U

std::string Text(const Json& row, const char* key) { return base::MemberText(row, key); }

// Sheet columns (0-based) of the members copied as they are.
struct MemberColumn {
  int col;
  const char* key;
};
// Columns 0, 3, 4, 7, 8, 13 and 14 are not listed; WriteFilingRows fills them from derived values.
constexpr MemberColumn kMemberColumns[] = {
    {1, "ynspzbh"},  {2, "yspzmc"},       {5, "zspm_dm"},   {6, "zszm_dm"},    {9, "ynspzsllsrq"},
    {10, "jsjehjs"}, {11, "sjjsrq"},      {12, "sjjsje"},   {15, "ssjmxz_dm"}, {16, "jmse"},
    {17, "dfslrmc"}, {18, "dfslrnsrsbh"}, {19, "dfslrsjje"}};

int DetailCount(const Json& row, const char* list) {
  const Json* details = base::MemberOf(row, list);
  return details != nullptr && details->is_array() ? static_cast<int>(details->size()) : 0;
}

// Empty values leave the template's blank cell as it is.
void Put(sheet::Sheet& sheet, int row, int col, const std::string& text) {
  if (!text.empty()) sheet.SetText(row, col, text);
}

bool Fail(std::string_view message) {
  // The wait message is cleared too, so callers can return Fail's false directly.
  base::ShowMsg(nullptr, message);
  base::Ui().ShowWaitMsg("");
  return false;
}

}  // namespace

bool IsFilingWorkbook(const sheet::Workbook& book) {
  // Sheet 0 is read only after the count check succeeds.
  return book.SheetCount() > 0 && book.GetSheet(0).state() == sheet::SheetState::kVisible &&
         book.GetSheet(0).caption() == kFilingSheetCaption &&
         book.FindSheet(kSettlementSheet) != nullptr &&
         book.FindSheet(kCounterpartySheet) != nullptr;
}

void WriteFilingRows(sheet::Workbook* book, Json* rows, const TRsbinfo& filing, LedgerState* state,
                     const RateLookup& lookup) {
  sheet::Sheet& main = book->GetSheet(0);
  // Both detail sheets are dereferenced unchecked; callers pass only books that passed
  // IsFilingWorkbook.
  sheet::Sheet& settlements = *book->FindSheet(kSettlementSheet);
  sheet::Sheet& counterparties = *book->FindSheet(kCounterpartySheet);
  // Row 0 of each detail sheet is left to the template; entries start at row 1 and the counters
  // run across all collection rows.
  int next_settlement = 1;
  int next_counterparty = 1;
  book->BeginBatch();
  for (size_t k = 0; k < rows->size(); ++k) {
    Json& row = (*rows)[k];
    const int r = kFirstFilingRow + static_cast<int>(k);
    const std::string position = std::to_string(k + 1);
    for (const MemberColumn& m : kMemberColumns) Put(main, r, m.col, Text(row, m.key));
    // uuid becomes the 1-based position, the same number as column A and the detail sheets' column
    // A.
    row["uuid"] = position;
    Put(main, r, 0, position);
    const double amount = Rounded2(Text(row, "jsjehjs"));
    // A nonzero amount counts as one document; zero rows get "0".
    row["yspzsl"] = amount != 0 ? "1" : "0";
    Put(main, r, 4, Text(row, "yspzsl"));
    // The codes are reduced after the sheet got "code|text", so the sheet shows the text while the
    // JSON holds the bare code.
    for (const char* key : {"zspm_dm", "zszm_dm", "ssjmxz_dm"}) row[key] = CodeOf(Text(row, key));

    const std::string item = Text(row, "zspm_dm");
    const std::string rate = CachedRate(state, item, Text(row, "zszm_dm"), lookup);
    row["sl_1"] = rate;
    Put(main, r, 13, rate);
    double rate_value = 0;
    // An empty or unreadable rate gives tax 0; 10000 at 0.0003 gives "3".
    if (!base::ParseNumber(rate, &rate_value)) rate_value = 0;
    row["ynse"] = base::FormatRounded(2, amount * rate_value);
    Put(main, r, 14, Text(row, "ynse"));

    std::string from = Text(row, "ynspzsllsrq");
    std::string to = from;
    // Recognized 税目 file by period ("00") over the filing period; the others file per occurrence
    // ("01") with both ends at the signing date.
    if (state->IsRecognized(item)) {
      row["sbqxlx"] = "00";
      Put(main, r, 3, "00|按期申报");
      from = filing.aSssq_q;
      to = filing.aSssq_z;
    } else {
      row["sbqxlx"] = "01";
      Put(main, r, 3, "01|按次申报");
    }
    row["skssqq"] = from;
    row["skssqz"] = to;
    Put(main, r, 7, from);
    Put(main, r, 8, to);

    // Only more than one element goes to a detail sheet; a single settlement stays in columns L
    // and M of the main row, while several put the quarter end in L.
    if (DetailCount(row, "sjjsxx") > 1) {
      row["sjjsrq"] = state->QuarterEnd;
      Put(main, r, 11, state->QuarterEnd);
      for (const Json& d : row["sjjsxx"]) {
        settlements.SetNumber(next_settlement, 0, static_cast<double>(k + 1));
        Put(settlements, next_settlement, 1, Text(d, "sjjsrq"));
        Put(settlements, next_settlement, 2, Text(d, "sjjsje"));
        ++next_settlement;
      }
    }
    // Several counterparties show kMoreInfo in R and S and list each one on the counterparty
    // sheet.
    if (DetailCount(row, "slrxx") > 1) {
      row["dfslrmc"] = kMoreInfo;
      row["dfslrnsrsbh"] = kMoreInfo;
      Put(main, r, 17, kMoreInfo);
      Put(main, r, 18, kMoreInfo);
      for (const Json& d : row["slrxx"]) {
        counterparties.SetNumber(next_counterparty, 0, static_cast<double>(k + 1));
        Put(counterparties, next_counterparty, 1, Text(d, "dfslrmc"));
        Put(counterparties, next_counterparty, 2, Text(d, "dfslrnsrsbh"));
        Put(counterparties, next_counterparty, 3, Text(d, "dfslrsjje"));
        ++next_counterparty;
      }
    }
  }
  const sheet::Range used = main.UsedRange();
  if (used.IsValid())
    for (int r = used.top; r <= used.bottom; ++r) main.SetRowHeight(r, 20);
  book->EndBatch();
}

bool GenerateFilingSheet(const LedgerBook& book, const FilingInput& input, LedgerState* state) {
  // An empty table gives false without a message.
  if (book.table.RecordCount() == 0) return false;
  base::Ui().ShowWaitMsg("正在生成采集表信息，请等待...");
  LedgerState work_state = *state;  // the previous generation stays until this one succeeds
  // Rates and recognized pairs are rebuilt from scratch by this generation.
  work_state.RateCache.clear();
  work_state.RecognizedPairs.clear();
  std::error_code ec;
  // A failure here shows up as the copy failing below.
  std::filesystem::create_directories(input.work_dir, ec);
  const std::filesystem::path work_copy = input.work_dir / kFilingWorkCopy;
  if (!CopyWorkFile(input.template_file, work_copy)) return Fail("准备数据申报失败！");
  TRsbinfo filing{work_copy.string(), "", ""};
  // Per-occurrence filings take their period from the first row's signing date further down.
  if (input.by_period) {
    filing.aSssq_q = state->QuarterStart;
    filing.aSssq_z = state->QuarterEnd;
  }
  FilingWork work;
  for (int r = 0; r < book.table.RecordCount(); ++r)
    if (RowTicked(book.table, r)) MergeTickedRow(book, r, &work_state, &work);
  int sub_item_row = 0;
  // Zero rows and the sub-item row exist only when filing by period.
  if (input.by_period && input.zspmxx != nullptr)
    sub_item_row = AddZeroRows(*input.zspmxx, work_state, &work);
  if (!input.by_period && filing.aSssq_q.empty() && !work.rows.empty()) {
    filing.aSssq_q = filing.aSssq_z = Text(work.rows[0], "ynspzsllsrq");
  }
  std::string error;
  // The freshly copied template is loaded, not the original.
  std::unique_ptr<sheet::Workbook> sheet_book = sheet::LoadXlsx(work_copy, &error);
  if (!sheet_book || !IsFilingWorkbook(*sheet_book))
    return Fail("生成申报数据失败，模板文件有误！");
  WriteFilingRows(sheet_book.get(), &work.rows, filing, &work_state, input.lookup);
  if (!sheet::SaveXlsx(*sheet_book, work_copy, &error))
    return Fail("生成申报数据失败，模板文件有误！" + error);
  // The caller's state changes only after the save succeeded.
  work_state.CurrentFiling = filing;
  work_state.FilingDetails = std::move(work.rows);
  work_state.FilingUuids = std::move(work.uuids);
  work_state.SubItemRow = sub_item_row;
  work_state.FilingByPeriod = input.by_period;
  *state = std::move(work_state);
  base::Ui().ShowWaitMsg("");
  return true;
}

void PrepareFilingSheet(sheet::Workbook* book, const TRsbinfo& filing) {
  sheet::Sheet& main = book->GetSheet(0);
  book->BeginBatch();
  main.SetText(2, 1, filing.aSssq_q);
  main.SetText(2, 3, filing.aSssq_z);
  // Columns M and T (0-based 12 and 19); only cells holding a formula are cleared, down to
  // kLastFormulaRow.
  for (int col : {12, 19}) {
    for (int r = kFirstFilingRow; r <= kLastFormulaRow; ++r) {
      const sheet::Cell* cell = main.Find(r, col);
      if (cell != nullptr && cell->HasFormula()) main.ClearCell(r, col);
    }
  }
  const sheet::Range used = main.UsedRange();
  // Without a used range the lock reaches 20 rows past kFirstFilingRow.
  const int last = used.IsValid() ? used.bottom : kFirstFilingRow;
  // Rows 0 to last + 20, columns A to U (0 to 20).
  main.SetLocked(sheet::Range{0, 0, last + 20, kLockedColumns - 1}, true);
  book->EndBatch();
}

std::unique_ptr<sheet::Workbook> LoadFilingSheet(const TRsbinfo& filing, std::string* error) {
  std::unique_ptr<sheet::Workbook> book = sheet::LoadXlsx(filing.aFile, error);
  if (!book) return nullptr;
  if (!IsFilingWorkbook(*book)) {
    *error = "生成申报数据失败，模板文件有误！";
    return nullptr;
  }
  PrepareFilingSheet(book.get(), filing);
  return book;
}

}  // namespace mbtq::ledger

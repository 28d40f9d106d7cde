/*
 * Loads the picker's answers into the active sheet as rows. Each public load parses or copies its
 * source array and hands it to LoadEach. LoadEach resets the book, writes one row per element or
 * per valid month inside a single batch, and shows progress per element. SourceMonths decides
 * which months of the filing period each record covers. An unusable answer goes through Unusable,
 * which shows the message, keeps the text and clears the wait message. iActiveRow is the shared
 * cursor that rows are written at and advanced from.
 */
#include "core/workbook/env/env_loads.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/workbook/env/env_row.h"
#include "core/workbook/env/env_sheets.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::CivilDate;
using base::Json;

// Used in place of any period bound or validity end that fails to parse.
constexpr CivilDate kZeroDate{1899, 12, 30};
constexpr int kFirstRow = 4;      // the 5th row
constexpr int kMaxMonths = 1200;  // a century: no period is longer

bool Before(const CivilDate& a, const CivilDate& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}

CivilDate DateOr(std::string_view text, const CivilDate& fallback) {
  CivilDate date;
  if (!base::ParseDate(text, &date)) return fallback;
  return CivilDate{date.year, date.month, date.day};
}

// The date k calendar months after `start`, its day kept where the month has it.
CivilDate AddMonths(const CivilDate& start, int k) {
  // Counts months from year 0, so month 12 of year Y plus 2 gives index Y*12+13, which is February
  // of Y+1. Day 31 becomes that month's last day.
  const int index = start.year * 12 + (start.month - 1) + k;
  const int year = index / 12;
  const int month = index % 12 + 1;
  return CivilDate{year, month, std::min(start.day, base::DaysInMonth(year, month))};
}

// Replaces the "%d"s of a text by the numbers, in order.
std::string Counted(std::string text, int total, int current) {
  // Only the first two "%d" are filled, with the total first and then the current count. With
  // "共%d条，正在加载第%d条" and 5 items, the third item shows 共5条…第3条.
  for (int number : {total, current}) {
    const size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  }
  return text;
}

// The answer stays where support can read it; replaced whole, never half-written.
void KeepAnswer(std::string_view text) {
  const std::filesystem::path folder = bureau::AppDir() / "logs";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  base::AtomicFile file(folder / "Err.txt");
  // A failed folder creation is not reported by itself; it shows up as the file failing to open or
  // commit.
  if (!file.ok() || !file.Write(text) || !file.Commit())
    base::ReportError("写入Err.txt失败：" + file.error());
}

// Returns false every time, so callers can return its result directly.
bool Unusable(ReportBook& book, std::string_view message, std::string_view text) {
  base::ShowMsg(book.Owner(), message);
  KeepAnswer(text);
  base::Ui().ShowWaitMsg({});
  return false;
}

enum class LoadKind { kSourcesByMonth, kChosenRows, kChosenRowsByMonth };

// The frame of the three loads: reset, rows from the 5th on, one batch, progress per element.
bool LoadEach(ReportBook& book, const Json& items, const char* progress, LoadKind kind) {
  // A failed reset or a missing workbook ends the load with the wait message cleared and nothing
  // written.
  if (!book.Reset() || book.Book() == nullptr) {
    base::Ui().ShowWaitMsg({});
    return false;
  }
  // Only hbssycj sheets restart at the fifth row; other templates keep the row that Reset left.
  if (base::EqualsNoCase(book.sbxmdm(), "hbssycj")) book.iActiveRow = kFirstRow;
  sheet::Workbook& wb = *book.Book();
  sheet::Sheet& sheet = wb.GetSheet(wb.active_sheet());
  const int month_col = EnvRow::Col(kColMonth);
  const int total = static_cast<int>(items.size());
  int current = 0;
  wb.BeginBatch();
  for (const Json& item : items) {
    base::Ui().ShowWaitMsg(Counted(progress, total, ++current));
    // A negative active row writes nothing, but the progress count still advances.
    if (book.iActiveRow < 0) continue;
    // For code 121 the element is the record itself; for 123 and 124 the record is its SyInfo
    // member. Elements without an object record are skipped.
    const Json* record = kind == LoadKind::kSourcesByMonth ? &item : base::MemberOf(item, "SyInfo");
    if (record == nullptr || !record->is_object()) continue;
    if (kind == LoadKind::kChosenRows) {
      FillSourceRow(book, CompactJson(*record));
      ApplySavedRow(book, item, book.iActiveRow);
      ++book.iActiveRow;
      continue;
    }
    // The first valid month fills the row from the record, and each later month copies the row
    // above. The rows therefore match apart from the month column. A record valid in no month of
    // the period writes no row.
    bool first = true;
    for (const CivilDate& month :
         SourceMonths(base::MemberText(*record, kColValidFrom),
                      base::MemberText(*record, kColValidTo), book.sssq_q(), book.sssq_z())) {
      const int row = book.iActiveRow;
      if (first) {
        FillSourceRow(book, CompactJson(*record));
        if (kind == LoadKind::kChosenRowsByMonth) ApplySavedRow(book, item, row);
        first = false;
      } else {
        CopyRow(book, row - 1, row);
      }
      // The month column gets the calendar month number, 1 to 12.
      if (month_col >= 0) sheet.SetNumber(row, month_col, month.month);
      ++book.iActiveRow;
    }
  }
  wb.EndBatch();
  base::Ui().ShowWaitMsg({});
  return true;
}

// jsChosenSources when it holds the picker's array.
const Json* ChosenSources() {
  const auto* shared = bureau::Session().Shared();
  // Null unless the shared objects exist and the picker stored an array there.
  return shared && shared->jsChosenSources.is_array() ? &shared->jsChosenSources : nullptr;
}

}  // namespace

std::vector<CivilDate> SourceMonths(std::string_view valid_from, std::string_view valid_to,
                                    std::string_view sssq_q, std::string_view sssq_z,
                                    const base::Clock& clock) {
  // A validity from the 15th of the period's second month to the 10th of its third, in a
  // three-month period, overlaps months 2 and 3, so their first days are returned.
  const CivilDate start = DateOr(sssq_q, kZeroDate);
  const CivilDate end = DateOr(sssq_z, kZeroDate);
  const CivilDate from = DateOr(valid_from, base::Today(clock));
  const CivilDate to = DateOr(valid_to, kZeroDate);
  std::vector<CivilDate> months;
  for (int k = 0;; ++k) {
    const CivilDate m = AddMonths(start, k);
    // k = 0 is never cut off, so even an end before the start or unparsable bounds still test the
    // start month.
    if (k > 0 && (Before(end, m) || k >= kMaxMonths)) break;
    const CivilDate first{m.year, m.month, 1};
    const CivilDate last{m.year, m.month, base::DaysInMonth(m.year, m.month)};
    // A month is kept when its first-to-last days overlap the validity from..to, ends included.
    if (!Before(last, from) && !Before(to, first)) months.push_back(first);
  }
  return months;
}

bool LoadSourcesByMonth(ReportBook& book, std::string_view text) {
  base::Ui().ShowWaitMsg("正在加载税源信息，请稍候...");
  const Json records = base::ParseOutsideJson(text);
  if (!records.is_array()) return Unusable(book, "程序内部异常，无法获取税源信息！", text);
  return LoadEach(book, records, "共%d条，正在加载第%d条税源信息，请稍候...",
                  LoadKind::kSourcesByMonth);
}

bool LoadChosenRows(ReportBook& book) {
  base::Ui().ShowWaitMsg("正在加载税源数据，请稍候...");
  const Json* chosen = ChosenSources();
  if (chosen == nullptr) return Unusable(book, "程序内部异常，无法获取税源信息！", {});
  // The loads walk a copy of the shared array, not the shared object itself.
  const Json items = *chosen;
  return LoadEach(book, items, "共%d条，正在加载第%d条税源数据，请稍候...", LoadKind::kChosenRows);
}

bool LoadChosenRowsByMonth(ReportBook& book) {
  base::Ui().ShowWaitMsg("正在加载税源信息数据，请稍候...");
  const Json* chosen = ChosenSources();
  if (chosen == nullptr) return Unusable(book, "程序内部异常，无法获取税源信息数据！", {});
  const Json items = *chosen;
  return LoadEach(book, items, "共%d条，正在加载第%d条税源信息数据，请稍候...",
                  LoadKind::kChosenRowsByMonth);
}

}  // namespace mbtq::workbook

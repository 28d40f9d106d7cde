// The prefill of a freshly opened template: stamp-duty rows of the enterprise's recognised
// items, the entrusted-collection header, the environmental basic information and sources.
#include <exception>
#include <map>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/env_rows.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/unit_tax.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/sheet/cell_address.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/address/code_lists.h"
#include "core/workbook/address/option_lists.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/env/env_basic_info.h"
#include "core/workbook/registry/column_titles.h"

namespace mbtq::workbook {
namespace {

using base::Json;

// Code -> name pairs of a two-column query, the dataset left open on it; an empty map when
// it fails (reported).
std::map<std::string, std::string> NamesOf(db::Dataset* dataset, const base::ExpandedSql& sql) {
  // Duplicate codes keep their first name because emplace does not overwrite.
  std::map<std::string, std::string> names;
  // A null dataset or a failed ReopenQuery yields an empty map.
  if (dataset == nullptr || !db::ReopenQuery(dataset, sql.sql, sql.params)) return names;
  for (const db::Row& row : dataset->AllRecords())
    if (row.size() >= 2) names.emplace(db::ValueText(row[0]), db::ValueText(row[1]));
  return names;
}

void PutText(sheet::Sheet& sheet, int row, std::string_view title, std::string text) {
  const int col = ColumnIndexOf(title);
  // Titles missing from the column map are skipped without error.
  if (col >= 0) sheet.SetText(row, col, std::move(text));
}

void PutNumber(sheet::Sheet& sheet, int row, std::string_view title, double value) {
  const int col = ColumnIndexOf(title);
  if (col >= 0) sheet.SetNumber(row, col, value);
}

bool ParsedDate(const std::string& text, base::CivilDate* date) {
  // Only a date that parses and has a year after 1899 counts as a date.
  return base::ParseDate(text, date) && date->year > 1899;
}

}  // namespace

void ReportBook::Prefill() {
  // A book with no sheets is left untouched; templates other than stamp, entrusted and the
  // hbssyxxcj function (compared case-insensitively) get no prefill.
  if (!book_ || book_->SheetCount() == 0) return;
  if (kind_ == TemplateKind::kStamp) {
    PrefillStampRows();
  } else if (kind_ == TemplateKind::kEntrusted) {
    PrefillEntrusted();
  } else if (base::EqualsNoCase(sbxmdm_, "hbssyxxcj")) {
    PrefillEnvSources();
  }
}

void ReportBook::PrefillStampRows() {
  auto* shared = bureau::Session().Shared();
  // The stamp prefill needs the shared stamp items; "zspmxx" must be an object mapping item codes
  // to arrays of sub-item codes.
  if (shared == nullptr || !shared->jsStampItems) return;
  const Json* items = base::MemberOf(*shared->jsStampItems, "zspmxx");
  if (items == nullptr || !items->is_object()) return;
  const std::vector<std::string>& authorities = bureau::Session().OrgChain();
  // qryCodeB keeps the sub-item details for the rules of the sheet.
  const base::ExpandedSql details = SubItemDetailListSql("", authorities);
  const auto detail_names = NamesOf(db::qryCodeB(), details);
  const auto item_names = NamesOf(&qryLookup(), ZspmListSql("10111", ZspmScope::kStampItems));

  sheet::Sheet& sheet = book_->GetSheet(0);
  // The configured first data row (8 when none is configured) is 1-based; row is 0-based.
  int row = DataFirstRow(sheet.caption(), 8) - 1;
  int number = 1;
  book_->BeginBatch();
  for (auto it = items->begin(); it != items->end(); ++it) {
    const std::string& code = it.key();
    const auto name_it = item_names.find(code);
    const std::string name = name_it == item_names.end() ? std::string() : name_it->second;
    bureau::Trd_ccsDwseCl rate{
        "10111", code, "", sssq_q_, sssq_z_, bureau::Session().Enterprise().swjgdm, "", ""};
    // Looks up the unit tax of tax item 10111 and this item for the period and the enterprise's
    // bureau; an empty dwse leaves the rate column unset.
    bureau::LookupUnitTax(nullptr, db::qryCodeC(), &rate);
    std::vector<std::string> subs;
    if (it.value().is_array())
      for (const Json& sub : it.value())
        subs.push_back(sub.is_string() ? sub.get<std::string>() : sub.dump());
    const bool by_item = subs.empty();
    // An item without sub-items still gets one row, with voucher count "0", "code|name" as voucher
    // name and no sub-item cell. {"A":[], "B":["x","y"]} gives three rows numbered 1 to 3.
    if (by_item) subs.emplace_back();
    for (const std::string& sub : subs) {
      PutNumber(sheet, row, kColNo, number++);
      PutText(sheet, row, kColFilingPeriodType, "00|按期申报");
      PutText(sheet, row, kColVoucherName, code + (by_item ? "|" : " ") + name);
      PutText(sheet, row, kColVoucherCount, by_item ? "0" : "1");
      PutText(sheet, row, kColTaxItem, code + "|" + name);
      if (!by_item) {
        const auto detail = detail_names.find(sub);
        PutText(sheet, row, kColSubitem,
                sub + "|" + (detail == detail_names.end() ? std::string() : detail->second));
      }
      PutText(sheet, row, kColPeriodFrom, sssq_q_);
      PutText(sheet, row, kColPeriodTo, sssq_z_);
      PutText(sheet, row, kColVoucherDate, sssq_z_);
      if (!rate.dwse.empty()) PutText(sheet, row, kColTaxRate, rate.dwse);
      PutNumber(sheet, row, kColTaxableAmount, 0);
      PutNumber(sheet, row, kColTaxPayable, 0);
      ++row;
    }
  }
  book_->EndBatch();
}

void ReportBook::PrefillEntrusted() {
  sheet::Sheet& sheet = book_->GetSheet(0);
  auto* shared = bureau::Session().Shared();
  book_->BeginBatch();
  // Cell (2,1), 0-based, receives the enterprise's credit code even when the bureau answer carries
  // no dates.
  sheet.SetText(2, 1, bureau::Session().Enterprise().shxydm);
  const Json* obj = shared ? base::MemberOf(shared->jsBureauAnswer, "resultObj") : nullptr;
  base::CivilDate start;
  base::CivilDate end;
  // Both period dates must parse, or both date cells are left as they were.
  if (obj && ParsedDate(base::MemberText(*obj, "skssqq"), &start) &&
      ParsedDate(base::MemberText(*obj, "skssqz"), &end)) {
    sheet.SetText(3, 1, base::FormatDate(start, "yyyy-mm-dd"));
    sheet.SetText(3, 4, base::FormatDate(end, "yyyy-mm-dd"));
  }
  book_->EndBatch();
}

void ReportBook::PrefillEnvSources() {
  auto* shared = bureau::Session().Shared();
  if (shared == nullptr) return;
  sheet::Sheet& sheet = book_->GetSheet(0);
  const std::string division = bureau::Session().Enterprise().xzqh;
  std::string error;
  book_->BeginBatch();
  try {
    const Json* info = nullptr;
    // The basic information sits at resultObj.resMap.hbsJcxxVO.hbsjcxxcjb; a missing level leaves
    // info null.
    if (const Json* obj = base::MemberOf(shared->jsBureauAnswer, "resultObj"))
      if (const Json* res = base::MemberOf(*obj, "resMap"))
        if (const Json* vo = base::MemberOf(*res, "hbsJcxxVO"))
          info = base::MemberOf(*vo, "hbsjcxxcjb");
    for (const BasicInfoCell& cell : kEnvBasicInfoCells) {
      int row = 0;
      int col = 0;
      sheet::ParseCellName(cell.cell, &row, &col);
      const bool division_cell =
          std::string_view(cell.cell) == "I3" || std::string_view(cell.cell) == "L3";
      // Without the basic information, only I3 and L3 are written, and they take the enterprise's
      // division.
      if (info == nullptr && !division_cell) continue;
      std::string value = info ? base::MemberText(*info, cell.member) : std::string();
      if (value.empty() && division_cell) value = division;
      sheet.SetText(row, col, value);
    }
    const Json& sources = shared->jsEnvSources;
    if (sources.is_array()) {
      const auto& map = *shared->slColumnMap;
      for (size_t n = 0; n < sources.size(); ++n) {
        const Json& record = sources[n];
        // Each map entry is "key=title": the title after '=' picks the column, and source n goes
        // to 0-based row 6 + n; entries without '=' or with an unknown title are skipped.
        for (const std::string& pair : map) {
          const size_t eq = pair.find('=');
          if (eq == std::string::npos) continue;
          const int col = ColumnIndexOf(pair.substr(eq + 1));
          if (col < 0) continue;
          sheet.SetText(6 + static_cast<int>(n), col,
                        bureau::CodeDisplayValue(record, pair.substr(eq + 1), true));
        }
      }
    }
  } catch (const std::exception& e) {
    // An exception still lets EndBatch run; the message is shown only after the batch has ended.
    error = e.what();
  }
  book_->EndBatch();
  if (!error.empty()) base::ShowMsg(owner_, "解析税源信息出错！" + error);
}

}  // namespace mbtq::workbook

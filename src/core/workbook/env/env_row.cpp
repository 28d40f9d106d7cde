/*
 * Maps template kinds and sheet captions to the five environmental sheets, and wraps one sheet row
 * in EnvRow. EnvRow reads and writes cells by column title through the column map. A title the map
 * lacks gives a negative column, and then each accessor does nothing or returns empty. Columns
 * AA–AC of a row hold a relief label and two compact JSON records, which the fill and rule code
 * read back. The free helpers find relief labels on the code sheet, and FirstCodeRecord leaves a
 * code dataset on its first match so that CodeField can read it.
 */
#include "core/workbook/env/env_row.h"

#include <utility>

#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/db/database.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/book/report_book.h"
#include "core/workbook/env/env_numbers.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {
namespace {

struct SheetName {
  TemplateKind kind;
  const char* caption;
  EnvSheet sheet;
};

// EnvSheetOf scans this table in order. A match needs both the template kind and the caption, so a
// known caption under another template still gives kNone.
constexpr SheetName kSheets[] = {
    {TemplateKind::kEnvSources, kEnvBasicInfoSheet, EnvSheet::kBasicInfo},
    {TemplateKind::kAirWater, kAirWaterSheet, EnvSheet::kAirWater},
    {TemplateKind::kSolidWaste, kSolidWasteSheet, EnvSheet::kSolidWaste},
    {TemplateKind::kNoise, kNoiseSheet, EnvSheet::kNoise},
    {TemplateKind::kSampling, kSamplingSheet, EnvSheet::kSampling},
};

// Rows are 0-based, so 3..17 are B4..B18. A code's label sits kLabelOffset rows lower: a match at
// row 3 reads B19, and one at row 17 reads B33.
constexpr int kCodeSheetFirstRow = 3;  // B4
constexpr int kCodeSheetLastRow = 17;  // B18
constexpr int kLabelOffset = 15;

}  // namespace

EnvSheet EnvSheetOf(TemplateKind kind, std::string_view sheet_caption) {
  for (const SheetName& s : kSheets)
    if (kind == s.kind && base::EqualsNoCase(sheet_caption, s.caption)) return s.sheet;
  return EnvSheet::kNone;
}

EnvSheet ActiveEnvSheet(const ReportBook& book) {
  const sheet::Workbook* wb = book.Book();
  // Without a workbook or any sheet there is no active sheet whose caption could be asked.
  if (wb == nullptr || wb->SheetCount() == 0) return EnvSheet::kNone;
  return EnvSheetOf(book.kind(), wb->GetSheet(wb->active_sheet()).caption());
}

int EnvFirstDataRow(EnvSheet sheet) { return sheet == EnvSheet::kBasicInfo ? 6 : 4; }

int EnvRow::Col(std::string_view title) { return ColumnIndexOf(title); }

std::string EnvRow::Text(std::string_view title) const {
  const int col = Col(title);
  return col < 0 ? std::string() : sheet_.DisplayText(row_, col);
}

std::string EnvRow::Code(std::string_view title) const { return FirstPiece(Text(title)); }

double EnvRow::Number(std::string_view title) const {
  return EnvCellNumber(sheet_, row_, Col(title));
}

bool EnvRow::Locked(std::string_view title) const {
  const int col = Col(title);
  return col >= 0 && sheet_.IsLocked(row_, col);
}

void EnvRow::PutAt(int col, std::string text) const {
  if (col < 0) return;
  // Empty text goes to ClearCell, so the cell becomes empty instead of holding an empty string;
  // the rules' Text(...).empty() checks depend on this.
  if (text.empty()) {
    sheet_.ClearCell(row_, col);
  } else {
    sheet_.SetText(row_, col, std::move(text));
  }
}

void EnvRow::Put(std::string_view title, std::string text) const {
  PutAt(Col(title), std::move(text));
}

void EnvRow::PutNumber(std::string_view title, double x) const {
  const int col = Col(title);
  if (col >= 0) sheet_.SetNumber(row_, col, x);
}

void EnvRow::PutAmount(std::string_view title, double x) const { Put(title, EnvAmountText(x)); }

void EnvRow::Lock(std::string_view title, bool locked) const {
  const int col = Col(title);
  if (col >= 0) sheet_.SetLocked(sheet::Range{row_, col, row_, col}, locked);
}

void EnvRow::LockFilled(std::string_view title, bool locked) const {
  const int col = Col(title);
  if (col < 0) return;
  const sheet::Range cell{row_, col, row_, col};
  sheet_.SetLocked(cell, locked);
  sheet_.SetFillColor(cell, locked ? kLockedFill : kOpenFill);
}

void EnvRow::PutReliefLabel(std::string text) const { PutAt(kReliefLabelColumn, std::move(text)); }

base::Json EnvRow::SourceRecord() const {
  base::Json record = base::ParseOutsideJson(sheet_.DisplayText(row_, kSourceRecordColumn));
  // Callers can index the result directly. ComputedRecord returns a discarded value instead, so
  // its callers can tell that no record exists.
  return record.is_object() ? record : base::Json::object();
}

base::Json EnvRow::ComputedRecord() const {
  base::Json record = base::ParseOutsideJson(sheet_.DisplayText(row_, kComputedRecordColumn));
  return record.is_object() ? record : base::Json(base::Json::value_t::discarded);
}

void EnvRow::PutComputedRecord(const base::Json& record) const {
  PutAt(kComputedRecordColumn, CompactJson(record));
}

std::string CompactJson(const base::Json& value) { return base::CompactText(value); }

std::string ReliefLabel(const sheet::Workbook& book, std::string_view code) {
  const std::string key = bureau::FieldOf(code, 1);
  const sheet::Sheet* codes = book.FindSheet(kEnvCodeSheet);
  if (codes == nullptr) return {};
  for (int row = kCodeSheetFirstRow; row <= kCodeSheetLastRow; ++row)
    if (base::EqualsNoCase(FirstPiece(codes->DisplayText(row, 1)), key))
      return codes->DisplayText(row + kLabelOffset, 1);
  return {};
}

bool FirstCodeRecord(db::Dataset* dataset, const db::Filter& filter, std::string_view tag) {
  if (dataset == nullptr || !dataset->Active()) return false;
  dataset->SetFilter(filter);
  dataset->SetFiltered(true);
  // The count is taken after the filter is applied, so it counts only matching records.
  const size_t count = dataset->RecordCount();
  if (count > 1)
    base::LogError(std::string(tag) + " 多条：" + dataset->FilterText() +
                   "==" + std::to_string(count));
  // With no match the dataset is left at Eof, so CodeField returns empty instead of reading a
  // stale record.
  dataset->First();
  return count > 0;
}

std::string CodeField(const db::Dataset& dataset, std::string_view field) {
  if (dataset.Eof() || dataset.FieldIndex(field) < 0) return {};
  return dataset.FieldText(field);
}

std::string ItemRateText(std::string_view zspm, bool* found) {
  db::Dataset* rates = db::qryCodeA();
  // The filter stays set on qryCodeA after the call, and the rate is read from the record that
  // FirstCodeRecord left current.
  const bool any = FirstCodeRecord(rates, db::Filter("ZSPM_DM", std::string(zspm)), "SL_1");
  if (found) *found = any;
  return any ? CodeField(*rates, "SL_1") : std::string();
}

}  // namespace mbtq::workbook

// One data row of the environmental-tax sheets, addressed by the column titles of the open
// template's map: which of the five sheets is active, the hidden record columns, the fills of
// locked and open cells, relief labels from the "代码表" sheet and the code-table lookups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/json_fwd.h"
#include "core/db/dataset.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {

class ReportBook;

enum class EnvSheet { kNone, kBasicInfo, kAirWater, kSolidWaste, kNoise, kSampling };

// The environmental sheet of a template kind and sheet caption (caption case-insensitive).
EnvSheet EnvSheetOf(TemplateKind kind, std::string_view sheet_caption);
// The sheet of the book's active sheet.
EnvSheet ActiveEnvSheet(const ReportBook& book);
// The first data row, 0-based: row 5, or row 7 on the basic-information sheet.
int EnvFirstDataRow(EnvSheet sheet);

inline constexpr int kReliefLabelColumn = 26;      // AA
inline constexpr int kSourceRecordColumn = 27;     // AB
inline constexpr int kComputedRecordColumn = 28;   // AC
inline constexpr uint32_t kLockedFill = 0xD9D9D9;  // 14277081, light grey
inline constexpr uint32_t kOpenFill = 0xFFFFFF;

// Writes and reads of one row by column title; a title missing from the map reaches no cell.
class EnvRow {
 public:
  EnvRow(sheet::Sheet& sheet, int row) : sheet_(sheet), row_(row) {}

  sheet::Sheet& sheet() const { return sheet_; }
  int row() const { return row_; }
  // 0-based column of a title; negative when the map lacks it.
  static int Col(std::string_view title);

  std::string Text(std::string_view title) const;
  // The code part of a coded value ("code|name").
  std::string Code(std::string_view title) const;
  double Number(std::string_view title) const;
  bool Locked(std::string_view title) const;

  // An empty text empties the cell.
  void Put(std::string_view title, std::string text) const;
  void PutNumber(std::string_view title, double x) const;
  void PutAmount(std::string_view title, double x) const;  // "0.##"
  void Clear(std::string_view title) const { Put(title, {}); }
  void Lock(std::string_view title, bool locked) const;
  // Locked with the grey fill, or open with the white one.
  void LockFilled(std::string_view title, bool locked) const;

  // Column AA, the relief's label.
  void PutReliefLabel(std::string text) const;
  // Column AB parsed; an empty object when it holds no JSON object.
  base::Json SourceRecord() const;
  // Column AC parsed; a discarded value when it holds no JSON object.
  base::Json ComputedRecord() const;
  void PutComputedRecord(const base::Json& record) const;

 private:
  void PutAt(int col, std::string text) const;
  sheet::Sheet& sheet_;
  int row_;
};

// Compact JSON of a record, as the hidden columns keep it.
std::string CompactJson(const base::Json& value);

// The label of a relief code: "代码表" B4–B18, the row whose code (before "|") matches
// case-insensitively gives the text of column B fifteen rows below; "" when none matches or
// the workbook has no such sheet.
std::string ReliefLabel(const sheet::Workbook& book, std::string_view code);

// The first record of a code dataset under `filter` (the dataset is left on it); false when
// none. With several records "<tag> 多条：" + filter + "==" + count is logged as an error.
bool FirstCodeRecord(db::Dataset* dataset, const db::Filter& filter, std::string_view tag);
// A field of the dataset's current record as text; "" for NULL or a missing field.
std::string CodeField(const db::Dataset& dataset, std::string_view field);

// The item rate (SL_1) of qryCodeA for an item code: `found` false and "" when there is none.
std::string ItemRateText(std::string_view zspm, bool* found = nullptr);

}  // namespace mbtq::workbook

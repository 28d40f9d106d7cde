// The stamp-duty detail rows of one 序号: settlement details and counterparties, held both in
// their two detail sheets and in the detail cache (jsDetailCache), and the main row's columns
// that sum them up. The grid input dialog edits a 序号's rows; this unit keeps sheets, cache
// and main row in step.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/base/json_fwd.h"
#include "core/sheet/workbook.h"
#include "core/workbook/book/detail_removal.h"  // the stamp-duty sheet names

namespace mbtq::workbook {

enum class DetailKind { kSettlement, kCounterparty };

// One kind of detail row: its cache member, sheet and fields (in sheet column order after
// column A, which holds the 序号), and the field that is summed.
struct DetailKindInfo {
  DetailKind kind;
  std::string_view code;   // "sjjsxx", "slrxx"
  std::string_view sheet;  // the detail sheet's caption
  std::array<std::string_view, 3> fields;
  int field_count;
  std::string_view amount_field;
};

const DetailKindInfo& InfoOf(DetailKind kind);
// The kind a picker code names; false for any other code.
bool DetailKindOf(std::string_view code, DetailKind* kind);

// First data rows (1-based) of the two detail sheets.
struct DetailSheets {
  int settlement_first_row = 2;
  int counterparty_first_row = 2;
  int FirstRow(DetailKind kind) const {
    return kind == DetailKind::kSettlement ? settlement_first_row : counterparty_first_row;
  }
};

// The cache that the grid input dialog and the rules share (an empty object without a
// session).
base::Json& SharedDetailCache();

// Rebuilds the cache from the two detail sheets: each run of rows with the same trimmed 序号
// becomes "val" + 序号 = the compact JSON array of its rows; rows without a 序号 are skipped.
// The cache is replaced as a whole.
void LoadDetailCache(const sheet::Workbook& book, const DetailSheets& sheets, base::Json* cache);

// Before the grid input dialog opens: every member's `now` becomes "0", then the member of
// `kind` gets `now` "1" and `row` = the 序号.
void MarkDetailEdit(base::Json* cache, DetailKind kind, std::string_view xh);

// The main row whose details are rewritten (0-based row of the main sheet) and the period end
// that several settlement dates stand for.
struct MainRow {
  int row = -1;
  std::string sssq_z;
};

// Writes an answer of the grid input dialog: the JSON array `answer` becomes "val" + 序号 in
// the cache, the 序号's block in the detail sheet is replaced by the array's rows, and the main
// row gets the sums. An answer that is not a JSON array changes nothing (false, `error` says
// why). The workbook's changes form one batch.
bool RewriteDetailRows(sheet::Workbook& book, const DetailSheets& sheets, DetailKind kind,
                       std::string_view xh, std::string_view answer, const MainRow& main,
                       base::Json* cache, std::string* error);

// A main row's 序号 changed from `old_no` to `new_no`: the cache entries of both kinds move,
// and in each detail sheet the block of rows with the old 序号 gets the new one. Nothing
// happens when either 序号 is empty or both are equal.
void RenameDetailNo(sheet::Workbook& book, const DetailSheets& sheets, std::string_view old_no,
                    std::string_view new_no, base::Json* cache);

}  // namespace mbtq::workbook

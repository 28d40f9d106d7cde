// The collection rows of a filing: ticked ledger rows merged by document, with their
// settlement and counterparty details, and the zero rows of recognized 税目 without documents.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/ledger/ledger_book.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

// A text read as a number (unreadable or empty: 0) brought to 2 decimals.
double Rounded2(std::string_view text);
// The sum of two such numbers as "0.##" text.
std::string SumText(std::string_view a, std::string_view b);
// The code of a "code|text" value.
std::string CodeOf(std::string_view value);

// The ledger fields a collection row takes from the grid, in the order they are stored.
inline constexpr std::string_view kFilingFields[] = {
    "ynspzbh", "yspzmc",    "zspm_dm", "zszm_dm", "ynspzsllsrq", "jsjehjs",  "sjjsrq",
    "sjjsje",  "ssjmxz_dm", "jmse",    "dfslrmc", "dfslrnsrsbh", "dfslrsjje"};

// The generation's working lists.
struct FilingWork {
  base::Json rows = base::Json::array();
  // Merge key -> positions of the rows made under it, in order.
  std::map<std::string, std::vector<size_t>> keys;
  // Ledger uuids of the merged rows, in grid order.
  std::vector<std::string> uuids;
};

// Merges grid row `row` of the book's table into the collection rows; recognized pairs go to
// state->RecognizedPairs.
void MergeTickedRow(const LedgerBook& book, int row, LedgerState* state, FilingWork* work);

// Inserts the zero rows of the recognized 税目 of `zspmxx` (member per 税目, array of
// recognized 子目) that no merged row covers, at the front. Gives SubItemRow: 7 + the rows
// inserted after a 产权转移书据 row without 子目, or 0 without one.
int AddZeroRows(const base::Json& zspmxx, const LedgerState& state, FilingWork* work);

}  // namespace mbtq::ledger

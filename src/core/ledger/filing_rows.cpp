/*
 * Builds the collection rows of a filing from the ledger grid. MergeTickedRow reads each ticked
 * row through GridRow, looks up earlier rows of the same document under a merge key in FilingWork,
 * and either starts a new row or adds its amounts, gathering settlement and counterparty details
 * into per-row arrays. Rows of recognized 税目 merge across signing dates and record their raw code
 * pairs in the state, which AddZeroRows then uses to put zero rows only for recognized pairs no
 * merged row covers. Amounts travel as text rounded to two decimals.
 */
#include "core/ledger/filing_rows.h"

#include <algorithm>

#include "core/base/decimal_text.h"
#include "core/base/json.h"
#include "core/ledger/code_tables.h"

namespace mbtq::ledger {
namespace {

using base::Json;

std::string Text(const Json& row, const char* key) { return base::MemberText(row, key); }

// Empty or unreadable text counts as zero as well.
bool Zero(const Json& row, const char* key) { return Rounded2(Text(row, key)) == 0; }

// The grid's text of a field: dates and date-times as stored, null as empty, a code column
// as "code|shown text".
class GridRow {
 public:
  GridRow(const LedgerBook& book, int row) : book_(book), values_(book.table.RecordAt(row)) {}
  bool IsNull(std::string_view field) const {
    const int at = book_.table.FieldIndex(field);
    // A field the table lacks reads as null.
    return at < 0 || db::IsNull(values_[at]);
  }
  std::string Raw(std::string_view field) const {
    const int at = book_.table.FieldIndex(field);
    if (at < 0 || db::IsNull(values_[at])) return {};
    return db::MemTable::CellText(book_.table.Fields()[at], values_[at]);
  }
  std::string Shown(std::string_view field) const {
    std::string text = Raw(field);
    // Only fields with a key list are expanded: code c becomes "c|text"; an empty value stays
    // empty.
    if (!text.empty() && book_.grid.HasKeyList(field))
      text += "|" + book_.grid.ShownText(field, text);
    return text;
  }
  // The first 10 characters keep the date part of a date-time.
  std::string Date(std::string_view field) const { return Raw(field).substr(0, 10); }

 private:
  const LedgerBook& book_;
  const db::Row& values_;
};

// Appends `element` to the row's array `list`, unless an element with the same match value exists;
// then only its amount grows, so settlements of 100 and 50 on one date become one of 150.
void AddDetail(Json* row, const char* list, const char* match_key, const std::string& match,
               const char* amount_key, const Json& element) {
  Json& details = (*row)[list];
  // NewRow makes no detail arrays, so the first detail creates it.
  if (!details.is_array()) details = Json::array();
  for (Json& d : details) {
    if (Text(d, match_key) != match) continue;
    d[amount_key] = SumText(Text(d, amount_key), Text(element, amount_key));
    return;
  }
  details.push_back(element);
}

Json NewRow(const GridRow& g) {
  Json row = Json::object();
  for (std::string_view field : kFilingFields) {
    const bool date = field == "ynspzsllsrq" || field == "sjjsrq";
    row[std::string(field)] = date ? g.Date(field) : g.Shown(field);
  }
  // The name members keep the "code|text" value; WriteFilingRows later reduces only the code
  // members.
  row["zszmmc"] = row["zszm_dm"];
  row["zspmmc"] = row["zspm_dm"];
  row["jmxzmc"] = row["ssjmxz_dm"];
  return row;
}

void MergeInto(Json* target, const GridRow& g) {
  Json& t = *target;
  // Each amount adds the grid value to the row's; an empty value adds 0.
  for (const char* key : {"jsjehjs", "sjjsje", "dfslrsjje", "jmse"})
    t[key] = SumText(Text(t, key), g.Raw(key));
  // The first non-empty counterparty wins, name and id together.
  if (Text(t, "dfslrnsrsbh").empty() && !g.Raw("dfslrnsrsbh").empty()) {
    t["dfslrnsrsbh"] = g.Raw("dfslrnsrsbh");
    t["dfslrmc"] = g.Raw("dfslrmc");
  }
  if (Text(t, "sjjsrq").empty()) t["sjjsrq"] = g.Date("sjjsrq");
  if (Text(t, "ssjmxz_dm").empty()) t["ssjmxz_dm"] = g.Shown("ssjmxz_dm");
  // A zero amount without its relief code, settlement date or counterparty id is blanked, so the
  // row shows empty rather than "0".
  if (Zero(t, "jmse") && Text(t, "ssjmxz_dm").empty()) t["jmse"] = "";
  if (Zero(t, "sjjsje") && Text(t, "sjjsrq").empty()) t["sjjsje"] = "";
  if (Zero(t, "dfslrsjje") && Text(t, "dfslrnsrsbh").empty()) t["dfslrsjje"] = "";
}

// A zero row carries every member of a merged row, so the bureau sees one shape.
Json ZeroRow(const std::string& item, const std::string& sub_item, const std::string& quarter_end) {
  Json row = Json::object();
  for (std::string_view field : kFilingFields) row[std::string(field)] = "";
  row["yspzmc"] = item;
  row["zspm_dm"] = item;
  row["zszm_dm"] = sub_item;
  row["ynspzsllsrq"] = quarter_end;
  row["jsjehjs"] = "0";
  row["zszmmc"] = sub_item;
  row["zspmmc"] = item;
  row["jmxzmc"] = "";
  return row;
}

std::string ItemText(const LedgerState& state, const std::string& code) {
  for (const CodeOption& option : state.StampItems)
    if (option.code == code) return code + "|" + option.text;
  // Callers expect "code|text" for listed 税目.
  return code;  // not in the 税目 list: the bare code
}

std::string SubItemText(const LedgerState& state, const std::string& code) {
  for (const SubItem& item : state.SubItems)
    if (item.zszm_dm == code) return code + "|" + item.zszmmc;
  // An unlisted 子目 still gets the "code|" shape, with empty text.
  return code + "|";
}

}  // namespace

double Rounded2(std::string_view text) {
  double value = 0;
  if (!base::ParseNumber(text, &value)) return 0;
  return base::RoundDecimals(2, value);
}

// "10.5" plus "" gives "10.5".
std::string SumText(std::string_view a, std::string_view b) {
  return base::FormatRounded(2, Rounded2(a) + Rounded2(b));
}

// Without '|' the whole value is returned: "A|B" gives "A", "A" gives "A".
std::string CodeOf(std::string_view value) { return std::string(value.substr(0, value.find('|'))); }

void MergeTickedRow(const LedgerBook& book, int row, LedgerState* state, FilingWork* work) {
  const GridRow g(book, row);
  const std::string name = g.Raw("yspzmc");
  const std::string number = g.Raw("ynspzbh");
  const std::string item = g.Raw("zspm_dm");
  const std::string sub_item = g.Raw("zszm_dm");
  const std::string signed_on = g.Date("ynspzsllsrq");
  const bool recognized = state->IsRecognized(item);
  // The key narrows the search; per-occurrence rows add the signing date, so they merge only
  // within one date, while recognized rows merge across dates.
  std::string key = name + "_" + item + "_" + sub_item;
  if (recognized) {
    const std::string pair = item + "_" + sub_item;
    auto& pairs = state->RecognizedPairs;
    // Each pair is kept once; AddZeroRows tests coverage against these raw codes.
    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
  } else {
    key += "_" + signed_on;
  }
  Json* target = nullptr;
  auto seen = work->keys.find(key);
  if (seen != work->keys.end()) {
    // Candidates are checked again, also on the document number, which is not in the key; stored
    // codes are "code|text", hence CodeOf.
    for (size_t at : seen->second) {
      Json& candidate = work->rows[at];
      if (Text(candidate, "yspzmc") == name && CodeOf(Text(candidate, "zspm_dm")) == item &&
          CodeOf(Text(candidate, "zszm_dm")) == sub_item && Text(candidate, "ynspzbh") == number &&
          (recognized || Text(candidate, "ynspzsllsrq") == signed_on)) {
        target = &candidate;
        break;
      }
    }
  }
  if (target == nullptr) {
    // The position is registered under the key before the push, so it equals the new row's index.
    work->keys[key].push_back(work->rows.size());
    work->rows.push_back(NewRow(g));
    // target points into work->rows and is used only before the next push can move the array.
    target = &work->rows.back();
  } else {
    MergeInto(target, g);
  }
  // A non-null settlement amount adds a detail keyed by settlement date, a counterparty amount one
  // keyed by counterparty id.
  if (!g.IsNull("sjjsje")) {
    AddDetail(target, "sjjsxx", "sjjsrq", g.Date("sjjsrq"), "sjjsje",
              Json{{"sjjsje", g.Raw("sjjsje")}, {"sjjsrq", g.Date("sjjsrq")}});
  }
  if (!g.IsNull("dfslrsjje")) {
    AddDetail(target, "slrxx", "dfslrnsrsbh", g.Raw("dfslrnsrsbh"), "dfslrsjje",
              Json{{"dfslrmc", g.Raw("dfslrmc")},
                   {"dfslrnsrsbh", g.Raw("dfslrnsrsbh")},
                   {"dfslrsjje", g.Raw("dfslrsjje")}});
  }
  const std::string uuid = g.Raw("uuid");
  // Every merged grid row contributes its uuid, including rows folded into earlier ones.
  if (!uuid.empty()) work->uuids.push_back(uuid);
}

int AddZeroRows(const base::Json& zspmxx, const LedgerState& state, FilingWork* work) {
  // Without an object there are no zero rows and no sub-item row.
  if (!zspmxx.is_object()) return 0;
  const auto& pairs = state.RecognizedPairs;
  auto covered = [&pairs](const std::string& pair) {
    return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
  };
  int c = 0;
  bool marker = false;
  std::vector<Json> front;  // newest first
  for (const auto& [item, sub_items] : zspmxx.items()) {
    const std::string item_text = ItemText(state, item);
    std::vector<std::string> codes;
    // Non-string or empty 子目 entries are skipped; with none left, the 税目 is handled as one without
    // 子目.
    if (sub_items.is_array())
      for (const Json& code : sub_items)
        if (code.is_string() && !code.get<std::string>().empty())
          codes.push_back(code.get<std::string>());
    if (!codes.empty()) {
      for (const std::string& code : codes) {
        if (covered(item + "_" + code)) continue;
        front.push_back(ZeroRow(item_text, SubItemText(state, code), state.QuarterEnd));
        ++c;
      }
    } else if (!covered(item + "_")) {
      front.push_back(ZeroRow(item_text, "", state.QuarterEnd));
      ++c;
      // The count restarts at the transfer row, so c ends as the number of zero rows added after
      // it.
      if (item == kTransferItem) {
        c = 0;
        marker = true;
      }
    }
  }
  if (!front.empty()) {
    Json rows = Json::array();
    // Insertion is reversed, so rows added after the transfer row land before it: transfer first,
    // then two more, puts it at position 2, and 2 + 7 = 9 is its 0-based sheet row.
    for (auto it = front.rbegin(); it != front.rend(); ++it) rows.push_back(std::move(*it));
    for (Json& row : work->rows) rows.push_back(std::move(row));
    work->rows = std::move(rows);
  }
  return marker ? c + 7 : 0;
}

}  // namespace mbtq::ledger

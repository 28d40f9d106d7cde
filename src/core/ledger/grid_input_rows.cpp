/*
 * Moves detail rows between the detail cache JSON, a MemTable and the dialog's answer text.
 * EditedDetailRows picks the cached array. LoadStartingRows appends it to the table with the
 * record checks suspended. PostPendingRow settles the record in progress. RowsAnswer serialises
 * every record back into compact JSON.
 */
#include "core/ledger/grid_input_rows.h"

#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"

namespace mbtq::ledger {

using base::Json;

// Only the first member whose `now` is "1" is consulted. For example,
// {"now":"1","row":"2","val2":"[...]"} parses val2. If that text is empty or not an array, the
// result is empty and later members are not tried.
Json EditedDetailRows(const Json& cache) {
  if (!cache.is_object()) return Json::array();
  for (const auto& [code, member] : cache.items()) {
    if (!member.is_object() || base::MemberText(member, "now") != "1") continue;
    const std::string text = base::MemberText(member, "val" + base::MemberText(member, "row"));
    if (text.empty()) return Json::array();
    Json rows = base::ParseOutsideJson(text);
    if (rows.is_discarded() || !rows.is_array()) {
      base::LogError("error^明细缓存不是 JSON 数组：" + code + " " + text);
      return Json::array();
    }
    return rows;
  }
  return Json::array();
}

void LoadStartingRows(db::MemTable& table, const Json& cache) {
  const Json rows = EditedDetailRows(cache);
  if (rows.empty() || !table.Active()) return;
  // The before-post hook is set aside so cached rows post without checks; it is put back
  // afterwards even when some posts failed.
  db::MemTable::BeforePostHook checks = table.BeforePost();
  table.SetBeforePost({});
  for (const Json& row : rows) {
    // Non-object rows and failed appends are skipped.
    if (!row.is_object() || !table.Append()) continue;
    for (const auto& [name, value] : row.items()) {
      const int field = table.FieldIndex(name);
      // Members that name no field are ignored.
      if (field < 0) continue;
      // Dates are read by the field itself; a value that does not read leaves the field empty.
      const std::string text =
          value.is_string() ? value.get<std::string>() : base::CompactText(value);
      table.Set(field, db::Value(text));
    }
    std::string error;
    if (!table.Post(&error)) {
      base::LogError("error^明细行无法载入：" + base::CompactText(row) + " " + error);
      // A refused post is logged and cancelled, so the next row starts from a fresh append.
      table.Cancel();
    }
  }
  table.SetBeforePost(std::move(checks));
  table.First();
}

// Only an insert with every field null is cancelled and counts as success; otherwise
// CheckBrowseMode decides.
bool PostPendingRow(db::MemTable& table) {
  if (table.State() == db::TableState::kInsert) {
    bool typed = false;
    for (int field = 0; field < static_cast<int>(table.Fields().size()); ++field)
      if (!db::IsNull(table.Get(field))) typed = true;
    if (!typed) {
      table.Cancel();
      return true;
    }
  }
  return table.CheckBrowseMode();
}

std::string RowsAnswer(const db::MemTable& table) {
  Json rows = Json::array();
  const auto& fields = table.Fields();
  for (int row = 0; row < table.RecordCount(); ++row) {
    const db::Row& values = table.RecordAt(row);
    Json object = Json::object();
    // Both limits are checked; null fields are omitted, so an all-null record answers as {}.
    for (size_t field = 0; field < fields.size() && field < values.size(); ++field) {
      if (db::IsNull(values[field])) continue;
      object[fields[field].name] = db::MemTable::CellText(fields[field], values[field]);
    }
    rows.push_back(std::move(object));
  }
  return base::CompactText(rows);
}

}  // namespace mbtq::ledger

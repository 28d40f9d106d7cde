/*
 * Looks up the streets of a division in a province-wide street table. The table is read once from
 * the database and then kept in the shared object's jsCodeTrees under "jdxz". QueryStreets returns
 * each street as an array of three texts. StreetsOf reuses the cached table when it is present,
 * and otherwise queries the database and stores the result.
 */
#include "core/pickers/street_list.h"

#include <exception>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/connection.h"
#include "core/db/database.h"
#include "core/db/dataset.h"
#include "core/pickers/code_tree_queries.h"

namespace mbtq::pickers {
namespace {

using base::Json;

constexpr char kStreetsKey[] = "jdxz";
constexpr char kStreetsDataset[] = "qryJdxz";

// Every street of the province as [code, name, division], in code order; throws what the
// database throws.
Json QueryStreets() {
  if (!db::MainConnection()) throw db::DbError(db::kDbNotReady);
  db::Dataset query(kStreetsDataset, db::MainConnection());
  query.SetSql(kStreetListSql);
  query.Open();
  const int code = query.FieldIndex("JDXZ_DM");
  const int name = query.FieldIndex("JDXZMC");
  const int division = query.FieldIndex("XZQHSZ_DM");
  // A missing column throws rather than reading records at invalid indexes.
  if (code < 0 || name < 0 || division < 0) throw db::DbError("no street columns");
  Json rows = Json::array();
  for (const db::Row& record : query.AllRecords()) {
    rows.push_back(Json::array({db::ValueText(record[code]), db::ValueText(record[name]),
                                db::ValueText(record[division])}));
  }
  return rows;
}

}  // namespace

std::vector<Street> StreetsOf(std::string_view division) {
  bureau::SharedObjects* shared = bureau::Session().Shared();
  Json rows;
  if (shared && shared->jsCodeTrees.is_object() && shared->jsCodeTrees.contains(kStreetsKey)) {
    rows = shared->jsCodeTrees[kStreetsKey];
  } else {
    try {
      rows = QueryStreets();
    } catch (const std::exception& e) {
      base::ReportError(std::string(e.what()) + " " + kStreetsDataset + " " + kStreetListSql);
      // On failure nothing is cached, so the next call queries again.
      return {};
    }
    // Without a shared object the table is queried again on every call.
    if (shared) {
      if (!shared->jsCodeTrees.is_object()) shared->jsCodeTrees = Json::object();
      shared->jsCodeTrees[kStreetsKey] = rows;
    }
  }
  std::vector<Street> out;
  // Checked after the fill, so an empty division still fills the cache but lists nothing.
  if (division.empty()) return out;
  for (const Json& row : rows) {
    // Matches the division text exactly, case included; rows without exactly three members are
    // skipped.
    if (row.size() == 3 && row[2].get<std::string>() == division) {
      out.push_back({row[0].get<std::string>(), row[1].get<std::string>()});
    }
  }
  return out;
}

}  // namespace mbtq::pickers

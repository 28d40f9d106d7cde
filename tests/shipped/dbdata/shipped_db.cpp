/*
 * Gives the dbdata tests one shared, read-only connection to the built tax_sb.db, plus helpers
 * that run SQL on it and read results as text. ShippedDb opens the file on its first call and
 * installs a progress handler. Each QueryDb call refills the step budget that this handler spends.
 * The template helpers expand SQL with the macro engine and then pass it to QueryDb. Errors are
 * reported with ADD_FAILURE and turned into empty or placeholder results, so the calling test
 * fails but keeps running.
 */
#include "shipped_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/base/date_text.h"
#include "core/base/text_macro.h"
#include "core/bureau/org_chain.h"

namespace mbtq::test {

namespace fs = std::filesystem;

namespace {

// A broken seed (a cycle in a parent chain) would make the system's recursive queries run
// forever; each query gets a budget of virtual-machine steps instead and fails when it is
// spent.
constexpr int kStepsPerCheck = 1000;
// The handler runs every 1000 steps and stops the query on its 5000th call, so a query is
// interrupted after about five million virtual-machine steps.
constexpr int kChecksPerQuery = 5000;
// Shared by all queries: QueryDb sets it back to kChecksPerQuery before each query, and
// SpendBudget counts it down.
int checks_left = kChecksPerQuery;

// A nonzero return makes SQLite interrupt the running statement, so the query fails instead of
// running on.
int SpendBudget(void*) { return --checks_left <= 0 ? 1 : 0; }

}  // namespace

// The function-local statics make the open happen only once. A failed open is not tried again, so
// every later call returns null.
db::Connection* ShippedDb() {
  static db::Connection connection;
  static bool tried = false;
  if (!tried) {
    tried = true;
    fs::path file = fs::path(MBTQ_DIST) / "tax_sb.db";
    std::string error;
    if (!connection.Open(file, &error)) {
      ADD_FAILURE() << "cannot open the built database (build the tax_sb_db target): " << error;
    } else {
      try {
        // With query_only on, SQLite refuses any statement that would change the file. The
        // progress handler set next limits every statement on this connection.
        connection.Execute("PRAGMA query_only=ON");
        sqlite3_progress_handler(connection.Handle(), kStepsPerCheck, SpendBudget, nullptr);
      } catch (const db::DbError& e) {
        ADD_FAILURE() << e.what();
        // Closing makes Connected false. A connection that lacks the read-only guard or the step
        // budget is therefore never handed out.
        connection.Close();
      }
    }
  }
  return connection.Connected() ? &connection : nullptr;
}

db::ResultSet QueryDb(std::string_view sql, const std::vector<base::SqlParam>& params) {
  db::Connection* c = ShippedDb();
  if (c == nullptr) {
    ADD_FAILURE() << "no database";
    return {};
  }
  // The budget is refilled per query, so what earlier queries spent does not cut this one short.
  checks_left = kChecksPerQuery;
  try {
    return c->Query(sql, params);
  } catch (const db::DbError& e) {
    // The statement is printed so that the failing SQL shows in the test log.
    ADD_FAILURE() << e.what() << "\n  in: " << sql;
    return {};
  }
}

db::ResultSet QueryDb(const base::ExpandedSql& expanded) {
  return QueryDb(expanded.sql, expanded.params);
}

// Each map entry becomes a macro of the same name. Expand returns the SQL text together with its
// bound parameters.
base::ExpandedSql ExpandTemplate(std::string_view tmpl,
                                 const std::map<std::string, std::string>& macros) {
  base::MacroEngine engine;
  for (const auto& [name, value] : macros) engine.SetMacro(name, value);
  base::ExpandedSql expanded;
  std::string error;
  if (!engine.Expand(tmpl, &expanded, &error)) {
    ADD_FAILURE() << error << "\n  in: " << tmpl;
    // The fallback statement is valid but returns no rows. Callers that run it get an empty result
    // instead of a second error.
    return {"SELECT 'not expanded' WHERE 0", {}};
  }
  return expanded;
}

db::ResultSet QueryTemplate(std::string_view tmpl,
                            const std::map<std::string, std::string>& macros) {
  return QueryDb(ExpandTemplate(tmpl, macros));
}

namespace {

// Names are compared one character at a time after tolower, so "swjg_dm" finds a field named
// "SWJG_DM". The first matching field wins. A missing column fails the test and gives -1.
int ColumnIndex(const db::ResultSet& result, std::string_view column) {
  for (size_t i = 0; i < result.fields.size(); ++i) {
    const std::string& name = result.fields[i].name;
    if (name.size() == column.size() &&
        std::equal(name.begin(), name.end(), column.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return static_cast<int>(i);
    }
  }
  ADD_FAILURE() << "no column " << column;
  return -1;
}

std::vector<std::string> Collect(const db::ResultSet& result, std::string_view column,
                                 const char* null_text) {
  std::vector<std::string> values;
  int index = ColumnIndex(result, column);
  // A missing column gives an empty vector; ColumnIndex has already reported the failure.
  if (index < 0) return values;
  for (const db::Row& row : result.rows) {
    const db::Value& value = row[static_cast<size_t>(index)];
    values.push_back(db::IsNull(value) ? null_text : db::ValueText(value));
  }
  return values;
}

}  // namespace

std::vector<std::string> Texts(const db::ResultSet& result, std::string_view column) {
  return Collect(result, column, "");
}

std::vector<std::string> TextsOrNull(const db::ResultSet& result, std::string_view column) {
  return Collect(result, column, "<NULL>");
}

std::string Scalar(std::string_view sql, const std::vector<base::SqlParam>& params) {
  db::ResultSet result = QueryDb(sql, params);
  if (result.rows.empty() || result.rows[0].empty()) return "<none>";
  const db::Value& value = result.rows[0][0];
  return db::IsNull(value) ? "<NULL>" : db::ValueText(value);
}

bool Contains(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Single quotes are doubled, as SQL literals require: O'Neil becomes 'O''Neil'.
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

std::string Placeholders(size_t n) {
  std::string text;
  // n = 3 gives "?,?,?", and n = 0 gives an empty string.
  for (size_t i = 0; i < n; ++i) text += i == 0 ? "?" : ",?";
  return text;
}

std::vector<base::SqlParam> TextParams(const std::vector<std::string>& values) {
  return std::vector<base::SqlParam>(values.begin(), values.end());
}

fs::path DemoFile(const std::string& name) {
  // The test data folder need not exist, so the path is shortened before it is used.
  return (fs::path(MBTQ_TEST_DATA) / ".." / ".." / "data" / "demo" / name).lexically_normal();
}

namespace {

nlohmann::ordered_json ReadJsonFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives the same discarded value as a parse error, so callers only
  // need to check is_discarded.
  if (!in) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  // Passing false for allow_exceptions makes a parse error return a discarded value instead of
  // throwing.
  return nlohmann::ordered_json::parse(in, nullptr, false);
}

}  // namespace

nlohmann::ordered_json ReadDemoJson(const std::string& name) {
  return ReadJsonFile(DemoFile(name));
}

nlohmann::ordered_json ReadAppDataJson(const std::string& name) {
  return ReadJsonFile(
      (fs::path(MBTQ_TEST_DATA) / ".." / ".." / "data" / "appdir" / fs::u8path(name))
          .lexically_normal());
}

std::vector<DemoPlace> DemoPlaces() {
  // This path is used only in the failure messages.
  fs::path file = DemoFile("enterprises.json");
  nlohmann::ordered_json doc = ReadDemoJson("enterprises.json");
  std::vector<DemoPlace> places;
  if (doc.is_discarded() || !doc.contains("enterprises") || !doc["enterprises"].is_array()) {
    ADD_FAILURE() << "cannot read the demo enterprises: " << file;
    return places;
  }
  auto text = [](const nlohmann::ordered_json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // Places are told apart by authority, division and street only. A later place with the same
  // three codes is dropped even if its nsrmc or djxh differ, and the first one seen is kept.
  auto add = [&](const std::string& nsrmc, const nlohmann::ordered_json& object) {
    DemoPlace place{nsrmc, text(object, "djxh"), text(object, "swjgdm"), text(object, "xzqh"),
                    text(object, "jdxz")};
    for (const DemoPlace& known : places) {
      if (known.swjgdm == place.swjgdm && known.xzqh == place.xzqh && known.jdxz == place.jdxz) {
        return;
      }
    }
    places.push_back(place);
  };
  // The enterprise object is added as a place first. Each entry of its places array follows, under
  // the enterprise's nsrmc.
  for (const auto& enterprise : doc["enterprises"]) {
    std::string nsrmc = text(enterprise, "nsrmc");
    add(nsrmc, enterprise);
    if (enterprise.contains("places") && enterprise["places"].is_array()) {
      for (const auto& place : enterprise["places"]) add(nsrmc, place);
    }
  }
  if (places.empty()) ADD_FAILURE() << "no demo enterprise in " << file;
  return places;
}

// Returns the SWJG_DM values of the query's rows, in the order the query yields them.
std::vector<std::string> AuthorityChain(const std::string& swjg_dm) {
  // The menu's chain query; its code comes in through the macro engine as a parameter.
  return Texts(QueryTemplate(bureau::OrgChainSql(true, "'<%Swjg%>'"), {{"Swjg", swjg_dm}}),
               "SWJG_DM");
}

// Both bounds come from today's date, so their values depend on the year in which the tests run.
std::string YearStartText() { return base::YearStart(base::Today()); }

std::string YearEndText() { return base::YearEnd(base::Today()); }

}  // namespace mbtq::test

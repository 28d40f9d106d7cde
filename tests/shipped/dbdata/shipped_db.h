// Access of the dbdata tests to the built tax_sb.db (opened once, read-only) and to the demo
// enterprises whose codes the database must hold.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/sql_param.h"
#include "core/base/text_macro.h"
#include "core/db/connection.h"

namespace mbtq::test {

// The program folder's tax_sb.db, opened by the first call with query_only on, so that no
// test can change the shipped file. Null (and a test failure) when it cannot be opened.
db::Connection* ShippedDb();

// Runs a query on the shipped database; a database error fails the calling test and gives
// an empty result.
db::ResultSet QueryDb(std::string_view sql, const std::vector<base::SqlParam>& params = {});
// Runs a statement with its bound values.
db::ResultSet QueryDb(const base::ExpandedSql& expanded);
// Expands an SQL template with the text-macro engine (a failure fails the calling test).
base::ExpandedSql ExpandTemplate(std::string_view tmpl,
                                 const std::map<std::string, std::string>& macros);
// Expands an SQL template, then runs it.
db::ResultSet QueryTemplate(std::string_view tmpl,
                            const std::map<std::string, std::string>& macros);

// The values of one column, by name (case-insensitive); NULL gives "" in Texts and
// "<NULL>" in TextsOrNull.
std::vector<std::string> Texts(const db::ResultSet& result, std::string_view column);
std::vector<std::string> TextsOrNull(const db::ResultSet& result, std::string_view column);
// The single value of a one-row, one-column result ("<NULL>" for NULL, "<none>" for no row).
std::string Scalar(std::string_view sql, const std::vector<base::SqlParam>& params = {});

bool Contains(const std::vector<std::string>& values, const std::string& value);
// The text as an SQL string literal, for macro values that stand for a literal.
std::string Quote(const std::string& text);

// "?,?,?" for n parameters, and the codes as text parameters.
std::string Placeholders(size_t n);
std::vector<base::SqlParam> TextParams(const std::vector<std::string>& values);

// A file of the demo data folder (data/demo).
std::filesystem::path DemoFile(const std::string& name);
// Its JSON; a discarded value when it is missing or does not parse.
nlohmann::ordered_json ReadDemoJson(const std::string& name);

// The JSON of a file the program folder ships (data/appdir); discarded as above.
nlohmann::ordered_json ReadAppDataJson(const std::string& name);

// A tax registration place of a demo enterprise: its authority, division and street.
struct DemoPlace {
  std::string nsrmc;
  std::string djxh;
  std::string swjgdm;
  std::string xzqh;
  std::string jdxz;
};
// Every place of data/demo/enterprises.json (the enterprise's own and those of `places`),
// without repetitions. Fails the calling test when the file cannot be read.
std::vector<DemoPlace> DemoPlaces();

// The enterprise's authority chain as the menu builds it (valid authorities only), nearest
// first.
std::vector<std::string> AuthorityChain(const std::string& swjg_dm);

// The current year's bounds, "yyyy-01-01" and "yyyy-12-31", as the rate templates use them.
std::string YearStartText();
std::string YearEndText();

}  // namespace mbtq::test

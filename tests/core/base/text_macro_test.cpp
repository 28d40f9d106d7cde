/*
 * Tests MacroEngine, which turns templates with <%Name%> placeholders into SQL text plus an
 * ordered list of parameters. Each placeholder becomes a ? whose value SqliteDb::Query binds, so a
 * macro value reaches SQLite as data rather than as SQL text. Inside a quoted literal the literal
 * is split and concatenated around the parameter. The database tests run the real workbook
 * templates against a small in-memory copy of the code tables, checking that the expanded SQL
 * prepares and selects the expected rows. ExpandText is the plain substitution counterpart, used
 * for display text.
 */
#include "core/base/text_macro.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/workbook/address/code_queries.h"

namespace mbtq::base {
namespace {

using Rows = std::vector<std::string>;

// An in-memory database with small copies of the code tables the templates read.
class SqliteDb {
 public:
  // Each SqliteDb opens its own in-memory database, so tests share no rows. Z3, Z4 and Z5 differ
  // from Z1 in authority, end date or validity flag, and Z2 differs only in its CYCS flag, which
  // lets the pollution test expect a single row for each flag. The authority table chains
  // 13301020000 up to 13300000000 for the relief template. The rate table holds two revisions of
  // one item valid in the same year.
  SqliteDb() {
    sqlite3_open(":memory:", &db_);
    Exec(R"sql(
      CREATE TABLE CS_SB_HBSWRDLZTZZPZ (ZSPM_DM TEXT, ZSZM_DM TEXT, WRDLZ TEXT, TZCWXS TEXT,
        TZZJSF TEXT, SFCZXJ TEXT, TZZBZ_1 TEXT, JSJSDWMC TEXT, SFCYCSBZ TEXT, JLDW_DM TEXT,
        YXBZ TEXT, SWJG_DM TEXT, YXQQ TEXT, YXQZ TEXT);
      CREATE TABLE DM_GY_ZSZM (ZSZM_DM TEXT, ZSZMMC TEXT);
      CREATE TABLE DM_GY_JLDW (JLDW_DM TEXT, JLDWMC TEXT, YXBZ TEXT);
      INSERT INTO CS_SB_HBSWRDLZTZZPZ VALUES
        ('101211101', 'Z1', '0.95', '', '', 'N', '', '', 'N', '01', 'Y', '13301000000',
         '2018-01-01', '2099-12-31'),
        ('101211102', 'Z2', '1.5', '', '', 'N', '', '', 'Y', '01', 'Y', '13301000000',
         '2018-01-01', '2099-12-31'),
        ('101211103', 'Z3', '2', '', '', 'N', '', '', 'N', '01', 'Y', '14401000000',
         '2018-01-01', '2099-12-31'),
        ('101211104', 'Z4', '3', '', '', 'N', '', '', 'N', '01', 'Y', '13302000000',
         '2018-01-01', '2023-12-31'),
        ('101211105', 'Z5', '4', '', '', 'N', '', '', 'N', '01', 'N', '13301000000',
         '2018-01-01', '2099-12-31');
      INSERT INTO DM_GY_ZSZM VALUES ('Z1', '二氧化硫'), ('Z2', '氮氧化物');
      INSERT INTO DM_GY_JLDW VALUES ('01', '千克', 'Y'), ('01', '公斤', 'Y');

      CREATE TABLE DM_GY_SWJG (SWJG_DM TEXT, SJSWJG_DM TEXT, XYBZ TEXT, YXBZ TEXT);
      CREATE TABLE CS_SB_CCSDFJMPZB (ssjmxz_dm TEXT, yxqq TEXT, yxqz TEXT, jzbl TEXT,
        swjg_dm TEXT);
      CREATE TABLE dm_gy_ssjmxz (ssjmxz_dm TEXT, ssjmxzmc TEXT, yxbz TEXT);
      INSERT INTO DM_GY_SWJG VALUES ('13300000000', '', 'Y', 'Y'),
        ('13301000000', '13300000000', 'Y', 'Y'), ('13301020000', '13301000000', 'Y', 'Y'),
        ('14400000000', '', 'Y', 'Y');
      INSERT INTO CS_SB_CCSDFJMPZB VALUES ('J1', '2020-01-01', '2099-12-31', '1', '13300000000'),
        ('J2', '2020-01-01', '2099-12-31', '0.5', '13301020000'),
        ('J3', '2020-01-01', '2099-12-31', '1', '14400000000');
      INSERT INTO dm_gy_ssjmxz VALUES ('J1', '省级减免', 'Y'), ('J2', '区级减免', 'Y'),
        ('J3', '外省减免', 'Y');

      CREATE TABLE CS_GY_GLB_ZSPM (ZSPM_DM TEXT, SWJG_DM TEXT, SL_1 TEXT, ZSL TEXT, YXQQ TEXT,
        YXQZ TEXT, YXBZ TEXT, XYBZ TEXT, XGRQ TEXT);
      INSERT INTO CS_GY_GLB_ZSPM VALUES
        ('101110100', '13300000000', '0.0003', '', '2020-01-01', '2099-12-31', 'Y', 'Y',
         '2020-01-01'),
        ('101110100', '13300000000', '0.0005', '', '2020-01-01', '2099-12-31', 'Y', 'Y',
         '2022-06-01'),
        ('101110200', '13300000000', '0.001', '', '2015-01-01', '2019-12-31', 'Y', 'Y',
         '2015-01-01');
    )sql");
  }
  ~SqliteDb() { sqlite3_close(db_); }
  // Copying is deleted because two copies would close the same handle twice.
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs a script of one or more statements. ASSERT_EQ inside a void helper returns only from this
  // helper, so a failed seed shows up in the calling test as mismatched query results.
  void Exec(const char* sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &message), SQLITE_OK) << message;
  }

  // One column of every row (the first by default), the parameters bound in order; fails on
  // invalid SQL.
  Rows Query(const ExpandedSql& expanded, int column = 0) {
    // Returns an empty list if preparation fails, after recording the SQLite error and the SQL
    // text.
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    // Length -1 makes SQLite read the SQL up to its terminating NUL.
    const int rc = sqlite3_prepare_v2(db_, expanded.sql.c_str(), -1, &stmt, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db_) << "\n" << expanded.sql;
    if (rc != SQLITE_OK) return rows;
    // Catches a template whose ? markers and parameter list disagree; binding still proceeds
    // afterwards.
    EXPECT_EQ(sqlite3_bind_parameter_count(stmt), static_cast<int>(expanded.params.size()));
    for (size_t i = 0; i < expanded.params.size(); ++i) {
      // SQLite parameter indexes start at 1, the vector at 0.
      const int index = static_cast<int>(i) + 1;
      const SqlParam& p = expanded.params[i];
      // The variant alternative chooses the binding: int64 and double bind as numbers, strings as
      // text, and any other alternative as NULL.
      if (const auto* n = std::get_if<int64_t>(&p)) {
        sqlite3_bind_int64(stmt, index, *n);
      } else if (const auto* d = std::get_if<double>(&p)) {
        sqlite3_bind_double(stmt, index, *d);
      } else if (const auto* s = std::get_if<std::string>(&p)) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long
        // the parameter string lives.
        sqlite3_bind_text(stmt, index, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(stmt, index);
      }
    }
    // An error from step ends the loop just as the end of the results does.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, column);
      // A NULL column reads as an empty string, so NULL and '' cannot be told apart in the
      // results.
      rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Templates as the workbook and ledger windows use them.
using workbook::kPollutionEquivalentsSql;
using workbook::kUnitTaxSql;
// The unit-tax query is compared on this column rather than on the first.
constexpr int kUnitTaxColumn = 2;  // SL
// Ordered, so that the rows compare in a fixed order.
const std::string kLocalReliefTemplate = workbook::LocalVehicleReliefsSql() + " ORDER BY 1";

// Expands a template expected to be valid and reports the engine's error through a non-fatal
// expectation. On failure the test continues with a default ExpandedSql, because Expand leaves its
// output untouched (see TemplateErrors).
ExpandedSql MustExpand(const MacroEngine& engine, std::string_view tmpl) {
  ExpandedSql out;
  std::string error;
  EXPECT_TRUE(engine.Expand(tmpl, &out, &error)) << error;
  return out;
}

// A placeholder cannot become a ? inside quotes, so the literal is broken into quoted pieces
// joined with || around each parameter, keeping characters such as LIKE wildcards. Empty pieces
// are dropped, which is why '<%X%>' becomes a bare ?. Doubled quotes stay doubled inside the
// pieces.
TEST(MacroEngineTest, PlaceholderInsideLiteralSplitsIt) {
  MacroEngine engine;
  engine.SetMacro("X", "v");
  engine.SetMacro("Y", "w");
  struct Case {
    const char* tmpl;
    const char* sql;
    size_t params;
  };
  const Case cases[] = {
      {"a='abc<%X%>def'", "a=('abc' || ? || 'def')", 1},
      {"a='<%X%>'", "a=?", 1},
      {"a like '<%X%>%'", "a like (? || '%')", 1},
      {"a like '%<%X%>'", "a like ('%' || ?)", 1},
      {"a='<%X%><%Y%>'", "a=(? || ?)", 2},
      {"a='it''s <%X%>'", "a=('it''s ' || ?)", 1},
      {"a='<%X%>''s'", "a=(? || '''s')", 1},
      {"a='plain', b='<%X%>'", "a='plain', b=?", 1},
      {"a=''", "a=''", 0},
  };
  for (const Case& c : cases) {
    const ExpandedSql out = MustExpand(engine, c.tmpl);
    EXPECT_EQ(out.sql, c.sql) << c.tmpl;
    ASSERT_EQ(out.params.size(), c.params) << c.tmpl;
    // Every parameter produced inside a literal is text, even for a numeric-looking value, as the
    // 133 check below confirms.
    for (const SqlParam& p : out.params) EXPECT_TRUE(std::holds_alternative<std::string>(p));
  }
  // A number inside a literal stays text.
  engine.SetMacro("X", "133");
  EXPECT_EQ(MustExpand(engine, "'<%X%>%'").params.front(), SqlParam(std::string("133")));
}

// A bare placeholder's value is read as an SQL literal after trimming spaces. A single-quoted
// string loses its quotes and has doubled quotes undone. An integer that fits 64 bits binds as
// int64, and a decimal or exponent form binds as double. Anything else binds verbatim as a string,
// including operators, a lone quote, NULL and an integer too wide for 64 bits.
TEST(MacroEngineTest, BarePlaceholderBindsTheLiteralItStandsFor) {
  struct Case {
    const char* value;
    SqlParam expected;
  };
  const Case cases[] = {
      {"'N'", std::string("N")},
      {" 'N' ", std::string("N")},
      {"'O''Brien'", std::string("O'Brien")},
      {"''", std::string("")},
      {"42", int64_t{42}},
      {"-7", int64_t{-7}},
      {"+5", int64_t{5}},
      {" 12 ", int64_t{12}},
      {"3.5", 3.5},
      {"-0.25", -0.25},
      {".5", 0.5},
      {"1e3", 1000.0},
      {"", std::string("")},
      {"N", std::string("N")},
      {"'", std::string("'")},
      {"'a' OR '1'='1'", std::string("'a' OR '1'='1'")},
      {"1 OR 1=1", std::string("1 OR 1=1")},
      {"10113301000012345678", std::string("10113301000012345678")},  // beyond 64 bits
      {"1.2.3", std::string("1.2.3")},
      {"NULL", std::string("NULL")},
  };
  MacroEngine engine;
  for (const Case& c : cases) {
    // The same macro is overwritten on each iteration, so every case runs with exactly one value.
    engine.SetMacro("V", c.value);
    const ExpandedSql out = MustExpand(engine, "x=<%V%>");
    // Whatever the value, the SQL text stays identical; only the bound parameter changes.
    EXPECT_EQ(out.sql, "x=?");
    ASSERT_EQ(out.params.size(), 1u);
    EXPECT_EQ(out.params.front(), c.expected) << "value [" << c.value << "]";
  }
}

// Names match regardless of case, so setting a name again in another case replaces the earlier
// value, and Clear removes every macro.
TEST(MacroEngineTest, NamesAreCaseInsensitiveAndReplaceable) {
  MacroEngine engine;
  engine.SetMacro("FilterDq", "133");
  EXPECT_TRUE(engine.HasMacro("FILTERDQ"));
  engine.SetMacro("filterdq", "144");
  const ExpandedSql out = MustExpand(engine, "'<%FILTERDQ%>'");
  EXPECT_EQ(out.params, std::vector<SqlParam>{std::string("144")});
  engine.Clear();
  EXPECT_FALSE(engine.HasMacro("FilterDq"));
}

// Each malformed template must fail, name the problem in the error text, and leave the output
// untouched. The problem is either the unknown macro's name or a word such as unclosed, invalid or
// identifier. A placeholder inside a double-quoted identifier is refused because a parameter
// cannot stand for a name.
TEST(MacroEngineTest, TemplateErrors) {
  MacroEngine engine;
  engine.SetMacro("X", "1");
  struct Case {
    const char* tmpl;
    const char* error_part;
  };
  const Case cases[] = {
      {"a=<%FilterSwjg%>", "FilterSwjg"},
      {"a='<%Missing%>%'", "Missing"},
      {"a=<%X", "unclosed"},
      {"a='<%X'", "unclosed"},
      {"a='abc", "unclosed"},
      {"a=<%X Y%>", "invalid"},
      {"a=<%%>", "invalid"},
      {"SELECT \"<%X%>\" FROM t", "identifier"},
      {"SELECT \"abc FROM t", "unclosed"},
  };
  for (const Case& c : cases) {
    ExpandedSql out;
    // The sentinel shows that a failed Expand writes no partial SQL.
    out.sql = "unchanged";
    std::string error;
    EXPECT_FALSE(engine.Expand(c.tmpl, &out, &error)) << c.tmpl;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.tmpl << " -> " << error;
    EXPECT_EQ(out.sql, "unchanged");
  }
}

// Comments and double-quoted identifiers are copied verbatim. Placeholders and quotes inside them
// are neither expanded nor checked, so the unknown names there raise no error. Only c=<%X%>
// becomes a parameter.
TEST(MacroEngineTest, CommentsAndIdentifiersAreCopied) {
  MacroEngine engine;
  engine.SetMacro("X", "1");
  const ExpandedSql out = MustExpand(engine,
                                     "SELECT \"a\"\"b\" -- <%Unknown%> 'x\n"
                                     "/* '<%Other%> */ FROM t WHERE c=<%X%>");
  EXPECT_EQ(out.sql,
            "SELECT \"a\"\"b\" -- <%Unknown%> 'x\n"
            "/* '<%Other%> */ FROM t WHERE c=?");
  EXPECT_EQ(out.params, std::vector<SqlParam>{int64_t{1}});
}

// FilterDq is a bare number, but the template uses it inside a LIKE literal, so it becomes a text
// parameter joined with '%' and its digits never appear in the SQL text. With the seeded rows,
// CYCS 'N' selects only Z1 and 'Y' selects only Z2.
TEST(MacroEngineTest, PollutionTemplateSelectsTheRightRows) {
  SqliteDb db;
  MacroEngine engine;
  engine.SetMacro("FilterDq", "133");
  engine.SetMacro("FilterSwjg", "'13301000000'");
  engine.SetMacro("FilterCycs", "'N'");
  engine.SetMacro("FilterSq_q", "'2024-01-01'");
  engine.SetMacro("FilterSq_z", "'2024-03-31'");
  const ExpandedSql out = MustExpand(engine, kPollutionEquivalentsSql);
  EXPECT_EQ(out.sql.find("133"), std::string::npos);
  EXPECT_NE(out.sql.find("like (? || '%')"), std::string::npos);
  EXPECT_EQ(db.Query(out), (Rows{"101211101"}));

  engine.SetMacro("FilterCycs", "'Y'");
  EXPECT_EQ(db.Query(MustExpand(engine, kPollutionEquivalentsSql)), (Rows{"101211102"}));
}

// Values that would widen the filters if pasted into the SQL are bound whole as strings, so they
// equal no stored code and the query returns nothing.
TEST(MacroEngineTest, PollutionTemplateRefusesInjectedValues) {
  SqliteDb db;
  MacroEngine engine;
  engine.SetMacro("FilterSq_q", "'2024-01-01'");
  engine.SetMacro("FilterSq_z", "'2024-03-31'");
  engine.SetMacro("FilterDq", "%' OR '1'='1' OR T.SWJG_DM LIKE '");
  engine.SetMacro("FilterCycs", "'N' OR 1=1");
  EXPECT_EQ(db.Query(MustExpand(engine, kPollutionEquivalentsSql)), Rows{});
}

// The relief template walks the authority table upward from FilterSwjg. From 13301020000 it
// reaches 13300000000 through 13301000000 and collects J2 and J1, while the unrelated 14400000000
// yields only its own J3.
TEST(MacroEngineTest, RecursiveReliefTemplateFollowsTheAuthorityChain) {
  SqliteDb db;
  MacroEngine engine;
  engine.SetMacro("FilterSwjg", "13301020000");
  EXPECT_EQ(db.Query(MustExpand(engine, kLocalReliefTemplate)), (Rows{"J1", "J2"}));
  engine.SetMacro("FilterSwjg", "14400000000");
  EXPECT_EQ(db.Query(MustExpand(engine, kLocalReliefTemplate)), (Rows{"J3"}));
}

TEST(MacroEngineTest, InjectionAttemptSelectsNothing) {
  SqliteDb db;
  MacroEngine engine;
  engine.SetMacro("FilterSwjg", "x' OR '1'='1");
  EXPECT_EQ(db.Query(MustExpand(engine, kLocalReliefTemplate)), Rows{});

  // The same value pasted as text would have selected every relief.
  std::string pasted;
  // ExpandText substitutes the raw value, so its quote closes the template's literal and the OR
  // clause matches every row.
  ASSERT_TRUE(engine.ExpandText(kLocalReliefTemplate, &pasted, nullptr));
  // An ExpandedSql with no parameters runs the pasted text as it stands.
  EXPECT_EQ(db.Query(ExpandedSql{pasted, {}}), (Rows{"J1", "J2", "J3"}));
}

// Two revisions of 101110100 are valid in 2024, and the one with the later XGRQ, 0.0005, must win.
// In 2016 only the 101110200 row is in force, giving 0.001, so the date window is checked as well.
TEST(MacroEngineTest, UnitTaxTemplateTakesTheLatestRevisionOfTheYear) {
  SqliteDb db;
  MacroEngine engine;
  engine.SetMacro("FilterSjq", "2024-01-01");
  engine.SetMacro("FilterSjz", "2024-12-31");
  engine.SetMacro("FilterDjxh", "10113301000012345678");  // set but not used by the template
  EXPECT_EQ(db.Query(MustExpand(engine, kUnitTaxSql), kUnitTaxColumn), (Rows{"0.0005"}));
  engine.SetMacro("FilterSjq", "2016-01-01");
  engine.SetMacro("FilterSjz", "2016-12-31");
  EXPECT_EQ(db.Query(MustExpand(engine, kUnitTaxSql), kUnitTaxColumn), (Rows{"0.001"}));
}

// ExpandText replaces placeholders with their values as plain text, matching names without regard
// to case. Quotes, percent signs and angle brackets outside a placeholder are copied as they are.
TEST(MacroEngineTest, ExpandTextSubstitutesPlainText) {
  MacroEngine engine;
  engine.SetMacro("sssq_q", "2024-01-01");
  engine.SetMacro("SSSQ_Z", "2024-03-31");
  std::string out;
  std::string error;
  ASSERT_TRUE(engine.ExpandText("所属时期：<%sssq_q%> - <%sssq_z%>", &out, &error)) << error;
  EXPECT_EQ(out, "所属时期：2024-01-01 - 2024-03-31");
  ASSERT_TRUE(engine.ExpandText("'<%sssq_q%>' no macros % > <", &out, &error));
  EXPECT_EQ(out, "'2024-01-01' no macros % > <");

  // An unknown name or an unclosed placeholder fails and leaves this sentinel as it was.
  out = "unchanged";
  EXPECT_FALSE(engine.ExpandText("a <%nsrmc%>", &out, &error));
  EXPECT_NE(error.find("nsrmc"), std::string::npos);
  EXPECT_FALSE(engine.ExpandText("a <%sssq_q", &out, &error));
  EXPECT_EQ(out, "unchanged");
}

}  // namespace
}  // namespace mbtq::base

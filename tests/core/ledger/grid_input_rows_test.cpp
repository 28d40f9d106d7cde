/*
 * Tests how a MemTable shaped by a grid schema takes its starting rows and posts and answers them.
 * Apply parses the schema text and applies it to table_. LoadStartingRows fills the table from a
 * cache object. PostPendingRow settles a row still in insert state. RowsAnswer serialises the
 * posted rows as JSON text. Refused posts report through the FakeUi in ui_.
 */
#include "core/ledger/grid_input_rows.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bureau/grid_schemas.h"
#include "core/db/grid_schema.h"
#include "fake_ui.h"

namespace mbtq::ledger {
namespace {

using base::Json;

class GridInputRowsTest : public ::testing::Test {
 protected:
  // The cases call this again before each load, so each one starts from a freshly applied schema.
  void Apply(std::string_view schema_text) {
    db::GridSchema schema;
    std::string error;
    ASSERT_TRUE(db::ParseGridSchema(schema_text, &schema, &error)) << error;
    ASSERT_TRUE(
        db::ApplySchemaToTable(table_, schema, db::DatasetKind::kMemTable, &events_, &error))
        << error;
  }
  // Builds a cache with both sjjsxx and slrxx, each with now "0" and the given row. The chosen
  // kind is then set to now "1" and given "val"+row. Example: Cache("sjjsxx","3","x") gives sjjsxx
  // {now "1", row "3", val3 "x"} and slrxx {now "0", row "3"}.
  static Json Cache(const std::string& kind, const std::string& row, const std::string& val) {
    Json cache{{"sjjsxx", {{"now", "0"}, {"row", row}}}, {"slrxx", {{"now", "0"}, {"row", row}}}};
    cache[kind]["now"] = "1";
    cache[kind]["val" + row] = val;
    return cache;
  }

  test::FakeUi ui_;
  db::TDBUnifyEvent events_;
  db::MemTable table_;
};

TEST_F(GridInputRowsTest, StartingRowsComeFromTheKindBeingEdited) {
  Apply(bureau::kSjjsxxSchema);
  struct Case {
    Json cache;
    const char* answer;  // what confirming at once sends back
  };
  // An empty object, a missing val, or invalid JSON all answer "[]". Rows from slrxx are used when
  // it is the edited kind. A date with slashes comes back with dashes and the unknown member x is
  // dropped. The impossible date 2026-02-30 is dropped while its amount stays.
  const Case cases[] = {
      {Json::object(), "[]"},
      {Cache("sjjsxx", "3", ""), "[]"},  // a 序号 without cached rows
      {Cache("sjjsxx", "3", "not json"), "[]"},
      {Cache("slrxx", "3", R"([{"sjjsrq":"2026-10-01","sjjsje":"1"}])"),
       R"([{"sjjsrq":"2026-10-01","sjjsje":"1"}])"},
      {Cache("sjjsxx", "3",
             R"([{"sjjsrq":"2026/11/05","sjjsje":"1234.5"},{"sjjsje":"0.1","x":"y"}])"),
       R"([{"sjjsrq":"2026-11-05","sjjsje":"1234.5"},{"sjjsje":"0.1"}])"},
      {Cache("sjjsxx", "3", R"([{"sjjsrq":"2026-02-30","sjjsje":"1000.125"}])"),
       R"([{"sjjsje":"1000.125"}])"},
  };
  for (const Case& c : cases) {
    Apply(bureau::kSjjsxxSchema);
    LoadStartingRows(table_, c.cache);
    EXPECT_EQ(table_.State(), db::TableState::kBrowse) << c.cache.dump();
    EXPECT_EQ(RowsAnswer(table_), c.answer) << c.cache.dump();
  }
  // Only the first member marked as edited is used; the checks are back in place afterwards.
  Json both = Cache("sjjsxx", "3", R"([{"sjjsrq":"2026-10-01","sjjsje":"1"}])");
  both["slrxx"]["now"] = "1";
  both["slrxx"]["val3"] = R"([{"sjjsrq":"2026-10-02","sjjsje":"2"},{"sjjsje":"3"}])";
  Apply(bureau::kSjjsxxSchema);
  LoadStartingRows(table_, both);
  EXPECT_EQ(table_.RecordCount(), 1);
  ASSERT_TRUE(table_.Append());
  ASSERT_TRUE(table_.SetText("sjjsje", "5"));
  // A row with only sjjsje is refused, which shows the row checks are active again after loading.
  EXPECT_FALSE(PostPendingRow(table_));
}

TEST_F(GridInputRowsTest, AmountsAndDatesAnswerAsTexts) {
  Apply(bureau::kSlrxxSchema);
  const struct {
    const char* typed;
    const char* answered;
  } amounts[] = {{"1234.5", "1234.5"}, {"1234.50", "1234.5"}, {"0.1234567", "0.123457"},
                 {"100", "100"},       {"-2", "-2"},          {"1,234", "1234"}};
  for (const auto& a : amounts) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("dfslrmc", "甲公司\"北\"");
    table_.SetText("dfslrnsrsbh", "91330100AAA");
    ASSERT_TRUE(table_.SetText("dfslrsjje", a.typed)) << a.typed;
    ASSERT_TRUE(PostPendingRow(table_)) << a.typed;
    const Json rows = Json::parse(RowsAnswer(table_));
    EXPECT_EQ(rows.back()["dfslrsjje"], a.answered) << a.typed;
    // The quotes in the name survive into the JSON answer unchanged.
    EXPECT_EQ(rows.back()["dfslrmc"], "甲公司\"北\"");
  }
  EXPECT_EQ(Json::parse(RowsAnswer(table_)).size(), std::size(amounts));
}

TEST_F(GridInputRowsTest, APendingRowIsPostedOrRefusedBeforeTheAnswer) {
  Apply(bureau::kSjjsxxSchema);
  // A row nothing was typed into is dropped.
  ASSERT_TRUE(table_.Append());
  // A row appended with nothing typed into it counts as a successful post, and no record is added.
  EXPECT_TRUE(PostPendingRow(table_));
  EXPECT_EQ(table_.RecordCount(), 0);
  EXPECT_EQ(RowsAnswer(table_), "[]");
  // A half-typed row is refused with the check's message and stays pending.
  ASSERT_TRUE(table_.Append());
  ASSERT_TRUE(table_.SetText("sjjsrq", "2026-11-05"));
  EXPECT_FALSE(PostPendingRow(table_));
  // A refused row stays in insert state so it can be completed, and the message names 实际结算金额.
  EXPECT_EQ(table_.State(), db::TableState::kInsert);
  ASSERT_FALSE(ui_.messages().empty());
  EXPECT_NE(ui_.messages().back().box.text.find("实际结算金额"), std::string::npos)
      << ui_.messages().back().box.text;
  // Completed, it is posted and answered.
  ASSERT_TRUE(table_.SetText("sjjsje", "1234.5"));
  EXPECT_TRUE(PostPendingRow(table_));
  EXPECT_EQ(RowsAnswer(table_), R"([{"sjjsrq":"2026-11-05","sjjsje":"1234.5"}])");
}

}  // namespace
}  // namespace mbtq::ledger

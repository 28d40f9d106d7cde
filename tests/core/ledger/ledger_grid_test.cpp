/*
 * Tests how BuildLedgerGrid turns a schema entry with COLUMNS and KEYFIELDS into grid columns and
 * field definitions. Code lists come from the LedgerState and from a sub-item loader callback.
 * ApplyLedgerGrid puts the fields onto a MemTable, whose posts then enforce required fields.
 * LoadLedgerSchema reads the schema file. Errors reach the user through the FakeUi created in each
 * test.
 */
#include "core/ledger/ledger_grid.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::ledger {
namespace {

base::Json Entry(const char* text) { return base::Json::parse(text); }

// Sub-item loader that succeeds with an empty list.
bool NoSubItems(std::vector<SubItem>* items) {
  items->clear();
  return true;
}

// bz is last in COLUMNS but ends up first, and it is the one frozen column. KEYFIELDS is split on
// ';'.
TEST(LedgerGridTest, SchemaRulesOfTheLedger) {
  test::FakeUi ui;
  const base::Json entry = Entry(R"({"COLUMNS":[
    {"NAME":"yspzmc","CHSNAME":"名称","DATATYPE":"TEXT","DISPWIDTH":"160","FOOTER_TYPE":"COUNT"},
    {"NAME":"jsjehjs","DATATYPE":"Currency","DISPWIDTH":"wide","FOOTER_TYPE":"SUM"},
    {"NAME":"ynspzbh","FOOTER_TYPE":"TEXT","FOOTER_VAL":"合计"},
    {"NAME":"sjjsrq","DATATYPE":"date","FOOTER_TYPE":"AVG","FOOTER_VAL":"平均"},
    {"NAME":"tbrq","DATATYPE":"DateTime"},
    {"NAME":"pic","DATATYPE":"IMAGE"},
    {"NAME":"must","DATATYPE":"TEXT","MUST":"TRUE"},
    {"NAME":"bz","DATATYPE":"CHECK"}],"KEYFIELDS":"uuid;yspzmc"})");
  LedgerGrid grid;
  std::string error;
  ASSERT_TRUE(BuildLedgerGrid(&entry, LedgerState{}, NoSubItems, &grid, &error)) << error;
  ASSERT_EQ(grid.columns.size(), 8u);
  EXPECT_EQ(grid.columns[0].schema.field, "bz");
  EXPECT_EQ(grid.columns[1].schema.field, "yspzmc");
  EXPECT_EQ(grid.frozen_columns, 1);
  EXPECT_EQ(grid.key_fields, (std::vector<std::string>{"uuid", "yspzmc"}));

  const auto* name = grid.Column("yspzmc");
  EXPECT_EQ(name->schema.caption, "名称");
  EXPECT_EQ(name->schema.width, 160);
  EXPECT_EQ(name->schema.footer, db::FooterKind::kCount);
  const auto* amount = grid.Column("jsjehjs");
  // Without CHSNAME, the caption is the field name.
  EXPECT_EQ(amount->schema.caption, "jsjehjs");
  EXPECT_FALSE(amount->schema.width.has_value());  // non-numeric width keeps the default
  EXPECT_EQ(amount->schema.footer, db::FooterKind::kSum);
  // A Currency column gets "#,##0.00" both in the footer and for display.
  EXPECT_EQ(amount->schema.footer_format, "#,##0.00");
  EXPECT_EQ(amount->display_format, "#,##0.00");
  EXPECT_FALSE(grid.Column("ynspzbh")->schema.width.has_value());
  EXPECT_EQ(grid.Column("ynspzbh")->schema.footer_value, "合计");
  // An unknown footer kind shows its fixed text.
  EXPECT_EQ(grid.Column("sjjsrq")->schema.footer, db::FooterKind::kText);
  EXPECT_EQ(grid.Column("sjjsrq")->schema.footer_value, "平均");
  EXPECT_EQ(grid.Column("sjjsrq")->display_format, "yyyy-mm-dd");
  EXPECT_EQ(grid.Column("tbrq")->display_format, "yyyy-mm-dd HH:MM:SS");

  for (const db::FieldDef& def : grid.fields) {
    // Only "must" has MUST set, and it is the only required field. bz maps to boolean, IMAGE to
    // binary, and DateTime to date-time.
    EXPECT_EQ(def.required, def.name == "must") << def.name;  // MUST defaults to false
    if (def.name == "bz") {
      EXPECT_EQ(def.kind, db::FieldKind::kBoolean);
    } else if (def.name == "pic") {
      EXPECT_EQ(def.kind, db::FieldKind::kBinary);
    } else if (def.name == "tbrq") {
      EXPECT_EQ(def.kind, db::FieldKind::kDateTime);
    }
  }
  EXPECT_TRUE(ui.messages().empty());
}

TEST(LedgerGridTest, CodeColumnsTakeTheCodeLists) {
  test::FakeUi ui;
  LedgerState state;
  state.StampItems = {{"101110101", "借款合同"}, {"101110200", "产权转移书据"}};
  state.Reliefs = {{"0009049901", "其他", "印花税减免"}};
  const base::Json entry = Entry(
      R"({"COLUMNS":[{"NAME":"zspm_dm","VALLIST":"x","VALTEXT":"y"},{"NAME":"zszm_dm"},
      {"NAME":"ssjmxz_dm"}]})");
  auto reload = [](std::vector<SubItem>* items) {
    *items = {{"101110201", "土地使用权出让书据", "101110200"}, {"X1", "其他", "30216"}};
    return true;
  };
  LedgerGrid grid;
  std::string error;
  ASSERT_TRUE(BuildLedgerGrid(&entry, state, reload, &grid, &error));
  // The zspm_dm key list comes from StampItems in order, and VALLIST and VALTEXT are ignored.
  // ShownText gives the item's name, or the code itself when the code is unknown.
  EXPECT_EQ(grid.Column("zspm_dm")->schema.key_list,
            (std::vector<std::string>{"101110101", "101110200"}));
  EXPECT_EQ(grid.ShownText("zspm_dm", "101110200"), "产权转移书据");
  EXPECT_EQ(grid.ShownText("zspm_dm", "999"), "999");
  // Only 子目 of stamp items.
  EXPECT_EQ(grid.Column("zszm_dm")->schema.key_list, (std::vector<std::string>{"101110201"}));
  // Each relief is offered as "[name][kind]". InKeyList matches the full code only, so a prefix is
  // rejected.
  EXPECT_EQ(grid.Column("ssjmxz_dm")->schema.pick_list,
            (std::vector<std::string>{"[其他][印花税减免]"}));
  EXPECT_TRUE(grid.InKeyList("ssjmxz_dm", "0009049901"));
  EXPECT_FALSE(grid.InKeyList("ssjmxz_dm", "0009"));
}

TEST(LedgerGridTest, FailedSubItemQueryStopsWithItsMessage) {
  test::FakeUi ui;
  const base::Json entry =
      Entry(R"({"COLUMNS":[{"NAME":"a"},{"NAME":"zszm_dm"},{"NAME":"ssjmxz_dm"}]})");
  LedgerGrid grid;
  std::string error;
  // When the loader fails, the build stops with this message. The columns built before zszm_dm
  // stay in grid.
  EXPECT_FALSE(BuildLedgerGrid(
      &entry, LedgerState{}, [](auto*) { return false; }, &grid, &error));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].box.text,
            "印花税数据初始出错2，系统内部异常，请联系客服热线4000-000000！\n");
  EXPECT_EQ(grid.columns.size(), 3u);  // the columns built so far stay
}

TEST(LedgerGridTest, NoEntryGivesNoFieldsAndABrokenOneAMessage) {
  test::FakeUi ui;
  LedgerGrid grid;
  std::string error;
  // A null entry succeeds and yields no fields.
  EXPECT_TRUE(BuildLedgerGrid(nullptr, LedgerState{}, NoSubItems, &grid, &error));
  EXPECT_TRUE(grid.fields.empty());
  const base::Json twice = Entry(R"({"COLUMNS":[{"NAME":"a"},{"NAME":"A"}]})");
  // Names differing only in case are rejected with a message starting 模块初始化出错！.
  EXPECT_FALSE(BuildLedgerGrid(&twice, LedgerState{}, NoSubItems, &grid, &error));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].box.text.rfind("模块初始化出错！", 0), 0u);
}

TEST(LedgerGridTest, RequiredFieldStopsThePost) {
  test::FakeUi ui;
  const base::Json entry = Entry(
      R"({"COLUMNS":[{"NAME":"a","CHSNAME":"名称","MUST":"1"},{"NAME":"b","MUST":"false"}]})");
  LedgerGrid grid;
  std::string error;
  ASSERT_TRUE(BuildLedgerGrid(&entry, LedgerState{}, NoSubItems, &grid, &error));
  db::MemTable table;
  ApplyLedgerGrid(grid, &table);
  table.Append();
  table.SetText("b", "x");
  // MUST "1" makes a is required, while "false" leaves b optional. The post is refused with 请输入
  // followed by a's caption, and it succeeds once a is filled.
  EXPECT_FALSE(table.Post());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].box.text, "请输入 名称");
  table.SetText("a", "y");
  EXPECT_TRUE(table.Post());
}

TEST(LedgerGridTest, SchemaFileInUtf8OrAnsi) {
  test::TempDir dir;
  base::Json doc;
  std::string error;
  // A missing file fails and sets error.
  EXPECT_FALSE(LoadLedgerSchema(dir / "missing.json", &doc, &error));
  EXPECT_FALSE(error.empty());
  // A file starting with the UTF-8 byte-order mark is read.
  test::WriteFile(dir / "bom.json", "\xEF\xBB\xBF{\"DS\":{\"YHSTZ\":{\"COLUMNS\":[]}}}");
  ASSERT_TRUE(LoadLedgerSchema(dir / "bom.json", &doc, &error)) << error;
  EXPECT_NE(LedgerSchemaEntry(doc), nullptr);
  // A GBK-encoded file is accepted, and its text must come back equal to the UTF-8 string compared
  // below.
  test::WriteFile(dir / "gbk.json", "{\"DS\":{\"YHSTZ\":{\"K\":\"\xD3\xA1\xBB\xA8\"}}}");  // GBK
  ASSERT_TRUE(LoadLedgerSchema(dir / "gbk.json", &doc, &error)) << error;
  EXPECT_EQ(base::MemberText(*LedgerSchemaEntry(doc), "K"), "印花");
  test::WriteFile(dir / "bad.json", "[1]");
  // A top-level array is rejected.
  EXPECT_FALSE(LoadLedgerSchema(dir / "bad.json", &doc, &error));
}

}  // namespace
}  // namespace mbtq::ledger

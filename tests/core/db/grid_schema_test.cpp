/*
 * Checks ParseGridSchema, which reads JSON with a COLUMNS array and a KEYFIELDS text into a
 * GridSchema of field definitions and grid columns. Also checks ApplySchemaToTable, which rebuilds
 * a MemTable from that schema and has its posts checked by TDBUnifyEvent. The fixture connects
 * events_ to a fake grid, which supplies captions and records focus requests, and to an owner
 * window; the messages are collected by FakeUi. Posting refuses a record with an empty required
 * field or a duplicate key, and the message names the fields. A client-dataset kind leaves
 * duplicates to its index and its error handler.
 */
#include "core/db/grid_schema.h"

#include <gtest/gtest.h>

#include <map>

#include "core/bureau/grid_schemas.h"
#include "fake_ui.h"

namespace mbtq::db {
namespace {

// Stands in for the grid whose captions name fields in messages.
class FakeMessageGrid : public MessageGridPort {
 public:
  // Returns an empty string for a field with no registered caption; the key-caption test shows the
  // schema's CHSNAME is then used.
  std::string ColumnCaption(std::string_view field) const override {
    auto it = captions.find(std::string(field));
    return it == captions.end() ? "" : it->second;
  }
  // Records every focus request in order, so tests can check that exactly one field was focused.
  void FocusField(std::string_view field) override { focused.emplace_back(field); }

  std::map<std::string, std::string> captions;
  std::vector<std::string> focused;
};

class GridSchemaTest : public ::testing::Test {
 protected:
  // The grid and the owner must be set before Apply, so that later posts can report through them.
  void SetUp() override {
    events_.SetMessageGrid(&grid_);
    // The owner is read through this callback each time a message is shown.
    events_.SetMessageOwner([this] { return owner_; });
  }

  // Parses and then applies; either failure stops the test and shows the error text.
  void Apply(std::string_view text, DatasetKind kind = DatasetKind::kMemTable) {
    std::string error;
    ASSERT_TRUE(ParseGridSchema(text, &schema_, &error)) << error;
    ASSERT_TRUE(ApplySchemaToTable(table_, schema_, kind, &events_, &error)) << error;
  }

  // Appends a row from field=text pairs and posts it.
  bool AddRow(const std::vector<std::pair<const char*, const char*>>& values) {
    // Returns false at the first step that fails. The refused record stays in insert state, so
    // callers cancel it themselves when they need to.
    if (!table_.Append()) return false;
    for (const auto& [field, text] : values) {
      if (!table_.SetText(field, text)) return false;
    }
    return table_.Post();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.messages()) texts.push_back(shown.box.text);
    return texts;
  }

  test::FakeUi ui_;
  FakeMessageGrid grid_;
  int owner_object_ = 0;
  // The address of owner_object_ gives a distinct, non-null window reference, and messages are
  // checked to carry it.
  base::WindowRef owner_ = &owner_object_;
  // Declared before table_, so it is destroyed after the table that posts through it.
  TDBUnifyEvent events_;  // the tables of these tests post through it
  GridSchema schema_;
  MemTable table_;
};

// The settlement schema gives two required fields and no keys. The date and currency sizes are 0,
// the widths are 90 and 120, and the footers are a count in "#,##0" and a sum in "#,##0.00", so
// FooterOn is true.
TEST_F(GridSchemaTest, SettlementSchemaGivesTypedRequiredFieldsAndFooters) {
  std::string error;
  ASSERT_TRUE(ParseGridSchema(bureau::kSjjsxxSchema, &schema_, &error)) << error;
  EXPECT_TRUE(schema_.has_columns);
  EXPECT_EQ(schema_.key_fields, "");
  ASSERT_EQ(schema_.fields.size(), 2u);
  EXPECT_EQ(schema_.fields[0].name, "sjjsrq");
  EXPECT_EQ(schema_.fields[0].kind, FieldKind::kDate);
  EXPECT_EQ(schema_.fields[0].size, 0);  // only text, memo and currency keep a size
  EXPECT_TRUE(schema_.fields[0].required);
  EXPECT_EQ(schema_.fields[0].DisplayName(), "实际结算日期");
  EXPECT_EQ(schema_.fields[1].kind, FieldKind::kCurrency);
  EXPECT_EQ(schema_.fields[1].size, 0);
  ASSERT_EQ(schema_.columns.size(), 2u);
  EXPECT_EQ(schema_.columns[0].caption, "实际结算日期");
  EXPECT_EQ(schema_.columns[0].width, 90);
  EXPECT_EQ(schema_.columns[0].footer, FooterKind::kCount);
  EXPECT_EQ(schema_.columns[0].footer_format, "#,##0");
  EXPECT_EQ(schema_.columns[1].width, 120);
  EXPECT_EQ(schema_.columns[1].footer, FooterKind::kSum);
  EXPECT_EQ(schema_.columns[1].footer_format, "#,##0.00");
  EXPECT_TRUE(schema_.FooterOn());
}

// Text sizes come from the schema (200 and 20), and the first column carries the fixed footer 合计.
TEST_F(GridSchemaTest, CounterpartySchemaHasATextFooter) {
  std::string error;
  ASSERT_TRUE(ParseGridSchema(bureau::kSlrxxSchema, &schema_, &error)) << error;
  ASSERT_EQ(schema_.fields.size(), 3u);
  EXPECT_EQ(schema_.fields[0].name, "dfslrmc");
  EXPECT_EQ(schema_.fields[0].size, 200);
  EXPECT_EQ(schema_.fields[1].DisplayName(), "对方书立人纳税人识别号（统一社会信用代码）");
  EXPECT_EQ(schema_.fields[1].size, 20);
  EXPECT_EQ(schema_.fields[2].kind, FieldKind::kCurrency);
  EXPECT_EQ(schema_.columns[0].footer, FooterKind::kText);
  EXPECT_EQ(schema_.columns[0].footer_value, "合计");
  EXPECT_EQ(schema_.columns[1].footer, FooterKind::kCount);
  EXPECT_EQ(schema_.columns[2].footer, FooterKind::kSum);
  EXPECT_EQ(schema_.columns[2].width, 90);
}

// Each case wraps its members into a one-column schema with KEYFIELDS "f". Text size defaults to
// 600 when DATASIZE is absent or not numeric, and DATASIZE may be a JSON number or a string.
// DISPWIDTH must be integer text, or the width stays unset. DATATYPE ignores case, and an unknown
// type becomes text. MUST accepts "TRUE" or JSON true; "0" and "yes" both leave the field
// optional.
TEST_F(GridSchemaTest, ColumnAttributesAndTheirDefaults) {
  struct Case {
    const char* what;
    const char* column;  // the members of one COLUMNS entry besides NAME
    FieldKind kind;
    int size;
    bool required;
    std::optional<int> width;
  };
  const Case cases[] = {
      {"DATASIZE abc gives 600", R"("DATATYPE":"TEXT","DATASIZE":"abc")", FieldKind::kText, 600,
       false, std::nullopt},
      {"no DATASIZE gives 600", R"("DATATYPE":"TEXT")", FieldKind::kText, 600, false, std::nullopt},
      {"numeric DATASIZE", R"("DATASIZE":25,"DISPWIDTH":"80")", FieldKind::kText, 25, false, 80},
      {"DISPWIDTH not an integer", R"("DISPWIDTH":"8x")", FieldKind::kText, 600, false,
       std::nullopt},
      {"currency keeps its size", R"("DATATYPE":"currency","DATASIZE":"0")", FieldKind::kCurrency,
       0, false, std::nullopt},
      {"date ignores its size", R"("DATATYPE":"date","DATASIZE":"10")", FieldKind::kDate, 0, false,
       std::nullopt},
      {"DateTime", R"("DATATYPE":"DateTime")", FieldKind::kDateTime, 0, false, std::nullopt},
      {"Memo", R"("DATATYPE":"MEMO","DATASIZE":"4000")", FieldKind::kMemo, 4000, false,
       std::nullopt},
      {"CHECK", R"("DATATYPE":"Check")", FieldKind::kBoolean, 0, false, std::nullopt},
      {"IMAGE", R"("DATATYPE":"IMAGE")", FieldKind::kBinary, 0, false, std::nullopt},
      {"unknown kind is text", R"("DATATYPE":"NUMBER","DATASIZE":"9")", FieldKind::kText, 9, false,
       std::nullopt},
      {"MUST true", R"("MUST":"TRUE")", FieldKind::kText, 600, true, std::nullopt},
      {"MUST as JSON Boolean", R"("MUST":true)", FieldKind::kText, 600, true, std::nullopt},
      {"MUST 0", R"("MUST":"0")", FieldKind::kText, 600, false, std::nullopt},
      {"MUST not Boolean", R"("MUST":"yes")", FieldKind::kText, 600, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // The schema text is built by pasting the case's members between NAME and the closing brace.
    const std::string text =
        std::string(R"({"COLUMNS":[{"NAME":"f",)") + c.column + R"(}],"KEYFIELDS":"f"})";
    std::string error;
    ASSERT_TRUE(ParseGridSchema(text, &schema_, &error)) << c.what << ": " << error;
    ASSERT_EQ(schema_.fields.size(), 1u) << c.what;
    EXPECT_EQ(schema_.fields[0].kind, c.kind) << c.what;
    EXPECT_EQ(schema_.fields[0].size, c.size) << c.what;
    EXPECT_EQ(schema_.fields[0].required, c.required) << c.what;
    EXPECT_EQ(schema_.columns[0].width, c.width) << c.what;
    EXPECT_EQ(schema_.columns[0].caption, "f") << c.what;  // CHSNAME defaults to NAME
    EXPECT_EQ(schema_.key_fields, "f");
  }
  // A window may make columns without MUST required.
  std::string error;
  // The fourth argument makes a column required even without MUST.
  ASSERT_TRUE(ParseGridSchema(R"({"COLUMNS":[{"NAME":"f"}]})", &schema_, &error, true));
  EXPECT_TRUE(schema_.fields[0].required);
}

// SUM puts FOOTER_VAL before "#,##0.00", and COUNT puts it before "#,##0". TEXT uses FOOTER_VAL as
// the text. A column without FOOTER_TYPE gets an empty text footer. VALLIST and VALTEXT split on
// ';' into the key_list and pick_list that pair keys with shown texts.
TEST_F(GridSchemaTest, FootersAndListsOfAColumn) {
  std::string error;
  ASSERT_TRUE(ParseGridSchema(
      R"({"COLUMNS":[
        {"NAME":"a","FOOTER_TYPE":"SUM","FOOTER_VAL":"￥"},
        {"NAME":"b","FOOTER_TYPE":"COUNT","FOOTER_VAL":"共"},
        {"NAME":"c","FOOTER_TYPE":"TEXT","FOOTER_VAL":"合计"},
        {"NAME":"d"},
        {"NAME":"e","VALLIST":"1;2;3","VALTEXT":"是;否;不确定"}]})",
      &schema_, &error))
      << error;
  EXPECT_EQ(schema_.columns[0].footer_format, "￥#,##0.00");
  EXPECT_EQ(schema_.columns[1].footer_format, "共#,##0");
  EXPECT_EQ(schema_.columns[2].footer, FooterKind::kText);
  EXPECT_EQ(schema_.columns[2].footer_value, "合计");
  EXPECT_EQ(schema_.columns[3].footer, FooterKind::kText);
  EXPECT_EQ(schema_.columns[3].footer_value, "");
  EXPECT_TRUE(schema_.columns[3].key_list.empty());
  EXPECT_EQ(schema_.columns[4].key_list, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(schema_.columns[4].pick_list, (std::vector<std::string>{"是", "否", "不确定"}));

  // The only column's footer is an empty text, so no footer is shown.
  ASSERT_TRUE(ParseGridSchema(R"({"COLUMNS":[{"NAME":"d","FOOTER_VAL":""}]})", &schema_, &error));
  EXPECT_FALSE(schema_.FooterOn());
}

// The cases are: not JSON, a top-level array, COLUMNS not an array, a column without NAME, names
// that differ only in case, and a column that is not an object. Each one must fail with a
// non-empty error.
TEST_F(GridSchemaTest, UnusableSchemasGiveAnError) {
  const char* cases[] = {
      "not json",
      "[1,2]",
      R"({"COLUMNS":"x"})",
      R"({"COLUMNS":[{"CHSNAME":"没有名字"}]})",
      R"({"COLUMNS":[{"NAME":"a"},{"NAME":"A"}]})",
      R"({"COLUMNS":[1]})",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(ParseGridSchema(text, &schema_, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// A schema without COLUMNS still reopens the table with no fields and no rows. KEYFIELDS still
// becomes the master fields, and the before-post check passes.
TEST_F(GridSchemaTest, NoColumnsStillRecreatesTheTable) {
  Apply(bureau::kSjjsxxSchema);
  ASSERT_TRUE(AddRow({{"sjjsrq", "2022-09-30"}, {"sjjsje", "1"}}));
  Apply(R"({"KEYFIELDS":"a;b"})");
  EXPECT_FALSE(schema_.has_columns);
  EXPECT_TRUE(table_.Active());
  EXPECT_TRUE(table_.Fields().empty());
  EXPECT_EQ(table_.RecordCount(), 0);
  EXPECT_EQ(table_.MasterFields(), "a;b");
  EXPECT_TRUE(table_.BeforePost());
}

// An empty text counts as missing, just as a null does. The post fails and the record stays in
// insert state. The message uses the field's display name, not the caption registered with the
// grid. It shows the caption 系统提示 and is owned by owner_.
TEST_F(GridSchemaTest, RequiredFieldHoldingAnEmptyTextIsRefusedWithItsCaption) {
  Apply(bureau::kSlrxxSchema);
  grid_.captions["dfslrnsrsbh"] = "纳税人识别号";
  ASSERT_TRUE(table_.Append());
  ASSERT_TRUE(table_.SetText("dfslrmc", ""));
  EXPECT_FALSE(table_.Post());
  EXPECT_EQ(table_.State(), TableState::kInsert);
  ASSERT_TRUE(table_.SetText("dfslrmc", "某公司"));
  EXPECT_FALSE(table_.Post());  // the next required field is still NULL
  ASSERT_TRUE(table_.SetText("dfslrnsrsbh", "91440300MA5G000000"));
  ASSERT_TRUE(table_.Set("dfslrsjje", 10.0));
  EXPECT_TRUE(table_.Post());
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"请输入 对方书立人名称",
                                      "请输入 对方书立人纳税人识别号（统一社会信用代码）"}));
  const auto shown = ui_.messages();
  EXPECT_EQ(shown[0].box.caption, "系统提示");
  EXPECT_EQ(shown[0].owner, owner_);
}

// On a freshly applied table with no rows, the before-post check passes and shows nothing.
TEST_F(GridSchemaTest, RecordWithoutAPositionPasses) {
  Apply(bureau::kSjjsxxSchema);
  EXPECT_TRUE(events_.DatasetBeforePost(table_));
  EXPECT_TRUE(ui_.messages().empty());
}

// Two required key fields, FPDM and FPHM, and an optional currency amount.
constexpr std::string_view kInvoiceSchema = R"({"COLUMNS":[
  {"NAME":"FPDM","CHSNAME":"发票代码","MUST":"TRUE"},
  {"NAME":"FPHM","CHSNAME":"发票号码","MUST":"TRUE"},
  {"NAME":"JE","CHSNAME":"金额","DATATYPE":"CURRENCY"}],
  "KEYFIELDS":"FPDM;FPHM"})";

// A third row repeating the first key is refused. The message quotes every key caption, focus goes
// only to FPDM, and CurrentKeyFields splits KEYFIELDS on ';'. Editing the first row keeps its own
// key without colliding with itself. Changing FPHM to 0002 collides with row two and adds a second
// message.
TEST_F(GridSchemaTest, DuplicateKeyNamesEveryKeyCaptionAndFocusesTheFirstKey) {
  Apply(kInvoiceSchema);
  grid_.captions = {{"FPDM", "发票代码"}, {"FPHM", "发票号码"}};
  ASSERT_TRUE(AddRow({{"FPDM", "044001"}, {"FPHM", "0001"}}));
  ASSERT_TRUE(AddRow({{"FPDM", "044001"}, {"FPHM", "0002"}}));
  EXPECT_FALSE(AddRow({{"FPDM", "044001"}, {"FPHM", "0001"}}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "关键信息【 “发票代码” “发票号码”  】 重复，请检查并重新输入！"});
  EXPECT_EQ(grid_.focused, std::vector<std::string>{"FPDM"});
  EXPECT_EQ(events_.CurrentKeyFields(), (std::vector<std::string>{"FPDM", "FPHM"}));
  // Discards the refused insert so that First and Edit start from browse state.
  table_.Cancel();

  // Posting the first row again with its own key is fine; taking the second's is not.
  ASSERT_TRUE(table_.First());
  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.SetText("JE", "12.5"));
  EXPECT_TRUE(table_.Post());
  ASSERT_TRUE(table_.Edit());
  ASSERT_TRUE(table_.SetText("FPHM", "0002"));
  EXPECT_FALSE(table_.Post());
  EXPECT_EQ(ui_.messages().size(), 2u);
}

// With no grid, the captions come from each field's CHSNAME.
TEST_F(GridSchemaTest, WithoutAMessageGridTheFieldCaptionsAreUsed) {
  events_.SetMessageGrid(nullptr);
  Apply(kInvoiceSchema);
  ASSERT_TRUE(AddRow({{"FPDM", "1"}, {"FPHM", "2"}}));
  EXPECT_FALSE(AddRow({{"FPDM", "1"}, {"FPHM", "2"}}));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                "关键信息【 “发票代码” “发票号码”  】 重复，请检查并重新输入！"});
}

// The client-dataset kind builds the index PK_main. A duplicate is reported with the grid captions
// and focus on FPDM, then the record is cancelled, leaving 1 row in browse state. PostError turns
// the action into kAbort, cancels the edit, and shows 数据有错误： followed by the error text.
TEST_F(GridSchemaTest, ClientDatasetLeavesKeysToItsIndexAndItsErrorHandler) {
  Apply(kInvoiceSchema, DatasetKind::kClientDataSet);
  EXPECT_EQ(table_.IndexNames(), std::vector<std::string>{"PK_main"});
  grid_.captions = {{"FPDM", "代码"}, {"FPHM", "号码"}};
  ASSERT_TRUE(AddRow({{"FPDM", "1"}, {"FPHM", "2"}}));
  EXPECT_FALSE(AddRow({{"FPDM", "1"}, {"FPHM", "2"}}));
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"关键信息【 “代码” “号码”  】 重复，请检查并重新输入！"});
  EXPECT_EQ(grid_.focused, std::vector<std::string>{"FPDM"});
  // The record's changes are cancelled.
  EXPECT_EQ(table_.State(), TableState::kBrowse);
  EXPECT_EQ(table_.RecordCount(), 1);

  PostErrorAction action = PostErrorAction::kFail;
  ASSERT_TRUE(table_.Edit());
  events_.ClientDataSet_PostError(table_, "disk full", action);
  EXPECT_EQ(action, PostErrorAction::kAbort);
  EXPECT_EQ(table_.State(), TableState::kBrowse);
  EXPECT_EQ(MessageTexts().back(), "数据有错误：disk full");
}

// Each key caption sits in curly quotes followed by a space. The grid caption wins, so FPHM shows
// as 号码, while FPDM falls back to its CHSNAME. An unknown key name fails with a text starting
// 获取唯一键出错：, and no master fields gives true with an empty text.
TEST_F(GridSchemaTest, KeyFieldCaptionsNameEachKeyOrTellTheError) {
  Apply(kInvoiceSchema);
  grid_.captions = {{"FPHM", "号码"}};
  std::string text;
  ASSERT_TRUE(events_.KeyFieldCaptions(table_, &text));
  EXPECT_EQ(text, "“发票代码” “号码” ");
  table_.SetMasterFields("FPDM;NOPE");
  EXPECT_FALSE(events_.KeyFieldCaptions(table_, &text));
  // rfind from position 0 returns 0 only when the text starts with the prefix.
  EXPECT_EQ(text.rfind("获取唯一键出错：", 0), 0u) << text;
  table_.SetMasterFields("");
  ASSERT_TRUE(events_.KeyFieldCaptions(table_, &text));
  EXPECT_EQ(text, "");
}

// Currency, date and date-time each have a picture; text gets an empty one.
TEST(GridSchemaFormatTest, DisplayFormatsByKind) {
  EXPECT_EQ(DisplayFormatOf(FieldKind::kCurrency), "#,##0.00");
  EXPECT_EQ(DisplayFormatOf(FieldKind::kDate), "yyyy-mm-dd");
  EXPECT_EQ(DisplayFormatOf(FieldKind::kDateTime), "yyyy-mm-dd HH:MM:SS");
  EXPECT_EQ(DisplayFormatOf(FieldKind::kText), "");
}

}  // namespace
}  // namespace mbtq::db

/*
 * Checks how ParseInvoiceSchema turns a schema's COLUMNS into field definitions and footer
 * settings. It also checks how CheckInvoiceRow judges the table's current row against period
 * 202209. The fixture opens a MemTable on the parsed fields. Its Post helper appends, fills,
 * checks and posts only a row that passes, as a grid that refuses bad rows would. A refused row is
 * left in insert state.
 */
#include "core/collect/invoice_grid.h"

#include <gtest/gtest.h>

namespace mbtq::collect {
namespace {

// MUST is expected to mean required when absent or TRUE, and optional when FALSE, false or 0. The
// CHECK, Memo and DateTime types exercise the other kind mappings.
constexpr char kSchema[] = R"({
  "COLUMNS": [
    {"NAME": "FPDM", "CHSNAME": "发票代码", "DATASIZE": "12", "MUST": "TRUE",
     "FOOTER_TYPE": "TEXT", "FOOTER_VAL": "合计"},
    {"NAME": "FPHM", "CHSNAME": "发票号码", "DATASIZE": "8", "FOOTER_TYPE": "COUNT"},
    {"NAME": "KPRQ", "CHSNAME": "开票日期", "DATATYPE": "DATE"},
    {"NAME": "JE", "CHSNAME": "金额", "DATATYPE": "CURRENCY", "FOOTER_TYPE": "SUM"},
    {"NAME": "SL", "CHSNAME": "数量", "DATASIZE": "20", "FOOTER_TYPE": "SUM", "MUST": "FALSE"},
    {"NAME": "BZ", "CHSNAME": "备注", "DATATYPE": "Memo", "DATASIZE": "500", "MUST": "false"},
    {"NAME": "GX", "DATATYPE": "CHECK", "DATASIZE": "4", "MUST": "0"},
    {"NAME": "SJ", "DATATYPE": "DateTime", "MUST": "FALSE"}
  ],
  "KEYFIELDS": "FPDM;FPHM"
})";

class InvoiceGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ParseInvoiceSchema(kSchema, &schema_, &error)) << error;
    for (const db::FieldDef& def : schema_.fields) ASSERT_TRUE(table_.AddField(def));
    table_.Open();
  }

  // Appends a row and posts it through the check; the check's fault.
  RowFault Post(const char* code, const char* number, const char* date, double je = 1.0) {
    EXPECT_TRUE(table_.Append());
    Fill(code, number, date, je);
    return PostCurrent();
  }

  void Fill(const char* code, const char* number, const char* date, double je) {
    // A null argument leaves that field unset, so a check can meet an empty required field.
    if (code) table_.SetText("FPDM", code);
    if (number) table_.SetText("FPHM", number);
    if (date) table_.SetText("KPRQ", date);
    table_.Set("JE", je);
  }

  RowFault PostCurrent() {
    // The row is posted only when the check passes; a failed check leaves it for the test to
    // cancel or correct.
    RowFault fault = CheckInvoiceRow(table_, "202209");
    if (fault.ok()) {
      std::string error;
      EXPECT_TRUE(table_.Post(&error)) << error;
    }
    return fault;
  }

  db::GridSchema schema_;
  db::MemTable table_;
};

TEST_F(InvoiceGridTest, KindsRequiredFlagsAndFooters) {
  ASSERT_EQ(schema_.fields.size(), 8u);
  const struct {
    db::FieldKind kind;
    bool required;
    const char* footer_format;
  } expected[] = {
      {db::FieldKind::kText, true, ""},          {db::FieldKind::kText, true, "#,##0.00"},
      {db::FieldKind::kDate, true, ""},          {db::FieldKind::kCurrency, true, "￥#,##0.00"},
      {db::FieldKind::kText, false, "#,##0.00"}, {db::FieldKind::kMemo, false, ""},
      {db::FieldKind::kText, false, ""},         {db::FieldKind::kDateTime, false, ""}};
  for (size_t i = 0; i < schema_.fields.size(); ++i) {
    EXPECT_EQ(schema_.fields[i].kind, expected[i].kind) << i;
    EXPECT_EQ(schema_.fields[i].required, expected[i].required) << i;
    EXPECT_EQ(schema_.columns[i].footer_format, expected[i].footer_format) << i;
  }
  EXPECT_EQ(schema_.fields[6].size, 4);  // a tick-box column keeps text of its size
  EXPECT_EQ(schema_.columns[0].footer_value, "合计");
  // InvoiceDisplayFormat gives cell formats for currency, date and date-time, and none for text.
  EXPECT_EQ(InvoiceDisplayFormat(db::FieldKind::kCurrency), "￥#,##0.00");
  EXPECT_EQ(InvoiceDisplayFormat(db::FieldKind::kDate), "yyyy-mm-dd");
  EXPECT_EQ(InvoiceDisplayFormat(db::FieldKind::kDateTime), "yyyy-mm-dd HH:MM:SS");
  EXPECT_EQ(InvoiceDisplayFormat(db::FieldKind::kText), "");
}

TEST_F(InvoiceGridTest, FirstEmptyRequiredFieldIsNamed) {
  // KPRQ has no MUST and so is required.
  const struct {
    const char* code;
    const char* number;
    const char* date;
    const char* message;
  } cases[] = {{nullptr, "1", "2022-09-01", "请输入 发票代码"},
               {"", "1", "2022-09-01", "请输入 发票代码"},
               {"A", nullptr, nullptr, "请输入 发票号码"},
               {"A", "1", nullptr, "请输入 开票日期"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(table_.Append());
    Fill(c.code, c.number, c.date, 1.0);
    const RowFault fault = CheckInvoiceRow(table_, "202209");
    EXPECT_EQ(fault.message, c.message);
    EXPECT_EQ(fault.focus, "");
    table_.Cancel();
  }
}

TEST_F(InvoiceGridTest, InvoiceMonthMayNotFollowThePeriod) {
  // Only year and month are compared. October 2022 follows 202209 and is refused with focus on
  // KPRQ, while the last day of September and an earlier year pass.
  const RowFault late = Post("A", "1", "2022-10-01");
  EXPECT_EQ(late.message, "开票日期的年月(YYYYMM)必须<=报表所属时期(sssq)的年月(YYYYMM)");
  EXPECT_EQ(late.focus, "KPRQ");
  table_.Cancel();
  EXPECT_TRUE(Post("A", "1", "2022-09-30").ok());
  EXPECT_TRUE(Post("A", "2", "2021-12-31").ok());
}

TEST_F(InvoiceGridTest, RepeatedCodeAndNumberRefusedButRepostingTheSameRowIsNot) {
  ASSERT_TRUE(Post("A", "1", "2022-09-01").ok());
  // A second row with the same FPDM and FPHM is refused with focus on FPDM; changing FPHM then
  // lets it post.
  const RowFault repeated = Post("A", "1", "2022-09-02");
  EXPECT_EQ(repeated.message, "发票代码、发票号码 重复，请检查并重新输入！");
  EXPECT_EQ(repeated.focus, "FPDM");
  table_.SetText("FPHM", "2");
  ASSERT_TRUE(PostCurrent().ok());
  // Changing the first row and posting it again.
  ASSERT_TRUE(table_.First());
  ASSERT_TRUE(table_.Edit());
  table_.SetText("KPRQ", "2022-09-03");
  // The edited first row is not counted as a repeat of itself.
  EXPECT_TRUE(PostCurrent().ok());
  // Giving the first row the second one's number is a repeat.
  ASSERT_TRUE(table_.Edit());
  table_.SetText("FPHM", "2");
  // Giving the edited first row FPHM 2 repeats the second row.
  EXPECT_FALSE(CheckInvoiceRow(table_, "202209").ok());
}

}  // namespace
}  // namespace mbtq::collect

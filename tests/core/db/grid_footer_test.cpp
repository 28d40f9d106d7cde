/*
 * Checks FooterText, which turns one MemTable column into the text of a grid footer. That text is
 * a sum or a count over the records currently shown, formatted by a picture, or else a fixed text.
 * The fixture builds a table with a text name and a currency amount and appends posted rows; the
 * tests then vary the field index, the footer kind, the picture and the table's state.
 */
#include "core/db/grid_footer.h"

#include <gtest/gtest.h>

namespace mbtq::db {
namespace {

class GridFooterTest : public ::testing::Test {
 protected:
  // Fields must be added before Open. Each test starts from the open, empty table.
  void SetUp() override {
    table_.AddField({"mc", FieldKind::kText});
    table_.AddField({"je", FieldKind::kCurrency});
    table_.Open();
  }
  // Appends one row and posts it. ASSERT_TRUE stops this helper on failure, and the test carries
  // on.
  void Add(const char* name, Value amount) {
    ASSERT_TRUE(table_.Append());
    table_.SetText("mc", name);
    table_.Set("je", amount);
    ASSERT_TRUE(table_.Post());
  }
  MemTable table_;
};

// Three rows, one with a null amount. The sum is 1000 + 234.5 = 1,234.50 with the null skipped,
// while the count is 3 with it included. An empty picture means "#,##0.00" for sums and "#,##0"
// for counts. A text field or field 7, which is out of range, sums to 0.00. kText returns its text
// whatever the field and picture are, and kNone returns nothing.
TEST_F(GridFooterTest, SumsCountsAndTextsOverTheShownRecords) {
  Add("甲", 1000.0);
  Add("乙", 234.5);
  Add("丙", Value{});
  const struct {
    const char* what;
    int field;
    FooterKind kind;
    const char* format;
    const char* text;
    const char* footer;
  } cases[] = {
      {"sum in the default picture", 1, FooterKind::kSum, "", "", "1,234.50"},
      {"sum in its own picture", 1, FooterKind::kSum, "￥#,##0.00", "", "￥1,234.50"},
      {"sum of texts is nothing", 0, FooterKind::kSum, "", "", "0.00"},
      {"sum of a missing field", 7, FooterKind::kSum, "", "", "0.00"},
      {"count in the default picture", 1, FooterKind::kCount, "", "", "3"},
      {"count in its own picture", 0, FooterKind::kCount, "共#,##0笔", "", "共3笔"},
      {"fixed text", -1, FooterKind::kText, "#", "合计", "合计"},
      {"no footer", 1, FooterKind::kNone, "", "合计", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FooterText(&table_, c.field, c.kind, c.format, c.text), c.footer) << c.what;
  }
}

// The unposted edit already counts: 0.5 + 234.5 gives 235.00. After Cancel, the row filter keeping
// only 乙 leaves 234.50 and a count of 1.
TEST_F(GridFooterTest, PendingEditsAndTheRowFilterCount) {
  Add("甲", 1000.0);
  Add("乙", 234.5);
  ASSERT_TRUE(table_.First());
  ASSERT_TRUE(table_.Edit());
  table_.Set("je", 0.5);
  EXPECT_EQ(FooterText(&table_, 1, FooterKind::kSum, "", ""), "235.00");
  table_.Cancel();
  table_.SetRowFilter([](const MemTable&, const Row& row) { return ValueText(row[0]) == "乙"; });
  EXPECT_EQ(FooterText(&table_, 1, FooterKind::kSum, "", ""), "234.50");
  EXPECT_EQ(FooterText(&table_, 1, FooterKind::kCount, "", ""), "1");
}

// A closed table or a null table sums and counts to zero in the chosen picture, so "#,##0" gives
// "0". A text footer needs no table at all.
TEST_F(GridFooterTest, NoTableOrAClosedOneSumsAndCountsNothing) {
  Add("甲", 5.0);
  table_.Close();
  EXPECT_EQ(FooterText(&table_, 1, FooterKind::kSum, "", ""), "0.00");
  EXPECT_EQ(FooterText(&table_, 1, FooterKind::kCount, "", ""), "0");
  EXPECT_EQ(FooterText(nullptr, 1, FooterKind::kSum, "#,##0", ""), "0");
  EXPECT_EQ(FooterText(nullptr, 1, FooterKind::kText, "", "合计"), "合计");
}

}  // namespace
}  // namespace mbtq::db

/*
 * Exercises SetCheckColumn on an in-memory table whose boolean column starts as 1, 0 and null for
 * rows a, b and c. Each mode string rewrites that column in all three stored rows. The cursor must
 * stay on the record SetUp chose, and the table's controls must end up enabled again.
 */
#include "core/bureau/check_column.h"

#include <gtest/gtest.h>

namespace mbtq::bureau {
namespace {

class CheckColumnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(table_.AddField({"name", db::FieldKind::kText}));
    ASSERT_TRUE(table_.AddField({"sel", db::FieldKind::kBoolean}));
    table_.Open();
    const std::pair<const char*, db::Value> rows[] = {
        {"a", db::Value(int64_t{1})}, {"b", db::Value(int64_t{0})}, {"c", db::Value()}};
    for (const auto& [name, sel] : rows) {
      ASSERT_TRUE(table_.Append());
      ASSERT_TRUE(table_.Set("name", db::Value(std::string(name))));
      ASSERT_TRUE(table_.Set("sel", sel));
      ASSERT_TRUE(table_.Post());
    }
    // The cursor is parked on a known record so that each step can check SetCheckColumn puts it
    // back there.
    table_.MoveTo(1);
  }
  std::string Checks() {
    std::string marks;
    for (int i = 0; i < table_.StoredCount(); ++i) {
      const db::Value& v = table_.StoredAt(i).at(1);
      // Only a nonzero int64 counts as checked, so the null in row c reads as '0'. The first step
      // turns 1, 0, null into "011", which shows null is treated as unchecked.
      marks += std::holds_alternative<int64_t>(v) && std::get<int64_t>(v) ? '1' : '0';
    }
    return marks;
  }
  db::MemTable table_;
};

TEST_F(CheckColumnTest, ModesSetClearOrInvertAndKeepTheRow) {
  // The steps share one table and run in order, each starting from the marks the step before left,
  // so reordering them changes the expected strings.
  const std::pair<const char*, const char*> steps[] = {
      {"x", "011"}, {"1", "111"}, {"", "000"}, {"2", "000"}, {"0", "111"}};
  for (const auto& [mode, expected] : steps) {
    SetCheckColumn(&table_, mode, "sel");
    EXPECT_EQ(Checks(), expected) << mode;
    EXPECT_EQ(table_.RecNo(), 1) << mode;
    EXPECT_FALSE(table_.ControlsDisabled());
  }
}

}  // namespace
}  // namespace mbtq::bureau

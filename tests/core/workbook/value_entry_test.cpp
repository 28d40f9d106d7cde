/*
 * Checks the rules for typing values into cells. NumberKey decides, for one key at a caret
 * position, whether to accept it and whether to beep. ParseNumberEntry sorts typed text into
 * number, empty or refused. NumberCharacters keeps only the characters that form the number. The
 * choice and check-list helpers convert between "code=description" options and the value stored in
 * the cell.
 */
#include "core/workbook/rules/value_entry.h"

#include <gtest/gtest.h>

namespace mbtq::workbook {
namespace {

TEST(ValueEntryTest, NumberKeysFollowTheEditorsRules) {
  // As the cases show, the first field limits the decimal places and the second allows a leading
  // minus. kInt allows no point, kFfs allows two decimals without a sign, and kFloat allows two
  // decimals with a sign.
  const NumberRules kInt{0, false};
  const NumberRules kFfs{2, false};
  const NumberRules kFloat{2, true};
  struct Case {
    const char* text;
    size_t caret;
    char key;
    NumberRules rules;
    bool accept;
    bool beep;
  };
  // A minus is taken only at caret 0 and only once. A second point beeps. A point at caret 1 of
  // "1234" would leave three decimals and beeps, while caret 2 leaves two and is taken. A digit
  // past the decimal limit is refused silently, but the same digit at caret 0 is accepted. Letters
  // are refused without a beep. Backspace and the Ctrl+V and Ctrl+C codes pass through.
  const Case cases[] = {
      {"12", 2, '.', kInt, false, true},
      {"12", 0, '-', kInt, false, true},
      {"12", 0, '-', kFfs, false, true},
      {"12", 0, '-', kFloat, true, false},
      {"12", 1, '-', kFloat, false, true},
      {"-12", 0, '-', kFloat, false, true},
      {"1.5", 3, '.', kFloat, false, true},
      {"1234", 1, '.', kFloat, false, true},
      {"1234", 2, '.', kFloat, true, false},
      {"1.25", 4, '7', kFloat, false, false},
      {"1.25", 0, '7', kFloat, true, false},
      {"1.2", 3, '5', kFloat, true, false},
      {"12", 2, 'a', kFloat, false, false},
      {"12", 2, '\b', kInt, true, false},
      {"12", 2, '\x16', kInt, true, false},
      {"12", 2, '\x03', kInt, true, false},
      {"1.123456", 8, '7', NumberRules{6, false}, false, false},
  };
  for (const Case& c : cases) {
    const KeyVerdict v = NumberKey(c.text, c.caret, c.key, c.rules);
    EXPECT_EQ(v.accept, c.accept) << c.text << " caret " << c.caret << " key " << c.key;
    EXPECT_EQ(v.beep, c.beep) << c.text << " caret " << c.caret << " key " << c.key;
  }
}

TEST(ValueEntryTest, NumberEntriesStoreNumbersOrRefuse) {
  double value = 0;
  // Blank text is kEmpty, kept apart from kRefused. A lone minus, letters, two points and a unit
  // suffix are all refused.
  EXPECT_EQ(ParseNumberEntry("12.5", &value), NumberEntry::kNumber);
  EXPECT_EQ(value, 12.5);
  EXPECT_EQ(ParseNumberEntry("  ", &value), NumberEntry::kEmpty);
  for (const char* text : {"-", "abc", "1.2.3", "12元"})
    EXPECT_EQ(ParseNumberEntry(text, &value), NumberEntry::kRefused) << text;
  // The currency sign, the thousands separator and the unit are dropped, and the digits and the
  // point are kept in order.
  EXPECT_EQ(NumberCharacters("￥1,234.50元"), "1234.50");
}

TEST(ValueEntryTest, ChoicesWriteTheirCode) {
  // With the code flag set, only the part before '=' is stored. The exception is kEntrusted, which
  // stores code and description joined by '|'. Without the flag the option text is stored whole,
  // even when it contains '='.
  EXPECT_EQ(ListChoiceValue("01=居民身份证", true, TemplateKind::kProperty), "01");
  EXPECT_EQ(ListChoiceValue("10101=增值税", true, TemplateKind::kEntrusted), "10101|增值税");
  EXPECT_EQ(ListChoiceValue("Y", false, TemplateKind::kProperty), "Y");
  EXPECT_EQ(ListChoiceValue("a=b", false, TemplateKind::kProperty), "a=b");
  const std::vector<std::string> options = {"0010129901|SXA031900601=[其他][其他]", "02=乙",
                                            "03=丙"};
  // With the code flag, the cell value is compared as code|description, so "02|乙" finds "02=乙" at
  // index 1. The third flag compares only the code part, so a trailing name is ignored. Without
  // that flag the bare code finds nothing. An empty value gives -1.
  EXPECT_EQ(CurrentChoice(options, true, false, "02|乙"), 1);
  EXPECT_EQ(CurrentChoice(options, true, true, "0010129901|SXA031900601|名称"), 0);
  EXPECT_EQ(CurrentChoice(options, true, false, "0010129901|SXA031900601"), -1);
  EXPECT_EQ(CurrentChoice(options, false, false, "03=丙"), 2);
  EXPECT_EQ(CurrentChoice(options, true, false, ""), -1);
}

TEST(ValueEntryTest, CheckListsMarkAndJoinTheirItems) {
  const std::vector<std::string> options = {"1=甲", "2=乙", "12=丙"};
  // CheckItems splits each option into its code (short_text) and description. An item is checked
  // when its code is a whole ';'-separated part of the value, so "12" does not check "1".
  auto items = CheckItems(options, true, ";", "12;2");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].description, "甲");
  EXPECT_EQ(items[0].short_text, "1");
  EXPECT_FALSE(items[0].checked);  // "1" is no whole item of "12;2"
  EXPECT_TRUE(items[1].checked);
  EXPECT_TRUE(items[2].checked);
  // Checked codes are joined in option order, not in the order of the value, so "12;2" comes back
  // as "2;12".
  EXPECT_EQ(CheckListValue(items, ";"), "2;12");
  items[0].checked = true;
  EXPECT_EQ(CheckListValue(items, ";"), "1;2;12");
  for (auto& item : items) item.checked = false;
  EXPECT_EQ(CheckListValue(items, ";"), "");
  // Without codes, each option's text serves as both description and stored value.
  const auto plain = CheckItems({"A", "B"}, false, ",", "B");
  EXPECT_EQ(plain[1].description, "B");
  EXPECT_TRUE(plain[1].checked);
  EXPECT_EQ(CheckListValue(plain, ","), "B");
}

}  // namespace
}  // namespace mbtq::workbook

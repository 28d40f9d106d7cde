/*
 * Checks the resident-number helpers. A 15-digit number is widened to 18 characters with "19"
 * inserted before the birth year and a computed check character appended. A check character is
 * computed only for a 17-character body. Full numbers are validated against a fixed day, covering
 * case, future births, impossible dates and full-width digits.
 */
#include "core/workbook/rules/resident_id.h"

#include <gtest/gtest.h>

namespace mbtq::workbook {
namespace {

TEST(ResidentIdTest, WideningCheckCharacterAndBirthDate) {
  EXPECT_EQ(WidenResidentId("110105491231002"), "11010519491231002X");
  EXPECT_EQ(WidenResidentId("11010549123100X"), "");
  EXPECT_EQ(ResidentIdCheckChar("11010520991231002"), '9');
  EXPECT_EQ(ResidentIdCheckChar("1101052099123100"), '\0');
  // The fixed day keeps the born-today and born-tomorrow cases stable.
  const base::CivilDate today{2026, 12, 14};
  struct Case {
    const char* number;
    bool valid;
  };
  const Case cases[] = {
      {"11010519491231002X", true},  {"11010519491231002x", true},   {"110105491231002", true},
      {"110105194912310021", false}, {"110105202612140011", true},  // born today
      {"110105202612150017", false},                                // born tomorrow
      {"110105194902300012", false},                                // 30 February
      {"11010519491231002", false},  {"1101051949123100２X", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidResidentId(c.number, today), c.valid) << c.number;
}

}  // namespace
}  // namespace mbtq::workbook

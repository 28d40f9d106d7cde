#include "core/update/version_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace mbtq::update {
namespace {

struct Pair {
  std::string offered;
  std::string local;
  bool newer;
};

const Pair kPairs[] = {
    {"2.10", "2.9", false},  // numbers, not version strings
    {"1.0", "", false},      // an empty local version counts as 1.0
    {"1.01", "", true},       {"1.1", "1.0", true},
    {"1.0", "1.0", false},    {" 1.1 ", "1.0", true},  // trimmed
    {"1.1abc", "1.0", false},                          // not a number as a whole: 1.0
    {"abc", "0.5", true},     {"1,1", "1.0", false},   // a comma is no decimal point here
    {"0.9", "1.0", false},
};

void CheckPairs() {
  for (const Pair& p : kPairs) {
    EXPECT_EQ(IsNewerVersion(p.offered, p.local), p.newer)
        << "'" << p.offered << "' over '" << p.local << "'";
  }
}

TEST(VersionNumberTest, ComparesAsDecimalNumbers) { CheckPairs(); }

TEST(VersionNumberTest, NumbersReadWhole) {
  EXPECT_DOUBLE_EQ(VersionNumber("2.10"), 2.1);
  EXPECT_DOUBLE_EQ(VersionNumber("  3.25\t"), 3.25);
  EXPECT_DOUBLE_EQ(VersionNumber(""), 1.0);
  EXPECT_DOUBLE_EQ(VersionNumber("2.9.1"), 1.0);
  EXPECT_DOUBLE_EQ(VersionNumber("nan"), 1.0);
}

// Qt sets the process locale from the environment; a German clerk's machine reads "2.10"
// with a comma decimal point.
TEST(VersionNumberTest, SameUnderACommaLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* set = nullptr;
  for (const char* name : names) {
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  if (!set) GTEST_SKIP() << "no comma locale installed";
  CheckPairs();
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace mbtq::update

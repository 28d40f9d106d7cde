/*
 * Table tests for the text helpers used on bureau fields. They cover decimal degrees to
 * degree-minute-second text, the first n '|' fields of a value, the grid column for a caption from
 * the session's column map, and one value out of JSON text.
 */
#include "core/bureau/field_utils.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

TEST(DegreesToDmsTest, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"120.5", "120°30′0″"}, {"", ""},          {"   ", ""},
      {"30.25", "30°15′0″"},  {"abc", "0°0′0″"}, {"116.3913", "116°23′28.68″"},
      {"-30.5", "-30°30′0″"}, {"45", "45°0′0″"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DegreesToDms(in), out) << in;
}

TEST(FieldOfTest, Table) {
  struct Case {
    const char* text;
    int n;
    const char* expected;
  };
  const Case cases[] = {
      {"a|b|c", 1, "a"}, {"a|b|c", 2, "a|b"}, {"a|b|c", 3, "a|b|c"}, {"a|b|c", 9, "a|b|c"},
      {"abc", 1, "abc"}, {"", 2, ""},         {"|x", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldOf(c.text, c.n), c.expected) << c.text << c.n;
}

TEST(ColumnOfTest, Table) {
  Session().CreateSharedObjects();
  Session().Shared()->slColumnMap = std::make_unique<StringList>(
      StringList{"3=税源编号", " 5 = 排放口名称 ", "x=坏列", "7=Pollutant"});
  struct Case {
    const char* caption;
    int offset;
    int expected;
  };
  const Case cases[] = {
      {"税源编号", 0, 3},  {"税源编号", 2, 5}, {" 排放口名称", 1, 6},
      {"pollutant", 0, 7}, {"坏列", 0, -1},    {"坏列", 4, 3},
      {"没有", 0, -101},   {"没有", 7, -101},  {"没有", -5, -101},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnOf(c.caption, c.offset), c.expected) << c.caption;
  Session().Reset();
}

TEST(JsonValueOfTest, Table) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {R"({"a":"x","b":2})", "a", "x"},
      {R"({"a":"x","b":2})", "b", "2"},
      {R"({"a":"x"})", "c", ""},
      {"not json", "a", ""},
      {R"(["a"])", "a", ""},
      {"", "a", ""},
  };
  for (const auto& [text, key, out] : cases) EXPECT_EQ(JsonValueOf(text, key), out) << text;
}

}  // namespace
}  // namespace mbtq::bureau

/*
 * Checks that MemberText turns each kind of JSON member into text: strings without quotes, numbers
 * and containers in compact form, and null or missing members as empty text. It also checks that
 * MemberText and MemberOf give empty text or null for non-object documents instead of throwing.
 */
#include "core/base/json.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(JsonTest, MemberTextReadsEveryKindOfMember) {
  const Json doc =
      Json::parse(R"({"s":"文本","n":12.5,"i":7,"b":true,"z":null,"a":[1,"x"],"o":{"k":1}})");
  const struct {
    const char* name;
    const char* text;
  } cases[] = {{"s", "文本"}, {"n", "12.5"},      {"i", "7"},         {"b", "true"},
               {"z", ""},     {"a", "[1,\"x\"]"}, {"o", "{\"k\":1}"}, {"missing", ""}};
  for (const auto& c : cases) EXPECT_EQ(MemberText(doc, c.name), c.text) << c.name;
}

TEST(JsonTest, NonObjectsAndInvalidTextGiveNoThrow) {
  for (const char* text : {"[]", "null", "3", "\"s\""}) {
    EXPECT_EQ(MemberText(Json::parse(text), "a"), "") << text;
    EXPECT_EQ(MemberOf(Json::parse(text), "a"), nullptr) << text;
  }
  Json doc;
  // The string holds bytes that are not valid UTF-8, so turning the array into text must still not
  // throw.
  doc["bad"] =
      Json::array({std::string("\xE4"
                               "A")});
  EXPECT_NO_THROW(MemberText(doc, "bad"));
}

}  // namespace
}  // namespace mbtq::base

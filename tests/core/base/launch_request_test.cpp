/*
 * Tests ReadLaunchRequest, which fills a LaunchRequest from launch text and reports whether the
 * text was blank, not JSON, or read. It also tests LaunchParmIsTop, which reads the istop flag
 * from a parm text. In the table, any missing, null or unusable key leaves its default in place:
 * an empty name and parm, an unchanged window state, 1000 by 600, and no caption.
 */
#include "core/base/launch_request.h"

#include <gtest/gtest.h>

namespace mbtq::base {
namespace {

TEST(LaunchRequestTest, ReadsTheKeysOfALaunch) {
  struct Case {
    const char* text;
    LaunchRead read;
    const char* funname;
    const char* parm;
    LaunchWindowState state;
    int width;
    int height;
    const char* caption;
  };
  using S = LaunchWindowState;
  const Case cases[] = {
      {"", LaunchRead::kBlank, "", "", S::kUnchanged, 1000, 600, ""},
      {" \r\n\t", LaunchRead::kBlank, "", "", S::kUnchanged, 1000, 600, ""},
      {"{oops", LaunchRead::kNotJson, "", "", S::kUnchanged, 1000, 600, ""},
      {"[1,", LaunchRead::kNotJson, "", "", S::kUnchanged, 1000, 600, ""},
      {"[1]", LaunchRead::kRead, "", "", S::kUnchanged, 1000, 600, ""},
      {R"({"funname":"SetInfo","parm":"{\"a\":1}"})", LaunchRead::kRead, "SetInfo", R"({"a":1})",
       S::kUnchanged, 1000, 600, ""},
      {R"({"funname":null,"parm":null,"WindowState":null})", LaunchRead::kRead, "", "",
       S::kUnchanged, 1000, 600, ""},
      {R"({"parm":{"istop":true}})", LaunchRead::kRead, "", R"({"istop":true})", S::kUnchanged,
       1000, 600, ""},
      {R"({"WindowState":"1"})", LaunchRead::kRead, "", "", S::kMinimized, 1000, 600, ""},
      {R"({"WindowState":2})", LaunchRead::kRead, "", "", S::kMaximized, 1000, 600, ""},
      {R"({"WindowState":"3","formWidth":"800","formHeight":450})", LaunchRead::kRead, "", "",
       S::kSized, 800, 450, ""},
      {R"({"WindowState":"3","formWidth":" 720 ","formHeight":"abc"})", LaunchRead::kRead, "", "",
       S::kSized, 720, 600, ""},
      {R"({"WindowState":"3","formWidth":"+640","formHeight":"12px"})", LaunchRead::kRead, "", "",
       S::kSized, 640, 600, ""},
      {R"({"WindowState":"3","formWidth":720.5,"formHeight":""})", LaunchRead::kRead, "", "",
       S::kSized, 1000, 600, ""},
      {R"({"WindowState":"4"})", LaunchRead::kRead, "", "", S::kUnchanged, 1000, 600, ""},
      {R"({"WindowState":" 3"})", LaunchRead::kRead, "", "", S::kUnchanged, 1000, 600, ""},
      {R"({"formCaption":"选择税源"})", LaunchRead::kRead, "", "", S::kUnchanged, 1000, 600,
       "选择税源"},
  };
  for (const Case& c : cases) {
    LaunchRequest request;
    // The leftover name is set first so each case shows that the reader overwrites it, with an
    // empty name whenever none is read.
    request.funname = "left over";
    EXPECT_EQ(ReadLaunchRequest(c.text, &request), c.read) << c.text;
    EXPECT_EQ(request.funname, c.funname) << c.text;
    EXPECT_EQ(request.parm, c.parm) << c.text;
    EXPECT_EQ(request.window_state, c.state) << c.text;
    EXPECT_EQ(request.form_width, c.width) << c.text;
    EXPECT_EQ(request.form_height, c.height) << c.text;
    EXPECT_EQ(request.form_caption, c.caption) << c.text;
  }
}

TEST(LaunchRequestTest, IsTopReadsTheParmOfADockedLaunch) {
  const struct {
    const char* parm;
    bool top;
  } cases[] = {
      {"", false},
      {"not json", false},
      {"[]", false},
      {R"({"istop":true})", true},
      {R"({"istop":false})", false},
      {R"({"istop":1})", true},
      {R"({"istop":0})", false},
      {R"({"istop":" TRUE "})", true},
      {R"({"istop":"1"})", true},
      {R"({"istop":"yes"})", false},
      {R"({"istop":null})", false},
      {R"({"other":true})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LaunchParmIsTop(c.parm), c.top) << c.parm;
}

}  // namespace
}  // namespace mbtq::base

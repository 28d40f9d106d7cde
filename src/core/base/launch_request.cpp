/*
 * Reads a launch request from JSON text. Each member is turned into text with MemberText and then
 * into its typed field, with defaults for whatever cannot be read.
 */
#include "core/base/launch_request.h"

#include <charconv>

#include "core/base/json.h"
#include "core/base/text_utils.h"

namespace mbtq::base {
namespace {

int IntOr(const std::string& text, int fallback) {
  const std::string trimmed = Trim(text);
  const char* first = trimmed.data();
  const char* last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // " 640 " and "+640" give 640. Empty text, "12px", "640.5" and values beyond int give the
  // fallback.
  return error == std::errc() && end == last && first != last ? value : fallback;
}

LaunchWindowState StateOf(const std::string& text) {
  // The text is compared without trimming. MemberText writes numbers out, so both 2 and "2" give
  // kMaximized.
  if (text == "1") return LaunchWindowState::kMinimized;
  if (text == "2") return LaunchWindowState::kMaximized;
  if (text == "3") return LaunchWindowState::kSized;
  return LaunchWindowState::kUnchanged;
}

bool TrueOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    const std::string text = Trim(value.get<std::string>());
    // A string is true only for "true" in any case or for "1". Null, arrays and objects are false.
    return EqualsNoCase(text, "true") || text == "1";
  }
  return false;
}

}  // namespace

LaunchRead ReadLaunchRequest(std::string_view text, LaunchRequest* request) {
  *request = LaunchRequest();
  // The request was reset above, so blank or non-JSON text leaves every field at its default.
  if (Trim(text).empty()) return LaunchRead::kBlank;
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return LaunchRead::kNotJson;
  request->funname = MemberText(doc, "funname");
  request->parm = MemberText(doc, "parm");
  request->window_state = StateOf(MemberText(doc, "WindowState"));
  request->form_width = IntOr(MemberText(doc, "formWidth"), kDefaultFormWidth);
  request->form_height = IntOr(MemberText(doc, "formHeight"), kDefaultFormHeight);
  request->form_caption = MemberText(doc, "formCaption");
  return LaunchRead::kRead;
}

bool LaunchParmIsTop(std::string_view parm) {
  if (Trim(parm).empty()) return false;
  const Json doc = Json::parse(parm, nullptr, false);
  // parm is itself JSON text; {"istop":"True"} gives true. A blank parm, an unparsable one, or one
  // that is not an object gives false.
  const Json* top = doc.is_discarded() ? nullptr : MemberOf(doc, "istop");
  return top && TrueOf(*top);
}

}  // namespace mbtq::base

/*
 * Turns a browser major version into an emulation level and stores it under the program's name in
 * the per-user registry.ini. SetBrowserEmulation falls back to the major version of mshtml.dll,
 * read through FileVersionText, when no version is given. It converts the text with
 * BrowserEmulationValue and only then makes sure the per-user folder exists before writing.
 */
#include "core/platform/browser_emulation.h"

#include <charconv>
#include <string>

#include "core/base/ini_file.h"
#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/platform/file_info.h"
#include "core/platform/paths.h"

namespace mbtq::platform {
namespace {

constexpr char kSection[] = "FEATURE_BROWSER_EMULATION";

}  // namespace

std::optional<int> BrowserEmulationValue(std::string_view major_version) {
  const std::string major = base::Trim(major_version);
  if (major.empty()) return 8;
  if (major == "8") return 8888;
  if (major == "9") return 9999;
  int version = 0;
  // from_chars must consume the whole text, so "10a" or "1.5" give nothing. A leading '-' does
  // parse into an int, which is why the range check follows.
  auto [end, ec] = std::from_chars(major.data(), major.data() + major.size(), version);
  if (ec != std::errc() || end != major.data() + major.size()) return std::nullopt;
  // The upper bound keeps the product within int: 2000000 * 1000 = 2e9, below 2147483647.
  if (version < 0 || version > 2000000) return std::nullopt;
  return version * 1000;
}

bool SetBrowserEmulation(std::string_view program_name, std::string_view version) {
  if (base::Trim(program_name).empty()) return false;
  std::string major(version);
  if (base::Trim(major).empty()) {
    major = FileVersionText("mshtml.dll", true);
    // "11.0" becomes "11". A file without a version gives "", because find returns npos and
    // substr(0, npos) is empty, and BrowserEmulationValue then yields 8.
    major = major.substr(0, major.find('.'));
  }
  std::optional<int> value = BrowserEmulationValue(major);
  if (!value) {
    base::LogError("浏览器版本无效：" + major);
    return false;
  }
  std::string error;
  if (!EnsurePerUserDir(&error)) {
    base::LogError(error);
    // A folder that cannot be created is logged but reported as success, the same as a failed save
    // below.
    return true;
  }
  base::IniFile registry(PerUserDir() / "registry.ini");
  registry.WriteInt(kSection, program_name, *value);
  if (!registry.Save(&error)) base::LogError(error);
  return true;
}

}  // namespace mbtq::platform

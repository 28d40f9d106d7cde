#include "core/platform/browser_emulation.h"

#include <charconv>
#include <string>

#include "core/base/ini_file.h"
#include "core/base/log.h"
#include "core/platform/file_info.h"
#include "core/platform/paths.h"

namespace mbtq::platform {
namespace {

constexpr char kSection[] = "FEATURE_BROWSER_EMULATION";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<int> BrowserEmulationValue(std::string_view major_version) {
  major_version = Trim(major_version);
  if (major_version.empty()) return 8;
  if (major_version == "8") return 8888;
  if (major_version == "9") return 9999;
  int version = 0;
  auto [end, ec] =
      std::from_chars(major_version.data(), major_version.data() + major_version.size(), version);
  if (ec != std::errc() || end != major_version.data() + major_version.size()) return std::nullopt;
  if (version < 0 || version > 2000000) return std::nullopt;
  return version * 1000;
}

bool SetBrowserEmulation(std::string_view program_name, std::string_view version) {
  if (Trim(program_name).empty()) return false;
  std::string major(version);
  if (Trim(major).empty()) {
    major = FileVersionText("mshtml.dll", true);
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
    return true;
  }
  base::IniFile registry(PerUserDir() / "registry.ini");
  registry.WriteInt(kSection, program_name, *value);
  if (!registry.Save(&error)) base::LogError(error);
  return true;
}

}  // namespace mbtq::platform

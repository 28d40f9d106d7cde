/*
 * Works out the program's own folder and name from /proc/self/exe and maps Windows program names
 * to native ones. It also locates the per-user folder from APPDATA, XDG_DATA_HOME or the home
 * folder. EnsurePerUserDir creates that folder and restricts its permissions only when it was not
 * there yet.
 */
#include "core/platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace mbtq::platform {
namespace fs = std::filesystem;
namespace {

constexpr char kPerUserFolder[] = "zazId";

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  // Only the last suffix.size() characters are compared, and `suffix` must be lower case.
  text.remove_prefix(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::string EnvValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

fs::path HomeDir() {
  std::string home = EnvValue("HOME");
  // HOME comes first, then the password database, and the temporary folder as the last resort.
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return fs::temp_directory_path();
}

}  // namespace

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link the working folder is used; should that fail too, the path is
  // empty.
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

std::string ExecutableName() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Empty when the link cannot be read.
  return ec ? std::string() : exe.filename().string();
}

std::string NativeName(std::string_view windows_name) {
  // Only the last component changes; a folder part is kept as given.
  size_t slash = windows_name.find_last_of("/\\");
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string folder(windows_name.substr(0, start));
  std::string_view name = windows_name.substr(start);
  // The extension is matched in any case and the rest kept as is: "Kestup.EXE" becomes "Kestup".
  if (EndsWithNoCase(name, ".exe")) return folder + std::string(name.substr(0, name.size() - 4));
  if (EndsWithNoCase(name, ".dll")) {
    return folder + "lib" + std::string(name.substr(0, name.size() - 4)) + ".so";
  }
  if (EndsWithNoCase(name, ".bat")) {
    return folder + std::string(name.substr(0, name.size() - 4)) + ".sh";
  }
  return std::string(windows_name);
}

fs::path PerUserDir() {
  std::string app_data = EnvValue("APPDATA");
  // APPDATA takes precedence over every XDG setting.
  if (!app_data.empty()) return fs::path(app_data) / kPerUserFolder;
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  fs::path data_home = EnvValue("XDG_DATA_HOME");
  if (data_home.empty() || data_home.is_relative()) data_home = HomeDir() / ".local" / "share";
  return data_home / kPerUserFolder;
}

bool EnsurePerUserDir(std::string* error) {
  fs::path dir = PerUserDir();
  std::error_code ec;
  // A folder that already exists keeps whatever permissions it has.
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "无法创建目录 " + dir.string() + "：" + ec.message();
    return false;
  }
  // Saved passwords and backups live here: keep other users out.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  return true;
}

}  // namespace mbtq::platform

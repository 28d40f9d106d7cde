/*
 * Opens web addresses and folders through xdg-open, or through a launcher that SetDesktopLauncher
 * puts in its place. OpenInBrowser and ShowInExplorer both go through Launch. With no launcher
 * installed, Launch starts xdg-open through RunProgram without waiting for it.
 */
#include "core/platform/desktop.h"

#include <mutex>
#include <system_error>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/platform/process.h"

namespace mbtq::platform {
namespace fs = std::filesystem;
namespace {

std::mutex g_mutex;
DesktopLauncher g_launcher;

bool Launch(const std::vector<std::string>& argv, std::string* error) {
  DesktopLauncher launcher;
  {
    std::lock_guard lock(g_mutex);
    // The launcher is copied under the lock and called outside it, so a launcher that calls
    // SetDesktopLauncher itself does not deadlock.
    launcher = g_launcher;
  }
  if (launcher) return launcher(argv, error);
  // RunProgram gives 0 only when the program could not start. 1 means it started, so success here
  // says nothing about xdg-open's own exit code.
  return RunProgram(argv, false, error) != 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only `text` is lowered, so `prefix` must already be lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

// xdg-open runs whatever handler a file type has; only web addresses go to the browser.
bool IsWebUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

}  // namespace

bool OpenInBrowser(std::string_view url, bool) {
  std::string error;
  if (!IsWebUrl(url)) {
    // A non-web address is never launched but is reported to the clerk like a failed launch.
    error = "不是网址：" + std::string(url);
  } else if (Launch({"xdg-open", std::string(url)}, &error)) {
    return true;
  }
  base::LogError("OpenInBrowser: " + error);
  base::ShowMsg(nullptr, error + "\r\n默认浏览器打开失败，将尝试使用IE打开！");
  return false;
}

bool ShowInExplorer(const fs::path& path) {
  std::error_code ec;
  fs::file_status status = fs::status(path, ec);
  // With the error_code overload, a missing or unreachable path gives a status that does not
  // exist, so false is returned without launching anything.
  if (!fs::exists(status)) return false;
  // Absolute, so a name starting with "-" cannot pass for an option of xdg-open.
  fs::path folder = fs::absolute(path, ec);
  // For a file its folder is opened: "/a/b/c.txt" opens "/a/b".
  if (!fs::is_directory(status)) folder = folder.parent_path();
  std::string error;
  if (Launch({"xdg-open", folder.string()}, &error)) return true;
  base::LogError("ShowInExplorer: " + error);
  return false;
}

DesktopLauncher SetDesktopLauncher(DesktopLauncher launcher) {
  std::lock_guard lock(g_mutex);
  // The previous launcher is handed back so a test can restore it. An empty one means xdg-open.
  DesktopLauncher previous = std::move(g_launcher);
  g_launcher = std::move(launcher);
  return previous;
}

}  // namespace mbtq::platform

// Hands URLs and folders to the desktop (xdg-open): the default browser and the file manager.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mbtq::platform {

// Opens an http or https URL in the default browser. On failure the clerk is told and the
// result is false. `use_ie` is accepted for the callers' sake: there is one browser here.
bool OpenInBrowser(std::string_view url, bool use_ie);

// Shows a file's folder, or a folder itself, in the file manager; false when the path is
// neither or the file manager cannot be started.
bool ShowInExplorer(const std::filesystem::path& path);

// What starts the desktop program: argv in, false with `error` when it did not start. Tests
// put their own in place; returns the previous one. An empty function restores xdg-open.
using DesktopLauncher =
    std::function<bool(const std::vector<std::string>& argv, std::string* error)>;
DesktopLauncher SetDesktopLauncher(DesktopLauncher launcher);

}  // namespace mbtq::platform

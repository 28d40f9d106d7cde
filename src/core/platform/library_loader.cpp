/*
 * Keeps a process-wide table of shared libraries opened with dlopen, keyed by the path text as
 * requested, so later binds reuse the handle. BindLibraryProc holds the mutex across the lookup,
 * the load and dlsym. FreeLibraries closes every handle under the same mutex, after which
 * procedures bound earlier point into unloaded code.
 */
#include "core/platform/library_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/platform/paths.h"

namespace mbtq::platform {
namespace fs = std::filesystem;
namespace {

struct TDllMode {
  std::string file_name;
  void* handle = nullptr;
};

std::mutex g_mutex;
std::vector<TDllMode> g_libraries;

bool SameNameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Only ASCII letters are lowered; other bytes must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// A message with one "%s" filled in.
std::string Fill(std::string_view pattern, std::string_view value) {
  std::string text(pattern);
  // Only the first "%s" is replaced; a pattern without one comes back unchanged.
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

fs::path ExistingFile(const fs::path& library) {
  std::error_code ec;
  if (fs::exists(library, ec)) return library;
  // "dir/RSA_lib.dll" is tried as "dir/libRSA_lib.so". When neither exists the given path goes to
  // dlopen, so its error names that path.
  fs::path native = library.parent_path() / NativeName(library.filename().string());
  if (fs::exists(native, ec)) return native;
  return library;
}

void* LoadOnce(const fs::path& library, std::string* error) {
  const std::string name = library.string();
  // The key is the name as requested, not the file actually opened.
  for (const TDllMode& entry : g_libraries) {
    if (SameNameNoCase(entry.file_name, name)) return entry.handle;
  }
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here instead of at the
  // first call. RTLD_LOCAL keeps the library's symbols out of later loads.
  void* handle = dlopen(ExistingFile(library).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    base::LogError("dlopen " + name + ": " + (reason ? reason : "?"));
    if (error) *error = Fill("加载 %s 出错！", name);
    return nullptr;
  }
  g_libraries.push_back({name, handle});
  return handle;
}

}  // namespace

bool BindLibraryProc(void** proc, const fs::path& library, std::string_view proc_name,
                     std::string* error) {
  *proc = nullptr;
  try {
    std::lock_guard lock(g_mutex);
    void* handle = LoadOnce(library, error);
    if (!handle) return false;
    // Clears any pending dlerror so a stale message cannot be mixed up with this lookup.
    dlerror();
    *proc = dlsym(handle, base::ToAnsi(proc_name).c_str());
    if (!*proc) {
      if (error) *error = Fill("未找到指定函数 %s ！", proc_name);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    if (error) {
      *error = "加载 " + library.string() + " " + std::string(proc_name) + " 出错！" + e.what();
    }
    return false;
  }
}

void FreeLibraries() {
  std::lock_guard lock(g_mutex);
  // Handles are closed in load order.
  for (const TDllMode& entry : g_libraries) dlclose(entry.handle);
  g_libraries.clear();
}

std::size_t LoadedLibraryCount() {
  std::lock_guard lock(g_mutex);
  return g_libraries.size();
}

}  // namespace mbtq::platform

// Binds procedures of outside shared libraries at run time; each library file is loaded once
// per process and stays loaded until FreeLibraries.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace mbtq::platform {

// Stores the entry point of `proc_name` from `library` in `*proc`. The file name is compared
// case-insensitively with the libraries already loaded; a Windows name that does not exist
// ("RSA_lib.dll") is looked for under its native name ("libRSA_lib.so"). False with one of
// the loader's messages in `error` when the library or the procedure is missing.
bool BindLibraryProc(void** proc, const std::filesystem::path& library, std::string_view proc_name,
                     std::string* error);

// Typed form for function pointers.
template <typename F>
requires std::is_function_v<F>
bool BindLibraryProc(F** proc, const std::filesystem::path& library, std::string_view proc_name,
                     std::string* error) {
  void* entry = nullptr;
  bool ok = BindLibraryProc(&entry, library, proc_name, error);
  *proc = ok ? reinterpret_cast<F*>(entry) : nullptr;
  return ok;
}

// Unloads every library in the order they were loaded and empties the table.
void FreeLibraries();

// How many libraries the table holds.
std::size_t LoadedLibraryCount();

}  // namespace mbtq::platform

/*
 * Gives each test its own folder under the system temp directory, removed on destruction, and
 * reads or writes whole files as raw bytes.
 */
#include "temp_dir.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace mbtq::test {
namespace fs = std::filesystem;

TempDir::TempDir() {
  // The process id plus a counter shared by all threads keeps names apart across parallel test
  // processes, e.g. mbtq-test-4242-0, then mbtq-test-4242-1.
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("mbtq-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  // Clears anything a former process with the same id left under this name.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights are added back so folders a test made read-only can still be removed; the
  // error_code forms keep the destructor from throwing.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A missing file gives an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace mbtq::test

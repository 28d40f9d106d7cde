/*
 * Ties error records back to the source tree. LoggedLines scans a log for records of the form "in
 * file(N): <unit>, " and returns each N whose text is all digits, and SourceLine reads line N of a
 * file under the tree two folders above the test data folder, so a test can check what code a
 * record points at.
 */
#include "log_site.h"

#include <filesystem>
#include <fstream>

namespace mbtq::test {
namespace {

// The tree the tests were built from: their data folder is tests/data in it.
std::string SourceRoot() {
  return std::filesystem::path(MBTQ_TEST_DATA).parent_path().parent_path().string() + "/";
}

}  // namespace

std::vector<int> LoggedLines(const std::string& log, const std::string& unit) {
  std::vector<int> lines;
  // Only records whose unit matches end in this tail; records of other units are passed by.
  const std::string tail = "): " + unit + ", ";
  for (size_t at = log.find("in file("); at != std::string::npos;
       at = log.find("in file(", at + 1)) {
    size_t close = log.find(tail, at);
    // No tail left after this record means none follows, so the scan stops.
    if (close == std::string::npos) break;
    // Eight is the length of "in file(", so the number is the text between it and the tail.
    std::string number = log.substr(at + 8, close - at - 8);
    // A non-digit span, e.g. one that reaches across another record to a later tail, is skipped
    // rather than parsed.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
    lines.push_back(std::stoi(number));
  }
  return lines;
}

std::string SourceLine(const std::string& relative_path, int line) {
  std::ifstream in(SourceRoot() + relative_path);
  std::string text;
  // Reads up to `line` lines; a shorter or missing file fails the stream, and an empty string is
  // returned.
  for (int i = 0; i < line && std::getline(in, text); ++i) {
  }
  return in ? text : std::string();
}

}  // namespace mbtq::test

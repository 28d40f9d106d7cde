// Where error records point: the line number a record names and that line of the source tree,
// so tests can check that a record names the failing call and not a helper.
#pragma once

#include <string>
#include <vector>

namespace mbtq::test {

// The line numbers of the records "in file(N): <unit>, ..." in a log text, in order.
std::vector<int> LoggedLines(const std::string& log, const std::string& unit);
// Line `line` (from 1) of `relative_path` in this source tree; empty when there is none.
std::string SourceLine(const std::string& relative_path, int line);

}  // namespace mbtq::test

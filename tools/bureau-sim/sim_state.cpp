#include "sim_state.h"

#include <system_error>

namespace fs = std::filesystem;

namespace sim {
namespace {

// Returns empty for an empty or all-blank view; otherwise it returns the slice from the first to
// the last non-blank character, so " a b " gives "a b".
std::string TrimBlanks(std::string_view text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(b, e - b + 1));
}

}  // namespace

State::State(fs::path demo, fs::path data, bool use_https)
    : demo_dir(std::move(demo)), data_dir(std::move(data)), https(use_https) {}

bool State::Reset(std::string* error) {
  // The fixture loads into a local first, so a failed load leaves the current state untouched and
  // no lock is held while files are read.
  Fixture fresh;
  if (!fresh.Load(demo_dir, error)) return false;
  std::lock_guard lock(mu);
  fixture = std::move(fresh);
  behaviour = Behaviour();
  sessions.clear();
  tickets.clear();
  journal = Json::array();
  uploads = Json::array();
  faults.clear();
  update_offer = Json::object();
  std::error_code ec;
  // Errors go into ec and are ignored, so a missing uploads folder does not make Reset fail.
  fs::remove_all(data_dir / "uploads", ec);
  return true;
}

Session* State::FindSession(const std::vector<std::string>& cookie_lines) {
  // Lenient: several lines, attributes of Set-Cookie echoed back, blanks anywhere.
  for (const std::string& line : cookie_lines) {
    size_t start = 0;
    // Splits the line on ';'. The <= lets the piece after a trailing ';' be visited, and end + 1
    // then passes size and stops the loop.
    while (start <= line.size()) {
      size_t end = line.find(';', start);
      if (end == std::string::npos) end = line.size();
      std::string pair = TrimBlanks(std::string_view(line).substr(start, end - start));
      size_t eq = pair.find('=');
      // The cookie name must equal JSESSIONID exactly after trimming; the comparison is
      // case-sensitive.
      if (eq != std::string::npos && TrimBlanks(pair.substr(0, eq)) == "JSESSIONID") {
        auto it = sessions.find(TrimBlanks(pair.substr(eq + 1)));
        if (it != sessions.end()) {
          Session& s = it->second;
          auto idle = Clock::now() - s.last_use;
          // An expired session is erased and the scan continues, so a later JSESSIONID pair can
          // still match. A session_minutes of 0 never expires sessions.
          if (behaviour.session_minutes > 0 &&
              idle > std::chrono::minutes(behaviour.session_minutes)) {
            sessions.erase(it);
          } else {
            s.last_use = Clock::now();
            return &s;
          }
        }
      }
      start = end + 1;
    }
  }
  return nullptr;
}

Session& State::NewSession(int account) {
  Session s;
  s.id = RandomHex(16);
  s.account = account;
  s.created = s.last_use = Clock::now();
  // The returned reference points into the map and stays valid until that entry is erased.
  return sessions[s.id] = s;
}

std::optional<Fault> State::TakeFault(const std::string& path) {
  std::lock_guard lock(mu);
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    bool match = it->path.ends_with('*')
                     ? path.starts_with(std::string_view(it->path).substr(0, it->path.size() - 1))
                     : path == it->path;
    if (!match) continue;
    Fault taken = *it;
    // The copy is taken before erase invalidates the iterator. A remaining of 2 becomes 1 and the
    // fault stays; 1 becomes 0 and the fault is removed; 0 is never decremented, so the fault
    // stays until cleared.
    if (it->remaining > 0 && --it->remaining == 0) faults.erase(it);
    return taken;
  }
  return std::nullopt;
}

}  // namespace sim

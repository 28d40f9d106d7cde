// Everything the stand-in remembers between requests: accounts, sessions and tickets, the
// request journal, stored uploads, injected faults and the behaviour switches. One lock.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim_crypto.h"
#include "sim_fixture.h"

namespace sim {

using Clock = std::chrono::steady_clock;

struct Session {
  std::string id;
  int account = -1;
  int place = 0;  // index of the current place in the account
  bool authenticated = false;
  Clock::time_point created;
  Clock::time_point last_use;
};

// A fault answers the requests of one path (or of every path below a prefix ending in "*")
// `remaining` more times; 0 means until cleared.
struct Fault {
  std::string path;
  Json rule;
  int remaining = 1;
};

struct Behaviour {
  bool any_password = false;
  // What a service answers without a valid session: "json" (an error answer) or "redirect"
  // (a 302 to an HTML login page).
  std::string unauthenticated = "json";
  // The ticket answer re-keys the session and sets the new cookie.
  bool ticket_cookie = false;
  // Sessions unused for longer end on the bureau's side; 0 keeps them.
  int session_minutes = 0;
  // Stamp-duty collection uploads from the ledger are checked (sim_ledger_check.h).
  bool validate_ledger = false;
  // Imports and uploads are checked as the bureau would (sim_validate.h).
  bool validate = true;
  // The entrusted-collection answer: "" (computed), "ok", "checks" or "empty".
  std::string wtdz_answer;
};

class State {
 public:
  State(std::filesystem::path demo_dir, std::filesystem::path data_dir, bool https);

  // Reads the demo data again and forgets sessions, journal, uploads and faults.
  bool Reset(std::string* error);

  std::mutex mu;
  Fixture fixture;
  PasswordOpener opener;
  const std::filesystem::path demo_dir;
  const std::filesystem::path data_dir;
  // The program folder whose tax_sb.db the validation reads; empty: not checked.
  std::filesystem::path appdir;
  const bool https;
  Behaviour behaviour;
  std::map<std::string, Session> sessions;
  std::map<std::string, std::string> tickets;  // ticket -> session id
  Json journal = Json::array();
  Json uploads = Json::array();
  std::vector<Fault> faults;
  // What /update/check.do offers (set by POST /__sim/update).
  Json update_offer = Json::object();
  long next_seq = 1;

  // Under the lock: the session named by a JSESSIONID cookie of the request's cookie lines,
  // when it still exists; its last use is refreshed.
  Session* FindSession(const std::vector<std::string>& cookie_lines);
  // Under the lock.
  Session& NewSession(int account);
  // Takes one use of the fault for this path, if any (locks).
  std::optional<Fault> TakeFault(const std::string& path);
};

}  // namespace sim

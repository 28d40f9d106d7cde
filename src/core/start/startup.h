// Data initialisation (gate 2), the login gate (gate 3) and the end sequence of the client.
#pragma once

#include <string>

#include "core/bureau/session.h"

namespace mbtq::start {

struct LoginResult {
  bool logged_in = false;
  std::string qyid;    // the chosen enterprise
  std::string nsrsbh;  // taxpayer id of the login, kept for the updater
};

// The login dialog and the selection of the chosen enterprise, provided by the login layer.
class LoginGate {
 public:
  virtual ~LoginGate() = default;
  virtual LoginResult ShowLogin() = 0;
  virtual void SelectEnterprise(const std::string& qyid) = 0;
};

// Gate 2. Shows its own messages; false ends the start.
bool InitData();
// Gate 3 through `gate`; true when the user logged in and the enterprise was made current.
// Without a gate it reports "not logged in".
bool RunLoginGate(LoginGate* gate);
// The end sequence; safe to run whatever gate stopped the start.
void FreeData();

// The password encryptor bound by gate 2 (null before); gate 2 also hands it to the login.
using RsaEncodeFn = bureau::RsaEncodeFn;
RsaEncodeFn RsaPublicEncodePwd();

// True when a debugger (a tracer) is attached to this process.
bool DebuggerAttached();

}  // namespace mbtq::start

/*
 * Implements the session object: setters that move their values in, Reset returning every member
 * to its start value, and the creation and teardown of the shared documents. Session() hands out
 * one function-local static, built on the first call.
 */
#include "core/bureau/session.h"
#include "core/base/json.h"
#include "core/bureau/shared_objects.h"

#include <utility>

#include "core/base/codepage.h"
#include "core/base/zip_folder.h"

namespace mbtq::bureau {

ClientSession::ClientSession() = default;
ClientSession::~ClientSession() = default;

void ClientSession::Reset() {
  // A running query would write into the documents freed next.
  place_queries_.Stop();
  FreeSharedObjects();
  settings_ = SettingsState();
  // The settings pass these two down to base, which keeps them for its conversions and archives.
  base::SetAnsiCodePage(settings_.config.AnsiCodePage);
  base::SetBackupPassword(settings_.config.BackupPassword);
  cookies_.Clear();
  encryptor_ = nullptr;
  // Back to the built-in number; only a later SetStampDetailLimit changes it.
  stamp_detail_limit_ = kDefaultStampDetailLimit;
  record_checks_ = db::TDBUnifyEvent();
  notice_targets_ = NoticeSources();
  enterprise_ = TRNsrxx();
  qyid_.clear();
  login_id_.clear();
  pending_login_ = TRNsrxx();
  force_login_ = false;
  org_chain_.clear();
  menu_index_.clear();
  menu_attrs_ = TMenuAttrCache();
  saved_dir_.clear();
  function_list_text_.clear();
  // StartFlags holds atomics, which cannot be copy-assigned, so each flag is stored one by one
  // rather than by assigning a fresh StartFlags.
  flags_.DebugRun = false;
  flags_.EnvCheckPassed = false;
  flags_.bDataReady = false;
  flags_.terminating = false;
  flags_.wait_display = true;
  quick_source_sort_ = ListSort();
}

void ClientSession::SetPasswordEncryptor(RsaEncodeFn encryptor) { encryptor_ = encryptor; }
void ClientSession::SetStampDetailLimit(int limit) { stamp_detail_limit_ = limit; }
void ClientSession::SetEnterprise(TRNsrxx record) { enterprise_ = std::move(record); }
void ClientSession::SetQyid(std::string qyid) { qyid_ = std::move(qyid); }
void ClientSession::SetLoginId(std::string id) { login_id_ = std::move(id); }
void ClientSession::SetPendingLogin(TRNsrxx record) { pending_login_ = std::move(record); }
void ClientSession::ClearPendingLogin() { pending_login_ = TRNsrxx(); }
void ClientSession::SetForceLogin(bool force) { force_login_ = force; }

// Returns the old value and leaves false, so one SetForceLogin(true) forces one login.
bool ClientSession::TakeForceLogin() { return std::exchange(force_login_, false); }

void ClientSession::SetOrgChain(std::vector<std::string> chain) { org_chain_ = std::move(chain); }
void ClientSession::SetMenuIndex(std::string index) { menu_index_ = std::move(index); }
void ClientSession::SetMenuAttrs(TMenuAttrCache attrs) { menu_attrs_ = std::move(attrs); }
void ClientSession::SetSavedDir(std::filesystem::path dir) { saved_dir_ = std::move(dir); }
void ClientSession::SetFunctionListText(std::string text) { function_list_text_ = std::move(text); }

// Builds a complete object before storing it and replaces any earlier one. jsStampItems and
// slLedger are not made here and stay empty.
void ClientSession::CreateSharedObjects() {
  auto shared = std::make_unique<SharedObjects>();
  shared->RegexEngine = std::make_unique<base::RegexEngine>();
  shared->MacroEngine = std::make_unique<base::MacroEngine>();
  shared->slColumnMap = std::make_unique<StringList>();
  shared->slShared = std::make_unique<StringList>();
  shared_ = std::move(shared);
}

void ClientSession::FreeSharedObjects() {
  // There is nothing to do when none exists, so a second call after the end sequence does nothing.
  if (!shared_) return;
  SharedObjects& s = *shared_;
  // The documents go first, replaced by null values, before the engines and lists are destroyed.
  for (base::Json* doc : {&s.jsModules, &s.jsFunctions, &s.jsEnvSources, &s.jsBureauAnswer,
                          &s.jsTaxPlaces, &s.jsChosenSources, &s.jsTaxTypes, &s.jsDetailCache}) {
    *doc = base::Json();
  }
  s.jsStampItems.reset();
  try {
    s.RegexEngine.reset();
  } catch (...) {
    // A failure while freeing the pattern cache must not stop the end sequence.
  }
  s.MacroEngine.reset();
  s.slColumnMap.reset();
  s.slShared.reset();
  s.slLedger.reset();
  shared_.reset();
}

ClientSession& Session() {
  // C++ initialises this once even if first calls run concurrently. It is destroyed at exit, where
  // place_queries_, the last member, stops first.
  static ClientSession session;
  return session;
}

}  // namespace mbtq::bureau

// The client's process-wide state in one object: the settings, the current enterprise and
// login with its cookie and encryptor, the opened menu entry, the saved-data folder, the start
// flags and the shared documents of the work windows. Main thread only, except the atomic
// flags, the cookie jar and the place queries.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/latest_job.h"
#include "core/base/ui_port.h"
#include "core/bureau/enterprise_record.h"
#include "core/bureau/settings.h"
#include "core/db/grid_schema.h"
#include "core/net/session_cookie.h"

namespace mbtq::bureau {

struct StartFlags {
  std::atomic<bool> DebugRun{false};
  std::atomic<bool> EnvCheckPassed{false};
  std::atomic<bool> bDataReady{false};
  std::atomic<bool> terminating{false};
  // Off while the environment check shows a message box of its own.
  std::atomic<bool> wait_display{true};
};

// The password encryptor of RSA_lib: clear text and key, with the length of the result.
using RsaEncodeFn = const char* (*)(const char*, const char*, int*);

// Stamp-duty detail rows an upload may carry until the function list names a number.
inline constexpr int kDefaultStampDetailLimit = 50;

// The work windows' shared documents (shared_objects.h).
struct SharedObjects;

// The four attributes of the opened menu entry the work windows ask for most.
struct TMenuAttrCache {
  std::string sbxmdm;
  std::string sbbddm;
  std::string sssq_q;
  std::string sssq_z;
};

// Where the bureau helpers' notices go (see notice_target.h); empty until the GUI names them.
struct NoticeSources {
  std::function<base::WindowRef()> current;  // the current work window
  std::function<base::WindowRef()> app;      // the application window
};

// A list's sort as header clicks leave it: column and direction (0 before any click).
struct ListSort {
  int column = 0;
  int direction = 0;
};

class ClientSession {
 public:
  ClientSession();
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Back to the state of a fresh process: built-in settings, no enterprise, no login, no
  // shared documents, every flag at its start value, no place query running.
  void Reset();

  // What settings.h reads and ReadConfig fills.
  SettingsState& Settings() { return settings_; }

  // The cookie of the bureau login session, handed to every bureau request.
  net::CookieJar& Cookies() { return cookies_; }

  // The encryptor the login uses (bound by the start; null: none).
  RsaEncodeFn PasswordEncryptor() const { return encryptor_; }
  void SetPasswordEncryptor(RsaEncodeFn encryptor);

  // Stamp-duty detail rows one upload may carry, as the function list last said.
  int StampDetailLimit() const { return stamp_detail_limit_; }
  void SetStampDetailLimit(int limit);

  // The record checks of schema-driven tables (the message grid, the owner of their messages).
  db::TDBUnifyEvent& RecordChecks() { return record_checks_; }

  NoticeSources& NoticeTargets() { return notice_targets_; }

  // The one background thread of the tax-source place queries.
  base::LatestJob& PlaceQueries() { return place_queries_; }

  // The enterprise the clerk works for, loaded from dj_qyxx.
  const TRNsrxx& Enterprise() const { return enterprise_; }
  void SetEnterprise(TRNsrxx record);
  // Its id in dj_qyxx.
  const std::string& Qyid() const { return qyid_; }
  void SetQyid(std::string qyid);
  // The taxpayer id of the last login (written to tvprm.ini by the start).
  const std::string& LoginId() const { return login_id_; }
  void SetLoginId(std::string id);

  // The credentials the login dialog is verifying (nsrsbh, shxydm, sbmm); empty otherwise.
  const TRNsrxx& PendingLogin() const { return pending_login_; }
  void SetPendingLogin(TRNsrxx record);
  void ClearPendingLogin();

  // When set, the next resolution of a service URL logs in even with a valid session cookie.
  bool ForceLogin() const { return force_login_; }
  void SetForceLogin(bool force);
  // The flag's value; it is cleared.
  bool TakeForceLogin();

  // The tax-authority chain of the current enterprise, nearest first.
  const std::vector<std::string>& OrgChain() const { return org_chain_; }
  void SetOrgChain(std::vector<std::string> chain);

  // Index path ("3" or "3_1") of the opened entry in jsFunctions, and its cached attributes.
  const std::string& MenuIndex() const { return menu_index_; }
  void SetMenuIndex(std::string index);
  const TMenuAttrCache& MenuAttrs() const { return menu_attrs_; }
  void SetMenuAttrs(TMenuAttrCache attrs);

  // The folder of the current enterprise's saved data (see saved_dir.h).
  const std::filesystem::path& SavedDir() const { return saved_dir_; }
  void SetSavedDir(std::filesystem::path dir);

  // jsFunctions as text with an indent of two blanks, after a successful fetch.
  const std::string& FunctionListText() const { return function_list_text_; }
  void SetFunctionListText(std::string text);

  StartFlags& Flags() { return flags_; }

  // The quick selection's tax-source list sort, kept for the whole run.
  ListSort& QuickSourceSort() { return quick_source_sort_; }

  // Null before data initialisation and after the end sequence.
  SharedObjects* Shared() { return shared_.get(); }
  void CreateSharedObjects();
  // Frees the documents first, then the engines and lists, as the end sequence requires.
  void FreeSharedObjects();

 private:
  SettingsState settings_;
  net::CookieJar cookies_;
  RsaEncodeFn encryptor_ = nullptr;
  int stamp_detail_limit_ = kDefaultStampDetailLimit;
  db::TDBUnifyEvent record_checks_;
  NoticeSources notice_targets_;
  TRNsrxx enterprise_;
  std::string qyid_;
  std::string login_id_;
  TRNsrxx pending_login_;
  bool force_login_ = false;
  std::vector<std::string> org_chain_;
  std::string menu_index_;
  TMenuAttrCache menu_attrs_;
  std::filesystem::path saved_dir_;
  std::string function_list_text_;
  StartFlags flags_;
  ListSort quick_source_sort_;
  std::unique_ptr<SharedObjects> shared_;
  // Last, so it stops before the documents its queries write go.
  base::LatestJob place_queries_;
};

// The one session of this process.
ClientSession& Session();

}  // namespace mbtq::bureau

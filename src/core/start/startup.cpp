/*
 * Runs gate 2, gate 3 and the end sequence against the bureau session. InitData checks the
 * installation and the folder rights, binds the RSA password encryptor from its library, reads the
 * configuration, opens the database and creates the shared objects. RunLoginGate drives the login
 * layer. FreeData releases all of that in reverse, clearing the encryptor only after the libraries
 * are freed.
 */
#include "core/start/startup.h"

#include <fstream>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/zip_folder.h"
#include "core/bureau/login.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "core/platform/browser_emulation.h"
#include "core/platform/integrity.h"
#include "core/platform/library_loader.h"
#include "core/platform/paths.h"
#include "core/start/writable_folder.h"

namespace mbtq::start {
namespace {

// Looks up RSA_public_encode_pwd in RSA_lib.dll in the program folder; on failure the loader's
// error is shown and gate 2 stops.
bool BindEncryptor() {
  void* proc = nullptr;
  std::string error;
  if (!platform::BindLibraryProc(&proc, bureau::AppDir() / "RSA_lib.dll", "RSA_public_encode_pwd",
                                 &error)) {
    base::ShowMsg(nullptr, error);
    return false;
  }
  bureau::Session().SetPasswordEncryptor(reinterpret_cast<RsaEncodeFn>(proc));
  return true;
}

}  // namespace

RsaEncodeFn RsaPublicEncodePwd() { return bureau::Session().PasswordEncryptor(); }

bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) {
      return std::stoi(line.substr(10)) != 0;
    }
  }
  return false;
}

bool InitData() {
  bureau::Session().Flags().DebugRun = DebuggerAttached();
  // A working folder removed under the program must not end it before the end sequence.
  bureau::ClearCacheFolder();
  base::Ui().ShowWaitMsg("正在读取配置信息...");

  std::string message;
  // Each failing check shows its message and returns false, so the database and the shared objects
  // are never reached.
  if (!platform::VerifyInstallation(bureau::AppDir(), &message)) {
    base::ShowMsg(nullptr, message);
    return false;
  }
  if (!ProgramFolderWritable(bureau::AppDir(), bureau::DatabasePath(), &message)) {
    base::ShowMsg(nullptr, message);
    return false;
  }
  if (!BindEncryptor()) return false;

  platform::SetBrowserEmulation(platform::ExecutableName(), "");
  bureau::ReadConfig();
  base::SetBackupPassword(bureau::Config().BackupPassword);

  std::string error;
  if (!db::OpenDatabase(bureau::DatabasePath(), &error)) {
    base::ShowMsg(nullptr, "数据初始化出错！");
    return false;
  }
  bureau::Session().CreateSharedObjects();
  base::Ui().ShowWaitMsg({});
  return true;
}

bool RunLoginGate(LoginGate* gate) {
  base::UiPort& ui = base::Ui();
  LoginResult result;
  try {
    ui.ShowWaitMsg("正在读取配置信息...");
    // Without a gate, result keeps logged_in false, so SelectEnterprise is only reached through a
    // gate.
    if (gate) result = gate->ShowLogin();
    ui.ShowWaitMsg("正在读取企业信息...");
    if (result.logged_in) {
      bureau::SaveLoginId(result.nsrsbh);
      gate->SelectEnterprise(result.qyid);
    }
  } catch (const std::exception& e) {
    // An exception is reported, not passed on; the wait message is still cleared, and the result
    // is whatever was set before the throw.
    base::ReportError(e.what());
  }
  ui.ShowWaitMsg({});
  return result.logged_in;
}

void FreeData() {
  // A background place query writes into the shared documents; let it end first.
  bureau::StopTaxPlaceQueries();
  bureau::Session().FreeSharedObjects();
  db::CloseDatabase();
  base::LogDebug("============last 1");
  platform::FreeLibraries();
  bureau::Session().SetPasswordEncryptor(nullptr);
  base::LogDebug("============last 2");
}

}  // namespace mbtq::start

// Fixtures of the bureau tests: a program folder with a database built from the repository's
// schema, and the same with a running bureau-sim, the demo key pair's encryptor and the
// shared documents. Each test starts and ends with the session's one reset. Also used by the GUI
// tests of the login dialog.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bureau_sim_process.h"
#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/bureau/endpoints.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/login.h"
#include "core/bureau/services.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/taxpayer.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/platform/library_loader.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::test {

// The demo enterprises of data/demo/enterprises.json.
struct DemoEnterprise {
  const char* id;
  const char* password;
  const char* name;
  const char* djxh;
};
inline constexpr DemoEnterprise kQinghe{"91330106MA27XK3L5D", "Demo@2026", "杭州青禾科技有限公司",
                                        "10113301000012345678"};
inline constexpr DemoEnterprise kYuanfan{"91330102MA2H8Q7N1C", "Yf#2026pass",
                                         "杭州远帆贸易有限公司", "10113301000023456789"};
inline constexpr char kYuanfanBranchDjxh[] = "10113301000023456790";

class DbFixture : public testing::Test {
 protected:
  void SetUp() override {
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    WriteFile(dir_ / "log4me.ini", "[log4me]\r\nlevel=debug\r\n");
    base::StartProcessLogger(dir_.path(), "test_bureau");
    bureau::Session().Reset();
    bureau::SetAppDir(dir_.path());
    const std::filesystem::path db_file = dir_ / "tax_sb.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_file.c_str(), &db), SQLITE_OK);
    const std::string schema = ReadFile(
        (std::filesystem::path(MBTQ_TEST_DATA) / "../../data/db/schema.sql").lexically_normal());
    ASSERT_FALSE(schema.empty());
    char* message = nullptr;
    int rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &message);
    std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
    std::string error;
    ASSERT_TRUE(db::OpenDatabase(db_file, &error)) << error;
  }
  void TearDown() override {
    db::CloseDatabase();
    bureau::Session().Reset();
    base::StopProcessLogger();
  }

  db::TArr_vals Rows(const std::string& sql, const std::vector<base::SqlParam>& params = {}) {
    db::TArr_vals rows;
    std::string error;
    EXPECT_TRUE(db::QueryRows(db::qryMain(), sql, params, false, &rows, &error)) << error;
    return rows;
  }
  void Exec(const std::string& sql, const std::vector<base::SqlParam>& params = {}) {
    std::string error;
    ASSERT_TRUE(db::ExecSql(db::qryMain(), sql, params, &error)) << error;
  }
  std::string Log() const { return base::FromAnsi(ReadFile(base::ProcessLogger()->CurrentFile())); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.messages()) texts.push_back(shown.box.text);
    return texts;
  }
  // The text of the last message shown; "" when none was.
  std::string LastMessage() const {
    const auto texts = Messages();
    return texts.empty() ? std::string() : texts.back();
  }

  TempDir dir_;
  FakeUi ui_;
};

class BureauFixture : public DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    if (HasFatalFailure()) return;
    sim_ = std::make_unique<BureauSim>();
    ASSERT_TRUE(sim_->ok());
    WriteFile(dir_ / "tvpz.pz", "[config]\r\nBureauBaseUrl=" + sim_->url() +
                                    "\r\nBureauCaFile=" + sim_->ca().string() + "\r\n");
    std::string error;
    ASSERT_TRUE(platform::BindLibraryProc(&encode_,
                                          std::filesystem::path(MBTQ_DIST) / "RSA_lib.dll",
                                          "RSA_public_encode_pwd", &error))
        << error;
    StartRun();
  }
  void TearDown() override {
    bureau::WaitTaxPlaceQueries();
    DbFixture::TearDown();
  }

  // The program starting afresh in the same folder: the one reset, then the stand-in's settings,
  // the shared documents and the encryptor again.
  void StartNewRun() {
    bureau::Session().Reset();
    bureau::SetAppDir(dir_.path());
    StartRun();
  }

  // Makes a demo enterprise the current one as a returning enterprise would be.
  void MakeCurrent(const DemoEnterprise& e) {
    bureau::TRNsrxx r;
    r.nsrsbh = r.shxydm = e.id;
    r.sbmm = e.password;
    r.djxh = e.djxh;
    r.nsrmc = e.name;
    bureau::Session().SetEnterprise(std::move(r));
  }
  // The clerk's login as the login dialog runs it: the bureau's profile verified and stored,
  // then the enterprise selected. True when both succeed.
  bool LogInAs(const DemoEnterprise& e) {
    bureau::TRNsrxx r;
    r.nsrsbh = e.id;
    r.sbmm = e.password;
    bureau::Session().SetForceLogin(true);
    const bool verified = bureau::VerifyEnterprise(r);
    bureau::Session().ClearPendingLogin();
    return verified && bureau::SelectEnterprise(r.qyid);
  }
  size_t Logins() const { return sim_->Requests(bureau::endpoints::kLogin).size(); }

  std::unique_ptr<BureauSim> sim_;
  bureau::RsaEncodeFn encode_ = nullptr;

 private:
  void StartRun() {
    bureau::ReadConfig();
    bureau::Session().CreateSharedObjects();
    bureau::Session().SetPasswordEncryptor(encode_);
  }
};

}  // namespace mbtq::test

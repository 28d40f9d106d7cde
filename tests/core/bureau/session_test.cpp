/*
 * Tests that the object returned by Session() goes back to fresh values on Reset, that
 * TakeForceLogin consumes the forced-login flag, and that shared objects are created and freed as
 * one unit. Every test gets the same session object from Session(), so each test resets it on
 * entry and on exit. The reset test runs a table of cases through a cycle for each one: check
 * fresh, set, check changed, reset, check fresh again.
 */
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/base/codepage.h"
#include "core/base/zip_folder.h"

namespace mbtq::bureau {
namespace {

class SessionTest : public ::testing::Test {
 protected:
  // Resetting in both SetUp and TearDown matters because the session outlives each test. Without
  // it, a case's opening ASSERT_TRUE could fail on state left by an earlier test.
  void SetUp() override { Session().Reset(); }
  void TearDown() override { Session().Reset(); }
};

TEST_F(SessionTest, ResetClearsEveryPart) {
  // Each case names one part of the session. It pairs a setter that moves that part away from its
  // fresh value with a predicate that holds only for the value Reset leaves.
  struct Case {
    const char* name;
    std::function<void(ClientSession&)> set;
    std::function<bool(ClientSession&)> is_fresh;
  };
  // Used by the enterprise and pending-login cases. nsrsbh and djxh are non-empty so that the
  // freshness checks, which test for empty fields, see a change.
  TRNsrxx record;
  record.nsrsbh = "9133";
  record.djxh = "1011";
  // Only its address matters. The notice-target and message-owner callbacks return &owner through
  // reference captures, so it must live until the loop ends.
  int owner = 0;
  // Any non-null function serves the encryptor case, because freshness there means
  // PasswordEncryptor() is null.
  const RsaEncodeFn encode = [](const char*, const char*, int* length) -> const char* {
    *length = 1;
    return "x";
  };
  // Most parts are fresh when they are empty, false or null, but wait_display is fresh when true,
  // so its case sets it false. The code page and backup password are held in base, not in the
  // session, so those cases show that Reset also restores them.
  const Case cases[] = {
      {"program folder", [](ClientSession& s) { s.Settings().app_dir = "/x/app"; },
       [](ClientSession& s) { return !s.Settings().app_dir.has_value(); }},
      {"configuration",
       [](ClientSession& s) {
         s.Settings().config.BureauBaseUrl = "https://elsewhere:1";
         s.Settings().app_version = "2.0";
         s.Settings().rer_izeziz_dir = "RERIZEZIZ_2";
       },
       [](ClientSession& s) {
         // The fresh URL is taken from a default-constructed PzConfig, so the check follows
         // whatever default PzConfig carries. RERIZEZIZ is the folder name Reset restores.
         return s.Settings().config.BureauBaseUrl == PzConfig().BureauBaseUrl &&
                s.Settings().app_version.empty() && s.Settings().rer_izeziz_dir == "RERIZEZIZ";
       }},
      {"code page", [](ClientSession&) { base::SetAnsiCodePage("UTF-8"); },
       [](ClientSession&) { return base::AnsiCodePage() == PzConfig().AnsiCodePage; }},
      {"backup password", [](ClientSession&) { base::SetBackupPassword("other"); },
       [](ClientSession&) { return base::BackupPassword() == base::kDefaultBackupPassword; }},
      {"session cookie",
       [](ClientSession& s) {
         // The cookie is dated now for the origin, so Valid accepts a page under it until Reset
         // drops it.
         s.Cookies().Set({"https://127.0.0.1:8443", std::chrono::system_clock::now(), "J=1;"});
       },
       [](ClientSession& s) { return !s.Cookies().Valid("https://127.0.0.1:8443/a.do", 30); }},
      {"encryptor", [&](ClientSession& s) { s.SetPasswordEncryptor(encode); },
       [](ClientSession& s) { return s.PasswordEncryptor() == nullptr; }},
      {"stamp detail limit", [](ClientSession& s) { s.SetStampDetailLimit(200); },
       [](ClientSession& s) { return s.StampDetailLimit() == kDefaultStampDetailLimit; }},
      {"notice targets",
       [&](ClientSession& s) { s.NoticeTargets().current = [&] { return &owner; }; },
       [](ClientSession& s) { return !s.NoticeTargets().current; }},
      {"message owner",
       [&](ClientSession& s) { s.RecordChecks().SetMessageOwner([&] { return &owner; }); },
       [](ClientSession& s) { return s.RecordChecks().MessageOwner() == nullptr; }},
      {"enterprise", [&](ClientSession& s) { s.SetEnterprise(record); },
       [](ClientSession& s) {
         return s.Enterprise().nsrsbh.empty() && s.Enterprise().djxh.empty();
       }},
      {"qyid", [](ClientSession& s) { s.SetQyid("7"); },
       [](ClientSession& s) { return s.Qyid().empty(); }},
      {"login id", [](ClientSession& s) { s.SetLoginId("9133"); },
       [](ClientSession& s) { return s.LoginId().empty(); }},
      {"pending login", [&](ClientSession& s) { s.SetPendingLogin(record); },
       [](ClientSession& s) { return s.PendingLogin().nsrsbh.empty(); }},
      {"force login", [](ClientSession& s) { s.SetForceLogin(true); },
       [](ClientSession& s) { return !s.ForceLogin(); }},
      {"org chain", [](ClientSession& s) { s.SetOrgChain({"1"}); },
       [](ClientSession& s) { return s.OrgChain().empty(); }},
      {"menu index", [](ClientSession& s) { s.SetMenuIndex("3_1"); },
       [](ClientSession& s) { return s.MenuIndex().empty(); }},
      {"menu attributes", [](ClientSession& s) { s.SetMenuAttrs({.sbxmdm = "hbssycj"}); },
       [](ClientSession& s) { return s.MenuAttrs().sbxmdm.empty(); }},
      {"saved folder", [](ClientSession& s) { s.SetSavedDir("/x/saved/a_b"); },
       [](ClientSession& s) { return s.SavedDir().empty(); }},
      {"function list", [](ClientSession& s) { s.SetFunctionListText("[]"); },
       [](ClientSession& s) { return s.FunctionListText().empty(); }},
      {"debug run", [](ClientSession& s) { s.Flags().DebugRun = true; },
       [](ClientSession& s) { return !s.Flags().DebugRun; }},
      {"environment check", [](ClientSession& s) { s.Flags().EnvCheckPassed = true; },
       [](ClientSession& s) { return !s.Flags().EnvCheckPassed; }},
      {"data ready", [](ClientSession& s) { s.Flags().bDataReady = true; },
       [](ClientSession& s) { return !s.Flags().bDataReady; }},
      {"terminating", [](ClientSession& s) { s.Flags().terminating = true; },
       [](ClientSession& s) { return !s.Flags().terminating; }},
      {"wait display", [](ClientSession& s) { s.Flags().wait_display = false; },
       [](ClientSession& s) { return s.Flags().wait_display.load(); }},
      {"shared objects", [](ClientSession& s) { s.CreateSharedObjects(); },
       [](ClientSession& s) { return s.Shared() == nullptr; }},
  };
  for (const Case& c : cases) {
    // ASSERT stops the whole test, because if a part were not fresh before being set, the later
    // checks would prove nothing.
    ASSERT_TRUE(c.is_fresh(Session())) << c.name;
    c.set(Session());
    EXPECT_FALSE(c.is_fresh(Session())) << c.name;
    // Resetting after each case gives the next case a fresh start, and the check that follows
    // shows Reset alone restored this part.
    Session().Reset();
    EXPECT_TRUE(c.is_fresh(Session())) << c.name;
  }
}

TEST_F(SessionTest, TakingTheForcedLoginClearsIt) {
  // With the flag unset, a take yields false. A successful take clears the flag, so a second take
  // in a row yields false again.
  EXPECT_FALSE(Session().TakeForceLogin());
  Session().SetForceLogin(true);
  EXPECT_TRUE(Session().TakeForceLogin());
  EXPECT_FALSE(Session().ForceLogin());
  EXPECT_FALSE(Session().TakeForceLogin());
}

TEST_F(SessionTest, SharedObjectsComeWithTheirEnginesAndListsAndGoAtOnce) {
  EXPECT_EQ(Session().Shared(), nullptr);
  Session().CreateSharedObjects();
  SharedObjects* shared = Session().Shared();
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(shared->RegexEngine, nullptr);
  EXPECT_NE(shared->MacroEngine, nullptr);
  EXPECT_NE(shared->slColumnMap, nullptr);
  EXPECT_NE(shared->slShared, nullptr);
  // CreateSharedObjects leaves stamp items null; BuildStampItems fills them, as the stamp item
  // tests show.
  EXPECT_EQ(shared->jsStampItems, nullptr);
  // Marks the object, so that after a free and a new create, a null jsTaxPlaces shows a new object
  // was built rather than the old one reused.
  shared->jsTaxPlaces = base::Json::array({1, 2});
  Session().FreeSharedObjects();
  EXPECT_EQ(Session().Shared(), nullptr);
  Session().FreeSharedObjects();  // twice is harmless, as the end sequence may run twice
  Session().CreateSharedObjects();
  EXPECT_TRUE(Session().Shared()->jsTaxPlaces.is_null());
}

}  // namespace
}  // namespace mbtq::bureau

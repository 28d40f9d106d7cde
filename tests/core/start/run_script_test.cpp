// run.sh with stand-ins for the build: a bureau-sim that prints its address and a client that
// keeps a copy of the settings it was started with.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace mbtq::start {
namespace {
namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The address the sim script prints; run.sh must write it into the settings the client starts
// with.
constexpr char kSimUrl[] = "https://127.0.0.1:45678";

const fs::path& RunScript() {
  // run.sh lies two folders above the test data folder; the path is worked out once.
  static const fs::path script = fs::path(MBTQ_TEST_DATA).parent_path().parent_path() / "run.sh";
  return script;
}

void WriteScript(const fs::path& path, const std::string& text) {
  // A shebang and owner read, write and execute let run.sh start the script directly.
  WriteFile(path, "#!/bin/sh\n" + text);
  fs::permissions(path, fs::perms::owner_all);
}

TEST(RunScriptTest, TheClerksSettingsComeBackByteForByte) {
  const std::string crlf =
      "[config]\r\nclearCache=true\r\nBureauBaseUrl=https://bureau.example:8443\r\n"
      "BureauCaFile=\r\nAnsiCodePage=GBK\r\n";
  const std::string crlf_without_keys = "[config]\r\nclearCache=true\r\nAnsiCodePage=GBK\r\n";
  const std::string lf_without_keys = "[config]\nclearCache=true\n";
  struct Case {
    const char* name;
    std::string settings;
    std::string left_by_a_killed_run;  // a copy a run could not put back; empty for none
    int client_exit;
    std::string after;
  };
  // Every case must end with the settings the clerk had before. In the last case the copy left by
  // a killed run wins over the current file, which still holds an older sim address.
  const Case cases[] = {
      {"CRLF with the keys", crlf, "", 0, crlf},
      {"CRLF without the keys", crlf_without_keys, "", 0, crlf_without_keys},
      {"LF without the keys", lf_without_keys, "", 0, lf_without_keys},
      {"client fails", crlf, "", 3, crlf},
      {"after a killed run", "[config]\r\nBureauBaseUrl=https://127.0.0.1:39999\r\n", crlf, 0,
       crlf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir build;
    const fs::path dist = build / "dist";
    // With --list-accounts the sim prints one tab-separated account line and exits. Otherwise it
    // prints its URL, and exec sleep keeps the same process running the way a server would.
    WriteScript(build / "tools/bureau-sim/bureau-sim",
                "if [ \"$1\" = --list-accounts ]; then\n"
                "  printf '91330106MA27XK3L5D\\tDemo@2026\\tdemo\\n'; exit 0\n"
                "fi\n"
                "echo " +
                    std::string(kSimUrl) + "\nexec sleep 600\n");
    // The client copies the settings it was started with to seen.pz and exits with the case's
    // code, which run.sh must pass on as its own.
    WriteScript(dist / "mbtqMerge",
                "cp tvpz.pz seen.pz\nexit " + std::to_string(c.client_exit) + "\n");
    WriteFile(dist / "tvpz.pz", c.settings);
    if (!c.left_by_a_killed_run.empty())
      WriteFile(dist / "tvpz.pz.before-run", c.left_by_a_killed_run);

    // MBTQ_SKIP_BUILD and MBTQ_BUILD_DIR point run.sh at this temporary build folder. stdout and
    // stderr go to run.out, which every failure message prints.
    const std::string command = "DISPLAY=:99 MBTQ_SKIP_BUILD=1 MBTQ_BUILD_DIR='" +
                                build.path().string() + "' bash '" + RunScript().string() + "' >'" +
                                (build / "run.out").string() + "' 2>&1";
    // std::system returns a wait status, which WIFEXITED and WEXITSTATUS decode.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << ReadFile(build / "run.out");
    EXPECT_EQ(WEXITSTATUS(status), c.client_exit) << ReadFile(build / "run.out");

    EXPECT_EQ(ReadFile(dist / "tvpz.pz"), c.after);
    // The .before-run copy must be gone in every case, including when the client fails.
    EXPECT_FALSE(fs::exists(dist / "tvpz.pz.before-run"));
    // The file's line ending is chosen by whether the original settings contain any CR at all.
    const std::string eol = c.settings.find('\r') != std::string::npos ? "\r\n" : "\n";
    const std::string seen = ReadFile(dist / "seen.pz");
    // The CA file is expected under bureau-sim-data in the build folder.
    const std::string ca = (build / "bureau-sim-data/ca.pem").string();
    EXPECT_NE(seen.find("BureauBaseUrl=" + std::string(kSimUrl) + eol), std::string::npos) << seen;
    EXPECT_NE(seen.find("BureauCaFile=" + ca + eol), std::string::npos) << seen;
    // Every line keeps the file's line end.
    if (eol == "\r\n") {
      // In CRLF files every LF must follow a CR, so no line was written with a bare LF.
      for (size_t at = seen.find('\n'); at != std::string::npos; at = seen.find('\n', at + 1))
        EXPECT_EQ(seen[at - 1], '\r') << seen;
    } else {
      EXPECT_EQ(seen.find('\r'), std::string::npos) << seen;
    }
  }
}

}  // namespace
}  // namespace mbtq::start

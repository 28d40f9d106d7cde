// A failed request's record names the line of the failing call, not the reporting helper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/net/request.h"
#include "log_site.h"
#include "temp_dir.h"

namespace mbtq::net {
namespace {

// The level is error, so only error records reach the file. Port 1 on loopback has nothing
// listening, so the request must fail and log once.
TEST(RequestLogSiteTest, RecordsNameTheFailingCall) {
  test::TempDir dir;
  test::WriteFile(dir / "log4me.ini", "[log4me]\r\nlevel=error\r\n");
  base::StartProcessLogger(dir.path(), "test_net");
  ThMsg m;
  m.In_url = "http://127.0.0.1:1/nothing-listens-here";
  EXPECT_EQ(ExecRequest(m), kResError);
  const std::string log = base::FromAnsi(test::ReadFile(base::ProcessLogger()->CurrentFile()));
  base::StopProcessLogger();
  // Takes the source line numbers of records tagged "request"; exactly one such record is
  // expected.
  const std::vector<int> lines = test::LoggedLines(log, "request");
  ASSERT_EQ(lines.size(), 1u) << log;
  // The recorded line must hold a call to Fail, not Fail's own definition and not ReportError, so
  // the record points at the failing call site.
  const std::string source = test::SourceLine("src/core/net/request.cpp", lines.front());
  EXPECT_THAT(source, testing::HasSubstr("Fail(")) << lines.front();
  EXPECT_THAT(source, testing::Not(testing::HasSubstr("void Fail("))) << lines.front();
  EXPECT_THAT(source, testing::Not(testing::HasSubstr("ReportError"))) << lines.front();
}

}  // namespace
}  // namespace mbtq::net

// The failure records of bureau helpers: the level is given once, by the logger.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/bureau/check_column.h"
#include "core/bureau/org_chain.h"
#include "temp_dir.h"

namespace mbtq::bureau {
namespace {

// Each case starts a fresh logger at level error in its own directory, triggers one failing helper
// and reads the log back from its ANSI form. The record must hold the unit, then ", error: " and a
// line break, then the message, with no doubled level marker such as "error^".
TEST(ErrorReportTest, RecordsCarryTheLevelOnce) {
  struct Case {
    const char* unit;
    const char* message;
    std::function<void()> fail;
  };
  db::MemTable table;
  ASSERT_TRUE(table.AddField({"sel", db::FieldKind::kBoolean}));
  table.Open();
  ASSERT_TRUE(table.Append());
  ASSERT_TRUE(table.Post());
  const Case cases[] = {
      {"org_chain", "递归机关出错：", [] { OrgChainOf(nullptr, "D"); }},
      {"check_column", "", [&] { SetCheckColumn(&table, "1", "no such field"); }},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::WriteFile(dir / "log4me.ini", "[log4me]\r\nlevel=error\r\n");
    base::StartProcessLogger(dir.path(), "p");
    c.fail();
    const std::string text = base::FromAnsi(test::ReadFile(base::ProcessLogger()->CurrentFile()));
    // Stopping inside the loop lets the next case start its own logger on a new file.
    base::StopProcessLogger();
    EXPECT_THAT(text, testing::HasSubstr(std::string(": ") + c.unit + ", error: \r\n" + c.message))
        << c.unit;
    EXPECT_THAT(text, testing::Not(testing::HasSubstr("error^"))) << text;
  }
}

}  // namespace
}  // namespace mbtq::bureau

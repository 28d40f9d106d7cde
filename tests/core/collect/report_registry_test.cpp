/*
 * Exercises ReportRegistry, which keeps each report type's list of records (SSSQ, SBRQ, STATUS)
 * and stores them in FileManager.json. Load on a missing file gives an empty registry. On an
 * unreadable file, Load sets it aside under a clock-stamped name, returns false and starts empty.
 * Save writes UTF-8 with a BOM and a two-space indent. AddFromDataFiles recovers records from the
 * names of data files.
 */
#include "core/collect/report_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/date_text.h"
#include "temp_dir.h"

namespace mbtq::collect {
namespace {
namespace fs = std::filesystem;

base::Clock FixedClock(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  // Every call of the returned clock gives the same instant, so set-aside names are predictable.
  return [=] { return base::FromCivil({y, m, d, hh, mm, ss, 0}); };
}

TEST(ReportRegistryTest, SavesWithBomAndTwoBlankIndent) {
  test::TempDir dir;
  ReportRegistry registry;
  std::string error;
  ASSERT_TRUE(registry.Load(dir / "FileManager.json", &error));
  // Record fields go in the order SSSQ, SBRQ, STATUS.
  registry.Add("NCPFPDKL", {"202209", "2022-10-08", "0"});
  ASSERT_TRUE(registry.Save(&error)) << error;
  EXPECT_EQ(test::ReadFile(dir / "FileManager.json"),
            "\xEF\xBB\xBF{\n  \"NCPFPDKL\": [\n    {\n      \"SSSQ\": \"202209\",\n"
            "      \"SBRQ\": \"2022-10-08\",\n      \"STATUS\": \"0\"\n    }\n  ]\n}");
  ReportRegistry again;
  ASSERT_TRUE(again.Load(dir / "FileManager.json", &error));
  ASSERT_EQ(again.Records("NCPFPDKL").size(), 1u);
  EXPECT_EQ(again.Records("NCPFPDKL")[0].SBRQ, "2022-10-08");
}

TEST(ReportRegistryTest, AddRemoveUpdate) {
  ReportRegistry registry;
  EXPECT_FALSE(registry.Has("NCPFPDKL", "202209"));
  registry.Add("NCPFPDKL", {"202209", "2022-10-08", "0"});
  registry.Add("NCPFPDKL", {"202210", "2022-11-08", "0"});
  EXPECT_TRUE(registry.Has("NCPFPDKL", "202209"));
  EXPECT_FALSE(registry.Has("OTHER", "202209"));
  // With three arguments, Update changes STATUS only and keeps SBRQ. A fourth argument replaces
  // SBRQ, and an unknown period returns false.
  EXPECT_TRUE(registry.Update("NCPFPDKL", "202210", "1"));
  EXPECT_EQ(registry.Records("NCPFPDKL")[1].STATUS, "1");
  EXPECT_EQ(registry.Records("NCPFPDKL")[1].SBRQ, "2022-11-08");
  EXPECT_TRUE(registry.Update("NCPFPDKL", "202210", "0", "2022-12-01"));
  EXPECT_EQ(registry.Records("NCPFPDKL")[1].SBRQ, "2022-12-01");
  EXPECT_FALSE(registry.Update("NCPFPDKL", "202301", "1"));
  // Remove returns false once the period is gone, and the remaining record keeps its place.
  EXPECT_TRUE(registry.Remove("NCPFPDKL", "202209"));
  EXPECT_FALSE(registry.Remove("NCPFPDKL", "202209"));
  ASSERT_EQ(registry.Records("NCPFPDKL").size(), 1u);
  EXPECT_EQ(registry.Records("NCPFPDKL")[0].SSSQ, "202210");
}

TEST(ReportRegistryTest, UnreadableFileIsKeptAsideNotOverwritten) {
  // The cases are a truncated document, a top-level array, a type whose value is not an array, and
  // a BOM followed by non-JSON.
  const char* bad_texts[] = {"{\"NCPFPDKL\": [", "[1,2]", "{\"NCPFPDKL\": 5}",
                             "\xEF\xBB\xBFnot json"};
  for (const char* bad : bad_texts) {
    test::TempDir dir;
    test::WriteFile(dir / "FileManager.json", bad);
    ReportRegistry registry;
    std::string error;
    EXPECT_FALSE(registry.Load(dir / "FileManager.json", &error, FixedClock(2023, 1, 15, 9, 8, 7)))
        << bad;
    // The error names the copy, whose suffix is the clock's time as year, month, day, hour, minute
    // and second: 2023-01-15 09:08:07 gives 20230115090807.
    EXPECT_NE(error.find("FileManager.json.bad-20230115090807"), std::string::npos) << error;
    EXPECT_EQ(test::ReadFile(dir / "FileManager.json.bad-20230115090807"), bad);
    EXPECT_TRUE(registry.Records("NCPFPDKL").empty());
    registry.Add("NCPFPDKL", {"202209", "2022-10-08", "0"});
    ASSERT_TRUE(registry.Save(&error));
    // A later Save leaves the set-aside copy untouched.
    EXPECT_EQ(test::ReadFile(dir / "FileManager.json.bad-20230115090807"), bad);
  }
}

TEST(ReportRegistryTest, MissingFileIsAnEmptyRegistry) {
  test::TempDir dir;
  ReportRegistry registry;
  std::string error;
  EXPECT_TRUE(registry.Load(dir / "FileManager.json", &error));
  EXPECT_TRUE(registry.Document().empty());
}

TEST(ReportRegistryTest, RecordsComeBackFromDataFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "Data" / "NCPFPDKL202209.txt", "FPDM\r\n");
  test::WriteFile(dir / "Data" / "NCPFPDKL202210.txt", "FPDM\r\n");
  // NCPFPDKL2022.txt lacks a month and OTHER is not a listed type, so neither yields a record.
  test::WriteFile(dir / "Data" / "NCPFPDKL2022.txt", "");
  test::WriteFile(dir / "Data" / "OTHER202209.txt", "");
  ReportRegistry registry;
  registry.Add("NCPFPDKL", {"202210", "2022-11-01", "1"});
  // 202210 is already registered, so only 202209 is added, after the existing record, with STATUS
  // "0" and a ten-character SBRQ. The existing record keeps STATUS "1".
  EXPECT_EQ(registry.AddFromDataFiles(dir / "Data", {"NCPFPDKL"}), 1);
  const auto records = registry.Records("NCPFPDKL");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].SSSQ, "202209");
  EXPECT_EQ(records[1].STATUS, "0");
  EXPECT_EQ(records[1].SBRQ.size(), 10u);
  EXPECT_EQ(records[0].STATUS, "1");
}

}  // namespace
}  // namespace mbtq::collect

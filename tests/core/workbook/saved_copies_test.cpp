/*
 * Tests where report copies are stored and how they come back. Folder names come from the template
 * title and the period, with some characters stripped. Cached copies are named from the book's
 * clock, and a submission also writes save.xlsx. Restore reopens a copy without prefill and keeps
 * the current workbook on any failure. It refuses copies whose headings differ from the template
 * and files that are not .xlsx below the template's own saved folder.
 */
#include "core/workbook/copies/saved_copies.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "report_fixture.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;

TEST(SavedCopiesTest, FoldersFollowTitleAndPeriod) {
  // Hyphens survive but "/", the book-title brackets, ":" and "|" are dropped, so "2024/01/01"
  // becomes "20240101". An empty start date gives no name at all.
  EXPECT_EQ(PeriodFolderName("2024-01-01", "2024-03-31"), "2024-01-01_2024-03-31");
  EXPECT_EQ(PeriodFolderName("2024/01/01", "2024/03/31"), "20240101_20240331");
  EXPECT_EQ(PeriodFolderName("《2024》:01", "a|b"), "202401_ab");
  EXPECT_EQ(PeriodFolderName("", "2024-03-31"), "");
  const fs::path saved = "/saved/91330106MA27XK3L5D_1011";
  EXPECT_EQ(CopiesFolder(saved, "房产税模板", "2024-01-01", "2024-03-31"),
            saved / "房产税模板" / "2024-01-01_2024-03-31");
  // With no period name the copies sit directly in the title folder.
  EXPECT_EQ(CopiesFolder(saved, "房产税模板", "", ""), saved / "房产税模板");
  // The file name is temp_ followed by a zero-padded yyyymmddhhmmss, so {2026,3,5,9,7,1} gives
  // 20260305090701.
  EXPECT_EQ(CachedCopyPath(saved, {2026, 3, 5, 9, 7, 1}),
            saved / "temp" / "temp_20260305090701.xlsx");
}

class ReportCopiesTest : public test::ReportFixture {};

TEST_F(ReportCopiesTest, CachedAndSubmittedCopiesHoldTheWorkbook) {
  bureau::Session().SetSavedDir(dir_ / "saved" / "enterprise");
  ReportBook book(nullptr, nullptr);
  // A fixed clock makes the cached file name predictable; the folder follows the period the
  // template opens with.
  book.SetClock([] { return base::FromCivil({2026, 12, 14, 10, 30, 5}); });
  ASSERT_TRUE(Open(book, "fcssycj"));
  ASSERT_TRUE(book.WriteCell(0, 5, 3, sheet::CellValue::Text("东区厂房")));
  // The argument true makes the cached save announce itself; the cached copy written during a
  // submission shows nothing (checked below).
  ASSERT_TRUE(book.SaveCached(true));
  EXPECT_EQ(Messages().back(), "已保存为缓存数据！");
  const fs::path folder = dir_ / "saved" / "enterprise" / "房产税模板" / "2026-10-01_2026-12-31";
  const fs::path cached = folder / "temp" / "temp_20261214103005.xlsx";
  std::string error;
  // Reading the file back proves the typed cell and the sheet protection were both written.
  auto copy = sheet::LoadXlsx(cached, &error);
  ASSERT_NE(copy, nullptr) << error;
  EXPECT_EQ(copy->GetSheet(0).DisplayText(5, 3), "东区厂房");
  EXPECT_TRUE(copy->GetSheet(0).IsProtected());
  // The submission writes save.xlsx and a silent cached copy.
  const size_t shown = Messages().size();
  // A later minute gives the submission's cached copy a name of its own instead of reusing the
  // first one.
  book.SetClock([] { return base::FromCivil({2026, 12, 14, 10, 31, 0}); });
  ASSERT_TRUE(book.SaveSubmitted());
  EXPECT_EQ(Messages().size(), shown);
  EXPECT_TRUE(fs::exists(folder / "save.xlsx"));
  EXPECT_TRUE(fs::exists(folder / "temp" / "temp_20261214103100.xlsx"));
  // A folder that cannot be made reports the error; nothing else changes.
  test::WriteFile(dir_ / "blocked", "a file where a folder should be");
  bureau::Session().SetSavedDir(dir_ / "blocked");
  EXPECT_FALSE(book.SaveCached(true));
  EXPECT_EQ(Messages().back().rfind("Err:", 0), 0u) << Messages().back();
  EXPECT_EQ(book.Book()->GetSheet(0).DisplayText(5, 3), "东区厂房");
}

TEST_F(ReportCopiesTest, RestoreOpensTheCopyWithoutPrefillAndKeepsTheWorkbookOnFailure) {
  bureau::Session().SetSavedDir(dir_ / "saved");
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "fcssycj"));
  ASSERT_TRUE(book.WriteCell(0, 5, 3, sheet::CellValue::Text("东区厂房")));
  fs::path copy;
  std::string error;
  ASSERT_TRUE(SaveCachedCopy(*book.Book(), book.CopiesFolder(), {}, &copy, &error)) << error;
  // Reset empties the cell, so after Restore the text can only have come from the copy.
  ASSERT_TRUE(book.Reset());
  EXPECT_EQ(book.Book()->GetSheet(0).DisplayText(5, 3), "");
  ASSERT_TRUE(book.Restore(copy));
  EXPECT_EQ(book.Book()->GetSheet(0).DisplayText(5, 3), "东区厂房");
  EXPECT_EQ(book.iActiveRow, -1);
  sheet::Workbook* before = book.Book();
  // The failed restore leaves the very same workbook object in place and writes the file name to
  // the log.
  EXPECT_FALSE(book.Restore(dir_ / "missing.xlsx"));
  EXPECT_EQ(book.Book(), before);
  EXPECT_NE(Log().find("missing.xlsx"), std::string::npos);
}

TEST_F(ReportCopiesTest, RestoredEnvironmentalRowsOfChangedSourcesAreEmptiedOnce) {
  Use(test::kHengsen, "13307820000", "330782");
  bureau::Session().SetSavedDir(dir_ / "saved");
  ReportBook book(nullptr, nullptr);
  ASSERT_TRUE(Open(book, "hbssycj", "hbsdqsjsb")) << Messages().back();
  const base::Json& sources = bureau::Session().Shared()->jsEnvSources;
  ASSERT_TRUE(sources.is_array() && !sources.empty());
  sheet::Sheet& s = book.Book()->GetSheet(book.Book()->active_sheet());
  // Column 27 holds a source's JSON. Row 4 names a source the session knows, while row 5 names one
  // it does not, so only row 5 counts as changed.
  s.SetText(4, 0, "kept");
  s.SetText(4, 27, sources[0].dump());
  s.SetText(5, 0, "gone");
  s.SetText(5, 27, R"({"唯一编号":"no-such-source"})");
  fs::path copy;
  std::string error;
  ASSERT_TRUE(SaveCachedCopy(*book.Book(), book.CopiesFolder(), {}, &copy, &error)) << error;
  const size_t shown = Messages().size();
  ASSERT_TRUE(book.Restore(copy));
  const sheet::Sheet& restored = book.Book()->GetSheet(book.Book()->active_sheet());
  EXPECT_EQ(restored.DisplayText(4, 0), "kept");
  // The changed row is emptied in both the data and the source column, the helper column 26 stays
  // hidden, and exactly one message explains it.
  EXPECT_EQ(restored.DisplayText(5, 0), "");
  EXPECT_EQ(restored.DisplayText(5, 27), "");
  EXPECT_TRUE(restored.IsColumnHidden(26));
  ASSERT_EQ(Messages().size(), shown + 1);
  EXPECT_EQ(Messages().back(), "有税源信息已变化，已将变化的内容删除，先重新填写！");
  EXPECT_NE(Log().find("==========checkExcelInfo end:1"), std::string::npos);
  // A copy whose headings differ from the template is refused; the workbook stays.
  sheet::Workbook* before = book.Book();
  const fs::path other = book.CopiesFolder() / "temp" / "other.xlsx";
  // Another template's file placed in the temp folder fails the heading comparison.
  fs::copy_file(dir_ / "template" / "固废计算.xlsx", other);
  EXPECT_FALSE(book.Restore(other));
  EXPECT_EQ(Messages().back(), "税源需要申报的内容已发生变化，不予加载之前的数据！");
  EXPECT_EQ(book.Book(), before);
  // Only .xlsx copies below the template's own saved folder are opened.
  const fs::path outside = dir_ / "outside.xlsx";
  fs::copy_file(copy, outside);
  // Refused in turn: a file outside the folder, a path escaping it through "..", another
  // template's folder, a wrong extension and a relative path. Each gets a message naming the path
  // it was given.
  const fs::path elsewhere[] = {outside, book.CopiesFolder() / ".." / ".." / ".." / "outside.xlsx",
                                dir_ / "saved" / "固废计算" / "x.xlsx", copy.string() + ".txt",
                                fs::path("temp") / copy.filename()};
  for (const fs::path& file : elsewhere) {
    EXPECT_FALSE(book.Restore(file)) << file;
    EXPECT_EQ(Messages().back(), "无法加载该文件：" + file.string()) << file;
    EXPECT_EQ(book.Book(), before) << file;
  }
}

}  // namespace
}  // namespace mbtq::workbook

// Round trips through LibreOffice headless. LibreOffice is large and slow to start, so these
// run only under the ctest label "libreoffice" (which sets MBTQ_LIBREOFFICE_TESTS=1) and
// when soffice is installed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/platform/process.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "temp_dir.h"

namespace mbtq::sheet {
namespace {

namespace fs = std::filesystem;

// Searches each PATH directory, then two fixed install directories, for a regular file named
// soffice, and returns the first found or an empty path. An empty entry yields the bare name
// "soffice" with no parent and is skipped, so it never means the current directory.
fs::path FindSoffice() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  dirs += ":/usr/lib/libreoffice/program:/opt/libreoffice/program";
  size_t start = 0;
  // Using <= lets the entry after the last ':' be read; end + 1 then passes the size and ends the
  // loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "soffice";
    std::error_code ec;
    if (!candidate.parent_path().empty() && fs::is_regular_file(candidate, ec)) return candidate;
    start = end + 1;
  }
  return {};
}

class XlsxLibreOfficeInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips unless MBTQ_LIBREOFFICE_TESTS is exactly "1" and soffice is found.
    const char* wanted = std::getenv("MBTQ_LIBREOFFICE_TESTS");
    if (!wanted || std::string(wanted) != "1")
      GTEST_SKIP() << "LibreOffice interop runs under the ctest label \"libreoffice\"";
    soffice_ = FindSoffice();
    if (soffice_.empty()) GTEST_SKIP() << "soffice (LibreOffice) is not installed";
  }

  // LibreOffice converts `in` to .xlsx into `out_dir`; true when it did so without error.
  bool Convert(const fs::path& in, const fs::path& out_dir) {
    // timeout stops a hung conversion after 300 seconds. UserInstallation points LibreOffice at a
    // profile inside this test's temporary directory. The converted file keeps the input's base
    // name, which is why the check looks for out_dir / in.filename().
    std::vector<std::string> argv{
        "/usr/bin/timeout", "300",
        soffice_.string(),  "-env:UserInstallation=file://" + (dir_ / "profile").string(),
        "--headless",       "--norestore",
        "--convert-to",     "xlsx:Calc MS Excel 2007 XML",
        "--outdir",         out_dir.string(),
        in.string()};
    std::string error;
    int rc = platform::RunProgram(argv, true, &error);
    // Success needs exit status 0, no error text from RunProgram and an output file that exists.
    return rc == 0 && error.empty() && fs::exists(out_dir / in.filename());
  }

  test::TempDir dir_;
  fs::path soffice_;
};

TEST_F(XlsxLibreOfficeInteropTest, LibreOfficeConvertsOurFilesAndWeReadItsOwn) {
  // The workbook covers what the writer stores: numbers, text, a formula with its cached value,
  // built-in formats 9 and 4, a grey fill, an unlocked cell, a merge, hidden columns and a hidden
  // row, protection, and a hidden second sheet whose formula names the first sheet in quotes.
  Workbook book;
  Sheet& s = *book.AddSheet("城镇土地");
  s.SetNumber(0, 0, 1.5);
  s.SetNumber(1, 0, 2);
  s.SetText(2, 0, "文本");
  s.SetFormula(0, 1, "SUM(A1:A2)");
  s.SetCachedValue(0, 1, CellValue::Number(3.5));
  s.SetNumber(0, 3, 0.13);
  s.ChangeStyle({0, 3, 0, 3}, [](Style& st) { st.num_fmt_id = 9; });
  s.SetNumber(1, 3, 1234.5);
  s.ChangeStyle({1, 3, 1, 3}, [](Style& st) { st.num_fmt_id = 4; });
  s.SetText(0, 4, "grey");
  s.SetFillColor({0, 4, 0, 4}, TColorToRgb(14277081));
  s.SetText(0, 5, "open");
  s.SetLocked({0, 5, 0, 5}, false);
  s.AddMerge({4, 0, 5, 2});
  s.SetColumnHidden(26, 28, true);
  s.SetRowHidden(3, true);
  SheetProtection p;
  p.enabled = true;
  s.SetProtection(p);
  Sheet& h = *book.AddSheet("Hidden");
  h.SetState(SheetState::kHidden);
  h.SetFormula(0, 0, "'城镇土地'!A1*2");
  h.SetCachedValue(0, 0, CellValue::Number(3));
  std::string error;
  ASSERT_TRUE(SaveXlsx(book, dir_ / "ours.xlsx", &error)) << error;
  fs::create_directories(dir_ / "out");
  ASSERT_TRUE(Convert(dir_ / "ours.xlsx", dir_ / "out"));

  auto back = LoadXlsx(dir_ / "out" / "ours.xlsx", &error);
  ASSERT_TRUE(back) << error;
  const Sheet* b = back->FindSheet("城镇土地");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Find(0, 0)->value(), CellValue::Number(1.5));
  EXPECT_EQ(b->DisplayText(2, 0), "文本");
  EXPECT_EQ(b->Find(0, 1)->formula, "SUM(A1:A2)");
  EXPECT_EQ(b->Find(0, 1)->number, 3.5);
  EXPECT_EQ(b->DisplayText(0, 3), "13%");
  EXPECT_EQ(b->DisplayText(1, 3), "1,234.50");
  uint32_t rgb = 0;
  ASSERT_TRUE(b->FillColor(0, 4, &rgb));
  EXPECT_EQ(rgb, 0xD9D9D9u);
  // Cells are locked by default, so E1 stays locked, while F1's unlock has to survive the
  // conversion.
  EXPECT_TRUE(b->IsLocked(0, 4));
  EXPECT_FALSE(b->IsLocked(0, 5));
  EXPECT_EQ(b->MergeTopLeft(5, 2), (CellRef{0, 4, 0}));
  EXPECT_TRUE(b->IsColumnHidden(27));
  EXPECT_TRUE(b->IsRowHidden(3));
  EXPECT_TRUE(b->IsProtected());
  const Sheet* bh = back->FindSheet("Hidden");
  ASSERT_NE(bh, nullptr);
  EXPECT_EQ(bh->state(), SheetState::kHidden);
  EXPECT_EQ(bh->Find(0, 0)->number, 3);

  // And LibreOffice's own file survives our round trip back into LibreOffice.
  ASSERT_TRUE(SaveXlsx(*back, dir_ / "again.xlsx", &error)) << error;
  fs::create_directories(dir_ / "out2");
  // EXPECT rather than ASSERT, since nothing else in the test depends on this result.
  EXPECT_TRUE(Convert(dir_ / "again.xlsx", dir_ / "out2"));
}

}  // namespace
}  // namespace mbtq::sheet

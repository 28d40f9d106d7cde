/*
 * Tests the XML export of a report. BuildReportXml renders a ReportXmlInput to GBK bytes that must
 * equal golden files; the input holds type, title, period, taxpayer id and name, a date and the
 * row table. WriteReportXml writes that data XML plus a CRC XML holding the data file's CRC-32,
 * under names from DataXmlName and CrcXmlName. A failing write is expected to leave the folder's
 * earlier contents as they were. A Python script checks the written files independently.
 */
#include "core/collect/report_xml.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/base/codepage.h"
#include "temp_dir.h"

namespace mbtq::collect {
namespace {
namespace fs = std::filesystem;

// MBTQ_TEST_DATA is supplied at build time and points at the golden files.
const fs::path kData = fs::path(MBTQ_TEST_DATA) / "collect";

class ReportXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FieldDef values go as name, kind, size, required, caption; BZ is the only optional field.
    table_.AddField({"FPDM", db::FieldKind::kText, 12, true, "发票代码"});
    table_.AddField({"FPHM", db::FieldKind::kText, 8, true, "发票号码"});
    table_.AddField({"KPRQ", db::FieldKind::kDate, 0, true, "开票日期"});
    table_.AddField({"XFMC", db::FieldKind::kText, 200, true, "销售方名称"});
    table_.AddField({"JE", db::FieldKind::kCurrency, 0, true, "金额"});
    table_.AddField({"BZ", db::FieldKind::kMemo, 500, false, "备注"});
    table_.Open();
    // Input values go as type, title, period, taxpayer id, taxpayer name, date, table.
    input_ = {"NCPFPDKL",
              "农产品收购发票（或销售发票）抵扣联清单",
              "202209",
              "91440300MA5G000000",
              "深圳市某某农业有限公司",
              "2022-10-08",
              &table_};
  }

  void AddRow(const std::string& number, const char* date, const std::string& seller, double je,
              const char* note) {
    ASSERT_TRUE(table_.Append());
    ASSERT_TRUE(table_.SetText("FPDM", "144031900111"));
    ASSERT_TRUE(table_.SetText("FPHM", number));
    // A null date or note leaves that field unset.
    if (date) {
      ASSERT_TRUE(table_.SetText("KPRQ", date));
    }
    ASSERT_TRUE(table_.SetText("XFMC", seller));
    ASSERT_TRUE(table_.Set("JE", je));
    if (note) {
      ASSERT_TRUE(table_.SetText("BZ", note));
    }
    std::string error;
    ASSERT_TRUE(table_.Post(&error)) << error;
  }

  void AddTwoRows() {
    // The first seller holds characters that XML must escape. The second row has no date and a
    // note with CRLF.
    AddRow("00000001", "2022-09-30", "深圳&<>\"公司", 1234.5, nullptr);
    AddRow("00000002", nullptr, "农户张三", 0.01, "第一行\r\n第二行");
  }

  db::MemTable table_;
  ReportXmlInput input_;
  test::TempDir dir_;
};

TEST(Crc32HexTest, KnownValues) {
  // Results are upper-case, zero-padded CRC-32: "123456789" gives the usual check value CBF43926,
  // and empty input gives zero.
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "352441C2"},
      {"", "00000000"},
      {"123456789", "CBF43926"},
      {"The quick brown fox jumps over the lazy dog", "414FA339"},
  };
  for (const auto& [text, crc] : cases) EXPECT_EQ(Crc32Hex(text), crc) << text;
}

TEST(ReportXmlNamesTest, DataAndCheckNames) {
  // Names join type and period, then the taxpayer id, then _JK or _CRC with .XML.
  EXPECT_EQ(DataXmlName("NCPFPDKL", "202209", "91X"), "NCPFPDKL202209_91X_JK.XML");
  EXPECT_EQ(CrcXmlName("NCPFPDKL", "202209", "91X"), "NCPFPDKL202209_91X_CRC.XML");
}

TEST_F(ReportXmlTest, EmptyReportMatchesGoldenBytes) {
  std::string bytes, error;
  ASSERT_TRUE(BuildReportXml(input_, &bytes, &error)) << error;
  EXPECT_EQ(bytes, test::ReadFile(kData / "report_empty.XML"));
}

TEST_F(ReportXmlTest, TwoRowsWithNullDateAndMarkupMatchGoldenBytes) {
  AddTwoRows();
  std::string bytes, error;
  ASSERT_TRUE(BuildReportXml(input_, &bytes, &error)) << error;
  EXPECT_EQ(bytes, test::ReadFile(kData / "report_two_rows.XML"));
}

TEST_F(ReportXmlTest, GbkIsFixedWhateverTheAnsiCodePage) {
  AddTwoRows();
  const std::string saved = base::AnsiCodePage();
  // The output must be GBK even when the process's ANSI code page is UTF-8.
  base::SetAnsiCodePage("UTF-8");
  std::string bytes, error;
  const bool ok = BuildReportXml(input_, &bytes, &error);
  // The code page is restored before any assertion, so a failure cannot leave it changed for later
  // tests.
  base::SetAnsiCodePage(saved);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(bytes, test::ReadFile(kData / "report_two_rows.XML"));
}

TEST_F(ReportXmlTest, CharacterOutsideGbkStopsWithRowAndField) {
  AddRow("00000001", "2022-09-30", "商户A", 1, nullptr);
  AddRow("00000002", "2022-09-30", "商户\xF0\x9F\x98\x80", 1, nullptr);  // an emoji
  std::string bytes, error;
  EXPECT_FALSE(BuildReportXml(input_, &bytes, &error));
  // The error names the 1-based row and the field's caption rather than its name.
  EXPECT_NE(error.find("第 2 行"), std::string::npos) << error;
  EXPECT_NE(error.find("销售方名称"), std::string::npos) << error;

  ReportXmlFiles files;
  EXPECT_FALSE(WriteReportXml(dir_.path(), input_, &files, &error));
  // A build failure writes neither file.
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(ReportXmlTest, WritesDataAndCheckFilesThatAPeerVerifies) {
  AddTwoRows();
  ReportXmlFiles files;
  std::string error;
  ASSERT_TRUE(WriteReportXml(dir_.path(), input_, &files, &error)) << error;
  EXPECT_EQ(files.data, dir_.path() / "NCPFPDKL202209_91440300MA5G000000_JK.XML");
  EXPECT_EQ(files.check, dir_.path() / "NCPFPDKL202209_91440300MA5G000000_CRC.XML");
  const std::string data = test::ReadFile(files.data);
  // The check file is GBK-declared XML with CRLF line ends, and its CRC covers the data bytes
  // exactly as read back.
  const std::string expected_check = std::string("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n") +
                                     "<CRC>\r\n  <FILE NAME=\"" + files.data.filename().string() +
                                     "\" CRCVALUE=\"" + Crc32Hex(data) + "\"/>\r\n</CRC>\r\n";
  EXPECT_EQ(test::ReadFile(files.check), expected_check);

  // Python decodes the data XML as GBK, parses both files and checks the CRC with zlib.
  const fs::path script = dir_.path() / "check.py";
  test::WriteFile(script, R"(import sys, zlib
import xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
text = data.decode('gbk')
def parse(raw):  # expat reads no GBK: the decoded text goes in as UTF-8
    return ET.fromstring(raw.decode('gbk').replace('encoding="GBK"', 'encoding="UTF-8"').encode())
root = parse(data)
check = parse(open(sys.argv[2], 'rb').read())
crc = '%08X' % (zlib.crc32(data) & 0xffffffff)
assert check.find('FILE').get('CRCVALUE') == crc, crc
records = root.find('TAXPAYER').find('Records').findall('Record')
assert root.find('TAXPAYER').get('RECORDCOUNT') == str(len(records))
print(records[0].get('XFMC'), '|', repr(records[1].get('BZ')), '|', records[1].get('KPRQ'), '|', crc)
)");
  // Paths are single-quoted for the shell, and the script runs with /usr/bin/python3.
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + files.data.string() +
                              "' '" + files.check.string() + "'";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // A nonzero exit means a script assert failed or the interpreter did not run; its output is
  // shown.
  ASSERT_EQ(pclose(pipe), 0) << output;
  // Escaped markup comes back as written, the CRLF note survives in its attribute, and the null
  // date reads as an empty attribute.
  EXPECT_EQ(output, "深圳&<>\"公司 | '第一行\\r\\n第二行' |  | " + Crc32Hex(data) + "\n");
}

TEST_F(ReportXmlTest, ExportingTwiceReplacesBothFiles) {
  ReportXmlFiles files;
  std::string error;
  ASSERT_TRUE(WriteReportXml(dir_.path(), input_, &files, &error)) << error;
  // The first export had no rows, so adding rows must change the CRC file.
  const std::string first = test::ReadFile(files.check);
  AddTwoRows();
  ASSERT_TRUE(WriteReportXml(dir_.path(), input_, &files, &error)) << error;
  EXPECT_NE(test::ReadFile(files.check), first);
  EXPECT_EQ(test::ReadFile(files.data), test::ReadFile(kData / "report_two_rows.XML"));
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2);  // no temporaries left behind
}

TEST_F(ReportXmlTest, FailedCheckFileKeepsTheOldDataXml) {
  ReportXmlFiles files;
  std::string error;
  ASSERT_TRUE(WriteReportXml(dir_.path(), input_, &files, &error)) << error;
  const std::string old_data = test::ReadFile(files.data);
  // A folder in the check file's place cannot be replaced by a file.
  fs::remove(files.check);
  fs::create_directories(files.check / "x");
  AddTwoRows();
  EXPECT_FALSE(WriteReportXml(dir_.path(), input_, &files, &error));
  EXPECT_FALSE(error.empty());
  // When the check file cannot be written, the earlier data XML stays unchanged.
  EXPECT_EQ(test::ReadFile(files.data), old_data);
}

TEST_F(ReportXmlTest, UnwritableFolderReportsAnError) {
  ReportXmlFiles files;
  std::string error;
  // A folder that does not exist makes the write fail with a non-empty error.
  EXPECT_FALSE(WriteReportXml(dir_.path() / "missing", input_, &files, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace mbtq::collect

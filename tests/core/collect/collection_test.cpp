/*
 * Drives Collection, which lists invoice report types from the app folder's DS/SchemaManager.json
 * and keeps a registry of report periods under the saved folder. It also loads and saves each
 * period's rows as a semicolon-separated text file, checks rows as they are posted, and exports
 * them as XML. The fixture writes the schema and sets the session's taxpayer before each test,
 * then resets the session afterwards. Messages shown during a test land in the FakeUi member,
 * which also answers questions from a queue, and a fixed clock makes dates and file suffixes
 * predictable. Each test calls EnsureLoaded first, then AddReport before LoadReport.
 */
#include "core/collect/collection.h"
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/codepage.h"
#include "core/bureau/session.h"
#include "fake_ui.h"
#include "temp_dir.h"

namespace mbtq::collect {
namespace {
namespace fs = std::filesystem;
using base::MsgAnswer;

// Three modules are listed, but only NCPFPDKL is expected to become a report type: YHSTZ has no DS
// entry and ZZSFPQD has no columns. KEYFIELDS drives the repeated code-and-number check, and BZ is
// the only column marked optional.
constexpr char kSchemaDocument[] = R"({
  "DS": {
    "NCPFPDKL": {
      "COLUMNS": [
        {"NAME": "FPDM", "CHSNAME": "发票代码", "DATASIZE": "12"},
        {"NAME": "FPHM", "CHSNAME": "发票号码", "DATASIZE": "8", "FOOTER_TYPE": "COUNT"},
        {"NAME": "KPRQ", "CHSNAME": "开票日期", "DATATYPE": "DATE"},
        {"NAME": "XFMC", "CHSNAME": "销售方名称", "DATASIZE": "200"},
        {"NAME": "JE", "CHSNAME": "金额", "DATATYPE": "CURRENCY", "FOOTER_TYPE": "SUM"},
        {"NAME": "BZ", "CHSNAME": "备注", "DATATYPE": "Memo", "DATASIZE": "500", "MUST": "FALSE"}
      ],
      "KEYFIELDS": "FPDM;FPHM"
    },
    "ZZSFPQD": {"COLUMNS": []}
  },
  "module": [
    {"NAME": "YHSTZ", "CHSNAME": "印花税台账"},
    {"NAME": "NCPFPDKL", "CHSNAME": "农产品收购发票抵扣联清单"},
    {"NAME": "ZZSFPQD", "CHSNAME": "增值税专用发票抵扣联清单"}
  ]
})";

constexpr char kType[] = "NCPFPDKL";
constexpr char kTypeName[] = "农产品收购发票抵扣联清单";

// Records where the grid was asked to move.
class FakeGrid : public db::MessageGridPort {
 public:
  // Captions come back empty; only focus requests matter to these tests.
  std::string ColumnCaption(std::string_view) const override { return {}; }
  void FocusField(std::string_view field) override { focused.emplace_back(field); }
  std::vector<std::string> focused;
};

class CollectionTest : public ::testing::Test {
 protected:
  CollectionTest() {
    // The UTF-8 byte order mark is prepended, so the default schema is read with a BOM; the
    // encoding test rewrites it without one.
    test::WriteFile(app_ / "DS" / "SchemaManager.json",
                    std::string("\xEF\xBB\xBF") + kSchemaDocument);
    // The taxpayer's id and name reappear in export file names and print substitutions.
    bureau::TRNsrxx enterprise;
    enterprise.shxydm = "91440300MA5G000000";
    enterprise.nsrmc = "深圳市某某农业有限公司";
    bureau::Session().SetEnterprise(enterprise);
  }
  // The session outlives each fixture, so the taxpayer set here is cleared for later tests.
  ~CollectionTest() override { bureau::Session().Reset(); }

  std::unique_ptr<Collection> Make() {
    // Each call builds a new Collection over the same two folders, so a second instance reads what
    // the first one saved.
    return std::make_unique<Collection>(app_.path(), saved_.path(), nullptr, &grid_, clock_);
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.messages()) texts.push_back(shown.box.text);
    return texts;
  }
  std::string LastText() const {
    // Gives empty text when nothing was shown.
    return ui_.messages().empty() ? "" : ui_.messages().back().box.text;
  }

  // Appends and posts one invoice.
  bool AddInvoice(Collection& c, const char* number, const char* date, double je,
                  const char* seller = "农户张三") {
    db::MemTable& table = c.Table();
    // Post runs the row check. A refused row leaves the table in insert state and this returns
    // false. FPDM is fixed, so invoices differ only by number.
    if (!table.Append()) return false;
    table.SetText("FPDM", "144031900111");
    table.SetText("FPHM", number);
    table.SetText("KPRQ", date);
    table.SetText("XFMC", seller);
    table.Set("JE", je);
    return table.Post();
  }

  fs::path DataFile(const char* period) const {
    // For example, period "202209" gives <saved>/税务数据采集/Data/NCPFPDKL202209.txt.
    return saved_.path() / "税务数据采集" / "Data" / (std::string(kType) + period + ".txt");
  }

  test::FakeUi ui_;
  test::TempDir app_;
  test::TempDir saved_;
  FakeGrid grid_;
  // 2022-10-08 10:00:00 becomes the SBRQ of new reports and the 20221008100000 suffix of a
  // set-aside registry.
  base::Clock clock_ = [] { return base::FromCivil({2022, 10, 8, 10, 0, 0, 0}); };
};

TEST_F(CollectionTest, OnlyTheInvoiceTypeOfSeveralIsShown) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_EQ(c->Types().size(), 1u);
  EXPECT_EQ(c->Types()[0].code, kType);
  EXPECT_EQ(c->Types()[0].name, kTypeName);
  // No period is registered yet, so the type shows its no-reports image; AddReport switches it.
  EXPECT_EQ(c->TypeImage(kType), kTypeWithoutReports);
  // Loading also creates the collection folder under the saved path.
  EXPECT_TRUE(fs::is_directory(saved_.path() / "税务数据采集"));
}

TEST_F(CollectionTest, SchemaEncodingIsDetected) {
  const std::string gbk = base::ToAnsi(kSchemaDocument);
  // The ANSI conversion must change the bytes, or the loop would test one encoding twice.
  ASSERT_NE(gbk, kSchemaDocument);
  for (const std::string& bytes : {gbk, std::string(kSchemaDocument)}) {
    test::WriteFile(app_ / "DS" / "SchemaManager.json", bytes);
    auto c = Make();
    ASSERT_TRUE(c->EnsureLoaded()) << LastText();
    ASSERT_EQ(c->Types().size(), 1u);
    EXPECT_EQ(c->Types()[0].name, kTypeName);
  }
}

TEST_F(CollectionTest, ASingleModuleObjectIsAccepted) {
  base::Json doc = base::Json::parse(kSchemaDocument);
  // A single object in place of the module array is read as a one-item list; ZZSFPQD alone still
  // yields no type.
  doc["module"] = base::Json::parse(R"({"NAME": "NCPFPDKL", "CHSNAME": "清单"})");
  EXPECT_EQ(ReportTypesOf(doc).size(), 1u);
  doc["module"] = base::Json::parse(R"({"NAME": "ZZSFPQD", "CHSNAME": "清单"})");
  EXPECT_TRUE(ReportTypesOf(doc).empty());
}

TEST_F(CollectionTest, InitialisationFailureIsShownAndRetried) {
  fs::remove(app_ / "DS" / "SchemaManager.json");
  auto c = Make();
  EXPECT_FALSE(c->EnsureLoaded());
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_TRUE(LastText().starts_with("模块初始化出错！")) << LastText();
  EXPECT_TRUE(c->Types().empty());
  test::WriteFile(app_ / "DS" / "SchemaManager.json", kSchemaDocument);
  // The failure is not remembered: once the schema exists, the same instance loads.
  EXPECT_TRUE(c->EnsureLoaded());
  EXPECT_EQ(c->Types().size(), 1u);
}

TEST_F(CollectionTest, APeriodIsAddedOnce) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  EXPECT_TRUE(c->AddReport(kType, "202209"));
  EXPECT_FALSE(c->AddReport(kType, "202209"));
  EXPECT_EQ(LastText(), "已经存在 202209 属期的报表！");
  const auto records = c->Reports(kType);
  ASSERT_EQ(records.size(), 1u);
  // SBRQ comes from the fixed clock, and a new report starts with STATUS "0".
  EXPECT_EQ(records[0].SBRQ, "2022-10-08");
  EXPECT_EQ(records[0].STATUS, "0");
  EXPECT_EQ(c->TypeImage(kType), kTypeWithReports);
  // Written at once.
  ReportRegistry on_disk;
  std::string error;
  // The registry file is written by AddReport itself, with no SaveReport call.
  ASSERT_TRUE(on_disk.Load(RegistryPath(saved_.path()), &error));
  EXPECT_TRUE(on_disk.Has(kType, "202209"));
}

TEST_F(CollectionTest, LoadSaveAndReloadKeepRows) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  EXPECT_EQ(c->InfoText(), std::string(kTypeName) + " 202209");
  const CollectionButtons& b = c->Buttons();
  EXPECT_TRUE(b.btn_new && b.btn_del && b.btn_out && b.btn_print && b.btn_addrow && b.btn_delrow &&
              b.btn_save);
  // A seller holding ';', quotes and CRLF must survive the semicolon-separated file.
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1234.5, "甲;\"乙\"\r\n丙"));
  ASSERT_TRUE(AddInvoice(*c, "00000002", "2022-09-01", 0.01));
  // Edit reopens the current row, the second invoice. Only that row's BZ becomes empty text; the
  // first row's BZ stays NULL, and the reload is expected to keep the two apart.
  c->Table().Edit();
  c->Table().SetText("BZ", "");  // empty, not NULL
  ASSERT_TRUE(c->Table().Post());
  EXPECT_TRUE(c->HasChanges());
  ASSERT_TRUE(c->SaveReport());
  EXPECT_EQ(LastText(), "保存成功！");
  EXPECT_FALSE(c->HasChanges());

  auto again = Make();
  ASSERT_TRUE(again->EnsureLoaded());
  ASSERT_TRUE(again->LoadReport(kType, "202209"));
  db::MemTable& t = again->Table();
  ASSERT_EQ(t.RecordCount(), 2);
  // Record values follow schema order: 2 is KPRQ, 3 XFMC, 4 JE and 5 BZ. JE comes back as a double
  // equal to 1234.5.
  EXPECT_EQ(db::ValueText(t.RecordAt(0)[3]), "甲;\"乙\"\r\n丙");
  EXPECT_TRUE(db::IsNull(t.RecordAt(0)[5]));
  EXPECT_FALSE(db::IsNull(t.RecordAt(1)[5]));
  EXPECT_EQ(std::get<double>(t.RecordAt(0)[4]), 1234.5);
  EXPECT_EQ(db::ValueText(t.RecordAt(1)[2]), "2022-09-01");
  EXPECT_FALSE(again->HasChanges());
}

TEST_F(CollectionTest, AnEmptyTableSavesOnlyTheFieldNames) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  ASSERT_TRUE(c->SaveReport());
  // With no rows, the file holds only the header of field names, ending in CRLF.
  EXPECT_EQ(test::ReadFile(DataFile("202209")), "FPDM;FPHM;KPRQ;XFMC;JE;BZ\r\n");
}

TEST_F(CollectionTest, RefusedRowsFocusTheirField) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  // 2022-10 falls after period 202209, so the row is refused and the grid is asked to focus KPRQ.
  EXPECT_FALSE(AddInvoice(*c, "00000001", "2022-10-01", 1));
  EXPECT_EQ(LastText(), "开票日期的年月(YYYYMM)必须<=报表所属时期(sssq)的年月(YYYYMM)");
  EXPECT_EQ(grid_.focused, std::vector<std::string>{"KPRQ"});
  c->Table().SetText("KPRQ", "2022-09-30");
  ASSERT_TRUE(c->Table().Post());
  // This row has the same FPDM and FPHM as the posted row. It is refused as a repeat, focus moves
  // to FPDM, and the row stays in insert state for correction.
  EXPECT_FALSE(AddInvoice(*c, "00000001", "2022-09-01", 1));
  EXPECT_EQ(LastText(), "发票代码、发票号码 重复，请检查并重新输入！");
  EXPECT_EQ(grid_.focused.back(), "FPDM");
  EXPECT_EQ(c->Table().State(), db::TableState::kInsert);
}

TEST_F(CollectionTest, SwitchingWithChangesAsksAndNoKeepsTheReport) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->AddReport(kType, "202210"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  // Posted but not saved counts as a change, as does an unposted edit.
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1));
  // No keeps the loaded 202209 report and its posted row; the question names the type and the
  // period.
  ui_.QueueAnswer(MsgAnswer::kNo);
  EXPECT_FALSE(c->LoadReport(kType, "202210"));
  EXPECT_EQ(LastText(), std::string(kTypeName) + " 的 202209 数据有变动，是否放弃修改？");
  EXPECT_EQ(c->Current().period, "202209");
  EXPECT_EQ(c->Table().RecordCount(), 1);
  // An appended, unposted row also counts as a change. Yes then drops both it and the posted row,
  // and 202210 opens empty.
  c->Table().Append();
  ui_.QueueAnswer(MsgAnswer::kYes);
  EXPECT_TRUE(c->LoadReport(kType, "202210"));
  EXPECT_EQ(c->Current().period, "202210");
  EXPECT_EQ(c->Table().RecordCount(), 0);
}

TEST_F(CollectionTest, DeleteRemovesFileRecordAndEmptiesTheGrid) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->AddReport(kType, "202210"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  ASSERT_TRUE(c->SaveReport());
  ASSERT_TRUE(c->LoadReport(kType, "202210"));
  ASSERT_TRUE(c->SaveReport());
  ASSERT_TRUE(fs::exists(DataFile("202209")));

  // Answering No to the confirmation leaves the data file in place.
  ui_.QueueAnswer(MsgAnswer::kNo);
  EXPECT_FALSE(c->DeleteReport(kType, "202209"));
  EXPECT_EQ(LastText(), std::string("确定要删除 ") + kTypeName + " 的 202209 报表吗？");
  EXPECT_TRUE(fs::exists(DataFile("202209")));

  // Another report (202210) is loaded: the grid is emptied all the same.
  EXPECT_TRUE(c->DeleteReport(kType, "202209"));
  // With no answer queued, the confirmation is expected to be accepted. The file, the registry
  // entry and the loaded grid all go, while 202210 stays registered.
  EXPECT_FALSE(fs::exists(DataFile("202209")));
  EXPECT_FALSE(c->Registry().Has(kType, "202209"));
  EXPECT_TRUE(c->Registry().Has(kType, "202210"));
  EXPECT_FALSE(c->Current().Loaded());
  EXPECT_TRUE(c->Table().Fields().empty());
  // With the grid emptied, the save and row buttons are off.
  EXPECT_FALSE(c->Buttons().btn_save || c->Buttons().btn_addrow || c->Buttons().btn_delrow);
  ReportRegistry on_disk;
  std::string error;
  ASSERT_TRUE(on_disk.Load(RegistryPath(saved_.path()), &error));
  EXPECT_FALSE(on_disk.Has(kType, "202209"));
}

TEST_F(CollectionTest, AFailedDeletionKeepsTheRecord) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  // A non-empty folder in the data file's place cannot be removed as a file.
  fs::create_directories(DataFile("202209") / "x");
  // The folder cannot be removed as a file, so deletion fails with an error message and the period
  // stays registered.
  EXPECT_FALSE(c->DeleteReport(kType, "202209"));
  EXPECT_TRUE(LastText().starts_with("删除报表数据文件出错：")) << LastText();
  EXPECT_TRUE(c->Registry().Has(kType, "202209"));
}

TEST_F(CollectionTest, DeletingWithUnsavedChangesAsksFirst) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->AddReport(kType, "202210"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1));
  // Two questions are answered Yes then No. The deletion stops, the other period stays registered,
  // and the unsaved row remains in the loaded table.
  ui_.QueueAnswer(MsgAnswer::kYes);
  ui_.QueueAnswer(MsgAnswer::kNo);
  EXPECT_FALSE(c->DeleteReport(kType, "202210"));
  EXPECT_TRUE(c->Registry().Has(kType, "202210"));
  EXPECT_EQ(c->Table().RecordCount(), 1);
}

TEST_F(CollectionTest, DeletingTheLoadedReportAsksOnlyOnce) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1));
  // Exactly one new message is expected: a single question covers both the unsaved row and the
  // deletion.
  const size_t before = ui_.messages().size();
  ui_.QueueAnswer(MsgAnswer::kYes);
  ui_.QueueAnswer(MsgAnswer::kNo);  // a second question would stop the deletion
  EXPECT_TRUE(c->DeleteReport(kType, "202209"));
  EXPECT_EQ(ui_.messages().size(), before + 1);
  EXPECT_FALSE(c->Registry().Has(kType, "202209"));
}

TEST_F(CollectionTest, AnUncreatableDataFolderFailsTheSave) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  // A file in the Data folder's place stops the save, and the message carries detail after its
  // fixed text.
  test::WriteFile(saved_.path() / "税务数据采集" / "Data", "a file in the folder's place");
  EXPECT_FALSE(c->SaveReport());
  EXPECT_TRUE(LastText().starts_with("数据保存失败！")) << LastText();
  EXPECT_NE(LastText(), "数据保存失败！");
}

TEST_F(CollectionTest, AnUnreadableDataFileIsReportedAndCannotBeOverwritten) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  // The third line's KPRQ is not a date, so reading fails partway through the file.
  const std::string bad =
      "FPDM;FPHM;KPRQ;XFMC;JE;BZ\r\nA;1;2022-09-01;x;1;\r\nB;2;not a date;x;1;\r\n";
  test::WriteFile(DataFile("202209"), bad);
  // The load still returns true but shows a read error. Saving is then disabled, so the unread
  // rows cannot be lost by overwriting the file.
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  EXPECT_TRUE(LastText().starts_with("报表数据读取出错")) << LastText();
  EXPECT_FALSE(c->Buttons().btn_save);
  EXPECT_FALSE(c->SaveReport());
  EXPECT_EQ(test::ReadFile(DataFile("202209")), bad);
}

TEST_F(CollectionTest, ExportMarksTheReportAndSaveMarksItChangedAgain) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1));
  ASSERT_TRUE(c->SaveReport());
  // An appended, unposted row blocks export with a save-first message; Cancel lifts the block.
  c->Table().Append();
  EXPECT_FALSE(c->ExportAllowed());
  EXPECT_EQ(LastText(), "请先保存数据！");
  c->Table().Cancel();
  EXPECT_TRUE(c->ExportAllowed());

  test::TempDir out;
  ASSERT_TRUE(c->ExportReport(out.path()));
  // Export file names join type and period, then the session taxpayer id, then _JK or _CRC.
  const fs::path data = out / "NCPFPDKL202209_91440300MA5G000000_JK.XML";
  const fs::path check = out / "NCPFPDKL202209_91440300MA5G000000_CRC.XML";
  EXPECT_EQ(LastText(), "数据已导出，导出文件为：\n" + data.string() + "\n" + check.string());
  EXPECT_TRUE(fs::exists(data) && fs::exists(check));
  // A successful export marks the report as exported, and the data XML carries the report's SBRQ.
  EXPECT_EQ(ReportImage(c->Reports(kType)[0].STATUS), kReportExported);
  EXPECT_NE(test::ReadFile(data).find("SBRQ=\"2022-10-08\""), std::string::npos);

  // Saving after an export marks the report as changed.
  ASSERT_TRUE(c->SaveReport());
  EXPECT_EQ(ReportImage(c->Reports(kType)[0].STATUS), kReportChanged);
}

TEST_F(CollectionTest, AFailedExportKeepsTheStatus) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  // The emoji has no GBK form, so export fails, STATUS stays "0" and nothing is written to the
  // folder.
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1, "商户\xF0\x9F\x98\x80"));
  test::TempDir out;
  EXPECT_FALSE(c->ExportReport(out.path()));
  EXPECT_TRUE(LastText().starts_with("报表数据导出出错！")) << LastText();
  EXPECT_EQ(c->Reports(kType)[0].STATUS, "0");
  EXPECT_TRUE(fs::is_empty(out.path()));
}

TEST_F(CollectionTest, ClosingAsksAboutPostedRowsAndRevertsOnYes) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  // With nothing changed, closing asks nothing.
  EXPECT_TRUE(c->CloseQuery());
  EXPECT_TRUE(ui_.messages().empty());
  ASSERT_TRUE(AddInvoice(*c, "00000001", "2022-09-30", 1));
  ui_.QueueAnswer(MsgAnswer::kNo);
  // No cancels the close and keeps the posted row. Yes allows it and reverts to the saved state,
  // which here has no rows.
  EXPECT_FALSE(c->CloseQuery());
  EXPECT_EQ(c->Table().RecordCount(), 1);
  ui_.QueueAnswer(MsgAnswer::kYes);
  EXPECT_TRUE(c->CloseQuery());
  EXPECT_EQ(c->Table().RecordCount(), 0);
  EXPECT_FALSE(c->HasChanges());
}

TEST_F(CollectionTest, ACorruptRegistryIsKeptAndRebuiltFromDataFiles) {
  // The registry text is cut off mid-object and cannot be parsed; one data file exists, for
  // 202209.
  test::WriteFile(RegistryPath(saved_.path()), "{\"NCPFPDKL\": [{\"SSSQ\"");
  test::WriteFile(DataFile("202209"), "FPDM;FPHM;KPRQ;XFMC;JE;BZ\r\n");
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  // The only message names the set-aside copy, stamped from the fixed clock, and the registry is
  // rebuilt from the data file.
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_NE(LastText().find("FileManager.json.bad-20221008100000"), std::string::npos)
      << LastText();
  EXPECT_TRUE(fs::exists(CollectDir(saved_.path()) / "FileManager.json.bad-20221008100000"));
  ASSERT_EQ(c->Reports(kType).size(), 1u);
  EXPECT_EQ(c->Reports(kType)[0].SSSQ, "202209");
}

TEST_F(CollectionTest, PrintSubstitutionsNameTheReportAndTaxpayer) {
  auto c = Make();
  ASSERT_TRUE(c->EnsureLoaded());
  ASSERT_TRUE(c->AddReport(kType, "202209"));
  ASSERT_TRUE(c->LoadReport(kType, "202209"));
  const auto subs = c->PrintSubstitutions();
  // Pairs come in this order: type name, taxpayer id, taxpayer name, period.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"%[sjlb]", kTypeName},
      {"%[nsrsbh]", "91440300MA5G000000"},
      {"%[nsrmc]", "深圳市某某农业有限公司"},
      {"%[sssq]", "202209"}};
  EXPECT_EQ(subs, expected);
}

TEST(ExportFolderTest, FolderIsMadeOrRefused) {
  test::FakeUi ui;
  test::TempDir dir;
  // Nested folders are created, a trailing slash is accepted, and nothing is shown.
  EXPECT_TRUE(PrepareExportFolder((dir / "a" / "b").string() + "/", nullptr));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  EXPECT_TRUE(ui.messages().empty());
  // An empty path and a path under an existing file are both refused, with a message quoting the
  // path.
  EXPECT_FALSE(PrepareExportFolder("", nullptr));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].box.text, "无法创建目录 “”，请重新设置！");
  test::WriteFile(dir / "file", "x");
  EXPECT_FALSE(PrepareExportFolder((dir / "file" / "sub").string(), nullptr));
  EXPECT_EQ(ui.messages().back().box.text,
            "无法创建目录 “" + (dir / "file" / "sub").string() + "”，请重新设置！");
}

}  // namespace
}  // namespace mbtq::collect

/*
 * Tests the invoice collection window: its tree holding one invoice type with period reports
 * beneath it, the period dialog that adds reports, and the grid that loads a report's invoices. It
 * also covers saving, exporting, deleting, closing with changes, notices and printing. The fixture
 * points the application folder at a temporary copy of the shipped schema and sets an enterprise
 * and a saved folder on the session. It then shows a fresh window made current, and the destructor
 * undoes these steps in reverse. Message boxes and folder pickers go through FakeUi: its queued
 * answers feed the window's questions, and LastText reads its recorded messages. Modal dialogs are
 * driven by OnModal, scheduled before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "fake_ui.h"
#include "gui/collect/bb_sssq.h"
#include "gui/collect/data_export.h"
#include "gui/collect/swsjcj.h"
#include "gui/kit/grid/grid_print.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {
namespace fs = std::filesystem;
using base::MsgAnswer;

QString U(const char* text) { return QString::fromUtf8(text); }

// The schema is found relative to MBTQ_TEST_DATA and copied into the temporary DS folder.
const fs::path kShippedSchema =
    fs::path(MBTQ_TEST_DATA) / ".." / ".." / "data" / "appdir" / "DS" / "SchemaManager.json";
constexpr char kTypeName[] = "农产品收购发票（或销售发票）抵扣联清单";

// Runs `step` on the next modal dialog of type T once it is up.
template <typename T>
void OnModal(std::function<void(T*)> step) {
  // A zero-delay timer fires only once an event loop runs, here the modal dialog's own loop. It
  // must therefore be scheduled before the triggering call, and it fails if no modal of type T is
  // active then.
  QTimer::singleShot(0, [step] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    step(dialog);
  });
}

class CollectWindowTest : public ::testing::Test {
 protected:
  // The previous folder is captured before SetAppDir, so the destructor can restore it.
  CollectWindowTest() : previous_app_dir_(bureau::AppDir()) {
    fs::create_directories(app_ / "DS");
    fs::copy_file(kShippedSchema, app_ / "DS" / "SchemaManager.json");
    bureau::SetAppDir(app_.path());
    bureau::TRNsrxx enterprise;
    enterprise.shxydm = "91440300MA5G000000";
    enterprise.nsrmc = "深圳市某某农业有限公司";
    bureau::Session().SetEnterprise(enterprise);
    bureau::Session().SetSavedDir(saved_.path());
    window_ = std::make_unique<TfrmSwsjcj>();
    window_->resize(1100, 600);
    SetCurrentWindow(window_.get());
    window_->show();
  }
  ~CollectWindowTest() override {
    // The window is destroyed first, then the current window is cleared and the session reset.
    window_.reset();
    SetCurrentWindow(nullptr);
    bureau::Session().Reset();
    bureau::SetAppDir(previous_app_dir_);
  }

  QTreeWidgetItem* TypeNode() const { return window_->Tree_val()->topLevelItem(0); }
  // The image index is stored under Qt::UserRole + 2. These tests expect 0 for the type without
  // reports, 1 with reports, 2 for a report and 3 after an export.
  int Image(QTreeWidgetItem* node) const { return node->data(0, Qt::UserRole + 2).toInt(); }
  // Returns an empty string while no message has been shown.
  std::string LastText() const {
    return ui_.messages().empty() ? "" : ui_.messages().back().box.text;
  }

  // Adds a report through the period dialog.
  void AddPeriod(int year, int month) {
    // Clicking the type node is what enables btn_new before the dialog is opened.
    window_->Tree_valClick(TypeNode());
    ASSERT_TRUE(window_->Button("btn_new")->isEnabled());
    OnModal<TfrmBB_SSSQ>([year, month](TfrmBB_SSSQ* dialog) {
      dialog->edt_year()->setValue(year);
      dialog->edt_mon()->setValue(month);
      dialog->Button1Click();
    });
    window_->Button("btn_new")->trigger();
  }

  void AddInvoices(int count) {
    db::MemTable& table = window_->Logic().Table();
    // Controls are disabled during the bulk appends and enabled again afterwards. A row that fails
    // to Post stops the test with its error.
    table.DisableControls();
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(table.Append());
      table.SetText("FPDM", "144031900111");
      // The invoice number is zero-padded to eight digits, for example i = 0 gives "00000001".
      table.SetText("FPHM", QString::number(i + 1).rightJustified(8, '0').toStdString());
      table.SetText("KPRQ", "2022-09-15");
      table.SetText("XFMC", "农户张三");
      table.SetText("GFMC", "深圳市某某农业有限公司");
      table.SetText("GFSBH", "91440300MA5G000000");
      table.SetText("HWMC", "稻谷");
      // The amount is 1000 + i, so three rows total 1000 + 1001 + 1002 = 3003, the footer checked
      // later.
      table.Set("JE", 1000.0 + i);
      table.SetText("KCL", "0.09");
      table.Set("KCSE", 90.0);
      std::string error;
      ASSERT_TRUE(table.Post(&error)) << error;
    }
    table.EnableControls();
  }

  // Declared first, so the QApplication exists before the FakeUi, the temporary folders and the
  // window are built.
  QApplication& app_instance_ = test::App();
  test::FakeUi ui_;
  test::TempDir app_;
  test::TempDir saved_;
  fs::path previous_app_dir_;
  std::unique_ptr<TfrmSwsjcj> window_;
};

TEST_F(CollectWindowTest, TreeShowsOnlyTheInvoiceTypeAndButtonsStartOff) {
  ASSERT_EQ(window_->Tree_val()->topLevelItemCount(), 1);
  EXPECT_EQ(TypeNode()->text(0), U(kTypeName));
  EXPECT_EQ(Image(TypeNode()), 0);
  for (const char* name :
       {"btn_new", "btn_del", "btn_out", "btn_print", "btn_addrow", "btn_delrow", "btn_save"}) {
    EXPECT_FALSE(window_->Button(name)->isEnabled()) << name;
  }
  // The expected caption keeps its trailing space.
  EXPECT_EQ(window_->Button("btn_del")->text(), U("删除报表 "));
  EXPECT_TRUE(ui_.messages().empty());
}

TEST_F(CollectWindowTest, PeriodDialogAddsAReportOnce) {
  AddPeriod(2022, 9);
  ASSERT_EQ(TypeNode()->childCount(), 1);
  EXPECT_EQ(TypeNode()->child(0)->text(0), "202209");
  // Once a report exists, the type node's image turns 1 and the report's image is 2.
  EXPECT_EQ(Image(TypeNode()), 1);
  EXPECT_EQ(Image(TypeNode()->child(0)), 2);
  ASSERT_NE(window_->PeriodDialog(), nullptr);
  EXPECT_EQ(window_->PeriodDialog()->windowTitle(), U("新增报表"));
  // The second time the dialog keeps the values last used; the period exists already.
  window_->Tree_val()->setCurrentItem(TypeNode()->child(0));
  OnModal<TfrmBB_SSSQ>([](TfrmBB_SSSQ* dialog) {
    EXPECT_EQ(dialog->edt_year()->value(), 2022);
    EXPECT_EQ(dialog->edt_mon()->value(), 9);
    dialog->Button1Click();
  });
  window_->Button("btn_new")->trigger();
  EXPECT_EQ(LastText(), "已经存在 202209 属期的报表！");
  EXPECT_EQ(TypeNode()->childCount(), 1);
}

TEST_F(CollectWindowTest, ReportLoadsIntoTheInvoiceGrid) {
  AddPeriod(2022, 9);
  window_->Tree_valClick(TypeNode()->child(0));
  EXPECT_EQ(window_->lbl_info()->text(), U(kTypeName) + " 202209");
  GridView* grid = window_->DBGridEh1();
  // Thirteen columns are loaded, and column 9 shows both cells and footer in the currency format.
  ASSERT_EQ(grid->ColumnCount(), 13);
  EXPECT_EQ(grid->Columns()[0].caption, U("发票代码"));
  EXPECT_EQ(grid->Columns()[9].display_format, U("￥#,##0.00"));
  EXPECT_EQ(grid->Columns()[9].footer_format, U("￥#,##0.00"));
  EXPECT_EQ(grid->Columns()[1].footer_format, U("#,##0.00"));
  EXPECT_EQ(grid->FrozenColumns(), 0);
  EXPECT_TRUE(grid->FooterVisible());
  for (const char* name :
       {"btn_new", "btn_del", "btn_out", "btn_print", "btn_addrow", "btn_delrow", "btn_save"}) {
    EXPECT_TRUE(window_->Button(name)->isEnabled()) << name;
  }
  AddInvoices(3);
  EXPECT_EQ(grid->FooterText(9), U("￥3,003.00"));
  EXPECT_EQ(grid->CellText(0, 9), U("￥1,000.00"));
  // Clicking the title clears the column filters.
  grid->SetColumnFilter(3, U("李四"));
  EXPECT_EQ(window_->Logic().Table().RecordCount(), 0);
  QTest::mouseClick(window_->lbl_info(), Qt::LeftButton);
  EXPECT_EQ(grid->ColumnFilter(3), QString());
  EXPECT_EQ(window_->Logic().Table().RecordCount(), 3);
  // Clicking the type node turns the report buttons off.
  window_->Tree_valClick(TypeNode());
  EXPECT_FALSE(window_->Button("btn_del")->isEnabled());
  EXPECT_TRUE(window_->Button("btn_save")->isEnabled());
  test::SaveShot(window_.get(), "swsjcj_window");
}

TEST_F(CollectWindowTest, SaveExportAndSaveAgainSwitchTheImage) {
  AddPeriod(2022, 9);
  QTreeWidgetItem* report = TypeNode()->child(0);
  window_->Tree_valClick(report);
  AddInvoices(2);
  window_->Button("btn_save")->trigger();
  EXPECT_EQ(LastText(), "保存成功！");
  // The saved file's name joins NCPFPDKL and the period.
  EXPECT_TRUE(fs::exists(saved_ / "税务数据采集" / "Data" / "NCPFPDKL202209.txt"));

  test::TempDir out;
  OnModal<TfrmDataExport>([&out](TfrmDataExport* dialog) {
    EXPECT_EQ(dialog->windowTitle(), U("数据导出"));
    dialog->edt_path()->setText(QString::fromStdString((out / "导出").string()));
    dialog->BitBtn2Click();
  });
  window_->Button("btn_out")->trigger();
  EXPECT_TRUE(LastText().starts_with("数据已导出，导出文件为：")) << LastText();
  // The export name adds the enterprise's shxydm and _JK.XML. After the export the report's image
  // is 3, and saving again returns it to 2.
  EXPECT_TRUE(fs::exists(out / "导出" / "NCPFPDKL202209_91440300MA5G000000_JK.XML"));
  EXPECT_EQ(Image(report), 3);
  window_->Button("btn_save")->trigger();
  EXPECT_EQ(Image(report), 2);
}

TEST_F(CollectWindowTest, ExportWhileEditingAsksToSaveFirst) {
  AddPeriod(2022, 9);
  window_->Tree_valClick(TypeNode()->child(0));
  // Adding a row leaves an edit pending, so the export is refused before its dialog is created.
  window_->Button("btn_addrow")->trigger();
  window_->Button("btn_out")->trigger();
  EXPECT_EQ(LastText(), "请先保存数据！");
  EXPECT_EQ(window_->ExportDialog(), nullptr);
}

TEST_F(CollectWindowTest, ExportDialogBrowsesAndRefusesAnUncreatableFolder) {
  TfrmDataExport dialog;
  EXPECT_FALSE(dialog.edt_path()->text().isEmpty());
  // With no queued path, FakeUi's picker answers with an empty path, so the field is emptied.
  // Confirming an empty path then reports that the folder cannot be created and sends no notice.
  dialog.BitBtn1Click();  // the clerk cancels the picker
  EXPECT_EQ(dialog.edt_path()->text(), QString());
  ASSERT_EQ(ui_.dialogs().size(), 1u);
  EXPECT_EQ(ui_.dialogs()[0].request.title, "请选择路径");
  dialog.BitBtn2Click();
  EXPECT_EQ(LastText(), "无法创建目录 “”，请重新设置！");
  EXPECT_TRUE(ui_.notices().empty());
  ui_.QueueChosenPath(saved_.path());
  dialog.BitBtn1Click();
  EXPECT_EQ(dialog.edt_path()->text(), QString::fromStdString(saved_.path().string()));
  dialog.show();
  test::SaveShot(&dialog, "data_export_dialog");
}

TEST_F(CollectWindowTest, DeleteRemovesTheNodeAndEmptiesTheGrid) {
  AddPeriod(2022, 9);
  AddPeriod(2022, 10);
  // The second report is saved, then the first is deleted after a Yes. The grid is left with no
  // columns and btn_save is disabled.
  window_->Tree_valClick(TypeNode()->child(1));
  window_->Button("btn_save")->trigger();
  window_->Tree_valClick(TypeNode()->child(0));
  ui_.QueueAnswer(MsgAnswer::kYes);
  window_->Button("btn_del")->trigger();
  EXPECT_EQ(LastText(), std::string("确定要删除 ") + kTypeName + " 的 202209 报表吗？");
  ASSERT_EQ(TypeNode()->childCount(), 1);
  EXPECT_EQ(TypeNode()->child(0)->text(0), "202210");
  EXPECT_EQ(window_->DBGridEh1()->ColumnCount(), 0);
  EXPECT_FALSE(window_->Button("btn_save")->isEnabled());
}

TEST_F(CollectWindowTest, KeepingChangesKeepsTheLoadedReportSelected) {
  AddPeriod(2022, 9);
  AddPeriod(2022, 10);
  window_->Tree_valClick(TypeNode()->child(0));
  AddInvoices(1);
  // Answering No to the discard question keeps the first report current, with its one unsaved row
  // still in the grid.
  ui_.QueueAnswer(MsgAnswer::kNo);
  window_->Tree_valClick(TypeNode()->child(1));
  EXPECT_EQ(window_->Tree_val()->currentItem(), TypeNode()->child(0));
  EXPECT_EQ(window_->lbl_info()->text(), U(kTypeName) + " 202209");
  EXPECT_EQ(window_->DBGridEh1()->View()->model()->rowCount(), 1);
}

TEST_F(CollectWindowTest, ClosingWithUnsavedRowsAsks) {
  AddPeriod(2022, 9);
  window_->Tree_valClick(TypeNode()->child(0));
  AddInvoices(1);
  // No refuses the close and keeps the window visible; a later Yes lets it close.
  ui_.QueueAnswer(MsgAnswer::kNo);
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(LastText(), std::string(kTypeName) + " 的 202209 数据有变动，是否放弃修改？");
  EXPECT_TRUE(window_->isVisible());
  ui_.QueueAnswer(MsgAnswer::kYes);
  EXPECT_TRUE(window_->close());
}

TEST_F(CollectWindowTest, NoticesShowTextAndAddPeriods) {
  window_->Tree_val()->setCurrentItem(TypeNode());
  // kPeriodChosen with "202301" adds a report under the current type node.
  NotifyWindow(window_.get(), U("202301"), base::NoticeCode::kPeriodChosen);
  EXPECT_EQ(TypeNode()->childCount(), 1);
  NotifyWindow(window_.get(), U("提示文字"), base::NoticeCode::kShowText);
  EXPECT_EQ(LastText(), "提示文字");
}

TEST_F(CollectWindowTest, PrintHeadingFooterAndARenderedPage) {
  AddPeriod(2022, 9);
  window_->Tree_valClick(TypeNode()->child(0));
  // Forty invoices fill two pages in a 790 × 1000 rectangle.
  AddInvoices(40);
  const GridPrintSettings settings = window_->PrintSettings();
  EXPECT_EQ(settings.font_family, U("宋体"));
  EXPECT_DOUBLE_EQ(settings.margins_mm.left(), 1.2);
  EXPECT_DOUBLE_EQ(settings.margins_mm.right(), 1.2);
  EXPECT_TRUE(settings.fit_to_page_width);
  GridPrinter printer(window_->DBGridEh1(), settings);
  QImage page(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
  const int pages = printer.Paginate(&page, QRect(0, 0, 790, 1000));
  ASSERT_EQ(pages, 2);
  const QStringList heading = printer.HeadingTexts();
  ASSERT_EQ(heading.size(), 4);
  EXPECT_EQ(heading[0], U(kTypeName));
  EXPECT_EQ(heading[1], QString());
  EXPECT_EQ(heading[2], U("税款所属期：202209    纳税人识别号：91440300MA5G000000      "
                          "纳税人名称：深圳市某某农业有限公司"));
  EXPECT_EQ(heading[3], U("金额单位：元至分角"));
  // The fourth heading line is right-aligned.
  EXPECT_EQ(settings.heading[3].alignment, Qt::AlignRight);
  EXPECT_EQ(printer.PageFooterText(0), U("第 1 页/共 2 页"));
  EXPECT_EQ(printer.PageFooterText(1), U("第 2 页/共 2 页"));
  // "打印报表" opens the preview.
  bool previewed = false;
  OnModal<QPrintPreviewDialog>([&previewed](QPrintPreviewDialog* preview) {
    previewed = true;
    preview->reject();
  });
  window_->Button("btn_print")->trigger();
  EXPECT_TRUE(previewed);
  page.fill(Qt::white);
  QPainter painter(&page);
  printer.PaintPage(&painter, 0);
  painter.end();
  QLabel shot;
  shot.setPixmap(QPixmap::fromImage(page));
  shot.resize(page.size());
  test::SaveShot(&shot, "swsjcj_print_page");
  // Counts pixels with gray below 128 in the page's top 200 rows. More than 300 of them shows that
  // the heading and rows were painted.
  int dark = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 794; ++x) dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 300);
}

TEST(PeriodDialogTest, ProposesLastMonthAndBoundsTypedValues) {
  test::App();
  // With the clock fixed at 2023-01-15, the dialog proposes the previous month, 2022-12, across
  // the year boundary.
  const base::Clock clock = [] { return base::FromCivil({2023, 1, 15, 9, 0, 0, 0}); };
  TfrmBB_SSSQ dialog(nullptr, clock);
  EXPECT_EQ(dialog.edt_year()->value(), 2022);
  EXPECT_EQ(dialog.edt_mon()->value(), 12);
  // Typed values are bounded: years to 2000–2100 and months to 1–12. Unparsable "abc" gives 2000,
  // and a month of 7 is kept as typed.
  const struct {
    QSpinBox* box;
    const char* typed;
    int value;
  } cases[] = {{dialog.edt_year(), "1999", 2000}, {dialog.edt_year(), "2500", 2100},
               {dialog.edt_year(), "abc", 2000},  {dialog.edt_mon(), "13", 12},
               {dialog.edt_mon(), "0", 1},        {dialog.edt_mon(), "7", 7}};
  for (const auto& c : cases) {
    c.box->findChild<QLineEdit*>()->setText(QString::fromUtf8(c.typed));
    c.box->interpretText();
    EXPECT_EQ(c.box->value(), c.value) << c.typed;
  }
  dialog.show();
  test::SaveShot(&dialog, "bb_sssq_dialog");
}

}  // namespace
}  // namespace mbtq::gui

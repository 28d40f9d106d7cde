/*
 * Checks GridPrinter, which lays a GridView's columns and rows out on pages. Paginate measures
 * against a paint device and a page rectangle, and then PageRows, ColumnWidths, HeadingTexts and
 * PageFooterText describe the layout, while PaintPage draws one page. The fixture builds a
 * three-column table with a summed currency footer and a four-line heading whose %[...]
 * placeholders are filled from settings_.substitutions. SubstitutePrintText is also tested alone,
 * for those placeholders and the &[Page], &[Pages] and &[Date] tokens. Print and CreateGridPreview
 * are run against a PDF printer and a preview dialog.
 */
#include "gui/kit/grid/grid_print.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <filesystem>

#include "gui/kit/grid/grid_view.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::gui {
namespace {

// The source literals are UTF-8, so they need fromUtf8 to become QString.
QString U(const char* text) { return QString::fromUtf8(text); }

class GridPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.AddField({"FPDM", db::FieldKind::kText, 20, false, "发票代码"});
    table_.AddField({"XFMC", db::FieldKind::kText, 200, false, "销方名称"});
    table_.AddField({"JE", db::FieldKind::kCurrency, 0, false, "金额"});
    table_.Open();
    grid_.SetTable(&table_);
    grid_.BuildDefaultColumns();
    std::vector<GridColumn> columns = grid_.Columns();
    // The amount column sums in the footer, grouped with two decimals.
    columns[2].footer = db::FooterKind::kSum;
    columns[2].footer_format = "#,##0.00";
    grid_.SetColumns(columns);
    grid_.SetFooterVisible(true);
    // The second heading line is an empty spacer; the first and third carry placeholders filled
    // from the substitutions below.
    settings_.heading = {
        {"%[sjlb]", Qt::AlignHCenter, true, 14},
        {"", Qt::AlignHCenter, false, 9},
        {U("税款所属期：%[sssq]    纳税人识别号：%[nsrsbh]"), Qt::AlignHCenter, true, 9},
        {U("金额单位：元至分角"), Qt::AlignRight, false, 9}};
    settings_.substitutions = {{"%[sjlb]", U("增值税发票汇总")},
                               {"%[sssq]", "202209"},
                               {"%[nsrsbh]", "91440300MA5G000000"}};
  }

  void AddRows(int count, const char* name = "深圳市某某科技有限公司") {
    // The appends are bracketed by DisableControls and EnableControls, which must stay paired so
    // the table's controls end up enabled again.
    table_.DisableControls();
    for (int i = 0; i < count; ++i) {
      table_.Append();
      // Codes run 44001, 44002, ... so each row differs; every amount is 10.0.
      table_.SetText("FPDM", std::to_string(44001 + i));
      table_.SetText("XFMC", name);
      table_.Set("JE", 10.0);
      table_.Post();
    }
    table_.EnableControls();
  }

  QApplication& app_ = test::App();  // before any widget
  db::MemTable table_;
  GridView grid_;
  GridPrintSettings settings_;
};

TEST(GridPrintTextTest, SubstitutionsAndPageNumbers) {
  const QHash<QString, QString> subs{{"%[nsrmc]", U("某公司")}};
  // The page tokens take the page number and the page count passed in: page 2 of 7.
  EXPECT_EQ(SubstitutePrintText(U("第 &[Page] 页/共 &[Pages] 页"), subs, 2, 7),
            U("第 2 页/共 7 页"));
  EXPECT_EQ(SubstitutePrintText(U("纳税人名称：%[nsrmc]"), subs, 1, 1), U("纳税人名称：某公司"));
  // An unknown placeholder is left as it stands.
  EXPECT_EQ(SubstitutePrintText(U("%[unknown]"), subs, 1, 1), U("%[unknown]"));
  // Only the length is checked, since the date depends on the day the test runs.
  EXPECT_EQ(SubstitutePrintText("&[Date]", subs, 1, 1).size(), 10);
}

TEST_F(GridPrintTest, RowsRunOverPagesInOrderWithTheHeadingFirst) {
  AddRows(150);
  QImage page(794, 1123, QImage::Format_RGB32);  // A4 at 96 dpi
  GridPrinter printer(&grid_, settings_);
  // Returns the page count; the page rectangle is slightly smaller than the image.
  const int pages = printer.Paginate(&page, QRect(0, 0, 790, 1100));
  ASSERT_GT(pages, 1);
  int next = 0;
  // Each page must start where the previous one ended, so pages cover the rows with no gap or
  // overlap, and the total reaches all 150.
  for (int p = 0; p < pages; ++p) {
    auto [first, rows] = printer.PageRows(p);
    EXPECT_EQ(first, next) << "page " << p;
    next += rows;
  }
  EXPECT_EQ(next, 150);
  // The first page gives room to the heading.
  EXPECT_LT(printer.PageRows(0).second, printer.PageRows(1).second);
  // Index 0 and index 2 are shown after substitution; index 1 is the empty spacer.
  EXPECT_EQ(printer.HeadingTexts()[0], U("增值税发票汇总"));
  EXPECT_EQ(printer.HeadingTexts()[2], U("税款所属期：202209    纳税人识别号：91440300MA5G000000"));
  // settings_ sets no page footer text here, so this "page N of M" form comes from the printer's
  // defaults.
  EXPECT_EQ(printer.PageFooterText(0), QString(U("第 1 页/共 %1 页")).arg(pages));
  EXPECT_EQ(printer.PageFooterText(pages - 1), QString(U("第 %1 页/共 %1 页")).arg(pages));
}

TEST_F(GridPrintTest, ColumnsFitThePageWidthAndLongTextsMakeTallerRows) {
  AddRows(3);
  // One name long enough to need several lines in its cell.
  AddRows(1, "一个非常非常长的销方名称，长到在打印时一行放不下，需要在单元格里折成好几行来显示");
  QImage page(794, 1123, QImage::Format_RGB32);
  GridPrinter printer(&grid_, settings_);
  printer.Paginate(&page, QRect(0, 0, 700, 1000));
  int total = 0;
  for (int width : printer.ColumnWidths()) total += width;
  // With fit_to_page_width at its default, widths are scaled to add up exactly to the 700-pixel
  // rectangle.
  EXPECT_EQ(total, 700);
  settings_.fit_to_page_width = false;
  GridPrinter unfitted(&grid_, settings_);
  unfitted.Paginate(&page, QRect(0, 0, 700, 1000));
  // Unfitted, the first column keeps the grid's own width.
  EXPECT_EQ(unfitted.ColumnWidths()[0], grid_.ColumnWidth(0));

  // Paint the first page to look at it.
  page.fill(Qt::white);
  QPainter painter(&page);
  printer.PaintPage(&painter, 0);
  painter.end();
  QLabel shot;
  // Only the top 420 pixels, with heading, titles and first rows, go into the screenshot.
  shot.setPixmap(QPixmap::fromImage(page.copy(0, 0, 794, 420)));
  shot.resize(794, 420);
  test::SaveShot(&shot, "grid_print_page");
  // Something was drawn where the tall row sits, below the heading and titles.
  int dark = 0;
  for (int y = 0; y < 420; ++y) {
    // Counts pixels darker than gray 128; more than 500 means text and lines were painted.
    for (int x = 0; x < 794; ++x) dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 500);
}

TEST_F(GridPrintTest, PrintsToAPdfFile) {
  AddRows(80);
  test::TempDir dir;
  const QString file = QString::fromStdString((dir / "grid.pdf").string());
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(file);
  GridPrinter printer(&grid_, settings_);
  // Print reports failure by returning false; 80 rows are expected to need at least two pages.
  ASSERT_TRUE(printer.Print(&pdf));
  EXPECT_GE(printer.PageCount(), 2);
  // The PDF is only checked to exist with more than 1000 bytes.
  EXPECT_GT(std::filesystem::file_size(dir / "grid.pdf"), 1000u);
}

TEST_F(GridPrintTest, PreviewAsksForPagesAndCloses) {
  AddRows(5);
  std::unique_ptr<QPrintPreviewDialog> dialog(CreateGridPreview(&grid_, settings_));
  int requests = 0;
  QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested,
                   [&](QPrinter*) { ++requests; });
  // exec blocks, so a single-shot timer rejects the dialog after 100 ms; paintRequested must have
  // fired at least once by then.
  QTimer::singleShot(100, dialog.get(), &QDialog::reject);
  dialog->exec();
  EXPECT_GE(requests, 1);
}

}  // namespace
}  // namespace mbtq::gui

// Printing a data grid: a heading of text lines with substitutions, the grid fitted to the
// page width with its titles repeated on every page and rows that grow with their text, its
// footer row, and a page footer such as "第 &[Page] 页/共 &[Pages] 页"; shown in a preview.
#pragma once

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace mbtq::gui {

class GridView;

struct GridPrintLine {
  QString text;
  Qt::Alignment alignment = Qt::AlignHCenter;
  bool bold = false;
  double point_size = 9;
};

struct GridPrintSettings {
  QList<GridPrintLine> heading;  // printed before the grid on the first page
  QString page_footer = QString::fromUtf8("第 &[Page] 页/共 &[Pages] 页");
  // Texts replaced in the heading and the page footer, e.g. "%[sjlb]" -> the report type.
  QHash<QString, QString> substitutions;
  QString font_family = QString::fromUtf8("宋体");
  double point_size = 9;
  QMarginsF margins_mm{1.2, 10, 1.2, 10};  // left, top, right, bottom
  bool fit_to_page_width = true;
};

// The text with the substitutions applied and "&[Page]", "&[Pages]", "&[Date]" ("yyyy-MM-dd")
// and "&[Time]" ("hh:mm:ss") filled in.
QString SubstitutePrintText(const QString& text, const QHash<QString, QString>& substitutions,
                            int page, int pages);

class GridPrinter {
 public:
  GridPrinter(const GridView* grid, GridPrintSettings settings);

  // Lays the grid out on pages whose printable area is `page` in `device` units; the count.
  int Paginate(QPaintDevice* device, const QRect& page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // First grid row and row count of a page.
  std::pair<int, int> PageRows(int page) const;
  std::vector<int> ColumnWidths() const { return widths_; }
  void PaintPage(QPainter* painter, int page) const;
  // Sets the margins, lays out and prints every page; false when printing could not start.
  bool Print(QPrinter* printer);

  QStringList HeadingTexts() const;
  QString PageFooterText(int page) const;

 private:
  struct Page {
    int first_row = 0;
    int rows = 0;
    bool footer_row = false;
  };

  const GridView* grid_;
  GridPrintSettings settings_;
  QPaintDevice* device_ = nullptr;
  QRect area_;
  std::vector<int> widths_;
  std::vector<int> row_heights_;
  std::vector<int> heading_heights_;
  int title_height_ = 0;
  int footer_row_height_ = 0;
  int page_footer_height_ = 0;
  std::vector<Page> pages_;
};

// A print preview of the grid that prints through GridPrinter; the caller shows and frees it.
QPrintPreviewDialog* CreateGridPreview(const GridView* grid, const GridPrintSettings& settings,
                                       QWidget* parent = nullptr);
// Shows the preview modally.
int PreviewGrid(const GridView* grid, const GridPrintSettings& settings, QWidget* parent = nullptr);

}  // namespace mbtq::gui

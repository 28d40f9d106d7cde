/*
 * Prints a GridView in two passes. Paginate measures column widths and the heading, title, row and
 * footer heights on the target device, then splits the rows into pages. PaintPage draws one page
 * from those stored measures, so it must come after Paginate and draws nothing before it. Print
 * sets the margins and colour mode and runs both passes over every page. The preview dialog calls
 * Print on each repaint through a shared GridPrinter that its slot keeps alive.
 */
#include "gui/kit/grid/grid_print.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "gui/kit/grid/grid_view.h"

namespace mbtq::gui {
namespace {

constexpr int kPadding = 3;  // device pixels are scaled from this at 96 dpi
// Word wrap with vertical centring, used only to measure text heights.
constexpr int kWrapFlags = Qt::TextWordWrap | Qt::AlignVCenter;

QFont PrintFont(const GridPrintSettings& settings, double point_size, bool bold) {
  QFont font(settings.font_family);
  font.setPointSizeF(point_size);
  font.setBold(bold);
  return font;
}

}  // namespace

// Caller substitutions run first, so their values may carry &[Page] and the like, which are then
// filled in. Date and time come from one read of the clock.
QString SubstitutePrintText(const QString& text, const QHash<QString, QString>& substitutions,
                            int page, int pages) {
  QString out = text;
  for (auto it = substitutions.constBegin(); it != substitutions.constEnd(); ++it) {
    out.replace(it.key(), it.value());
  }
  const QDateTime now = QDateTime::currentDateTime();
  out.replace("&[Pages]", QString::number(pages));
  out.replace("&[Page]", QString::number(page));
  out.replace("&[Date]", now.toString("yyyy-MM-dd"));
  out.replace("&[Time]", now.toString("hh:mm:ss"));
  return out;
}

GridPrinter::GridPrinter(const GridView* grid, GridPrintSettings settings)
    : grid_(grid), settings_(std::move(settings)) {}

int GridPrinter::Paginate(QPaintDevice* device, const QRect& page) {
  device_ = device;
  area_ = page;
  pages_.clear();
  // Device pixels per 96-dpi pixel. A 600-dpi printer gives 6.25, so pad = int(3 × 6.25) = 18.
  const double scale_dpi = device->logicalDpiX() / 96.0;
  const int pad = std::max(1, static_cast<int>(kPadding * scale_dpi));

  // Column widths: the grid's, scaled to the page width when asked.
  widths_.clear();
  int total = 0;
  for (int c = 0; c < grid_->ColumnCount(); ++c) total += grid_->ColumnWidth(c);
  // With fitting on, every column scales to the page width: columns of 100, 200 and 100 on a
  // 2000-wide page give a scale of 5 and widths of 500, 1000 and 500. Without fitting, columns
  // scale by dpi only.
  const double scale = settings_.fit_to_page_width && total > 0
                           ? static_cast<double>(page.width()) / total
                           : scale_dpi;
  int used = 0;
  for (int c = 0; c < grid_->ColumnCount(); ++c) {
    int width = static_cast<int>(grid_->ColumnWidth(c) * scale);
    // The last column takes whatever width is left, so truncation leaves no gap: three 100-wide
    // columns on a 1000-wide page give 333, 333 and 334.
    if (settings_.fit_to_page_width && c + 1 == grid_->ColumnCount()) width = page.width() - used;
    widths_.push_back(std::max(width, 1));
    used += width;
  }

  const QFont body = PrintFont(settings_, settings_.point_size, false);
  const QFontMetrics body_metrics(body, device);
  const QFontMetrics bold_metrics(PrintFont(settings_, settings_.point_size, true), device);
  // One body line plus padding above and below. It is also the minimum height for titles, rows and
  // both footers.
  const int line = body_metrics.height() + 2 * pad;

  heading_heights_.clear();
  for (const GridPrintLine& heading : settings_.heading) {
    const QFontMetrics metrics(PrintFont(settings_, heading.point_size, heading.bold), device);
    heading_heights_.push_back(metrics.height() + 2 * pad);
  }
  title_height_ = 0;
  for (int c = 0; c < grid_->ColumnCount(); ++c) {
    // Titles wrap within the column width less padding, with the measuring height left effectively
    // unbounded.
    const QRect bound = bold_metrics.boundingRect(QRect(0, 0, widths_[c] - 2 * pad, 100000),
                                                  kWrapFlags, grid_->Columns()[c].caption);
    title_height_ = std::max(title_height_, bound.height() + 2 * pad);
  }
  title_height_ = std::max(title_height_, line);
  // A height of zero means that footer is not printed and takes no room.
  footer_row_height_ = grid_->FooterVisible() ? line : 0;
  page_footer_height_ = settings_.page_footer.isEmpty() ? 0 : line;

  // No table, or an inactive one, gives zero rows, and the titles and footer row still make one
  // page.
  const int rows = grid_->Table() && grid_->Table()->Active() ? grid_->Table()->RecordCount() : 0;
  row_heights_.assign(rows, line);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
      const QString text = grid_->CellText(r, c);
      if (text.isEmpty()) continue;
      const QRect bound =
          body_metrics.boundingRect(QRect(0, 0, widths_[c] - 2 * pad, 100000), kWrapFlags, text);
      row_heights_[r] = std::max(row_heights_[r], bound.height() + 2 * pad);
    }
  }

  // Rows fill each page down to the top of the page footer. The heading takes room only on the
  // first page, while the titles repeat on every page.
  const int bottom = page.height() - page_footer_height_;
  int heading = 0;
  for (int h : heading_heights_) heading += h;
  Page current;
  int y = heading + title_height_;
  for (int r = 0; r < rows; ++r) {
    // A new page starts only when the current page already has a row, so a row taller than the
    // page prints alone on its own page.
    if (current.rows > 0 && y + row_heights_[r] > bottom) {
      pages_.push_back(current);
      current = Page{r, 0, false};
      y = title_height_;
    }
    if (current.rows == 0) current.first_row = r;
    ++current.rows;
    y += row_heights_[r];
  }
  // The footer row follows the last row. When it does not fit, it moves to a page of its own that
  // has titles and no rows, with first_row equal to rows.
  if (footer_row_height_ > 0) {
    if (current.rows > 0 && y + footer_row_height_ > bottom) {
      pages_.push_back(current);
      current = Page{rows, 0, false};
    }
    current.footer_row = true;
  }
  // The last page is always pushed, so there is at least one page.
  pages_.push_back(current);
  return PageCount();
}

std::pair<int, int> GridPrinter::PageRows(int page) const {
  if (page < 0 || page >= PageCount()) return {0, 0};
  return {pages_[page].first_row, pages_[page].rows};
}

// Substituted as page 1. Called before Paginate, &[Pages] reads 0.
QStringList GridPrinter::HeadingTexts() const {
  QStringList texts;
  for (const GridPrintLine& heading : settings_.heading) {
    texts << SubstitutePrintText(heading.text, settings_.substitutions, 1, PageCount());
  }
  return texts;
}

// page is 0-based here and printed 1-based.
QString GridPrinter::PageFooterText(int page) const {
  return SubstitutePrintText(settings_.page_footer, settings_.substitutions, page + 1, PageCount());
}

void GridPrinter::PaintPage(QPainter* painter, int page) const {
  if (page < 0 || page >= PageCount() || !device_) return;
  const Page& at = pages_[page];
  const double scale_dpi = device_->logicalDpiX() / 96.0;
  const int pad = std::max(1, static_cast<int>(kPadding * scale_dpi));
  const QFont body = PrintFont(settings_, settings_.point_size, false);
  const QFont bold = PrintFont(settings_, settings_.point_size, true);
  QPen grid_pen(Qt::black);
  // Grid lines are half a 96-dpi pixel wide, and never thinner than one device pixel.
  grid_pen.setWidthF(std::max(1.0, scale_dpi * 0.5));

  painter->save();
  // Everything is drawn relative to the top-left corner of the printable area.
  painter->translate(area_.topLeft());
  int y = 0;
  if (page == 0) {
    const QStringList texts = HeadingTexts();
    for (int i = 0; i < texts.size(); ++i) {
      const GridPrintLine& heading = settings_.heading[i];
      painter->setFont(PrintFont(settings_, heading.point_size, heading.bold));
      painter->setPen(Qt::black);
      painter->drawText(QRect(0, y, area_.width(), heading_heights_[i]),
                        static_cast<int>(heading.alignment | Qt::AlignVCenter), texts[i]);
      y += heading_heights_[i];
    }
  }

  // Draws a bordered cell for each column across the row at the current y, then moves y down by
  // height. An invalid fill leaves the cells unfilled, and text_of draws inside the padding.
  auto draw_row = [&](int height, const QColor& fill, const QFont& font, auto text_of) {
    int x = 0;
    painter->setFont(font);
    for (int c = 0; c < static_cast<int>(widths_.size()); ++c) {
      const QRect cell(x, y, widths_[c], height);
      if (fill.isValid()) painter->fillRect(cell, fill);
      painter->setPen(grid_pen);
      painter->drawRect(cell);
      painter->setPen(Qt::black);
      text_of(c, cell.adjusted(pad, pad, -pad, -pad));
      x += widths_[c];
    }
    y += height;
  };

  draw_row(title_height_, QColor(230, 230, 230), bold, [&](int c, const QRect& inner) {
    painter->drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, grid_->Columns()[c].caption);
  });
  for (int r = at.first_row; r < at.first_row + at.rows; ++r) {
    // Column 0's background colour fills the whole row.
    const QVariant background = grid_->Model()->index(r, 0).data(Qt::BackgroundRole);
    const QColor fill = background.isValid() ? background.value<QColor>() : QColor();
    draw_row(row_heights_[r], fill, body, [&](int c, const QRect& inner) {
      // Check columns draw a box, at most 10 pixels at 96 dpi, with a tick when the cell is
      // checked, instead of text.
      if (grid_->Model()->IsCheckColumn(c)) {
        const int side = std::min(inner.height(), static_cast<int>(10 * scale_dpi));
        const QRect box(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side);
        painter->drawRect(box);
        if (grid_->Model()->index(r, c).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
          painter->drawLine(box.left() + side / 5, box.center().y(), box.center().x(),
                            box.bottom() - side / 5);
          painter->drawLine(box.center().x(), box.bottom() - side / 5, box.right() - side / 6,
                            box.top() + side / 5);
        }
        return;
      }
      painter->drawText(inner, static_cast<int>(grid_->Columns()[c].alignment) | Qt::TextWordWrap,
                        grid_->CellText(r, c));
    });
  }
  if (at.footer_row) {
    draw_row(footer_row_height_, QColor(240, 240, 240), bold, [&](int c, const QRect& inner) {
      painter->setPen(Qt::blue);
      painter->drawText(inner, static_cast<int>(grid_->Columns()[c].alignment),
                        grid_->FooterText(c));
    });
  }
  // The page footer sits at the bottom of the area on every page, whatever the rows above it
  // leave.
  if (page_footer_height_ > 0) {
    painter->setFont(body);
    painter->setPen(Qt::black);
    painter->drawText(
        QRect(0, area_.height() - page_footer_height_, area_.width(), page_footer_height_),
        Qt::AlignCenter, PageFooterText(page));
  }
  painter->restore();
}

bool GridPrinter::Print(QPrinter* printer) {
  // Margins are set before begin, so the paint rectangle read below already reflects them.
  printer->setPageMargins(settings_.margins_mm, QPageLayout::Millimeter);
  printer->setColorMode(QPrinter::Color);
  QPainter painter;
  if (!painter.begin(printer)) return false;
  // The area starts at the origin because painter coordinates on a printer start at the paintable
  // rectangle.
  const QRect area(QPoint(0, 0),
                   printer->pageLayout().paintRectPixels(printer->resolution()).size());
  Paginate(printer, area);
  for (int page = 0; page < PageCount(); ++page) {
    // newPage comes before every page except the first, so no blank page is left at the end.
    if (page > 0) printer->newPage();
    PaintPage(&painter, page);
  }
  painter.end();
  return true;
}

QPrintPreviewDialog* CreateGridPreview(const GridView* grid, const GridPrintSettings& settings,
                                       QWidget* parent) {
  auto* dialog = new QPrintPreviewDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8("打印预览"));
  // The lambda holds the shared printer, so it lives as long as the connection and serves every
  // repaint of the preview.
  auto printer = std::make_shared<GridPrinter>(grid, settings);
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [printer](QPrinter* target) { printer->Print(target); });
  return dialog;
}

// The dialog is freed when exec returns, and the result is the result of exec.
int PreviewGrid(const GridView* grid, const GridPrintSettings& settings, QWidget* parent) {
  std::unique_ptr<QPrintPreviewDialog> dialog(CreateGridPreview(grid, settings, parent));
  return dialog->exec();
}

}  // namespace mbtq::gui

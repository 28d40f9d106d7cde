/*
 * Paints a grid's footer row and places its filter edits so both line up with the grid's columns
 * as they scroll, with frozen columns staying in place. Both strips ask the GridView for column
 * spans, the frozen count and the footer texts, and convert grid coordinates into their own by
 * subtracting their x(). Scrolling columns that pass under the frozen ones are clipped in the
 * footer and hidden in the filter bar. The footer also installs, once per process, an
 * accessibility factory that exposes its texts as a summary row.
 */
#include "gui/kit/grid/grid_view_strips.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>

#include "gui/kit/grid/grid_view.h"

namespace mbtq::gui {
namespace {

// The left edge of the scrolling columns: everything left of it belongs to frozen ones.
int FrozenRight(const GridView* grid) {
  // Example: with columns starting at 20 and two frozen columns of 80 and 60, the scrolling area
  // starts at 160.
  int right = grid->LeftOfColumns();
  for (int c = 0; c < grid->FrozenColumns() && c < grid->ColumnCount(); ++c) {
    right += grid->ColumnWidth(c);
  }
  return right;
}

}  // namespace

namespace {

// The footer as an accessible summary row: its texts are composed only when a client asks.
class FooterAccessible : public QAccessibleWidget {
 public:
  FooterAccessible(GridFooter* footer, GridView* grid)
      : QAccessibleWidget(footer, QAccessible::Row), grid_(grid) {}
  QString text(QAccessible::Text t) const override {
    // The name is fixed; value and description are composed from the current footer texts on each
    // ask.
    if (t == QAccessible::Name) return QString::fromUtf8("合计行");
    if (t != QAccessible::Value && t != QAccessible::Description) return QAccessibleWidget::text(t);
    QStringList parts;
    for (int c = 0; c < grid_->ColumnCount(); ++c) {
      const QString shown = grid_->FooterText(c);
      // Columns with an empty footer text are left out; each part joins the caption and the text.
      if (!shown.isEmpty()) parts << grid_->Columns()[c].caption + QString::fromUtf8("：") + shown;
    }
    return parts.join(QString::fromUtf8("；"));
  }

 private:
  // QPointer reads as null once the grid is destroyed.
  QPointer<GridView> grid_;
};

QAccessibleInterface* FooterFactory(const QString& class_name, QObject* object) {
  // Any other class name returns null, so Qt goes on to its other factories.
  if (class_name != QLatin1String("mbtq::gui::GridFooter") || object == nullptr) return nullptr;
  auto* footer = static_cast<GridFooter*>(object);
  // The grid is the footer's parent widget; qobject_cast gives null if that parent is not a
  // GridView.
  return new FooterAccessible(footer, qobject_cast<GridView*>(footer->parentWidget()));
}

}  // namespace

GridFooter::GridFooter(GridView* grid)
    : QWidget(grid), grid_(grid), background_(palette().color(QPalette::Button)), text_(Qt::blue) {
  // A function-local static initialises once, so the factory is installed once however many
  // footers are made.
  static const bool installed = (QAccessible::installFactory(FooterFactory), true);
  (void)installed;
  QFont f = font();
  f.setBold(true);
  setFont(f);
}

void GridFooter::SetColors(QColor background, QColor text, bool bold) {
  background_ = background;
  text_ = text;
  QFont f = font();
  f.setBold(bold);
  setFont(f);
  update();
}

QSize GridFooter::sizeHint() const {
  // The height is a grid row or the font height plus 6, whichever is larger.
  return {100, qMax(grid_->RowHeight(), fontMetrics().height() + 6)};
}

void GridFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
  const QColor line = palette().color(QPalette::Mid);
  // In footer coordinates, like the cells drawn below.
  const int frozen_right = FrozenRight(grid_) - x();
  auto draw = [&](int column, bool clip) {
    auto [left, width] = grid_->ColumnSpan(column);
    QRect cell(left - x(), 0, width, height());
    painter.save();
    // Scrolling cells are clipped to the right of the frozen area so they never paint over frozen
    // cells.
    if (clip) painter.setClipRect(QRect(frozen_right, 0, this->width() - frozen_right, height()));
    painter.fillRect(cell, background_);
    painter.setPen(line);
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.setPen(text_);
    const QString text = grid_->FooterText(column);
    const QRect inner = cell.adjusted(3, 0, -3, 0);
    // The text is elided on the right to fit the cell minus 3 pixels each side.
    painter.drawText(inner, static_cast<int>(grid_->Columns()[column].alignment),
                     fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    painter.restore();
  };
  // Scrolling columns are drawn first and frozen ones last, so frozen cells end up on top.
  for (int c = grid_->FrozenColumns(); c < grid_->ColumnCount(); ++c) draw(c, true);
  for (int c = 0; c < grid_->FrozenColumns() && c < grid_->ColumnCount(); ++c) draw(c, false);
  painter.setPen(line);
  painter.drawLine(0, 0, width(), 0);
}

GridFilterBar::GridFilterBar(GridView* grid) : QWidget(grid), grid_(grid) {}

void GridFilterBar::Rebuild(int columns) {
  // The old edits and their texts are deleted, so every column starts empty.
  for (QLineEdit* edit : edits_) delete edit;
  edits_.clear();
  for (int c = 0; c < columns; ++c) {
    auto* edit = new QLineEdit(this);
    edit->setClearButtonEnabled(true);
    edit->setPlaceholderText(QString::fromUtf8("过滤"));
    // The accessible name is set only when the grid already has that column.
    if (c < grid_->ColumnCount())
      edit->setAccessibleName(QString::fromUtf8("过滤：") + grid_->Columns()[c].caption);
    connect(edit, &QLineEdit::textChanged, this,
            [this, c](const QString& text) { emit FilterEdited(c, text); });
    edits_.push_back(edit);
  }
  Reposition();
}

void GridFilterBar::SetText(int column, const QString& text) {
  if (column < 0 || column >= static_cast<int>(edits_.size())) return;
  // Blocked so setting the text from code does not emit FilterEdited.
  QSignalBlocker quiet(edits_[column]);
  edits_[column]->setText(text);
}

QString GridFilterBar::Text(int column) const {
  if (column < 0 || column >= static_cast<int>(edits_.size())) return {};
  return edits_[column]->text();
}

void GridFilterBar::Clear() {
  for (QLineEdit* edit : edits_) {
    QSignalBlocker quiet(edit);
    edit->clear();
  }
}

void GridFilterBar::Reposition() {
  const int frozen_right = FrozenRight(grid_) - x();
  for (int c = 0; c < static_cast<int>(edits_.size()) && c < grid_->ColumnCount(); ++c) {
    auto [left, width] = grid_->ColumnSpan(c);
    left -= x();
    // A scrolling column whose left edge passes under the frozen area is hidden whole; e.g.
    // frozen_right 160 and left 150 hides it.
    const bool hidden_under_frozen = c >= grid_->FrozenColumns() && left < frozen_right;
    edits_[c]->setGeometry(left, 0, width, height());
    // Columns starting past the bar's right edge are hidden too.
    edits_[c]->setVisible(!hidden_under_frozen && left < this->width());
  }
}

QSize GridFilterBar::sizeHint() const {
  // A throwaway edit measures the default line-edit height.
  QLineEdit probe;
  return {100, probe.sizeHint().height()};
}

}  // namespace mbtq::gui

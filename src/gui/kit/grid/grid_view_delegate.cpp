/*
 * Paints the model's tick-box columns as a centred check box and handles clicks on them. A click
 * only emits ToggleRequested, so the grid does the toggling rather than the delegate writing to
 * the model. Columns with both key and pick lists edit through a combo box that shows pick texts
 * and holds keys as item data. All other cells fall back to QStyledItemDelegate.
 */
#include "gui/kit/grid/grid_view_delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "gui/kit/grid/grid_view_model.h"

namespace mbtq::gui {

GridDelegate::GridDelegate(GridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// The standard check indicator and the text are stripped so only the background panel is drawn;
// then a check box of the style's indicator size goes in the middle, checked from CheckStateRole.
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  if (!model_->IsCheckColumn(index.column())) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

  QStyleOptionButton box;
  const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
  const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
  // With the cell centre at (50,12) and a 13x13 indicator, the box starts at (44,6).
  box.rect = QRect(option.rect.center().x() - w / 2, option.rect.center().y() - h / 2, w, h);
  box.state = QStyle::State_Enabled;
  box.state |=
      index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

// Only tick-box columns are handled here. A left release inside the cell, or the space key, asks
// for a toggle and consumes the event; other buttons, releases outside the cell and other keys are
// not consumed.
bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (!model_->IsCheckColumn(index.column())) {
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  }
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint())) {
        return false;
      }
      emit ToggleRequested(index);
      return true;
    }
    case QEvent::MouseButtonDblClick:
      return true;  // the two releases already toggled twice
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        emit ToggleRequested(index);
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Item i pairs pick_list[i] as text with key_list[i] as data, up to the shorter of the two lists.
QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const GridColumn& column = model_->Columns()[index.column()];
  if (column.key_list.isEmpty() || column.pick_list.isEmpty()) {
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  auto* box = new QComboBox(parent);
  for (int i = 0; i < column.key_list.size() && i < column.pick_list.size(); ++i) {
    box->addItem(column.pick_list[i], column.key_list[i]);
  }
  return box;
}

// Selects the item whose key equals the cell's edit text; with no match, the index is -1 and
// nothing is selected.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toString()));
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

// Writes the selected key, not the shown text; with nothing selected, the model is left unchanged.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    if (box->currentIndex() >= 0) model->setData(index, box->currentData(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

}  // namespace mbtq::gui

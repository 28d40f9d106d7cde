// Cell painting and editing of a data grid: centred tick boxes that toggle on a click, and a
// drop-down of the pick list for columns with key and pick lists.
#pragma once

#include <QStyledItemDelegate>

namespace mbtq::gui {

class GridModel;

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  GridDelegate(GridModel* model, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 signals:
  // A click (or the space key) on a tick box cell.
  void ToggleRequested(const QModelIndex& index);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  GridModel* model_;
};

}  // namespace mbtq::gui

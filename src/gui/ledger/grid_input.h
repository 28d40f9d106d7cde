// TfrmGridInput: the small borderless dialog in which the clerk edits the detail rows of one
// workbook cell (a stamp-duty row's settlement details or counterparties). It starts from the
// detail cache and answers the workbook window with the rows as JSON (code 12).
#pragma once

#include <QDialog>
#include <QFrame>
#include <QPushButton>

#include "core/db/mem_table.h"
#include "gui/kit/grid/grid_view.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/window_drag.h"

namespace mbtq::gui {

class TfrmGridInput : public QDialog, public Published {
  Q_OBJECT

 public:
  explicit TfrmGridInput(QWidget* parent = nullptr);
  ~TfrmGridInput() override;

  // `sFilter` is the grid's column schema; always true (a bad schema leaves the grid empty).
  bool SetInfo(const QString& sFilter) override;

  GridView* DBGridEh1() const { return grid_; }
  db::MemTable& MemTableEh1() { return table_; }
  QPushButton* bt_add() const { return bt_add_; }
  QPushButton* bt_del() const { return bt_del_; }
  QPushButton* bt_save() const { return bt_save_; }
  QPushButton* bt_close() const { return bt_close_; }

  void bt_addClick();
  void bt_delClick();
  void bt_saveClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool KeyPreview(QKeyEvent* key);

  db::MemTable table_;
  QFrame* pnl_all_;
  QFrame* pnl_left_;
  QFrame* pnl_bottom_;
  GridView* grid_;
  QPushButton* bt_add_;
  QPushButton* bt_del_;
  QPushButton* bt_save_;
  QPushButton* bt_close_;
  WindowDrag* drag_ = new WindowDrag(this);
};

}  // namespace mbtq::gui

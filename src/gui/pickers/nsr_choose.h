// The registration-place choice: lists the enterprise's places and switches the session to
// another one, telling the main window (code 2) to rebuild.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/db/mem_table.h"
#include "gui/kit/grid/grid_view.h"
#include "gui/kit/launcher/form_launcher.h"

namespace mbtq::gui {

class TfrmNsrChoose : public QDialog, public Published {
  Q_OBJECT

 public:
  explicit TfrmNsrChoose(QWidget* parent = nullptr);
  bool SetInfo(const QString& sFilter) override;

  GridView* DBGridEh1() const { return grid_; }
  void bt_saveClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill();

  QLabel* Label2 = nullptr;
  db::MemTable table_;  // one text record per registration place
  GridView* grid_ = nullptr;
  QPushButton* bt_save = nullptr;
  QPushButton* bt_close = nullptr;
  bool switching_ = false;
  bool switched_ = false;
};

}  // namespace mbtq::gui

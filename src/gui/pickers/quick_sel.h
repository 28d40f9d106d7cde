// The quick selection TfrmQuickSel: cached drafts, submitted copies and (environmental tax
// only) the form's tax sources in three tabs. pickers::QuickSelection decides; this window
// shows its lists, forwards the clicks and hands the answer to the window that opened it.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "core/pickers/quick_selection.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/window_drag.h"

namespace mbtq::gui {

// A frameless three-tab dialog showing pickers::QuickSelection's cached copies, submitted copies
// and tax sources. It forwards clicks and check changes to that object, redraws from it, and sends
// its answer to the window recorded in SetInfo before accepting. The accessors expose the widgets
// and the logic under their form names. All widget pointers are set in the constructor, and drag_
// lets the panels move the borderless window.
class TfrmQuickSel : public QDialog, public Published {
  Q_OBJECT

 public:
  explicit TfrmQuickSel(QWidget* parent = nullptr);
  bool SetInfo(const QString& sFilter) override;

  // Gives direct access to the object that decides what each tab holds and what confirm answers.
  pickers::QuickSelection& Logic() { return logic_; }
  QTabWidget* RzPageControl1() const { return RzPageControl1_; }
  QTableWidget* LV_cache() const { return LV_cache_; }
  QTableWidget* LV_submit() const { return LV_submit_; }
  QTableWidget* LV_choose() const { return LV_choose_; }
  QPushButton* bt_all() const { return bt_all_; }
  QPushButton* bt_save() const { return bt_save_; }
  QPushButton* bt_close() const { return bt_close_; }
  QWidget* pnl_last() const { return pnl_last_; }
  QCheckBox* ck_last() const { return ck_last_; }
  QMenu* PopupMenu1() const { return PopupMenu1_; }
  QAction* N1() const { return N1_; }
  QAction* N2() const { return N2_; }

  void bt_saveClick();
  void bt_closeClick();
  void bt_allClick();
  void N1Click();
  void N2Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* MakePanel(QWidget* parent, const char* name);
  QTableWidget* MakeList(QWidget* parent, const char* name, const char* accessible);
  void RzPageControl1Change(int index);
  void PageInit(int index);
  void ShowCopies(QTableWidget* list, const std::vector<pickers::HistoryCopy>& copies);
  void ShowSources();
  void LV_chooseColumnClick(int column);
  int SelectedRow(QTableWidget* list) const;

  pickers::QuickSelection logic_;
  // Becomes null if the caller is destroyed before confirmation.
  QPointer<QWidget> caller_;
  QWidget* pnl_all_;
  QTabWidget* RzPageControl1_;
  QTableWidget* LV_cache_;
  QTableWidget* LV_submit_;
  QTableWidget* LV_choose_;
  QPushButton* bt_all_;
  QPushButton* bt_save_;
  QPushButton* bt_close_;
  QWidget* pnl_last_;
  QCheckBox* ck_last_;
  QMenu* PopupMenu1_;
  QAction* N1_;
  QAction* N2_;
  WindowDrag* drag_ = new WindowDrag(this);
  // True while code fills LV_choose or sets its checks, so itemChanged is not forwarded to logic_.
  bool filling_ = false;
};

}  // namespace mbtq::gui

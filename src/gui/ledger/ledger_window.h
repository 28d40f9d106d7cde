// The stamp-duty ledger window TfrmYhsTz: the entry page, the management page with the ledger
// grid, and the sheet page of the filing. A thin view over its ledger::LedgerBook; made once per
// program run and only hidden when closed, so the book's state lives as long as the program.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <map>
#include <memory>

#include "core/ledger/entry_form.h"
#include "core/ledger/ledger_book.h"
#include "core/ledger/ledger_query.h"
#include "gui/kit/grid/grid_view.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace mbtq::gui {

class TfrmYhsTz : public QWidget, public Published {
  Q_OBJECT
 public:
  explicit TfrmYhsTz(QWidget* parent = nullptr);
  ~TfrmYhsTz() override;

  // Takes no parameters: always true.
  bool SetInfo(const QString& sFilter) override;

  // Toolbar and pages.
  void btn_newClick();
  void btn_mngClick();
  void lbl_infoClick();
  QTabWidget* PageControl() const { return pages_; }
  QWidget* page_new = nullptr;
  QWidget* page_mng = nullptr;
  QWidget* page_show = nullptr;

  // Entry page.
  void bt_saveClick();
  void bt_closeClick();
  void zszm_dmEnter();
  void jsjehjsExit();
  void sjjsrqClick();
  void CopyRowToEntry();
  // The form's state as the core reads it, and back.
  ledger::EntryForm ReadEntryForm() const;
  void WriteEntryForm(const ledger::EntryForm& form);

  // Management page.
  void bt_searchClick();
  void rcb_wsbClick();
  void rcb_checkallClick();
  void DBGridEh1TitleBtnClick(int column);
  void bt_delClick();
  void bt_mbClick();
  void bt_outClick();
  void bt_inClick();
  void bt_importClick();
  ledger::LedgerCriteria Criteria() const;

  // Filing: generation from the ticked rows and the sheet page (ledger_filing.cpp).
  void bt_sbClick(QPushButton* sender);
  void LoadFilingSheet();
  void dxExcelActiveCellChanging(int row, int col);
  void cbb_listChange();
  void bt_uploadClick();
  SpreadsheetView* dxExcel() const { return dxExcel_; }
  QComboBox* SubItemList() const { return cbb_list; }

  // Enables or disables a button and paints it blue or grey.
  static void SetButtonState(QPushButton* button, bool on);

  ledger::LedgerBook& Book() { return book_; }
  GridView* DBGridEh1() const { return grid_; }
  QWidget* Control(const QString& name) const { return findChild<QWidget*>(name); }
  template <class T>
  T* Control(const QString& name) const {
    return findChild<T*>(name);
  }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildToolbar();
  void BuildEntryPage();
  void BuildManagementPage();
  void BuildSheetPage();
  void PlaceSubItemList();
  // The first show's set-up of the grid and pickers; `fill_lists` fills the entry lists.
  void SetUpFirstShow(bool fill_lists);
  // Makes `page` current, or runs the page-change step when it already is.
  void OpenPage(QWidget* page);
  void PageChanged();
  void BuildGrid();
  void FillCombo(QComboBox* combo, const std::vector<ledger::CodeOption>& options);
  void SelectCode(QComboBox* combo, const std::string& code);
  void ComboChanged(QComboBox* combo);
  // Runs `job` on the main thread after the current event, unless the window is gone by then.
  void Post(std::function<void()> job);

  ledger::LedgerBook book_;
  bool clear_on_entry_ = false;
  QTabWidget* pages_ = nullptr;
  QPushButton* btn_new = nullptr;
  QPushButton* btn_mng = nullptr;
  QLabel* lbl_info = nullptr;
  QWidget* pnl_Main = nullptr;
  QComboBox* cbb_list = nullptr;
  QCheckBox* sjjsrq_box = nullptr;
  QPushButton* bt_save = nullptr;
  QPushButton* bt_close = nullptr;
  QCheckBox* dt_mng_1_box = nullptr;
  QCheckBox* dt_mng_2_box = nullptr;
  QDateEdit* dt_mng_1 = nullptr;
  QDateEdit* dt_mng_2 = nullptr;
  QCheckBox* rcb_wsb = nullptr;
  QCheckBox* rcb_ysb = nullptr;
  QCheckBox* rcb_yrd = nullptr;
  QCheckBox* rcb_wrd = nullptr;
  QCheckBox* rcb_checkall = nullptr;
  QPushButton* bt_search = nullptr;
  QPushButton* bt_del = nullptr;
  QPushButton* bt_mb = nullptr;
  QPushButton* bt_out = nullptr;
  QPushButton* bt_in = nullptr;
  QPushButton* bt_aqsb = nullptr;
  QPushButton* bt_acsb = nullptr;
  QPushButton* bt_import = nullptr;
  QLabel* lbl_ts = nullptr;
  QLabel* lbl_fsts = nullptr;
  GridView* grid_ = nullptr;
  QMenu* pop_grid = nullptr;
  QAction* N1 = nullptr;
  SpreadsheetView* dxExcel_ = nullptr;
  QLabel* lbl_nr = nullptr;
  QPushButton* bt_upload = nullptr;
  std::shared_ptr<sheet::Workbook> filing_book_;
  bool uploading_ = false;
};

}  // namespace mbtq::gui

// The report workbook window TfrmBBMerge: a protected workbook in the spreadsheet control,
// the button bar, the period and selection labels and the in-cell editors. Everything it
// decides comes from workbook::ReportBook; the window shows it and forwards the clerk's clicks.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>
#include <memory>

#include "core/workbook/book/report_book.h"
#include "core/workbook/request/request_json.h"
#include "core/workbook/rules/cell_rules.h"
#include "core/workbook/rules/picker_answer.h"
#include "core/workbook/submission/submission.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"
#include "gui/workbook/cell_editors.h"

namespace mbtq::gui {

class TfrmBBMerge : public QWidget,
                    public Published,
                    private workbook::ReportView,
                    private workbook::SubmitView,
                    private workbook::RulesHost {
  Q_OBJECT
 public:
  explicit TfrmBBMerge(QWidget* parent = nullptr);
  ~TfrmBBMerge() override;

  bool SetInfo(const QString& sFilter) override;

  workbook::ReportBook& Book() { return *book_; }
  workbook::CellRules& Rules() { return *rules_; }
  SpreadsheetView* dxExcel() const { return dxExcel_; }
  CellEditors* Editors() const { return editors_; }
  QPushButton* bt_save() const { return bt_save_; }
  QPushButton* bt_clear() const { return bt_clear_; }
  QPushButton* bt_del() const { return bt_del_; }
  QPushButton* bt_temp() const { return bt_temp_; }
  QPushButton* bt_quick() const { return bt_quick_; }
  QLabel* lblExcelTitle() const { return lblExcelTitle_; }
  QLabel* lbl_nr() const { return lbl_nr_; }

  // Checks the open workbook; on a failure the spreadsheet gets the focus and the failing
  // cell of the failing sheet becomes the active cell. `message`: the summary or the failure.
  bool CheckWorkbook(std::string* message);
  // Builds the bureau's request (JSON, or XML for the cigarette return); a failure's message
  // is shown. The sheet active before stays active.
  bool BuildRequest(workbook::RequestResult* request);
  // 删除行 / N1 (bb_merge_rows.cpp) and the quick selection (bb_merge_quick.cpp).
  void bt_delClick();
  void bt_quickClick();
  // bt_save (bb_merge_submit.cpp): the submission; true when the bureau accepted the data.
  bool bt_saveClick();
  bool Submitting() const { return submission_ && submission_->Running(); }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // ReportView
  void HideEditors() override;
  void BeginOpen() override;
  void EndOpen(const std::shared_ptr<sheet::Workbook>& book) override;
  // SubmitView (bb_merge_submit.cpp)
  void EnablePanel(bool enabled) override;
  int ActiveSheet() const override;
  void ActivateSheet(int sheet) override;
  void ShowCell(int sheet, int row, int col) override;
  void SelectActiveCell() override;

  // RulesHost and the data-changed event (bb_merge_rules.cpp)
  void DetachDataChanged() override;
  void AttachDataChanged() override;
  void SelectCell(int row, int col) override;
  void SetUpRules();
  void dxExcelDataChanged(int sheet, const sheet::Range& rect);

  void ApplyState();
  // While a submission runs the workbook stays: `what` is logged and refused.
  bool RefusedWhileSubmitting(const char* what) const;
  void PlaceSelectionLabel();
  void dxExcelActiveCellChanging(int row, int col);
  void dxExcelActiveSheetChanged(int sheet);
  void bt_clearClick();
  void ShowSelection(int row, int col);
  // Codes 121, 123 and 124: tax-source rows loaded into the sheet (bb_merge_env.cpp).
  bool LoadEnvNotice(base::NoticeCode code, const QString& text);
  // Pickers launched from a cell and their answers (bb_merge_pickers.cpp).
  void OpenPicker(const workbook::EditorRequest& request);
  void LaunchPicker(const workbook::EditorRequest& request, int sheet);
  void HandlePickerNotice(base::NoticeCode code, const QString& text);

  std::unique_ptr<workbook::ReportBook> book_;
  std::unique_ptr<workbook::Submission> submission_;
  QStackedWidget* RzPageControl1_;
  QWidget* tsExcel_;
  QWidget* RzPanel1_;
  QPushButton* bt_save_;
  QPushButton* bt_clear_;
  QPushButton* bt_del_;
  QPushButton* bt_temp_;
  QPushButton* bt_quick_;
  QLabel* lblExcelTitle_;
  QLabel* lbl_nr_;
  QLabel* lbl_ts_;
  SpreadsheetView* dxExcel_;
  QMenu* PopupMenu1_;
  QAction* N1_;
  CellEditors* editors_;
  bool events_attached_ = true;
  workbook::PickerTarget picker_target_;  // where the open picker's answer goes
  std::unique_ptr<workbook::CellRules> rules_;
};

}  // namespace mbtq::gui

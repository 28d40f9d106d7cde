// The five in-cell editors of the workbook window (edt_val, edt_text, cbb_list, dt_set,
// checkCBB_list): laid over the cell they were opened for, following it when the sheet
// scrolls, and writing their value into that cell through the core rules.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QObject>
#include <QStandardItemModel>
#include <QWidget>
#include <array>

#include "core/workbook/rules/editor_choice.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace mbtq::gui {

class CellEditors : public QObject {
  Q_OBJECT
 public:
  // The editors become children of `panel`, which also holds `view`.
  CellEditors(QWidget* panel, SpreadsheetView* view, workbook::ReportBook* book);

  // Opens the editor the request names over its cell; false when it names none.
  bool Open(const workbook::EditorRequest& request);
  // Finishes a pending text or number edit into its own cell, then hides every editor.
  void HideAll();
  // The editor open now, or null.
  QWidget* Current() const;
  const workbook::EditorRequest& Request() const { return request_; }

  QLineEdit* edt_val() const { return edt_val_; }
  QLineEdit* edt_text() const { return edt_text_; }
  QComboBox* cbb_list() const { return cbb_list_; }
  QWidget* dt_set() const { return dt_set_; }
  QDateEdit* dt_date() const { return dt_date_; }
  QCheckBox* dt_check() const { return dt_check_; }
  QComboBox* checkCBB_list() const { return checkCBB_list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<QWidget*, 5> Editors() const;
  void Place(QWidget* editor, int option_width);
  void Replace();
  void ShowEditor(QWidget* editor, int option_width);
  void edt_valExit();
  void edt_textExit();
  void cbb_listChange();
  void dt_setChange();
  void checkCBB_listPropertiesChange();
  void Finish();

  QWidget* panel_;
  SpreadsheetView* view_;
  workbook::ReportBook* book_;
  workbook::EditorRequest request_;
  QLineEdit* edt_val_;
  QLineEdit* edt_text_;
  QComboBox* cbb_list_;
  QWidget* dt_set_;
  QDateEdit* dt_date_;
  QCheckBox* dt_check_;
  QComboBox* checkCBB_list_;
  QStandardItemModel* check_model_;
  bool edited_ = false;
  bool filling_ = false;  // change events detached while an editor is filled
  bool finishing_ = false;
  int option_width_ = 0;
};

}  // namespace mbtq::gui

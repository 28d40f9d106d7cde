// The codes of window notices (WM_FORM_RESULT). 0 and 10 mean the same to every window; the
// others belong to the window that receives them, so one number can carry two names.
#pragma once

namespace mbtq::base {

enum class NoticeCode : int {
  kShowText = 0,               // show the text in a message box
  kUpdateEnded = 1,            // environment check: the update step ended ("close": end)
  kEnterpriseChanged = 2,      // main window: rebuild the menu for the new current enterprise
  kPeriodChosen = 2,           // collection window: the period of a new report
  kFolderChosen = 3,           // collection window: the folder of the report XML
  kClose = 10,                 // close the window
  kPickerAnswer = 11,          // workbook window: a cell picker's answer
  kDetailRows = 12,            // workbook window: the grid input dialog's rows
  kHostReturn = 16,            // hosting window: the embedded window went back
  kSourceRecords = 121,        // workbook window: tax-source records as a JSON array
  kRestoreWorkbook = 122,      // workbook window: the path of a workbook to restore
  kChosenSourcesMapped = 123,  // workbook window: rows mapped onto this period, in jsChosenSources
  kChosenSourcesLastMonth = 124,  // workbook window: last-month rows, in jsChosenSources
};

}  // namespace mbtq::base

// What the workbook window's quick-selection button opens: TfrmQuickSel with SetInfo and
// {quick, sbxmdm, sbbddm, basedir}, basedir being the template's own saved folder.
#pragma once

#include <string>

namespace mbtq::workbook {

class ReportBook;

inline constexpr char kQuickSelClass[] = "TfrmQuickSel";

// The parameter text SetInfo receives.
std::string QuickSelectionParm(const ReportBook& book);
// The launch JSON text of the modal opening ({"formname", "funname", "parm"}).
std::string QuickSelectionLaunch(const ReportBook& book);

}  // namespace mbtq::workbook

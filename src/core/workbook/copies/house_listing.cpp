/*
 * Saves the house listing to disk instead of uploading it. The clerk picks a path, the workbook is
 * written there as .xlsx, a write error is shown, and on success the clerk may have the written
 * file shown in its folder.
 */
#include "core/workbook/copies/house_listing.h"

#include <string>

#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/platform/desktop.h"
#include "core/sheet/xlsx/xlsx_writer.h"
#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

bool IsHouseListing(const ReportBook& book) { return book.kind() == TemplateKind::kHouseListing; }

bool SaveHouseListing(ReportBook& book) {
  // Without a loaded workbook no dialog is shown and nothing is written.
  if (book.Book() == nullptr) return false;
  base::FileDialogRequest request;
  request.filter = "*.xlsx|*.xlsx";
  request.initial = std::filesystem::path(book.sTemplateTitle());
  std::filesystem::path path = base::Ui().ChooseSaveFile(book.Owner(), request);
  if (path.empty()) return false;
  // "list" becomes "list.xlsx" and "list.txt" becomes "list.txt.xlsx", while "a.XLSX" is kept as
  // it is.
  if (!base::EqualsNoCase(path.extension().string(), ".xlsx")) path += ".xlsx";
  std::string error;
  if (!sheet::SaveXlsx(*book.Book(), path, &error)) {
    base::ShowMsg(book.Owner(), "Err:" + error);
    return false;
  }
  const std::string text = "已成功保存为 " + path.string() + "。\r\n是否打开对应文件夹？";
  if (base::ShowMsg(book.Owner(), text, base::MsgButtons::kYesNo, base::MsgIcon::kQuestion) ==
      base::MsgAnswer::kYes)
    platform::ShowInExplorer(path);
  return true;
}

}  // namespace mbtq::workbook

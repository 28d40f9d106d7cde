// Submitting the report workbook (上传至电子税务局): the checks, the clerk's confirmation, the
// submitted and cached copies, then the bureau's import service for functions with
// configuration rows or the upload of the saved file itself, and the bureau's page afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "core/workbook/book/report_book.h"

namespace mbtq::workbook {

// What the submission asks of the window around the book.
class SubmitView {
 public:
  virtual ~SubmitView() = default;
  virtual void HideEditors() = 0;
  // The button bar and the sheet: off for the whole submission.
  virtual void EnablePanel(bool enabled) = 0;
  virtual int ActiveSheet() const = 0;
  virtual void ActivateSheet(int sheet) = 0;
  // A failing check's cell: its sheet and the cell become active, the sheet gets the focus.
  virtual void ShowCell(int sheet, int row, int col) = 0;
  // The active cell selected again (its editor opens when it has one).
  virtual void SelectActiveCell() = 0;
};

// base + fwdz + ljdz; "" when ljdz is empty, and when the result would leave the bureau's
// scheme, host and port.
std::string FunctionPageUrl(std::string_view base, std::string_view fwdz, std::string_view ljdz);
// The message the entrusted-collection answer gives; "" when there is nothing to show.
// `accepted`: the transport's verdict (result 99).
std::string EntrustedAnswerText(const std::string& out_info, bool accepted);

class Submission {
 public:
  Submission(ReportBook& book, SubmitView* view);

  // bt_save: the whole flow. True only when the data were sent and accepted. A call while one
  // runs returns false at once.
  bool Submit();
  // The upload of the saved copy `path` just written (or the import of the request built
  // from the workbook).
  bool UploadWorkbook(const std::filesystem::path& path);
  // While true the window keeps its workbook: no new function, reset, restore or closing.
  bool Running() const { return running_; }

 private:
  bool Flow();
  bool ImportRequest(const std::filesystem::path& path);
  bool UploadFile(const std::filesystem::path& path);
  void OfferPage(const std::string& query);

  ReportBook& book_;
  SubmitView* view_;
  bool running_ = false;
};

}  // namespace mbtq::workbook

/*
 * Runs the submission of the report workbook. Submit blocks a second run, disables the view and
 * calls Flow. Flow runs the workbook checks, asks the clerk to confirm and saves the submitted
 * copy. It then either keeps a house listing or passes save.xlsx to UploadWorkbook, which imports
 * a JSON or XML request built from the workbook or uploads the file itself. After an accepted
 * send, OfferPage may open the bureau page built by FunctionPageUrl. Scope guards restore
 * running_, the panel and the wait message on every exit, thrown exceptions included.
 */
#include "core/workbook/submission/submission.h"

#include <exception>

#include "core/base/atomic_file.h"
#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/file_upload.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/services.h"
#include "core/bureau/settings.h"
#include "core/net/url_text.h"
#include "core/platform/desktop.h"
#include "core/workbook/book/book_context.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/copies/house_listing.h"
#include "core/workbook/request/filing_report.h"
#include "core/workbook/request/request_xml.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;

constexpr char kCrLf[] = "\r\n";
constexpr char kWaitText[] = "正在上传数据，请稍候...";
constexpr char kAccepted[] = "数据上传成功！是否前往页面查看？";
constexpr char kFailed[] = "数据上传失败！";
constexpr char kRaised[] = "数据上传出错！";
// The answer code after which EntrustedAnswerText reads the msgList and tsmsgList check lists
// instead of msg alone.
constexpr char kChecksFailed[] = "000999";

// Runs `on_exit` when the scope ends, however it ends.
template <typename F>
struct AtExit {
  explicit AtExit(F f) : f(std::move(f)) {}
  // The destructor also runs during exception unwinding, so the cleanup in Submit and
  // UploadWorkbook covers their catch paths too. Copying is deleted so the callable runs once.
  ~AtExit() { f(); }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;
  F f;
};

// Only the base URLs are compared, ignoring case; an empty `a` never matches, whatever `b` is.
bool SameBase(std::string_view a, std::string_view b) {
  return !a.empty() && base::EqualsNoCase(net::BaseUrlOf(a), net::BaseUrlOf(b));
}

// Returns the heading line followed by one line per array element, each ending in CRLF. String
// items are taken as text and other items as their JSON dump. Returns "" when the member is
// missing, is not an array or is empty, so an empty list adds no heading.
std::string ListText(const base::Json& answer, const char* member, const char* heading) {
  const base::Json* list = base::MemberOf(answer, member);
  if (list == nullptr || !list->is_array() || list->empty()) return {};
  std::string text = std::string(heading) + kCrLf;
  for (const base::Json& item : *list)
    text += (item.is_string() ? item.get<std::string>() : item.dump()) + kCrLf;
  return text;
}

// The cigarette return's request beside save.xlsx; nothing of it goes to the bureau.
bool SaveXmlRequest(const std::string& xml, const fs::path& file, std::string* error) {
  base::AtomicFile out(file);
  // Write runs only on an open file and Commit only after a good write; on any failure the
  // AtomicFile's error text is handed back.
  if (!out.ok() || !out.Write(xml) || !out.Commit()) {
    *error = out.error();
    return false;
  }
  return true;
}

}  // namespace

std::string FunctionPageUrl(std::string_view base, std::string_view fwdz, std::string_view ljdz) {
  if (ljdz.empty()) return {};
  const std::string url = std::string(base) + std::string(fwdz) + std::string(ljdz);
  // The menu's parts must not move the address to another host ("@host", "//host").
  const std::string rest = url.substr(std::min(url.size(), base.size()));
  if (!SameBase(url, base) || (!rest.empty() && rest.front() != '/') || rest.starts_with("//")) {
    base::LogError("页面地址不在电子税务局：" + url);
    return {};
  }
  return url;
}

// Non-JSON or non-object text counts as a failure and gets the raw answer appended. Any other code
// returns msg, falling back to the failure text only when msg is empty and the transport did not
// accept.
std::string EntrustedAnswerText(const std::string& out_info, bool accepted) {
  const base::Json answer = base::ParseOutsideJson(out_info);
  if (answer.is_discarded() || !answer.is_object())
    return std::string(kFailed) + kCrLf + out_info;  // a transport failure, not the bureau's
  const std::string msg = base::MemberText(answer, "msg");
  if (base::MemberText(answer, "code") != kChecksFailed) {
    if (!msg.empty() || accepted) return msg;
    return std::string(kFailed) + kCrLf + out_info;
  }
  std::string text = ListText(answer, "msgList", "以下是强制校验项") +
                     ListText(answer, "tsmsgList", "以下是建议校验项");
  text = base::Trim(text);
  // When both lists are empty after trimming, msg is used, or failing that the failure text with
  // the raw answer.
  if (text.empty()) text = msg.empty() ? std::string(kFailed) + kCrLf + out_info : msg;
  return text;
}

// view may be null; every use of view_ below is guarded, so the flow runs without a window too.
Submission::Submission(ReportBook& book, SubmitView* view) : book_(book), view_(view) {}

bool Submission::Submit() {
  if (running_) return false;
  running_ = true;
  // The guard is set up before any early return or throw, so the panel is re-enabled and running_
  // cleared on every path.
  AtExit done([this] {
    if (view_) view_->EnablePanel(true);
    running_ = false;
  });
  if (view_) {
    view_->HideEditors();
    view_->EnablePanel(false);
  }
  // Exceptions escaping Flow end here as a logged error, a message to the clerk and false.
  try {
    return Flow();
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    base::ShowMsg(book_.Owner(), std::string("系统内部异常！") + e.what());
    return false;
  }
}

bool Submission::Flow() {
  sheet::Workbook* book = book_.Book();
  if (book == nullptr) return false;
  // The starting sheet is reactivated once the checks pass; on failure the view shows the failing
  // cell instead.
  const int before = view_ ? view_->ActiveSheet() : book->active_sheet();
  const CheckResult result = CheckWorkbook(*book, BookFilingContext(book_));
  if (!result.ok) {
    // A negative result.sheet means there is no cell to show, so only the message appears.
    if (view_ && result.sheet >= 0) view_->ShowCell(result.sheet, result.row, result.col);
    base::ShowMsg(book_.Owner(), result.message);
    if (view_) view_->SelectActiveCell();
    return false;
  }
  if (view_) view_->ActivateSheet(before);
  // The checks' message goes with the confirmation question; No ends the flow before anything is
  // saved.
  if (!base::AskYesNo(book_.Owner(), result.message + kCrLf + "确认提交？")) return false;
  if (!book_.SaveSubmitted()) return false;  // its message is shown; nothing is sent
  // The house listing is kept where the clerk chooses, never uploaded.
  if (IsHouseListing(book_)) return SaveHouseListing(book_);
  // The copy just saved in the copies folder is what UploadWorkbook sends.
  return UploadWorkbook(book_.CopiesFolder() / "save.xlsx");
}

bool Submission::UploadWorkbook(const fs::path& path) {
  base::Ui().ShowWaitMsg(kWaitText);
  // Clears the wait message on every exit, including the exception path below.
  AtExit hide([] { base::Ui().ShowWaitMsg({}); });
  try {
    // An empty sPzSbxmdm selects the plain file upload; any other value selects the import of a
    // request built from the workbook.
    return book_.sPzSbxmdm().empty() ? UploadFile(path) : ImportRequest(path);
  } catch (const std::exception& e) {
    base::ReportError(e.what());
    base::ShowMsg(book_.Owner(), std::string(kRaised) + kCrLf + e.what());
    return false;
  }
}

bool Submission::ImportRequest(const fs::path& path) {
  sheet::Workbook* book = book_.Book();
  if (book == nullptr) return false;
  const FilingContext context = BookFilingContext(book_);
  const int active = view_ ? view_->ActiveSheet() : book->active_sheet();
  // Building the request may change sheets, so the active one is restored afterwards whatever the
  // outcome.
  const RequestResult request =
      BuildsXml(context) ? BuildXmlRequest(*book, context) : BuildJsonRequest(*book, context);
  if (view_) view_->ActivateSheet(active);
  if (!request.ok) {
    base::ShowMsg(book_.Owner(), request.message);
    return false;
  }
  // The XML request is only written as save.xml beside the saved copy. Both outcomes return false
  // because nothing reaches the bureau.
  if (BuildsXml(context)) {
    const fs::path xml = path.parent_path() / "save.xml";
    std::string error;
    if (!SaveXmlRequest(request.xml, xml, &error)) {
      base::ShowMsg(book_.Owner(), "Err:" + error);
      return false;
    }
    base::ShowMsg(book_.Owner(), "申报数据已保存为 " + xml.string() + "，未上传至电子税务局。");
    return false;
  }
  std::string error;
  // The JSON is compacted and sent with the book's sbxmdm and sbbddm; on failure the service's
  // error text is shown.
  const std::string body = base::CompactText(request.json);
  if (!bureau::UploadCollectedData(book_.sbxmdm(), book_.sbbddm(), body, &error)) {
    base::ShowMsg(book_.Owner(), error);
    return false;
  }
  // The import path opens the page with no query.
  OfferPage({});
  return true;
}

bool Submission::UploadFile(const fs::path& path) {
  const std::string sbxmdm = book_.sbxmdm();
  const std::string sbbddm = book_.sbbddm();
  // pzxh goes both to the upload and to the page query below.
  const std::string pzxh = bureau::GetMenuAttr("pzxh");
  const bureau::FileUploadResult sent = bureau::UploadFilingFile(sbxmdm, sbbddm, pzxh, path);
  if (!sent.logged_in) base::ReportError(sent.answer);
  // A session that is not logged in skips this branch and reaches the general failure message.
  // Entrusted items show their own answer text and never get the page offer.
  if (sent.logged_in && bureau::IsEntrustedItem(sbxmdm)) {
    const std::string text = EntrustedAnswerText(sent.answer, sent.accepted);
    if (!text.empty()) base::ShowMsg(book_.Owner(), text);
    return sent.accepted;
  }
  if (!sent.accepted) {
    base::ShowMsg(book_.Owner(), std::string(kFailed) + kCrLf + sent.answer);
    return false;
  }
  // Each query value is URL-encoded separately.
  OfferPage("?pzxh=" + net::UrlEncodeText(pzxh) + "&sbxmdm=" + net::UrlEncodeText(sbxmdm) +
            "&sbbddm=" + net::UrlEncodeText(sbbddm));
  return true;
}

void Submission::OfferPage(const std::string& query) {
  // Declining opens nothing, and so does an empty URL from FunctionPageUrl (empty ljdz or another
  // host).
  if (!base::AskYesNo(book_.Owner(), kAccepted)) return;
  const std::string page = FunctionPageUrl(bureau::BureauBaseUrl(), bureau::GetMenuAttr("fwdz"),
                                           bureau::GetMenuAttr("ljdz"));
  if (!page.empty()) platform::OpenInBrowser(page + query, false);
}

}  // namespace mbtq::workbook

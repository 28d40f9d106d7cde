/*
 * Drives one report-collection window. EnsureLoaded reads the schema document and the report
 * registry once. A report type's schema then builds an in-memory table, and rows move between that
 * table and the report's data file. After each load or save a snapshot of the stored rows is
 * taken, and HasChanges compares against it. Loading another report, deleting and closing all ask
 * before dropping changes. The registry is written after each add, save, export and delete, and
 * buttons_ follows the loaded report's state.
 */
#include "core/collect/collection.h"

#include <cstdlib>
#include <system_error>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/session.h"
#include "core/collect/invoice_grid.h"
#include "core/collect/report_xml.h"
#include "core/db/delimited_text.h"

namespace mbtq::collect {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInitFailed = "模块初始化出错！";
constexpr std::string_view kReportInitFailed = "报表初始化出错！";
constexpr std::string_view kPeriodExists = "已经存在 %s 属期的报表！";
constexpr std::string_view kAskDelete = "确定要删除 %s 的 %s 报表吗？";
constexpr std::string_view kAskDrop = "%s 的 %s 数据有变动，是否放弃修改？";
constexpr std::string_view kDeleteFailed = "删除报表数据文件出错：";
constexpr std::string_view kReadFailed = "报表数据读取出错，修改后不能保存：";
constexpr std::string_view kSaveFailed = "数据保存失败！";
constexpr std::string_view kSaved = "保存成功！";
constexpr std::string_view kSaveFirst = "请先保存数据！";
constexpr std::string_view kExportFailed = "报表数据导出出错！";
constexpr std::string_view kExported = "数据已导出，导出文件为：";
constexpr std::string_view kNoFolder = "无法创建目录 “%s”，请重新设置！";

// Every %s receives the same value.
std::string Fill(std::string_view format, std::string_view a) {
  return base::ReplaceAll(format, "%s", a);
}

// "%s ... %s" with two values, in order.
std::string Fill2(std::string_view format, std::string_view a, std::string_view b) {
  std::string text(format);
  const size_t first = text.find("%s");
  // A format without %s comes back unchanged; with a single %s, only a is used.
  if (first == std::string::npos) return text;
  text.replace(first, 2, a);
  // The second search starts after the inserted a, so a %s inside a is not replaced:
  // Fill2("%s/%s", "x%s", "y") gives "x%s/y".
  const size_t second = text.find("%s", first + a.size());
  if (second != std::string::npos) text.replace(second, 2, b);
  return text;
}

bool Editing(const db::MemTable& table) {
  // A row in edit or insert counts as unsaved work even when the snapshot still matches.
  return table.State() == db::TableState::kEdit || table.State() == db::TableState::kInsert;
}

}  // namespace

// Any status other than kStatusExported shows the changed image.
int ReportImage(std::string_view status) {
  return status == kStatusExported ? kReportExported : kReportChanged;
}

Collection::Collection(fs::path app_dir, fs::path saved_dir, base::WindowRef owner,
                       db::MessageGridPort* grid, base::Clock clock)
    : app_dir_(std::move(app_dir)),
      saved_dir_(std::move(saved_dir)),
      owner_(owner),
      grid_(grid),
      clock_(std::move(clock)) {}

Collection::~Collection() = default;

bool Collection::EnsureLoaded() {
  // loaded_ is set only after success, so a failed load is tried again on the next call.
  if (loaded_) return true;
  schema_document_ = base::Json::object();
  registry_ = ReportRegistry{};
  std::string error;
  std::error_code ec;
  bool ok = LoadSchemaDocument(SchemaDocumentPath(app_dir_), &schema_document_, &error);
  if (ok) {
    // Errors from create_directories are dropped; the is_directory check alone decides.
    fs::create_directories(CollectDir(saved_dir_), ec);
    if (!fs::is_directory(CollectDir(saved_dir_), ec)) {
      ok = false;
      error = "无法创建目录 " + CollectDir(saved_dir_).string();
    }
  }
  // The schema document is emptied again, and loaded_ stays false.
  if (!ok) {
    schema_document_ = base::Json::object();
    base::ShowMsg(owner_, std::string(kInitFailed) + error);
    return false;
  }
  types_ = ReportTypesOf(schema_document_);
  std::string registry_error;
  // A failed registry load does not stop the window. The warning shows the load error with any
  // save error appended on a new line.
  if (!registry_.Load(RegistryPath(saved_dir_), &registry_error, clock_)) {
    // The clerk's reports come back from their data files instead of vanishing.
    std::vector<std::string> codes;
    for (const ReportType& type : types_) codes.push_back(type.code);
    registry_.AddFromDataFiles(CollectDir(saved_dir_) / "Data", codes);
    std::string save_error;
    if (!registry_.Save(&save_error)) registry_error += "\n" + save_error;
    base::ShowMsg(owner_, registry_error, base::MsgButtons::kOk, base::MsgIcon::kWarning);
  }
  loaded_ = true;
  return true;
}

std::vector<ReportRecord> Collection::Reports(std::string_view code) const {
  return registry_.Records(code);
}

std::string Collection::TypeName(std::string_view code) const {
  for (const ReportType& type : types_) {
    if (type.code == code) return type.name;
  }
  return {};
}

int Collection::TypeImage(std::string_view code) const {
  return registry_.Records(code).empty() ? kTypeWithoutReports : kTypeWithReports;
}

void Collection::NodeClicked() {
  buttons_.btn_new = true;
  buttons_.btn_del = buttons_.btn_print = buttons_.btn_out = false;
}

bool Collection::AskDropChanges() {
  // Nothing loaded, or nothing changed, needs no question.
  if (!current_.Loaded() || !HasChanges()) return true;
  return base::AskYesNo(owner_, Fill2(kAskDrop, current_.type_name, current_.period));
}

bool Collection::LoadReport(std::string_view code, std::string_view period) {
  // NodeClicked first resets the buttons to the type-node state, so an empty code leaves only
  // btn_new on.
  NodeClicked();
  if (code.empty()) return false;
  buttons_.btn_del = buttons_.btn_print = buttons_.btn_out = true;
  if (!AskDropChanges()) return false;
  // Cancel drops a pending edit before the table is rebuilt.
  table_.Cancel();
  // TypeName gives "" for a code missing from types_.
  current_ = {std::string(code), std::string(period), TypeName(code)};
  std::string error;
  bool ok = BuildTable(code);
  if (ok) ok = LoadRows(&error);
  // load_failed_ makes SaveReport refuse, so a partly read file is not written back. The report
  // still counts as loaded, and LoadReport returns true.
  load_failed_ = !ok;
  if (!ok) {
    base::LogException(base::ErrorReport(error));
    base::ShowMsg(owner_, std::string(kReadFailed) + error, base::MsgButtons::kOk,
                  base::MsgIcon::kWarning);
  }
  buttons_.btn_addrow = buttons_.btn_delrow = has_schema_;
  buttons_.btn_save = has_schema_ && !load_failed_;
  return true;
}

bool Collection::BuildTable(std::string_view code) {
  // The before-post check is detached before the fields are torn down, and LoadRows attaches it
  // again.
  table_.SetBeforePost({});
  table_.Close();
  table_.ClearFields();
  schema_ = db::GridSchema{};
  has_schema_ = false;
  const std::optional<std::string> text = SchemaEntryText(schema_document_, code);
  // A type without a schema entry, or with one that fails to parse, gets a table with no fields
  // and has_schema_ false, which turns the row and save buttons off. BuildTable returns true in
  // both cases.
  if (text) {
    std::string error;
    if (!ParseInvoiceSchema(*text, &schema_, &error)) {
      base::LogException(base::ErrorReport(error));
      schema_ = db::GridSchema{};
    } else {
      has_schema_ = true;
    }
  }
  for (const db::FieldDef& def : schema_.fields) table_.AddField(def);
  table_.Open();
  return true;
}

bool Collection::LoadRows(std::string* error) {
  table_.SetBeforePost({});
  const fs::path path = DataFilePath(saved_dir_, current_.code, current_.period);
  bool ok = true;
  std::error_code ec;
  table_.DisableControls();
  table_.EmptyTable();
  // A missing data file means an empty report; the table is emptied either way.
  if (fs::exists(path, ec)) ok = db::LoadDelimitedText(table_, path, error);
  table_.First();
  table_.EnableControls();
  // CheckRow is attached only after loading, so the rows read from the file are not checked.
  table_.SetBeforePost([this](db::MemTable& table) { return CheckRow(table); });
  // The snapshot is taken even when reading failed, so the partial rows count as unchanged.
  saved_snapshot_ = Snapshot();
  return ok;
}

bool Collection::CheckRow(db::MemTable& table) {
  const RowFault fault = CheckInvoiceRow(table, current_.period);
  if (fault.ok()) return true;
  base::ShowMsg(owner_, fault.message);
  // The field named by the fault is focused only when a grid port was given.
  if (!fault.focus.empty() && grid_) grid_->FocusField(fault.focus);
  return false;
}

std::string Collection::Snapshot() const {
  std::string text;
  const std::vector<db::FieldDef>& defs = table_.Fields();
  for (int row = 0; row < table_.StoredCount(); ++row) {
    const db::Row& values = table_.StoredAt(row);
    for (size_t f = 0; f < defs.size(); ++f) {
      // Only stored rows are compared. A null cell gets its own marker, so it differs from an
      // empty text, and separate markers end each field and each row.
      text += db::IsNull(values[f]) ? "\x1d" : db::MemTable::CellText(defs[f], values[f]);
      text += '\x1f';
    }
    text += '\x1e';
  }
  return text;
}

bool Collection::HasChanges() const {
  if (!current_.Loaded()) return false;
  return Editing(table_) || Snapshot() != saved_snapshot_;
}

bool Collection::WriteRegistry(std::string* error) { return registry_.Save(error); }

void Collection::SaveRegistry() {
  if (!loaded_) return;
  std::string error;
  if (!WriteRegistry(&error)) base::LogException(base::ErrorReport(error));
}

bool Collection::AddReport(std::string_view code, std::string_view period) {
  if (registry_.Has(code, period)) {
    base::ShowMsg(owner_, Fill(kPeriodExists, period));
    return false;
  }
  // The new report enters with today's date and the changed status. It is removed again when the
  // registry cannot be written, so memory and file agree.
  registry_.Add(code, {std::string(period), base::TodayText(clock_), std::string(kStatusChanged)});
  std::string error;
  if (!WriteRegistry(&error)) {
    registry_.Remove(code, period);
    base::ShowMsg(owner_, std::string(kReportInitFailed) + error);
    return false;
  }
  return true;
}

void Collection::Unload() {
  table_.SetBeforePost({});
  table_.Cancel();
  table_.Close();
  table_.ClearFields();
  schema_ = db::GridSchema{};
  has_schema_ = false;
  load_failed_ = false;
  current_ = {};
  saved_snapshot_.clear();
  buttons_.btn_addrow = buttons_.btn_delrow = buttons_.btn_save = false;
}

bool Collection::DeleteReport(std::string_view code, std::string_view period) {
  if (!base::AskYesNo(owner_, Fill2(kAskDelete, TypeName(code), period))) return false;
  // Changes of the report being deleted go with it; those of another one are asked about.
  const bool loaded_one = current_.code == code && current_.period == period;
  if (!loaded_one && !AskDropChanges()) return false;
  std::error_code ec;
  // Removing a data file that does not exist sets no error, so a report without data is still
  // deleted.
  fs::remove(DataFilePath(saved_dir_, code, period), ec);
  if (ec) {
    base::ShowMsg(owner_, std::string(kDeleteFailed) + ec.message(), base::MsgButtons::kOk,
                  base::MsgIcon::kError);
    return false;
  }
  registry_.Remove(code, period);
  std::string error;
  if (!WriteRegistry(&error)) base::LogException(base::ErrorReport(error));
  // The window is left with no report loaded, whichever report was shown before.
  Unload();
  return true;
}

bool Collection::SaveReport() {
  if (!current_.Loaded() || !has_schema_ || load_failed_) return false;
  std::string error;
  // A pending edit that cannot be brought to browse mode stops the save, with no message here.
  if (!table_.CheckBrowseMode(&error)) return false;
  table_.ClearRowFilter();
  // The cursor is bookmarked and moved to the first row before writing, and the bookmark brings it
  // back afterwards on both outcomes.
  const db::MemTable::Bookmark here = table_.GetBookmark();
  table_.DisableControls();
  table_.First();
  const fs::path path = DataFilePath(saved_dir_, current_.code, current_.period);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  bool ok = fs::is_directory(path.parent_path(), ec);
  if (!ok) {
    // ec can be clear when the path exists but is not a directory, hence the fixed text.
    error = ec ? ec.message() : std::string("无法创建目录");
  } else {
    ok = db::SaveDelimitedText(table_, path, &error);
  }
  if (here) table_.GotoBookmark(here);
  table_.EnableControls();
  if (!ok) {
    base::ShowMsg(owner_, std::string(kSaveFailed) + error, base::MsgButtons::kOk,
                  base::MsgIcon::kError);
    return false;
  }
  // The snapshot and registry change only after a successful write; a registry error is logged,
  // not shown.
  saved_snapshot_ = Snapshot();
  registry_.Update(current_.code, current_.period, kStatusChanged, base::TodayText(clock_));
  if (!WriteRegistry(&error)) base::LogException(base::ErrorReport(error));
  base::ShowMsg(owner_, kSaved);
  return true;
}

bool Collection::ExportAllowed() {
  // Only a row still in edit or insert blocks export; posted rows that are not saved do not.
  if (!Editing(table_)) return true;
  base::ShowMsg(owner_, kSaveFirst);
  return false;
}

bool Collection::ExportReport(const fs::path& folder) {
  if (!current_.Loaded()) return false;
  const bureau::TRNsrxx& enterprise = bureau::Session().Enterprise();
  const ReportXmlInput input{
      current_.code,    current_.type_name,      current_.period, enterprise.shxydm,
      enterprise.nsrmc, base::TodayText(clock_), &table_};
  ReportXmlFiles files;
  std::string error;
  if (!WriteReportXml(folder, input, &files, &error)) {
    base::ShowMsg(owner_, std::string(kExportFailed) + error, base::MsgButtons::kOk,
                  base::MsgIcon::kError);
    return false;
  }
  // The status becomes exported while the registry date stays as it was.
  registry_.Update(current_.code, current_.period, kStatusExported);
  if (!WriteRegistry(&error)) base::LogException(base::ErrorReport(error));
  base::ShowMsg(owner_,
                std::string(kExported) + "\n" + files.data.string() + "\n" + files.check.string());
  return true;
}

bool Collection::CloseQuery() {
  if (!HasChanges()) return true;
  if (!base::AskYesNo(owner_, Fill2(kAskDrop, current_.type_name, current_.period))) {
    return false;
  }
  // The editing state must be read before Cancel ends it; only an edit that was cancelled steps
  // the cursor back.
  const bool was_editing = Editing(table_);
  table_.Cancel();
  if (was_editing) table_.Prior();
  if (HasChanges()) {
    // Posted rows the clerk gave up: the table shows the file again.
    std::string error;
    // Reloading replaces the posted rows with the file's contents and resets the snapshot.
    load_failed_ = !LoadRows(&error);
    buttons_.btn_save = has_schema_ && !load_failed_;
  }
  return true;
}

std::string Collection::InfoText() const {
  if (!current_.Loaded()) return {};
  return current_.type_name + " " + current_.period;
}

std::vector<std::pair<std::string, std::string>> Collection::PrintSubstitutions() const {
  const bureau::TRNsrxx& enterprise = bureau::Session().Enterprise();
  // %[nsrsbh] is filled with the enterprise's shxydm, as in ExportReport.
  return {{"%[sjlb]", current_.type_name},
          {"%[nsrsbh]", enterprise.shxydm},
          {"%[nsrmc]", enterprise.nsrmc},
          {"%[sssq]", current_.period}};
}

std::string DefaultExportFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the current directory.
  const fs::path base = home && *home ? fs::path(home) : fs::current_path();
  const std::u8string folder = (base / fs::path(u8"税务数据采集")).u8string();
  // The UTF-8 bytes are copied as they are, so the returned text is UTF-8.
  return std::string(folder.begin(), folder.end());
}

bool PrepareExportFolder(std::string_view typed, base::WindowRef owner) {
  std::string folder(typed);
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  std::error_code ec;
  // The typed text is taken as UTF-8 when it is turned into a path.
  const fs::path path(std::u8string(folder.begin(), folder.end()));
  if (!folder.empty()) fs::create_directories(path, ec);
  // An empty entry fails with the message naming an empty folder.
  if (!folder.empty() && fs::is_directory(path, ec)) return true;
  base::ShowMsg(owner, Fill(kNoFolder, folder));
  return false;
}

}  // namespace mbtq::collect

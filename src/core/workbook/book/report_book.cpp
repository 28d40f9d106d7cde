/*
 * Holds the report window's working state for one filing function and loads its template workbook.
 * SetInfo drives the whole setup: it clears the previous state, picks the function from the
 * filter's codes, expands and opens up to three code queries and the configuration rows, opens the
 * template file through OpenFile, and prefills it. OpenFile always goes through the view's
 * BeginOpen/EndOpen pair and replaces the held workbook only when loading succeeds. The
 * ExcelSet.json entry for the template is loaded once and then read through jsTemplate for
 * per-sheet settings such as DataFirstRow.
 */
#include "core/workbook/book/report_book.h"

#include <exception>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/env_rows.h"
#include "core/bureau/field_utils.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/services.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "core/bureau/stamp_items.h"
#include "core/db/database.h"
#include "core/db/operations.h"
#include "core/sheet/formula/calc_engine.h"
#include "core/sheet/xlsx/xlsx_reader.h"
#include "core/workbook/address/cell_values.h"
#include "core/workbook/address/code_queries.h"
#include "core/workbook/copies/saved_copies.h"
#include "core/workbook/registry/column_titles.h"
#include "core/workbook/registry/template_config.h"

namespace mbtq::workbook {
namespace {

using base::Json;

std::string HotlineEnd() { return "请联系客服热线" + std::string(base::kHotline) + "！"; }

// Puts the hotline sentence before a line break and the loader's own error text, so the clerk sees
// the advice first and the details below it.
std::string ConfigError(std::string_view error) {
  return std::string("系统异常，无法获取数据选择项，") + HotlineEnd() + "\r\n" + std::string(error);
}

// The workbook and its formula engine live and die together; the engine goes first.
struct LoadedBook {
  // Declared before the engine, so by plain member order the engine is also destroyed first; the
  // destructor makes that order explicit.
  std::unique_ptr<sheet::Workbook> book;
  std::unique_ptr<sheet::Calculator> engine;
  ~LoadedBook() { engine.reset(); }
};

// Uses the aliasing shared_ptr constructor: the pointer points at the workbook but owns the whole
// holder. Every copy of the returned pointer therefore keeps the engine alive too.
std::shared_ptr<sheet::Workbook> WithEngine(std::unique_ptr<sheet::Workbook> book) {
  auto holder = std::make_shared<LoadedBook>();
  holder->book = std::move(book);
  holder->engine = sheet::MakeCalculator(*holder->book);
  return std::shared_ptr<sheet::Workbook>(holder, holder->book.get());
}

// Maps slots 0, 1 and 2 of code_sql_ to their datasets; any slot above 1 gets the third dataset.
db::Dataset* CodeDataset(size_t slot) {
  return slot == 0 ? db::qryCodeA() : slot == 1 ? db::qryCodeB() : db::qryCodeC();
}

}  // namespace

ReportBook::ReportBook(ReportView* view, base::WindowRef owner)
    : view_(view),
      owner_(owner),
      lookup_(std::make_unique<db::Dataset>("qryLookup", db::MainConnection())) {}

ReportBook::~ReportBook() = default;

// Keyed by template title. The related-party report reads 关联业务往来.json instead of ExcelSet.json.
// The static empty object lets callers keep the returned reference when the title has no entry or
// the entry is not an object.
const Json& ReportBook::jsTemplate() const {
  static const Json kEmpty = Json::object();
  const Json& set = kind_ == TemplateKind::kRelatedParty ? related_party_ : jsTemplateSet_;
  const Json* entry = base::MemberOf(set, sTemplateTitle_);
  return entry && entry->is_object() ? *entry : kEmpty;
}

std::string_view ReportBook::SaveCaption() const { return workbook::SaveCaption(sTemplateTitle_); }

bool ReportBook::QuickVisible() const { return function_ && !function_->quick_caption.empty(); }

std::string_view ReportBook::QuickCaption() const {
  return function_ ? function_->quick_caption : std::string_view();
}

void ReportBook::Fail(std::string_view text) { base::ShowMsg(owner_, text); }

// Runs at the start of each SetInfo. It leaves sssq_q_ and sssq_z_ alone, because SetInfo sets
// them again right after, and it does not touch the JSON loaded by LoadTemplateSet or FetchExtras.
void ReportBook::ClearState() {
  if (view_) view_->HideEditors();
  function_ = nullptr;
  sbxmdm_.clear();
  sbbddm_.clear();
  sTemplateTitle_.clear();
  kind_ = TemplateKind::kNone;
  sTemplateFile_.clear();
  sPzSbxmdm_.clear();
  sPzSbbddm_.clear();
  stamp_items_.clear();
  period_text_.clear();
  code_sql_ = {};
  code_sql_error_.clear();
  if (auto* shared = bureau::Session().Shared(); shared && shared->slColumnMap)
    shared->slColumnMap->clear();
  bureau::Session().SetMenuAttrs({});
}

// Needs sssq_q_ and sssq_z_ set beforehand, because they go into the query values. A null function
// returns true with an empty title; SetInfo then shows its "being completed" message.
bool ReportBook::ChooseFunction() {
  function_ = FindFilingFunction(sbxmdm_, sbbddm_);
  if (function_ == nullptr) return true;
  kind_ = function_->kind;
  sTemplateTitle_ = std::string(function_->title());
  // Without a file name sTemplateFile_ stays empty, so SetInfo's regular-file check reports the
  // template as missing.
  if (!function_->file().empty())
    sTemplateFile_ = bureau::AppDir() / "template" / std::string(function_->file());
  sPzSbxmdm_ = std::string(function_->cfg_sbxmdm);
  sPzSbbddm_ = std::string(function_->cfg_sbbddm);
  if (auto* shared = bureau::Session().Shared(); shared && shared->slColumnMap)
    *shared->slColumnMap = base::SplitText(function_->column_map(), ";");
  auto* shared = bureau::Session().Shared();
  base::MacroEngine local;
  // Uses the session's shared macro engine when there is one, and otherwise a throwaway local
  // engine for this call only.
  base::MacroEngine& macros = shared && shared->MacroEngine ? *shared->MacroEngine : local;
  const bureau::TRNsrxx& enterprise = bureau::Session().Enterprise();
  const CodeQueryValues values{enterprise.swjgdm, enterprise.djxh, sssq_q_, sssq_z_, base::Today()};
  // Expands every slot, even after an error. Only the first error is kept, and it is reported
  // later by OpenCodeQueries instead of here.
  for (size_t slot = 0; slot < code_sql_.size(); ++slot) {
    std::string error;
    if (!ExpandCodeQuery(function_->queries[slot], values, &macros, &code_sql_[slot], &error) &&
        code_sql_error_.empty())
      code_sql_error_ = error;
  }
  return FetchExtras();
}

// Only a failed environment or entrusted-item fetch returns false. A broken configuration file is
// reported twice, to the error log and to the clerk, but setup still goes on with true. Other load
// results pass silently.
bool ReportBook::FetchExtras() {
  std::string error;
  switch (function_->extra) {
    case FunctionExtra::kNone:
    case FunctionExtra::kRelatedParty:
      break;
    case FunctionExtra::kEnvSources:
    case FunctionExtra::kEntrustedItems: {
      const bool env = function_->extra == FunctionExtra::kEnvSources;
      base::Ui().ShowWaitMsg(env ? "正在获取环境税源信息，请稍候..."
                                 : "正在获取企业可代征信息，请稍候...");
      const bool ok =
          env ? bureau::FetchEnvTaxSources(&error) : bureau::FetchEntrustedItems(&error);
      // Clears the wait message before the result is checked, so it is gone whether the fetch
      // worked or not.
      base::Ui().ShowWaitMsg({});
      if (!ok) {
        Fail(error);
        return false;
      }
      break;
    }
    case FunctionExtra::kStampItems:
      stamp_items_ = bureau::BuildStampItems("yhslfsycj");
      break;
  }
  // valself.json serves every template's fallback lists; the related-party report also has
  // its own configuration file.
  const auto load = [&](const char* name, Json* into) {
    if (LoadConfigJson(bureau::AppDir() / name, into, &error) == ConfigLoad::kBroken) {
      base::ReportError(ConfigError(error));
      Fail(ConfigError(error));
    }
  };
  load("valself.json", &valself_);
  if (function_->extra == FunctionExtra::kRelatedParty) load("关联业务往来.json", &related_party_);
  return true;
}

// A slot whose query kind is kNone has its dataset closed, so nothing from the previous function
// remains. Any expansion error fails at the first slot that has a query. The message numbers slots
// 1 to 3, which is why OpenConfigRows uses 3 for its own failure.
bool ReportBook::OpenCodeQueries() {
  for (size_t slot = 0; slot < code_sql_.size(); ++slot) {
    db::Dataset* dataset = CodeDataset(slot);
    if (dataset == nullptr) continue;
    if (function_->queries[slot] == CodeQuery::kNone) {
      dataset->Close();
      continue;
    }
    if (!code_sql_error_.empty() ||
        !db::ReopenQuery(dataset, code_sql_[slot].sql, code_sql_[slot].params)) {
      if (!code_sql_error_.empty()) base::ReportError(code_sql_error_);
      Fail("数据初始出错" + std::to_string(slot + 1) + "，系统内部异常，" + HotlineEnd() + "\r\n" +
           sTemplateTitle_);
      return false;
    }
  }
  return true;
}

bool ReportBook::OpenConfigRows() {
  db::Dataset* config = db::qryPzConfig();
  if (config == nullptr) return true;
  // Functions without a configuration code close the configuration dataset rather than leaving the
  // old rows open.
  if (sPzSbxmdm_.empty()) {
    config->Close();
    return true;
  }
  const base::ExpandedSql sql = ConfigRowsSql(sPzSbxmdm_, sPzSbbddm_);
  if (db::ReopenQuery(config, sql.sql, sql.params)) return true;
  Fail(std::string("数据初始出错3，系统内部异常，") + HotlineEnd() + "\r\n" + sTemplateTitle_);
  return false;
}

// The order matters. The period goes in before ChooseFunction so the code queries can use it. The
// template must open before the datasets are reopened, and prefill comes last, once the datasets
// and period text are ready. Each failure shows its own message and returns false.
bool ReportBook::SetInfo(std::string_view sFilter) {
  ClearState();
  const Json filter = base::ParseOutsideJson(sFilter);
  if (filter.is_discarded() || !filter.is_object()) {
    Fail(std::string("无法加载对应功能，系统内部异常，") + HotlineEnd());
    return false;
  }
  sbxmdm_ = base::MemberText(filter, "sbxmdm");
  sbbddm_ = base::MemberText(filter, "sbbddm");
  sssq_q_ = bureau::GetMenuAttr("sssq_q");
  sssq_z_ = bureau::GetMenuAttr("sssq_z");
  if (!ChooseFunction()) return false;
  if (auto* shared = bureau::Session().Shared()) shared->jsDetailCache = Json::object();
  if (sTemplateTitle_.empty()) {
    Fail("该功能正在完善中...");
    return false;
  }
  // Uses the error_code overload so a path that cannot be checked counts as missing instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sTemplateFile_, ec)) {
    Fail(std::string("功能模板缺失，") + HotlineEnd() + "\r\n" + sTemplateTitle_);
    return false;
  }
  std::string error;
  if (!OpenFile(sTemplateFile_, &error)) {
    Fail(std::string("功能模板无法打开，") + HotlineEnd() + "\r\n" + sTemplateTitle_ + "\r\n" +
         error);
    return false;
  }
  if (!OpenCodeQueries() || !OpenConfigRows()) return false;
  if (!sssq_q_.empty()) period_text_ = "所属时期：" + sssq_q_ + " - " + sssq_z_;
  bureau::BuildEnvTaxSourceRows({sbxmdm_, sbbddm_});
  Prefill();
  return true;
}

// Loads ExcelSet.json once per object. After a broken load the flag stays false, so the next
// OpenFile tries the file again.
bool ReportBook::LoadTemplateSet(std::string* error) {
  if (template_set_loaded_) return true;
  if (LoadConfigJson(bureau::AppDir() / "ExcelSet.json", &jsTemplateSet_, error) ==
      ConfigLoad::kBroken)
    return false;
  template_set_loaded_ = true;
  return true;
}

// Writes the period start and end into the first sheet, then clears the formulas in the two amount
// columns from row 7 down to RowLimit. Both steps run inside one batch. The detail cache is loaded
// after EndBatch, so it reads the sheet with the edits applied.
void ReportBook::PrepareStampSheet(sheet::Workbook& book) {
  if (book.SheetCount() == 0) return;
  sheet::Sheet& first = book.GetSheet(0);
  book.BeginBatch();
  first.SetText(2, 1, sssq_q_);
  first.SetText(2, 3, sssq_z_);
  for (const char* title : {kColSettlementAmount, kColCounterpartyAmount}) {
    const int col = ColumnIndexOf(title);
    if (col < 0) continue;
    // Only stored cells can hold a formula: collect them, then clear.
    std::vector<int> rows;
    first.ForEachCellIn(sheet::Range{7, col, RowLimit(), col},
                        [&](int row, int, const sheet::Cell& cell) {
                          if (cell.HasFormula()) rows.push_back(row);
                        });
    for (int row : rows) first.ClearCell(row, col);
  }
  book.EndBatch();
  LoadDetailCache(book, DetailSheetsOf(*this), &SharedDetailCache());
}

// opening_ guards against re-entry, for example a view event arriving during BeginOpen. The
// returned text "正在加载" is what Reset uses to stay quiet.
bool ReportBook::OpenFile(const std::filesystem::path& file, std::string* error) {
  if (opening_) {
    *error = "正在加载";
    return false;
  }
  opening_ = true;
  if (view_) view_->BeginOpen();
  base::Ui().ShowWaitMsg("正在加载，请稍候...");
  bool ok = false;
  try {
    std::unique_ptr<sheet::Workbook> loaded = sheet::LoadXlsx(file, error);
    if (loaded && LoadTemplateSet(error)) {
      iActiveRow = -1;
      // Turns protection on for every sheet and keeps each sheet's other protection settings, so
      // locked cells refuse edits through WriteCell.
      for (int i = 0; i < loaded->SheetCount(); ++i) {
        sheet::Sheet& s = loaded->GetSheet(i);
        sheet::SheetProtection protection = s.protection();
        protection.enabled = true;
        s.SetProtection(protection);
      }
      if (kind_ == TemplateKind::kStamp) PrepareStampSheet(*loaded);
      // Hides the hidden-code column only on the active sheet.
      if (const int hidden = ColumnIndexOf(kColHidden); hidden >= 0 && loaded->SheetCount() > 0)
        loaded->GetSheet(loaded->active_sheet()).SetColumnHidden(hidden, hidden, true);
      // book_ is replaced only here, as the last step, so a failed or throwing load keeps the
      // workbook that was open before. In that case the view still gets EndOpen(nullptr).
      book_ = WithEngine(std::move(loaded));
      ok = true;
    }
  } catch (const std::exception& e) {
    *error = e.what();
    base::ReportError(std::string("系统异常：") + e.what());
  }
  if (view_) view_->EndOpen(ok ? book_ : nullptr);
  base::Ui().ShowWaitMsg({});
  opening_ = false;
  return ok;
}

// Does nothing when no template was chosen. Errors are shown except an empty one and the busy text
// from OpenFile.
bool ReportBook::Reset() {
  if (sTemplateFile_.empty()) return false;
  std::string error;
  if (!OpenFile(sTemplateFile_, &error)) {
    if (!error.empty() && error != "正在加载") Fail(error);
    return false;
  }
  Prefill();
  return true;
}

// Rebinds the dataset to whatever main connection is current before each use, so a reconnection
// between calls is picked up.
db::Dataset& ReportBook::qryLookup() {
  if (lookup_->GetConnection() != db::MainConnection())
    lookup_->SetConnection(db::MainConnection());
  return *lookup_;
}

// A value that is not an integer, or is below 1, falls back just like a missing entry. For
// example, DataFirstRow 0 with fallback 2 gives 2.
int ReportBook::DataFirstRow(std::string_view sheet, int fallback) const {
  const Json* value = SheetMember(jsTemplate(), "DataFirstRow", sheet);
  int row = fallback;
  if (value == nullptr || !ConfigInt(*value, &row) || row < 1) return fallback;
  return row;
}

// The context holds pointers into this object and into the session's shared data, so it is only
// valid while both live. bureau_answer stays null when the session has no shared objects.
ListContext ReportBook::ListContextFor(const sheet::Sheet& sheet, int row) {
  ListContext context;
  context.kind = kind_;
  context.sbxmdm = sbxmdm_;
  context.sheet = &sheet;
  context.row = row;
  context.authorities = bureau::Session().OrgChain();
  context.stamp_items = stamp_items_;
  if (auto* shared = bureau::Session().Shared()) context.bureau_answer = &shared->jsBureauAnswer;
  context.code_a = db::qryCodeA();
  context.code_b = db::qryCodeB();
  context.valself = &valself_;
  context.lookup = &qryLookup();
  return context;
}

std::filesystem::path ReportBook::CopiesFolder() const {
  return workbook::CopiesFolder(bureau::Session().SavedDir(), sTemplateTitle_, sssq_q_, sssq_z_);
}

bool ReportBook::SaveCached(bool report) {
  if (!book_) return false;
  std::string error;
  if (!SaveCachedCopy(*book_, CopiesFolder(), clock_, nullptr, &error)) {
    Fail("Err:" + error);
    return false;
  }
  if (report) base::ShowMsg(owner_, "已保存为缓存数据！");
  return true;
}

bool ReportBook::SaveSubmitted() {
  if (!book_) return false;
  std::string error;
  if (SaveSubmittedCopy(*book_, CopiesFolder(), clock_, &error)) return true;
  Fail("Err:" + error);
  return false;
}

// Row and column are passed to the sheet unchecked; only the sheet index is checked here. An empty
// value clears the cell rather than storing an empty value. A locked cell is refused only while
// its sheet is protected.
bool ReportBook::WriteCell(int sheet_index, int row, int col, const sheet::CellValue& value) {
  if (!book_ || sheet_index < 0 || sheet_index >= book_->SheetCount()) return false;
  sheet::Sheet& s = book_->GetSheet(sheet_index);
  if (s.IsProtected() && s.IsLocked(row, col)) return false;
  if (value.type == sheet::CellType::kEmpty) {
    s.ClearCell(row, col);
  } else {
    s.SetValue(row, col, value);
  }
  return true;
}

DetailSheets DetailSheetsOf(const ReportBook& book) {
  DetailSheets sheets;
  sheets.settlement_first_row = book.DataFirstRow(kSettlementSheet, 2);
  sheets.counterparty_first_row = book.DataFirstRow(kCounterpartySheet, 2);
  return sheets;
}

}  // namespace mbtq::workbook

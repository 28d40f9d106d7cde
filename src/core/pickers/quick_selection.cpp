/*
 * Backs the quick selection window, which has three tabs: cached drafts, submitted copies and, for
 * hbssycj only, tax sources. SetInfo must come first, because it stores the filter, the period
 * from the menu attributes and the filtered sources that every later call reads. PageInit fills a
 * tab lazily and marks it in the loaded_ bit mask until Shown or Closed resets the mask. Source
 * rows keep an index into sources_ and are reordered by the session's sort. Confirm turns the
 * tab's selection into a QuickAnswer, or shows a message and returns none.
 */
#include "core/pickers/quick_selection.h"

#include <exception>
#include <numeric>
#include <system_error>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/saved_env_rows.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/pickers/earlier_rows.h"
#include "core/pickers/env_source_filter.h"
#include "core/workbook/copies/saved_copies.h"

namespace mbtq::pickers {
namespace {

using base::Json;
namespace fs = std::filesystem;

constexpr char kEnvItem[] = "hbssycj";

// One bit per tab: kCached 1, kSubmitted 2, kSources 4.
unsigned Bit(QuickTab tab) { return 1u << static_cast<int>(tab); }

// Logs and shows the same text, with the message followed directly by the reason and no separator.
void Internal(base::WindowRef owner, std::string_view text, std::string_view why) {
  base::ReportError(std::string(text) + std::string(why));
  base::ShowMsg(owner, std::string(text) + std::string(why));
}

}  // namespace

bool QuickSelection::SetInfo(std::string_view sFilter) {
  sources_ = Json::array();
  rows_.clear();
  check_all_ = false;
  const Json filter = base::ParseOutsideJson(sFilter);
  // A text that does not parse, or is not an object, keeps the previous sbxmdm, sbbddm and
  // basedir; the period and the sources below are still read again.
  if (!filter.is_discarded() && filter.is_object()) {
    sbxmdm_ = base::MemberText(filter, "sbxmdm");
    sbbddm_ = base::MemberText(filter, "sbbddm");
    basedir_ = fs::path(base::MemberText(filter, "basedir"));
  }
  sssq_q_ = bureau::GetMenuAttr("sssq_q");
  sssq_z_ = bureau::GetMenuAttr("sssq_z");
  sources_tab_ = base::EqualsNoCase(sbxmdm_, kEnvItem);
  if (sources_tab_) {
    const auto* shared = bureau::Session().Shared();
    // Without a shared object the filter runs over an empty array, so the tab lists no sources.
    sources_ = FilterEnvSources(shared ? shared->jsEnvSources : Json::array(), sbbddm_, sssq_q_,
                                sssq_z_, clock_);
  }
  return true;
}

void QuickSelection::Closed() {
  loaded_ = 0;
  sources_ = Json::array();
  rows_.clear();
}

bool QuickSelection::PageInit(QuickTab tab) {
  if (loaded_ & Bit(tab)) return false;
  switch (tab) {
    case QuickTab::kCached:
      cached_ = ListCachedCopies(basedir_, sssq_q_, sssq_z_);
      break;
    case QuickTab::kSubmitted:
      submitted_ = ListSubmittedCopies(basedir_);
      break;
    case QuickTab::kSources:
      FillSources();
      break;
  }
  loaded_ |= Bit(tab);
  return true;
}

void QuickSelection::FillSources() {
  rows_.clear();
  for (size_t i = 0; i < sources_.size(); ++i)
    rows_.push_back({i, SourceRowTexts(sources_[i], sbbddm_), true});
  SortRows();
}

void QuickSelection::SortRows() {
  std::vector<std::vector<std::string>> texts;
  for (const SourceRow& row : rows_) texts.push_back(row.texts);
  std::vector<size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  SortSourceRows(texts, bureau::Session().QuickSourceSort(), &order);
  std::vector<SourceRow> sorted;
  // order lists the old positions in their new order, and each row is moved exactly once into
  // sorted.
  for (size_t index : order) sorted.push_back(std::move(rows_[index]));
  rows_ = std::move(sorted);
}

void QuickSelection::HeaderClicked(int column) {
  ClickSourceHeader(column);
  SortRows();
}

void QuickSelection::CheckAll() {
  for (SourceRow& row : rows_) row.checked = check_all_;
  check_all_ = !check_all_;
}

std::optional<QuickAnswer> QuickSelection::Confirm(QuickTab tab, int selected, bool ck_last) {
  try {
    switch (tab) {
      case QuickTab::kCached:
        if (selected >= 0 && static_cast<size_t>(selected) < cached_.size())
          return QuickAnswer{base::NoticeCode::kRestoreWorkbook, cached_[selected].path.string()};
        break;
      case QuickTab::kSubmitted: {
        if (selected < 0 || static_cast<size_t>(selected) >= submitted_.size()) break;
        const HistoryCopy& copy = submitted_[selected];
        const bool own_period =
            base::EqualsNoCase(copy.caption, workbook::PeriodFolderName(sssq_q_, sssq_z_));
        // For hbssycj, a copy of another period gives its rows mapped onto the current sources. A
        // copy of the current period, or any copy for another item, is restored whole. A mapping
        // that fails returns none here, without the prompt below.
        if (base::EqualsNoCase(sbxmdm_, kEnvItem) && !own_period)
          return EarlierRows(copy.path, ck_last);
        return QuickAnswer{base::NoticeCode::kRestoreWorkbook, (copy.path / "save.xlsx").string()};
      }
      case QuickTab::kSources: {
        Json records = Json::array();
        for (const SourceRow& row : rows_)
          if (row.checked) records.push_back(sources_[row.record]);
        if (!records.empty()) return QuickAnswer{base::NoticeCode::kSourceRecords, records.dump()};
        break;
      }
    }
    // Reached from any tab when nothing usable was selected.
    base::ShowMsg(owner_, "请选择税源信息！");
  } catch (const std::exception& e) {
    Internal(owner_, "系统内部异常！", e.what());
  }
  return std::nullopt;
}

std::optional<QuickAnswer> QuickSelection::EarlierRows(const fs::path& folder, bool ck_last) {
  const fs::path file = folder / "save.xlsx";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  Json rows;
  if (!bureau::LoadSavedEnvRows(file, &rows)) return std::nullopt;  // it told the clerk
  auto* shared = bureau::Session().Shared();
  if (shared == nullptr) return std::nullopt;
  shared->jsChosenSources = Json::array();
  // The mapped rows travel in the shared object, so the answer's text stays empty and only its
  // code shows whether ck_last was set.
  shared->jsChosenSources = MapEarlierRows(rows, sources_, ck_last, sssq_q_, sssq_z_, clock_);
  if (shared->jsChosenSources.empty()) {
    base::ShowMsg(owner_, "未匹配到税源信息！");
    return std::nullopt;
  }
  return QuickAnswer{
      ck_last ? base::NoticeCode::kChosenSourcesLastMonth : base::NoticeCode::kChosenSourcesMapped,
      ""};
}

bool QuickSelection::DeleteCached(int row) {
  if (row < 0 || static_cast<size_t>(row) >= cached_.size()) return false;
  std::string error;
  if (!DeleteCachedCopy(cached_[row].path, &error)) {
    Internal(owner_, "系统内部异常！", error);
    return false;
  }
  // Erased only after the file is gone; the indexes of later rows then drop by one.
  cached_.erase(cached_.begin() + row);
  return true;
}

void QuickSelection::ClearCached() {
  std::string error;
  if (!ClearCachedCopies(basedir_, sssq_q_, sssq_z_, &error))
    Internal(owner_, "清理缓存数据异常！", error);
  // Clearing the bit forces PageInit to list the drafts again, even after a failure, so the list
  // shows whatever remains.
  loaded_ &= ~Bit(QuickTab::kCached);
  PageInit(QuickTab::kCached);
}

}  // namespace mbtq::pickers

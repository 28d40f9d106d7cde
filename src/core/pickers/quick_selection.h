// The quick selection (TfrmQuickSel) without its widgets: which tabs it offers, the drafts,
// submitted copies and tax sources it lists, and the answer the confirmation gives the
// workbook window (122 a workbook to restore, 121 tax-source records, 123/124 earlier rows in
// jsChosenSources). The window shows its lists and forwards the clerk's clicks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/base/json.h"
#include "core/base/ui_port.h"
#include "core/pickers/history_copies.h"
#include "core/pickers/source_list.h"

namespace mbtq::pickers {

enum class QuickTab : int { kCached = 0, kSubmitted = 1, kSources = 2 };

struct QuickAnswer {
  base::NoticeCode code;
  std::string text;
};

class QuickSelection {
 public:
  explicit QuickSelection(base::WindowRef owner) : owner_(owner) {}

  // {"sbxmdm", "sbbddm", "basedir"}: a text that does not parse keeps the values before.
  // Reads the current period, offers the tax-source tab for hbssycj only and filters the
  // sources for the form. Always true.
  bool SetInfo(std::string_view sFilter);
  bool SourcesTabVisible() const { return sources_tab_; }
  const std::string& sbxmdm() const { return sbxmdm_; }
  const std::string& sbbddm() const { return sbbddm_; }
  const std::filesystem::path& basedir() const { return basedir_; }
  const base::Json& FilteredSources() const { return sources_; }

  // Showing and closing the window: every tab is filled again on its next PageInit; closing
  // also drops the filtered sources.
  void Shown() { loaded_ = 0; }
  void Closed();
  // Fills the tab unless it was filled since the window was shown; true when filled now.
  bool PageInit(QuickTab tab);

  const std::vector<HistoryCopy>& Cached() const { return cached_; }
  const std::vector<HistoryCopy>& Submitted() const { return submitted_; }

  // The tax-source list in its current order.
  const std::vector<SourceColumn>& Columns() const { return SourceColumnsFor(sbbddm_); }
  size_t SourceCount() const { return rows_.size(); }
  const std::vector<std::string>& SourceTexts(size_t row) const { return rows_[row].texts; }
  bool Checked(size_t row) const { return rows_[row].checked; }
  void SetChecked(size_t row, bool checked) { rows_[row].checked = checked; }
  // A header click: sort by that column, the direction flipped (kept for the run).
  void HeaderClicked(int column);
  // "全选(全不选)": every row gets the check-all state, which then flips (it starts false, so
  // the first click clears the checks rows start with).
  void CheckAll();

  // dataSelect on the tab with `selected` the selected row (-1: none). An answer to send, or
  // none when a message was shown (or nothing is to happen) and the window stays open.
  std::optional<QuickAnswer> Confirm(QuickTab tab, int selected, bool ck_last);

  // "删除该缓存": true when the draft is gone (its row went too); a failure is shown.
  bool DeleteCached(int row);
  // "清空所有缓存": the period's drafts deleted, then the list filled again in any case.
  void ClearCached();

  // "now" for the dates the sources are checked against; empty: the system clock.
  void SetClock(base::Clock clock) { clock_ = std::move(clock); }

 private:
  struct SourceRow {
    size_t record;
    std::vector<std::string> texts;
    bool checked = true;
  };
  void FillSources();
  void SortRows();
  std::optional<QuickAnswer> EarlierRows(const std::filesystem::path& folder, bool ck_last);

  base::WindowRef owner_;
  base::Clock clock_;
  std::string sbxmdm_;
  std::string sbbddm_;
  std::filesystem::path basedir_;
  std::string sssq_q_;
  std::string sssq_z_;
  bool sources_tab_ = false;
  base::Json sources_ = base::Json::array();
  unsigned loaded_ = 0;
  bool check_all_ = false;
  std::vector<HistoryCopy> cached_;
  std::vector<HistoryCopy> submitted_;
  std::vector<SourceRow> rows_;
};

}  // namespace mbtq::pickers

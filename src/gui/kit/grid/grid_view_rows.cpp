// A data grid's filters, search text and footers: the grid keeps the texts and hands them to
// the core rules that decide which records show and what the footer row says.
#include <QSignalBlocker>
#include <algorithm>

#include "core/db/grid_footer.h"
#include "core/db/grid_row_filter.h"
#include "gui/kit/grid/grid_view.h"
#include "gui/kit/grid/grid_view_strips.h"
#include "gui/kit/qt_text.h"

namespace mbtq::gui {

// Out-of-range columns are ignored; the bar's edit is set with its signals blocked, so this does
// not come back as a FilterEdited.
void GridView::SetColumnFilter(int column, const QString& text) {
  if (column < 0 || column >= static_cast<int>(filters_.size())) return;
  filters_[column] = text;
  filter_bar_->SetText(column, text);
  ApplyFilters();
}

QString GridView::ColumnFilter(int column) const {
  return column >= 0 && column < static_cast<int>(filters_.size()) ? filters_[column] : QString();
}

// Only changes the edit's text; the row filter itself is applied elsewhere.
void GridView::SetSearchText(const QString& text) { search_edit_->setText(text); }

QString GridView::SearchText() const { return search_edit_->text(); }

void GridView::ClearFilters() {
  std::fill(filters_.begin(), filters_.end(), QString());
  filter_bar_->Clear();
  {
    // Blocked so clearing the search does not notify listeners; the single ApplyFilters below
    // refreshes the rows.
    QSignalBlocker quiet(search_edit_);
    search_edit_->clear();
  }
  ApplyFilters();
}

void GridView::ApplyFilters() {
  db::MemTable* table = Table();
  // With no table or an inactive one, nothing is applied and the stored texts wait for a later
  // call.
  if (!table || !table->Active()) return;
  std::vector<db::GridFilterColumn> columns;
  for (int c = 0; c < ColumnCount(); ++c) {
    columns.push_back({model_->FieldOf(c), model_->FormatOf(c),
                       c < static_cast<int>(filters_.size()) ? filters_[c].toStdString() : ""});
  }
  db::MemTable::RowFilter filter =
      db::GridRowFilter(columns, search_edit_->text().trimmed().toStdString());
  // An empty filter means nothing to check, and the table's filter is cleared only if one is set.
  if (filter) {
    table->SetRowFilter(std::move(filter));
  } else if (table->Filtered()) {
    table->ClearRowFilter();
  }
}

void GridView::InvalidateFooter() {
  footer_dirty_ = true;
  footer_->update();
}

QString GridView::FooterText(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  // All columns are rebuilt at once on the first ask after InvalidateFooter; later asks read
  // footer_cache_.
  if (footer_dirty_) {
    footer_cache_.assign(Columns().size(), QString());
    for (int c = 0; c < ColumnCount(); ++c) {
      const GridColumn& col = Columns()[c];
      // Columns without a footer keep an empty text.
      if (col.footer == db::FooterKind::kNone) continue;
      footer_cache_[c] =
          Q(db::FooterText(Table(), model_->FieldOf(c), col.footer, col.footer_format.toStdString(),
                           col.footer_text.toStdString()));
    }
    footer_dirty_ = false;
  }
  return footer_cache_[column];
}

}  // namespace mbtq::gui

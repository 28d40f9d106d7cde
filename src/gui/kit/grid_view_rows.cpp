// What a data grid derives from its rows: the column filters and the search text that decide
// which records show, and the footer row's sums, counts and texts.
#include <QSignalBlocker>
#include <algorithm>

#include "core/base/decimal_text.h"
#include "gui/kit/grid_view.h"
#include "gui/kit/grid_view_strips.h"

namespace mbtq::gui {

// Out-of-range columns are ignored; the bar's edit is set without emitting FilterEdited, and the
// filter is reapplied at once.
void GridView::SetColumnFilter(int column, const QString& text) {
  if (column < 0 || column >= static_cast<int>(filters_.size())) return;
  filters_[column] = text;
  filter_bar_->SetText(column, text);
  ApplyFilters();
}

QString GridView::ColumnFilter(int column) const {
  return column >= 0 && column < static_cast<int>(filters_.size()) ? filters_[column] : QString();
}

// Only changes the edit's text; the rows are filtered elsewhere.
void GridView::SetSearchText(const QString& text) { search_edit_->setText(text); }

QString GridView::SearchText() const { return search_edit_->text(); }

void GridView::ClearFilters() {
  std::fill(filters_.begin(), filters_.end(), QString());
  filter_bar_->Clear();
  {
    // Blocked so the clear does not notify listeners; the ApplyFilters below runs once for both
    // the column and search texts.
    QSignalBlocker quiet(search_edit_);
    search_edit_->clear();
  }
  ApplyFilters();
}

void GridView::ApplyFilters() {
  db::MemTable* table = Table();
  // With no table or an inactive one the stored texts stay and nothing is applied.
  if (!table || !table->Active()) return;
  struct Check {
    CellFormat format;
    int field;
    QString needle;
  };
  std::vector<Check> column_checks;
  std::vector<Check> search_checks;
  const QString search = search_edit_->text().trimmed();
  for (int c = 0; c < ColumnCount(); ++c) {
    const int field = model_->FieldOf(c);
    // Columns not bound to a table field take part in neither the column filters nor the search.
    if (field < 0) continue;
    // Filter texts are trimmed, and blank ones do not filter.
    if (c < static_cast<int>(filters_.size()) && !filters_[c].trimmed().isEmpty()) {
      column_checks.push_back({model_->FormatOf(c), field, filters_[c].trimmed()});
    }
    // The search adds one check per bound column, all with the same needle.
    if (!search.isEmpty()) search_checks.push_back({model_->FormatOf(c), field, search});
  }
  // Nothing to check: any existing filter is removed instead of setting one that passes every row.
  if (column_checks.empty() && search_checks.empty()) {
    if (table->Filtered()) table->ClearRowFilter();
    return;
  }
  // The checks are captured by value so the filter outlives this call. A row passes only if every
  // column check matches and, when there is search text, at least one column contains it. Example:
  // filter "ab" on column 0 and search "12": the row ("xabx", "312") passes; ("xabx", "9") fails.
  table->SetRowFilter([column_checks, search_checks](const db::MemTable&, const db::Row& row) {
    for (const Check& check : column_checks) {
      // A row too short for the field fails a column check but only skips a search check.
      if (check.field >= static_cast<int>(row.size())) return false;
      // Matching is a case-insensitive substring test on the shown text from FormatCell, so a
      // number is matched as it is formatted.
      if (!FormatCell(check.format, row[check.field]).contains(check.needle, Qt::CaseInsensitive)) {
        return false;
      }
    }
    if (search_checks.empty()) return true;
    for (const Check& check : search_checks) {
      if (check.field >= static_cast<int>(row.size())) continue;
      if (FormatCell(check.format, row[check.field]).contains(check.needle, Qt::CaseInsensitive)) {
        return true;
      }
    }
    return false;
  });
}

void GridView::InvalidateFooter() {
  footer_dirty_ = true;
  footer_->update();
}

QString GridView::FooterText(int column) const {
  if (column < 0 || column >= ColumnCount()) return {};
  if (footer_dirty_) {
    footer_cache_.assign(Columns().size(), QString());
    const db::MemTable* table = Table();
    // With no table or an inactive one, sums are 0 and counts show 0.
    const int rows = table && table->Active() ? table->RecordCount() : 0;
    for (int c = 0; c < ColumnCount(); ++c) {
      const GridColumn& col = Columns()[c];
      switch (col.footer) {
        case db::FooterKind::kSum: {
          double sum = 0;
          const int field = model_->FieldOf(c);
          // Cells with no number are skipped; an unbound column sums to 0.
          for (int r = 0; field >= 0 && r < rows; ++r) {
            if (auto n = db::ValueNumber(table->RecordAt(r)[field])) sum += *n;
          }
          // Without a picture, sums use "#,##0.00" and counts "#,##0".
          const QString format = col.footer_format.isEmpty() ? "#,##0.00" : col.footer_format;
          footer_cache_[c] = QString::fromStdString(base::FormatNumber(sum, format.toStdString()));
          break;
        }
        case db::FooterKind::kCount: {
          const QString format = col.footer_format.isEmpty() ? "#,##0" : col.footer_format;
          footer_cache_[c] = QString::fromStdString(base::FormatNumber(rows, format.toStdString()));
          break;
        }
        case db::FooterKind::kText:
          footer_cache_[c] = col.footer_text;
          break;
        case db::FooterKind::kNone:
          break;
      }
    }
    footer_dirty_ = false;
  }
  return footer_cache_[column];
}

}  // namespace mbtq::gui

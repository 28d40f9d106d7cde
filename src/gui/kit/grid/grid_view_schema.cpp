/*
 * Turns a parsed grid schema into grid columns and look settings, and keeps the process-wide
 * record-check object that each schema application hands to the table. ApplyGridSchema parses the
 * text, clears the grid's columns, lets the core reshape the table, then builds GridColumn entries
 * from the schema columns before setting them on the grid. GridRecordChecks returns the object
 * given to SetGridRecordChecks, or a function-local one while none is set.
 */
#include "gui/kit/grid/grid_view_schema.h"

#include <QPalette>

#include "gui/kit/qt_text.h"

namespace mbtq::gui {
namespace {

QStringList ListOf(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << Q(item);
  return list;
}

}  // namespace

GridColumn GridColumnOf(const db::ColumnSchema& from) {
  GridColumn column;
  column.field = Q(from.field);
  column.caption = Q(from.caption);
  // Without a schema width the column keeps the default of 100.
  if (from.width) column.width = *from.width;
  column.footer = from.footer;
  column.footer_format = Q(from.footer_format);
  // Only text footers take the fixed value; sums and counts use footer_format.
  if (from.footer == db::FooterKind::kText) column.footer_text = Q(from.footer_value);
  column.key_list = ListOf(from.key_list);
  column.pick_list = ListOf(from.pick_list);
  return column;
}

bool ApplyGridSchema(GridView* grid, const QString& schema, QString* key_fields_or_error,
                     db::DatasetKind kind) {
  QString ignored;
  // Lets callers pass null when they do not want the key fields or the error.
  QString* out = key_fields_or_error ? key_fields_or_error : &ignored;
  if (!grid || !grid->Table()) {
    *out = QString::fromUtf8("表格没有数据集");
    return false;
  }
  db::GridSchema parsed;
  std::string error;
  if (!db::ParseGridSchema(schema.toStdString(), &parsed, &error)) {
    *out = Q(error);
    return false;
  }
  // Columns are cleared before the table is reshaped, so a failure in ApplySchemaToTable leaves
  // the grid with no columns.
  grid->ClearColumns();
  if (!db::ApplySchemaToTable(*grid->Table(), parsed, kind, &GridRecordChecks(), &error)) {
    *out = Q(error);
    return false;
  }
  *out = Q(parsed.key_fields);

  std::vector<GridColumn> columns;
  for (size_t i = 0; i < parsed.columns.size(); ++i) {
    const db::ColumnSchema& from = parsed.columns[i];
    columns.push_back(GridColumnOf(from));
  }
  // Every column, with a schema or without one.
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].alignment = Qt::AlignCenter;
    // The display picture comes from the field at the same position as the column.
    columns[i].display_format = Q(db::DisplayFormatOf(parsed.fields[i].kind));
  }
  if (parsed.has_columns) {
    grid->SetTitleBold(true);
    grid->SetRowsGrowWithText(true);
    const bool footer = parsed.FooterOn();
    grid->SetFooterVisible(footer);
    // The footer gets the palette's button colour as background, blue text and a bold font.
    if (footer) grid->SetFooterColors(grid->palette().color(QPalette::Button), Qt::blue, true);
  }
  grid->SetColumns(std::move(columns));
  // Fitting runs after SetColumns so there are columns to fit.
  if (parsed.has_columns) grid->SetAutoFitColWidths(true);
  return true;
}

namespace {
db::TDBUnifyEvent* g_record_checks = nullptr;
}  // namespace

void SetGridRecordChecks(db::TDBUnifyEvent* checks) { g_record_checks = checks; }

db::TDBUnifyEvent& GridRecordChecks() {
  static db::TDBUnifyEvent kit_own;
  // Falls back to kit_own while no checks are set or after SetGridRecordChecks(nullptr).
  return g_record_checks ? *g_record_checks : kit_own;
}

void SetMessageGrid(GridView* grid) { GridRecordChecks().SetMessageGrid(grid); }

}  // namespace mbtq::gui

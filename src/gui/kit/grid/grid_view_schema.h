// The grid half of grid schemas: ApplyGridSchema builds a grid's table fields, columns,
// footers and pick lists from a schema text and attaches the shared record checks.
#pragma once

#include <QString>

#include "core/db/grid_schema.h"
#include "gui/kit/grid/grid_view.h"

namespace mbtq::gui {

// On success `key_fields_or_error` holds KEYFIELDS; on failure (no table, not JSON, a bad
// column) the error text, and the grid is left as it was when the text did not parse.
// Columns get the schema's captions, widths, footers (sum "FOOTER_VAL#,##0.00", count
// "FOOTER_VAL#,##0", else the fixed text) and key/pick lists; every column is centred and
// shows currency as "#,##0.00", dates as "yyyy-mm-dd" and date-times as
// "yyyy-mm-dd HH:MM:SS". With COLUMNS the titles turn bold, rows grow with their text and the
// columns fit the grid.
bool ApplyGridSchema(GridView* grid, const QString& schema, QString* key_fields_or_error,
                     db::DatasetKind kind = db::DatasetKind::kMemTable);

// A schema column as the grid shows it: field, caption, width, footer and key/pick lists.
GridColumn GridColumnOf(const db::ColumnSchema& from);

// The grid whose captions name fields in the session's validation messages.
void SetMessageGrid(GridView* grid);

// The record checks every grid applies and reports through: the session's, handed over by the
// program at start (the kit stands below the session); a kit-own set until then.
void SetGridRecordChecks(db::TDBUnifyEvent* checks);
db::TDBUnifyEvent& GridRecordChecks();

}  // namespace mbtq::gui

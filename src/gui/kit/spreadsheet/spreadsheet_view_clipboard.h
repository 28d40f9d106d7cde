// Rectangular cell ranges as the tab-separated text other spreadsheets put on the system
// clipboard: one line per row, a tab between cells, a cell holding a tab, a line break or a
// quote in double quotes (inner quotes doubled).
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace mbtq::gui {

using TextTable = std::vector<QStringList>;

// Every row ends with a line break, as spreadsheets write it.
QString FormatTsv(const TextTable& rows);
// Accepts "\r\n", "\n" and "\r" line ends; a final line break does not start another row.
// Rows keep their own lengths (ragged input stays ragged).
TextTable ParseTsv(const QString& text);

}  // namespace mbtq::gui

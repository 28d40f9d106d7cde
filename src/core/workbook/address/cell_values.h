// Reading the workbook's cells as the rules and the bureau's request read them: coded values
// ("code|name") cut into pieces, cells found by column title, and the value and format rules
// of the configuration rows (QZGZ, SJGS).
#pragma once

#include <string>
#include <string_view>

#include "core/sheet/workbook.h"

namespace mbtq::workbook {

// The n-th "|"-separated piece (1-based); "" when the text has fewer pieces.
std::string PieceAt(std::string_view text, int n);

// The text before the first "|" (the whole text without one).
std::string FirstPiece(std::string_view text);

// QZGZ: "1" the first piece, "2" the second, another non-empty rule the first two pieces;
// an empty rule the first piece, or the whole text when `whole_when_empty`.
std::string ApplyValueRule(std::string_view text, std::string_view qzgz, bool whole_when_empty);

// The digits, "." and "-" of a text, as a number cell's value is read from what it shows.
std::string NumberCharacters(std::string_view text);

// SJGS: "0" keeps the characters of a number, "2" also divides by 100 (a percentage as a
// fraction); any other format leaves the text alone.
std::string ApplyDataFormat(std::string_view text, std::string_view sjgs);

// A cell as a configuration row reads it: a number as "0.######", other cells as shown. With
// SJGS "2" a percent-formatted number is read as shown ("13%"), so the rule's division gives
// 0.13 rather than dividing the stored fraction again.
std::string ConfiguredCellText(const sheet::Sheet& sheet, int row, int col, std::string_view sjgs);

// The displayed text of the row's cell under a column title of the open template's column map;
// "" when the title is not in the map.
std::string RowCellText(const sheet::Sheet& sheet, int row, std::string_view title);

// The 0-based column of a title in the column map; negative when the title is not there.
int ColumnIndexOf(std::string_view title);

}  // namespace mbtq::workbook

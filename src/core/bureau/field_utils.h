// Small text helpers the work windows share: coordinates in degrees, minutes and seconds,
// "|"-separated fields, column numbers by caption and members of JSON texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::bureau {

// Decimal degrees as "120°30′0″"; blank stays blank, a non-number counts as 0.
std::string DegreesToDms(std::string_view text);
// The first n "|"-separated fields of the text, or the whole text when it has fewer.
std::string FieldOf(std::string_view text, int n);
// The column number that slColumnMap gives the caption, plus the offset; -101 when no line
// of the map names it; a number part that is not a number counts as -1.
int ColumnOf(std::string_view caption, int offset);
// The same over a given map of "number=title" lines.
int ColumnOfMap(const std::vector<std::string>& map, std::string_view caption, int offset);
// The member's text when the text is a JSON object, else empty.
std::string JsonValueOf(std::string_view text, std::string_view key);

}  // namespace mbtq::bureau

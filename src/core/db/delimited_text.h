// Delimited-text export and import of an in-memory table, as report data files are kept:
// UTF-8, field names on the first line, ";" between values, double quotes where needed,
// dates "YYYY-MM-DD", times "HH:MM:SS".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/db/mem_table.h"

namespace mbtq::db {

struct DelimitedTextSettings {
  char separator = ';';
  char quote = '"';
  bool field_names = true;  // the first line names the fields
  std::string line_break = "\r\n";
};

// Every shown record, fields in table order. NULL is written as nothing; an empty text as a
// quoted empty value, so the two come back apart. A value is quoted when it holds the
// separator, the quote (doubled inside), a line break or leading/trailing blanks. Currency is
// written as "0.######", Booleans as "True"/"False", date-times as "YYYY-MM-DD HH:MM:SS",
// binary values in Base64.
std::string ExportDelimitedText(const MemTable& table, const DelimitedTextSettings& settings = {});
// Writes the text to a temporary file beside `path` and renames it over `path`.
bool SaveDelimitedText(const MemTable& table, const std::filesystem::path& path, std::string* error,
                       const DelimitedTextSettings& settings = {});

// Appends one record per line (any line break; a UTF-8 byte-order mark is skipped) through
// Append/Post, so the table's before-post hook applies. With field names, columns are matched
// to fields by name (ignoring case), unknown columns are skipped and fields without a column
// stay NULL. A value that does not convert, a refused post or an open quote at the end stops
// the import with the line number in the error; records read before stay.
bool ImportDelimitedText(MemTable& table, std::string_view text, std::string* error,
                         const DelimitedTextSettings& settings = {});
bool LoadDelimitedText(MemTable& table, const std::filesystem::path& path, std::string* error,
                       const DelimitedTextSettings& settings = {});

}  // namespace mbtq::db

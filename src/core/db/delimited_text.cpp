/*
 * Writes a MemTable as separated text and reads such text back into one. Export quotes a value
 * only where needed and writes nothing for a NULL cell, so an empty quoted value and an empty
 * unquoted one stay apart; binary cells travel as Base64. Import splits records with Reader and
 * maps header names to fields. It appends and posts each record with controls disabled through
 * QuietTable, and at the first bad record it cancels that record and stops.
 */
#include "core/db/delimited_text.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/base64.h"
#include "core/base/text_utils.h"

namespace mbtq::db {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool NeedsQuotes(std::string_view value, const DelimitedTextSettings& settings) {
  if (value.empty()) return true;  // an empty text, told apart from NULL
  if (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
      value.back() == '\t') {
    return true;
  }
  for (char c : value) {
    if (c == settings.separator || c == settings.quote || c == '\r' || c == '\n') return true;
  }
  return false;
}

void AppendValue(std::string& out, std::string_view value, const DelimitedTextSettings& settings) {
  if (!NeedsQuotes(value, settings)) {
    out += value;
    return;
  }
  out += settings.quote;
  for (char c : value) {
    // A quote inside the value is doubled: with quote ", the text a"b is written as "a""b".
    if (c == settings.quote) out += settings.quote;
    out += c;
  }
  out += settings.quote;
}

std::optional<std::string> ExportText(const FieldDef& def, const Value& value) {
  // NULL becomes nullopt, which the export writes as nothing between separators.
  if (IsNull(value)) return std::nullopt;
  if (def.kind == FieldKind::kBinary) {
    if (const auto* blob = std::get_if<Blob>(&value)) {
      return base::Base64Encode(
          std::string_view(reinterpret_cast<const char*>(blob->data()), blob->size()));
    }
  }
  // A binary field whose value holds no Blob falls through to the plain text form.
  return MemTable::CellText(def, value);
}

// One parsed value: its text and whether it was quoted.
struct Cell {
  std::string text;
  bool quoted = false;
};

class Reader {
 public:
  Reader(std::string_view text, const DelimitedTextSettings& settings)
      : text_(text), settings_(settings) {
    // A UTF-8 byte order mark at the very start is skipped so it does not become part of the first
    // value.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  // Reads one record into `cells`; false at the end. `line` is the first line of the record.
  bool NextRecord(std::vector<Cell>* cells, int* line, std::string* error) {
    cells->clear();
    // Blank lines carry no record.
    while (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) SkipBreak();
    // Past the blank lines, line_ already counts each skipped break, so the reported line is the
    // record's own first line.
    if (pos_ >= text_.size()) return false;
    *line = line_;
    Cell cell;
    bool at_value_start = true;
    while (true) {
      // Text that ends without a line break still yields its last record, including an empty last
      // value after a trailing separator.
      if (pos_ >= text_.size()) {
        cells->push_back(std::move(cell));
        return true;
      }
      const char c = text_[pos_];
      // A quote opens a quoted value only at the value's start. Anywhere else it is kept as an
      // ordinary character.
      if (at_value_start && c == settings_.quote) {
        cell.quoted = true;
        ++pos_;
        if (!ReadQuoted(&cell.text)) {
          SetError(error, "第 " + std::to_string(*line) + " 行：引号没有结束");
          failed_ = true;
          return false;
        }
        // After the closing quote, characters up to the next separator are appended to the same
        // text, so "ab"c reads as abc, marked quoted.
        at_value_start = false;
        continue;
      }
      if (c == settings_.separator) {
        cells->push_back(std::move(cell));
        cell = Cell{};
        at_value_start = true;
        ++pos_;
        continue;
      }
      // A break outside quotes ends the record. CR LF, a lone CR and a lone LF each count as one
      // break.
      if (c == '\r' || c == '\n') {
        SkipBreak();
        cells->push_back(std::move(cell));
        return true;
      }
      cell.text += c;
      at_value_start = false;
      ++pos_;
    }
  }

  bool failed() const { return failed_; }

 private:
  void SkipBreak() {
    // CR LF is consumed as a single break and counted as one line.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }

  bool ReadQuoted(std::string* out) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == settings_.quote) {
        if (pos_ < text_.size() && text_[pos_] == settings_.quote) {
          *out += c;
          ++pos_;
          continue;
        }
        return true;
      }
      // Breaks inside a quoted value are kept in the text and still counted, with CR LF counted
      // once.
      if (c == '\n' || (c == '\r' && (pos_ >= text_.size() || text_[pos_] != '\n'))) ++line_;
      *out += c;
    }
    // Running out of text inside quotes means the closing quote is missing.
    return false;
  }

  std::string_view text_;
  const DelimitedTextSettings& settings_;
  size_t pos_ = 0;
  int line_ = 1;
  bool failed_ = false;
};

// Controls are disabled for the whole import and told once at the end.
class QuietTable {
 public:
  explicit QuietTable(MemTable& table) : table_(table) { table_.DisableControls(); }
  ~QuietTable() { table_.EnableControls(); }

 private:
  MemTable& table_;
};

}  // namespace

std::string ExportDelimitedText(const MemTable& table, const DelimitedTextSettings& settings) {
  std::string out;
  const std::vector<FieldDef>& defs = table.Fields();
  if (settings.field_names) {
    for (size_t f = 0; f < defs.size(); ++f) {
      if (f > 0) out += settings.separator;
      AppendValue(out, defs[f].name, settings);
    }
    out += settings.line_break;
  }
  for (int row = 0; row < table.RecordCount(); ++row) {
    const Row& values = table.RecordAt(row);
    for (size_t f = 0; f < defs.size(); ++f) {
      if (f > 0) out += settings.separator;
      // A NULL cell adds nothing, leaving two separators side by side.
      if (auto text = ExportText(defs[f], values[f])) AppendValue(out, *text, settings);
    }
    out += settings.line_break;
  }
  return out;
}

bool SaveDelimitedText(const MemTable& table, const std::filesystem::path& path, std::string* error,
                       const DelimitedTextSettings& settings) {
  const std::string text = ExportDelimitedText(table, settings);
  base::AtomicFile file(path);
  if (!file.ok() || !file.Write(text)) {
    SetError(error, "无法写入文件：" + path.string());
    return false;
  }
  if (!file.Commit()) {
    SetError(error, "无法写入文件：" + path.string() + "：" + file.reason());
    return false;
  }
  SetError(error, "");
  return true;
}

bool ImportDelimitedText(MemTable& table, std::string_view text, std::string* error,
                         const DelimitedTextSettings& settings) {
  SetError(error, "");
  if (!table.Active()) {
    SetError(error, "table is not open");
    return false;
  }
  // Controls stay disabled until this function returns on any path, since the destructor
  // re-enables them.
  QuietTable quiet(table);
  Reader reader(text, settings);
  std::vector<Cell> cells;
  int line = 0;
  const int field_count = static_cast<int>(table.Fields().size());
  std::vector<int> columns;  // field of each column; -1: skipped
  if (settings.field_names) {
    // With a header expected, text holding no record is an empty import. It succeeds unless the
    // reader failed on an unclosed quote.
    if (!reader.NextRecord(&cells, &line, error)) return !reader.failed();
    // Header names are trimmed before lookup. An unknown name gives -1, so that column is skipped
    // for every record.
    for (const Cell& cell : cells) columns.push_back(table.FieldIndex(base::Trim(cell.text)));
  } else {
    // Without a header, column i goes to field i.
    for (int f = 0; f < field_count; ++f) columns.push_back(f);
  }
  while (reader.NextRecord(&cells, &line, error)) {
    if (!table.Append()) {
      SetError(error, "第 " + std::to_string(line) + " 行：无法追加记录");
      return false;
    }
    // Cells beyond the known columns are ignored, and a short record leaves its remaining fields
    // unset.
    for (size_t c = 0; c < cells.size() && c < columns.size(); ++c) {
      const int field = columns[c];
      // An empty unquoted value is left unset, matching how export writes NULL, while "" sets an
      // empty text.
      if (field < 0 || (cells[c].text.empty() && !cells[c].quoted)) continue;
      Value value = cells[c].text;
      if (table.Fields()[field].kind == FieldKind::kBinary) {
        std::string bytes;
        if (!base::Base64Decode(cells[c].text, &bytes)) {
          // Cancel drops the appended record so a half-filled one is not left pending.
          table.Cancel();
          SetError(error, "第 " + std::to_string(line) + " 行：" + table.Fields()[field].name +
                              " 不是有效的 Base64 数据");
          return false;
        }
        value = Blob(bytes.begin(), bytes.end());
      }
      std::string why;
      if (!table.Set(field, value, &why)) {
        table.Cancel();
        SetError(error, "第 " + std::to_string(line) + " 行：" + why);
        return false;
      }
    }
    std::string why;
    if (!table.Post(&why)) {
      table.Cancel();
      SetError(error,
               "第 " + std::to_string(line) + " 行：" + (why.empty() ? "记录未通过检查" : why));
      return false;
    }
  }
  // An unclosed quote ends the loop just as the end of text does, so failed() tells the two apart.
  // Records posted before it stay in the table.
  return !reader.failed();
}

bool LoadDelimitedText(MemTable& table, const std::filesystem::path& path, std::string* error,
                       const DelimitedTextSettings& settings) {
  // Binary mode hands CR LF pairs and all other bytes to the Reader unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "无法打开文件：" + path.string());
    return false;
  }
  std::ostringstream bytes;
  // The whole file is read into memory before parsing starts.
  bytes << in.rdbuf();
  return ImportDelimitedText(table, bytes.str(), error, settings);
}

}  // namespace mbtq::db

/*
 * Keeps an INI document as a list of lines. Each line holds its raw text and the section it falls
 * under; key=value lines also hold the trimmed key and value. Load turns the bytes into UTF-8 and
 * SetText splits them into lines. Reads scan the list in order and take the first match, while
 * writes change or insert lines and rebuild their raw text. Text joins the raw lines and SaveAs
 * encodes them to ANSI, so lines that are not understood come back unchanged.
 */
#include "core/base/ini_file.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/codepage.h"

namespace mbtq::base {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view TrimBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return text.substr(begin, end - begin);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// A section header is "[name]" with optional blanks around; the name is what lies between.
bool ParseHeader(std::string_view line, std::string* name) {
  std::string_view t = TrimBlanks(line);
  // Text after the first "]" is ignored, so "[ Main ] ; note" gives "Main". A line with "[" but no
  // "]" is not a header.
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  *name = std::string(TrimBlanks(t.substr(1, close - 1)));
  return true;
}

// A line break inside a value or key would start a new line of the file on the next read.
std::string OneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return std::string(TrimBlanks(out));
}

bool IsComment(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) { Load(path); }

bool IniFile::Load(const std::filesystem::path& path) {
  // The path is kept even when the file cannot be opened, so a later Save creates the file. Lines
  // are cleared first, so a failed load leaves an empty document.
  path_ = path;
  lines_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  std::string bytes = buffer.str();
  // A file saved by an editor as UTF-8 with BOM is read as UTF-8.
  if (bytes.starts_with(kUtf8Bom)) {
    SetText(std::string_view(bytes).substr(kUtf8Bom.size()));
  } else {
    // Without a BOM the bytes are taken as the ANSI code page and converted to UTF-8, the form
    // every Line holds.
    SetText(FromAnsi(bytes));
  }
  return true;
}

bool IniFile::Save(std::string* error) const {
  if (path_.empty()) {
    if (error) *error = "INI file has no path";
    return false;
  }
  return SaveAs(path_, error);
}

bool IniFile::SaveAs(const std::filesystem::path& path, std::string* error) const {
  std::error_code ec;
  std::filesystem::path parent = path.parent_path();
  // Missing parent folders are made first, so a new file can be saved into a folder that does not
  // exist yet.
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, ec);
    if (ec) {
      if (error) *error = "cannot create folder " + parent.string() + ": " + ec.message();
      return false;
    }
  }
  AtomicFile file(path);
  if (file.ok() && file.Write(ToAnsi(Text())) && file.Commit()) return true;
  if (error) *error = file.error();
  return false;
}

bool IniFile::HasSection(std::string_view section) const {
  for (const Line& line : lines_) {
    if (SameName(line.section, section)) return true;
  }
  return false;
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  for (const Line& line : lines_) {
    if (!line.key.empty() && SameName(line.section, section) && SameName(line.key, key)) {
      return true;
    }
  }
  return false;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  for (const Line& line : lines_) {
    // Lines before any header belong to section "". With duplicate keys, the first one wins.
    if (!line.key.empty() && SameName(line.section, section) && SameName(line.key, key)) {
      return line.value;
    }
  }
  return std::string(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
  if (!HasKey(section, key)) return fallback;
  // The value is lower-cased, so "TRUE" and "Yes" count as well.
  const std::string value = Lower(ReadString(section, key));
  if (value == "1" || value == "true" || value == "yes" || value == "on") return true;
  if (value == "0" || value == "false" || value == "no" || value == "off") return false;
  return fallback;
}

int IniFile::ReadInt(std::string_view section, std::string_view key, int fallback) const {
  if (!HasKey(section, key)) return fallback;
  const std::string value = ReadString(section, key);
  std::string_view digits = value;
  // from_chars takes a leading minus but not a plus, so the plus is stripped. A lone "+" then
  // leaves nothing and gives the fallback.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  int result = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  // Out-of-range values, trailing text as in "12a", and empty values all give the fallback.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    return fallback;
  }
  return result;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    // Names compare case-insensitively, so "[Main]" and "[MAIN]" are listed once, in the spelling
    // met first.
    if (line.section.empty()) continue;
    bool seen = false;
    for (const std::string& name : names) {
      if (SameName(name, line.section)) {
        seen = true;
        break;
      }
    }
    if (!seen) names.push_back(line.section);
  }
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  for (const Line& line : lines_) {
    if (!line.key.empty() && SameName(line.section, section)) keys.push_back(line.key);
  }
  return keys;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string clean_value = OneLine(value);
  // An existing key keeps its place and spelling. Its raw text is rebuilt as key=value, though, so
  // blanks around "=" are dropped.
  for (Line& line : lines_) {
    if (!line.key.empty() && SameName(line.section, section) && SameName(line.key, key)) {
      line.value = clean_value;
      line.raw = line.key + "=" + clean_value;
      return;
    }
  }
  Line added;
  added.key = OneLine(key);
  added.value = clean_value;
  added.raw = added.key + "=" + clean_value;
  // After the last header or key line of the section, so the blank lines and comments that
  // lead into the next section stay with it.
  size_t insert_at = lines_.size() + 1;
  // insert_at starts past the end, which marks that no line of the section was found. The loop
  // leaves it just after the section's last header or key line. For example, [a], x=1, blank, [b]
  // gives 2, so the new key goes before the blank line.
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (!SameName(line.section, section)) continue;
    std::string header;
    if (!line.key.empty() || ParseHeader(line.raw, &header)) insert_at = i + 1;
  }
  if (insert_at <= lines_.size()) {
    // The new line takes the section name as spelled in the file, not as passed in.
    added.section = lines_[insert_at - 1].section;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(added));
    return;
  }
  // When the section is not found, a new header and the key go at the end of the document.
  Line header;
  header.section = OneLine(section);
  header.raw = "[" + header.section + "]";
  added.section = header.section;
  lines_.push_back(std::move(header));
  lines_.push_back(std::move(added));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteInt(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::EraseKey(std::string_view section, std::string_view key) {
  // Every matching line is removed, duplicates included. The header stays even when its section is
  // left empty.
  std::erase_if(lines_, [&](const Line& line) {
    return !line.key.empty() && SameName(line.section, section) && SameName(line.key, key);
  });
}

std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.raw;
    // Every line ends in CR LF, the last one included.
    text += "\r\n";
  }
  return text;
}

void IniFile::SetText(std::string_view utf8_text) {
  lines_.clear();
  std::string section;
  size_t pos = 0;
  // Splitting at LF and dropping a CR before it reads both line-end styles. A final line without a
  // line end is kept, and a trailing line end adds no empty line.
  while (pos < utf8_text.size()) {
    size_t end = utf8_text.find('\n', pos);
    if (end == std::string_view::npos) end = utf8_text.size();
    std::string_view raw = utf8_text.substr(pos, end - pos);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    pos = end + 1;

    Line line;
    line.raw = std::string(raw);
    std::string header;
    if (ParseHeader(raw, &header)) {
      // Each line below a header carries that section name until the next header.
      section = header;
    } else if (!IsComment(raw)) {
      // Comments and lines without "=" keep only their raw text. A key line splits at the first
      // "=", so "a = b=c" gives key "a" and value "b=c".
      size_t eq = raw.find('=');
      if (eq != std::string_view::npos) {
        line.key = std::string(TrimBlanks(raw.substr(0, eq)));
        line.value = std::string(TrimBlanks(raw.substr(eq + 1)));
      }
    }
    line.section = section;
    lines_.push_back(std::move(line));
  }
}

std::string IniRead(const std::filesystem::path& path, std::string_view section,
                    std::string_view key, std::string_view fallback) {
  return IniFile(path).ReadString(section, key, fallback);
}

bool IniWrite(const std::filesystem::path& path, std::string_view section, std::string_view key,
              std::string_view value, std::string* error) {
  // A missing file gives an empty document, so this writes a new file holding the section and key.
  IniFile ini(path);
  ini.WriteString(section, key, value);
  return ini.Save(error);
}

}  // namespace mbtq::base

// INI files in the ANSI code page, read and written keeping sections, keys, their order and
// comment lines, so a file edited by hand or by the updater survives our writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mbtq::base {

class IniFile {
 public:
  IniFile() = default;
  // Loads `path`; a missing or unreadable file gives an empty document (defaults apply).
  explicit IniFile(std::filesystem::path path);

  bool Load(const std::filesystem::path& path);
  // Writes through a temporary file renamed over the target; false with `error` on failure.
  bool Save(std::string* error = nullptr) const;
  bool SaveAs(const std::filesystem::path& path, std::string* error = nullptr) const;
  const std::filesystem::path& Path() const { return path_; }

  // Section and key names compare case-insensitively, as on Windows.
  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  // "1", "true", "yes", "on" are true; "0", "false", "no", "off" false; others give fallback.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  int ReadInt(std::string_view section, std::string_view key, int fallback) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;

  // Replaces the value in place, or appends the key to its section (the section at the end).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void WriteInt(std::string_view section, std::string_view key, int value);
  void EraseKey(std::string_view section, std::string_view key);

  // The document as UTF-8 text with CR LF line ends (what Save converts to ANSI).
  std::string Text() const;
  void SetText(std::string_view utf8_text);

 private:
  struct Line {
    std::string raw;      // the line as read (comments, blanks, section headers)
    std::string section;  // section this line belongs to
    std::string key;      // empty unless a key=value line
    std::string value;
  };
  std::vector<Line> lines_;
  std::filesystem::path path_;
};

// One-shot helpers for the common case of a single key.
std::string IniRead(const std::filesystem::path& path, std::string_view section,
                    std::string_view key, std::string_view fallback = {});
bool IniWrite(const std::filesystem::path& path, std::string_view section, std::string_view key,
              std::string_view value, std::string* error = nullptr);

}  // namespace mbtq::base

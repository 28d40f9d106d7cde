// The one conversion of core text (UTF-8 std::string) into Qt text, and of paths both ways.
#pragma once

#include <QString>
#include <filesystem>
#include <string_view>

namespace mbtq::gui {

inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QString QPath(const std::filesystem::path& path) {
  return QString::fromStdU16String(path.u16string());
}

inline std::filesystem::path PathOf(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

}  // namespace mbtq::gui

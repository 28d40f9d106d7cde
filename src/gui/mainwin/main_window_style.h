// Shared look of the main window's parts.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "gui/kit/qt_text.h"

namespace mbtq::gui::mainwin_style {

using gui::Q;

inline constexpr int kBannerHeight = 89;
inline constexpr int kBarWidth = 193;
inline constexpr unsigned kSelection = 0xA6CAF0;

inline QFont YaHei() {
  QFont font("微软雅黑");
  font.setPointSize(12);
  return font;
}

}  // namespace mbtq::gui::mainwin_style

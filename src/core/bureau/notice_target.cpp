#include "core/bureau/notice_target.h"

#include <utility>

namespace mbtq::bureau {
namespace {
std::function<base::WindowRef()>& CurrentSource() {
  static std::function<base::WindowRef()> source;
  return source;
}
std::function<base::WindowRef()>& AppSource() {
  static std::function<base::WindowRef()> source;
  return source;
}
}  // namespace

void SetCurrentWindowSource(std::function<base::WindowRef()> source) {
  CurrentSource() = std::move(source);
}
void SetAppWindowSource(std::function<base::WindowRef()> source) {
  AppSource() = std::move(source);
}
base::WindowRef CurrentWindowRef() { return CurrentSource() ? CurrentSource()() : nullptr; }
base::WindowRef AppWindowRef() { return AppSource() ? AppSource()() : nullptr; }

}  // namespace mbtq::bureau

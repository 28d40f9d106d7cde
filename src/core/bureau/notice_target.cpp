/*
 * Keeps the GUI's two window sources in the session and calls them on each lookup. The window used
 * is whatever the source names when a notice is sent; an unset source yields null.
 */
#include "core/bureau/notice_target.h"

#include <utility>

#include "core/bureau/session.h"

namespace mbtq::bureau {

void SetCurrentWindowSource(std::function<base::WindowRef()> source) {
  Session().NoticeTargets().current = std::move(source);
}
void SetAppWindowSource(std::function<base::WindowRef()> source) {
  Session().NoticeTargets().app = std::move(source);
}
base::WindowRef CurrentWindowRef() {
  const NoticeSources& targets = Session().NoticeTargets();
  return targets.current ? targets.current() : nullptr;
}
base::WindowRef AppWindowRef() {
  const NoticeSources& targets = Session().NoticeTargets();
  return targets.app ? targets.app() : nullptr;
}

}  // namespace mbtq::bureau

// Where the bureau helpers send their notices: the GUI names its current work window and
// its application window; without them notices have no owner.
#pragma once

#include <functional>

#include "core/base/ui_port.h"

namespace mbtq::bureau {

void SetCurrentWindowSource(std::function<base::WindowRef()> source);
void SetAppWindowSource(std::function<base::WindowRef()> source);
base::WindowRef CurrentWindowRef();
base::WindowRef AppWindowRef();

}  // namespace mbtq::bureau

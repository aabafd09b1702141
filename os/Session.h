#pragma once
// The graphical session of the desktop: whether a window can be shown at all.
#include <string>

namespace os {

// True when the desktop's display can be reached; false, with the reason in
// words, when there is none (DISPLAY unset) or it cannot be opened.
bool DesktopDisplayAvailable(std::string& reason);

}  // namespace os

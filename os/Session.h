#pragma once
// The graphical session of the desktop: whether a window can be shown at all.
#include <string>

namespace os {

// True when the desktop's display can be reached; false, with the reason in
// words, when there is none (DISPLAY unset) or it cannot be opened.
bool DesktopDisplayAvailable(std::string& reason);

// What the program does when its connection to the display is lost for good
// (a logout, the display server's crash): the handler runs once, on the
// thread that called this (the program's main thread), and must not use the
// display; the process then ends with exit code 1. Another thread that finds
// the connection lost waits for the main thread to find it too. Null puts
// the window system's own ending back (a message and the end of the process).
void OnDisplayLost(void (*handler)());

}  // namespace os

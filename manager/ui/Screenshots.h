#pragma once
// Pictures of every page of the main window and of the rate pop-up, taken
// by the window itself, for the documentation.
#include <string>

#include "manager/ui/MainWindow.h"

namespace ui {

// Shows each page in turn and saves it as <folder>/tavrin-<page>.png, with
// the rate pop-up as tavrin-rate.png. False when a file cannot be written.
bool SaveScreenshots(CTavrinWindow& window, const std::string& folder);

}  // namespace ui

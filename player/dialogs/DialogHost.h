#pragma once
// The settings dialogs as the program's entry point runs them, with the
// toolkit kept inside this folder.
#include "player/app/Player.h"

// canShow: a display the dialogs can open on, or the platform Qt was told
// to use (QT_QPA_PLATFORM) when that is not the X11 one.
const SSettingsDialogHost& SettingsDialogHost();

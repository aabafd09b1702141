#pragma once
// The tray's icon, painted by the program itself: a small flame.
#include <QIcon>

QIcon MakeTrayIcon();

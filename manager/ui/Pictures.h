#pragma once
// The manager's pictures, drawn as vector shapes at the size and pixel ratio
// they are shown at, so that they are sharp on every screen. Numbers are the
// pictures' numbers of the panels and the rate pop-up; grey ones stand for a
// product that is not installed.
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

namespace ui {

// One of the panel pictures (135...175) at a size in device-independent
// pixels; a null pixmap for an unknown number.
QPixmap Picture(int number, QSize size, qreal pixelRatio);
// The program's icon (145 large, 146 small) as an image of size x size.
QImage ProgramIconImage(int size);
QIcon ProgramIcon();
// The fall-back product icon (a framed picture of a hearth) for ico_0000.bmp.
QImage FallbackProductIcon(int width, int height);

}  // namespace ui

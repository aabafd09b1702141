/*
 * Paints the flame as vector paths once for each icon size and gathers the pixmaps in one icon.
 */
#include "tray/TrayIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace {

QPixmap PaintFlame(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's content is undefined, so it is cleared before the flame is painted over it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // The outer flame: a drop with a pointed, slightly bent tip.
  QPainterPath outer;
  // Coordinates are fractions of the size, so one outline serves all sizes: at 16 pixels the tip
  // lies at (8.32, 0.64). The last curve returns to this point and closes the shape.
  outer.moveTo(0.52 * s, 0.04 * s);
  outer.cubicTo(0.62 * s, 0.30 * s, 0.90 * s, 0.42 * s, 0.86 * s, 0.68 * s);
  outer.cubicTo(0.82 * s, 0.90 * s, 0.64 * s, 0.97 * s, 0.50 * s, 0.97 * s);
  outer.cubicTo(0.32 * s, 0.97 * s, 0.14 * s, 0.86 * s, 0.15 * s, 0.64 * s);
  outer.cubicTo(0.16 * s, 0.44 * s, 0.34 * s, 0.36 * s, 0.36 * s, 0.20 * s);
  outer.cubicTo(0.44 * s, 0.28 * s, 0.46 * s, 0.36 * s, 0.45 * s, 0.42 * s);
  outer.cubicTo(0.52 * s, 0.32 * s, 0.54 * s, 0.18 * s, 0.52 * s, 0.04 * s);
  // The centre sits low in the flame. At 16 pixels the radius is 12 and the tip is about 12.2
  // away, so it gets the darkest colour.
  QRadialGradient heat(QPointF(0.5 * s, 0.80 * s), 0.75 * s);
  heat.setColorAt(0.0, QColor(255, 236, 140));
  heat.setColorAt(0.45, QColor(255, 150, 30));
  heat.setColorAt(1.0, QColor(190, 40, 10));
  // The outline scales as well: half a pixel wide at 16, two pixels at 64.
  painter.setPen(QPen(QColor(120, 30, 10), s / 32.0));
  painter.setBrush(heat);
  painter.drawPath(outer);
  // The bright core.
  QPainterPath core;
  core.moveTo(0.50 * s, 0.50 * s);
  core.cubicTo(0.60 * s, 0.62 * s, 0.66 * s, 0.72 * s, 0.62 * s, 0.82 * s);
  core.cubicTo(0.58 * s, 0.90 * s, 0.42 * s, 0.90 * s, 0.38 * s, 0.82 * s);
  core.cubicTo(0.35 * s, 0.72 * s, 0.44 * s, 0.62 * s, 0.50 * s, 0.50 * s);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 248, 200));
  painter.drawPath(core);
  return pixmap;
}

}  // namespace

QIcon MakeTrayIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(PaintFlame(size));
  return icon;
}

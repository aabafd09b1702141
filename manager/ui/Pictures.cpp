// Vector drawings of the manager's pictures.
#include "manager/ui/Pictures.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cmath>

#include "manager/Layout.h"

namespace ui {

namespace {

// Draws the manager's pictures with QPainter, so they fit any size and pixel density. Picture is
// the entry for numbered pictures: it prepares a transparent pixmap and a square inside it, then
// picks a drawing routine and its state by number. The routines take their measures as fractions
// of the rectangle they get and keep no state beyond the painter's pen and brush, which each sets
// for itself. The program's icon has one drawing, shared by Picture, ProgramIconImage and
// FallbackProductIcon.
const QColor kGrey(150, 150, 150);
const QColor kGreyFill(214, 214, 214);
const QColor kBlue(46, 104, 186);
const QColor kBlueFill(120, 170, 232);
const QColor kGold(236, 168, 24);
const QColor kGoldLight(255, 214, 92);
const QColor kGreen(40, 150, 60);
const QColor kRed(196, 52, 44);

// Ten corners, 36 degrees apart, alternate between the two radii. The first lies at -90 degrees,
// which is straight up because y grows downwards. With the centre at (0, 0) and radii 10 and 4.5,
// the path starts at (0, -10) and goes on to about (2.6, -3.6).
QPainterPath Star(QPointF centre, qreal outer, qreal inner) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const qreal radius = (i % 2 == 0) ? outer : inner;
    const qreal angle = -M_PI / 2 + i * M_PI / 5;
    const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    if (i == 0)
      path.moveTo(point);
    else
      path.lineTo(point);
  }
  path.closeSubpath();
  return path;
}

void DrawStar(QPainter& p, QPointF centre, qreal outer, bool filled) {
  const QPainterPath star = Star(centre, outer, outer * 0.45);
  // The outline is 14% of the radius but at least 0.7 wide; the minimum takes over below a radius
  // of 5, where the line would grow too faint.
  p.setPen(QPen(filled ? kGold.darker(130) : kGrey, std::max<qreal>(outer * 0.14, 0.7)));
  p.setBrush(filled ? QBrush(kGoldLight) : QBrush(Qt::white));
  p.drawPath(star);
}

// A row of five stars, the first `filled` of them gold.
void DrawStarRow(QPainter& p, QRectF area, int filled, int count) {
  // The count divides the width and must be above 0. For an area of 80 x 12 and five stars the
  // step is 16, and the radius is the smaller of 8.32 and 6, so 6.
  const qreal step = area.width() / count;
  // A star is about 1.9 radii wide, so at 0.52 of a step neighbours just fit side by side.
  const qreal outer = std::min(step * 0.52, area.height() * 0.5);
  // Each star is set slightly below the middle line, because it reaches a full radius above its
  // centre but only about 0.81 of one below.
  for (int i = 0; i < count; ++i)
    DrawStar(p, QPointF(area.left() + step * (i + 0.5), area.center().y() + outer * 0.08), outer, i < filled);
}

// Set as default: a small screen; a check badge marks the current default.
void DrawScreen(QPainter& p, QRectF r, bool installed, bool isDefault) {
  const QColor line = installed ? kBlue : kGrey;
  const QColor fill = installed ? kBlueFill : kGreyFill;
  const QRectF screen(r.left() + r.width() * 0.08, r.top() + r.height() * 0.1, r.width() * 0.84,
                      r.height() * 0.62);
  p.setPen(QPen(line, r.width() * 0.08));
  p.setBrush(fill);
  p.drawRoundedRect(screen, r.width() * 0.08, r.width() * 0.08);
  p.drawLine(QPointF(r.center().x(), screen.bottom()),
             QPointF(r.center().x(), r.bottom() - r.height() * 0.1));
  p.drawLine(QPointF(r.left() + r.width() * 0.28, r.bottom() - r.height() * 0.08),
             QPointF(r.right() - r.width() * 0.28, r.bottom() - r.height() * 0.08));
  // Drawn last, over the screen's upper right corner; the white ring separates the badge from the
  // blue beneath.
  if (isDefault) {
    const qreal d = r.width() * 0.56;
    const QRectF badge(r.right() - d, r.top(), d, d);
    p.setPen(QPen(Qt::white, r.width() * 0.06));
    p.setBrush(kGreen);
    p.drawEllipse(badge);
    QPainterPath tick;
    tick.moveTo(badge.left() + d * 0.25, badge.top() + d * 0.52);
    tick.lineTo(badge.left() + d * 0.44, badge.top() + d * 0.7);
    tick.lineTo(badge.left() + d * 0.76, badge.top() + d * 0.3);
    p.setPen(QPen(Qt::white, d * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
}

// Configure: a gear.
void DrawGear(QPainter& p, QRectF r, bool installed) {
  const QPointF c = r.center();
  const qreal outer = std::min(r.width(), r.height()) * 0.47, inner = outer * 0.72;
  QPainterPath gear;
  const int teeth = 8;
  // Each tooth takes four of the 32 points, 11.25 degrees apart: two on the outer radius for its
  // top, two on the inner one for the gap. The lines between them form the flanks.
  for (int i = 0; i < teeth * 4; ++i) {
    const qreal radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
    const qreal angle = i * 2 * M_PI / (teeth * 4);
    const QPointF point(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    if (i == 0)
      gear.moveTo(point);
    else
      gear.lineTo(point);
  }
  gear.closeSubpath();
  gear.addEllipse(c, outer * 0.3, outer * 0.3);
  // The hub circle lies in the same path, so under the odd-even rule its inside counts as outside
  // and stays transparent.
  gear.setFillRule(Qt::OddEvenFill);
  p.setPen(QPen(installed ? kBlue.darker(120) : kGrey, outer * 0.1));
  p.setBrush(installed ? kBlueFill : kGreyFill);
  p.drawPath(gear);
}

// Rate: one star with a plus.
void DrawRate(QPainter& p, QRectF r, bool installed) {
  const qreal s = std::min(r.width(), r.height());
  // The star is moved a little left and down to leave the upper right corner to the plus.
  const QPainterPath star =
      Star(QPointF(r.center().x() - s * 0.06, r.center().y() + s * 0.04), s * 0.48, s * 0.21);
  p.setPen(QPen(installed ? kGold.darker(130) : kGrey, s * 0.07));
  p.setBrush(installed ? kGoldLight : kGreyFill);
  p.drawPath(star);
  const QPointF plus(r.right() - s * 0.18, r.top() + s * 0.2);
  p.setPen(QPen(installed ? kGreen : kGrey, s * 0.13, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(plus - QPointF(s * 0.14, 0), plus + QPointF(s * 0.14, 0));
  p.drawLine(plus - QPointF(0, s * 0.14), plus + QPointF(0, s * 0.14));
}

// Uninstall: a cross in a round button.
void DrawUninstall(QPainter& p, QRectF r, bool installed) {
  const qreal s = std::min(r.width(), r.height());
  const QRectF circle(r.center().x() - s * 0.46, r.center().y() - s * 0.46, s * 0.92, s * 0.92);
  p.setPen(QPen(installed ? kRed.darker(120) : kGrey, s * 0.07));
  p.setBrush(installed ? kRed : kGreyFill);
  p.drawEllipse(circle);
  // The cross is white in both states; the colour of the circle alone tells them apart.
  p.setPen(QPen(Qt::white, s * 0.14, Qt::SolidLine, Qt::RoundCap));
  const qreal a = s * 0.2;
  p.drawLine(r.center() + QPointF(-a, -a), r.center() + QPointF(a, a));
  p.drawLine(r.center() + QPointF(-a, a), r.center() + QPointF(a, -a));
}

// The program's icon: a hearth's flame on a night-blue tile.
void DrawProgramIcon(QPainter& p, QRectF r) {
  const qreal s = r.width();
  QLinearGradient tile(r.topLeft(), r.bottomLeft());
  tile.setColorAt(0, QColor(38, 52, 96));
  tile.setColorAt(1, QColor(16, 20, 44));
  p.setPen(Qt::NoPen);
  p.setBrush(tile);
  p.drawRoundedRect(r.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), s * 0.18, s * 0.18);
  // The hearth's stones.
  p.setBrush(QColor(120, 86, 70));
  p.drawRoundedRect(QRectF(r.left() + s * 0.2, r.top() + s * 0.72, s * 0.6, s * 0.12), s * 0.03, s * 0.03);
  // Builds a closed outline from the tip down the right side, under the base and up the left side.
  // It only returns the path, so the brush has to be set before each drawPath. Both flames stand
  // on the line at 0.72; with heights of 0.56 and 0.3 their tips lie at 0.16 and 0.42 of the tile.
  auto flame = [&](qreal cx, qreal bottom, qreal w, qreal h) {
    QPainterPath path;
    path.moveTo(cx, bottom - h);
    path.cubicTo(cx + w * 0.2, bottom - h * 0.62, cx + w * 0.62, bottom - h * 0.5, cx + w * 0.46,
                 bottom - h * 0.16);
    path.cubicTo(cx + w * 0.36, bottom + h * 0.04, cx - w * 0.36, bottom + h * 0.04, cx - w * 0.46,
                 bottom - h * 0.16);
    path.cubicTo(cx - w * 0.58, bottom - h * 0.42, cx - w * 0.1, bottom - h * 0.62, cx, bottom - h);
    return path;
  };
  QLinearGradient outer(QPointF(0, r.top() + s * 0.18), QPointF(0, r.top() + s * 0.72));
  outer.setColorAt(0, QColor(255, 200, 60));
  outer.setColorAt(1, QColor(226, 74, 20));
  p.setBrush(outer);
  p.drawPath(flame(r.center().x(), r.top() + s * 0.72, s * 0.5, s * 0.56));
  p.setBrush(QColor(255, 236, 150));
  p.drawPath(flame(r.center().x(), r.top() + s * 0.72, s * 0.24, s * 0.3));
}

}  // namespace

// Size is in logical pixels. At a ratio of 1.5, a size of 20 x 18 gives a pixmap of 30 x 27 device
// pixels, while the drawing still uses 20 x 18 coordinates.
QPixmap Picture(int number, QSize size, qreal pixelRatio) {
  QPixmap pixmap(size * pixelRatio);
  // Set before the painter starts, because the painter takes its scale from the pixmap.
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
  // The small buttons are square pictures centred in their place.
  const qreal side = std::min(r.width(), r.height());
  // For 20 x 18, r is 19 x 17 after the inset of half a pixel per side, so the square has a side
  // of 17 and starts at (1.5, 0.5).
  const QRectF square(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
  switch (number) {
    case 135:
      DrawScreen(p, square, false, false);
      break;
    case 137:
      DrawScreen(p, square, true, false);
      break;
    case 143:
      DrawScreen(p, square, true, true);
      break;
    case 138:
      DrawGear(p, square, false);
      break;
    case 139:
      DrawGear(p, square, true);
      break;
    case 175:
      DrawRate(p, square, false);
      break;
    case 174:
      DrawRate(p, square, true);
      break;
    case 140:
      DrawUninstall(p, square, false);
      break;
    case 141:
      DrawUninstall(p, square, true);
      break;
    // Both numbers give the same drawing.
    case 145:
    case 146:
      DrawProgramIcon(p, square);
      break;
    default: {
      const int stars = StarsOf(number);
      // A null pixmap, not a transparent one, tells the caller that the number has no picture.
      if (stars == 0) return QPixmap();
      // The rating shows all five places; a rate box shows its k stars.
      const bool rateBox = number >= 164 && number <= 168;
      if (!rateBox) {
        DrawStarRow(p, r, stars, 5);
      } else if (stars <= 2) {
        DrawStarRow(p, r, stars, stars);
      } else {
        // Three to five stars stand in two rows, so each stays large enough to see.
        const int top = (stars + 1) / 2, bottom = stars - top;
        const QRectF upper(r.left(), r.top(), r.width(), r.height() / 2);
        // The lower row keeps the star spacing of the upper one and is centred under it. Five
        // stars split into 3 and 2: the lower row is two thirds of the width and starts one sixth
        // in. Three split into 2 and 1, so the single star starts a quarter in.
        const QRectF lower(r.left() + r.width() * (top - bottom) / (2.0 * top), r.center().y(),
                           r.width() * bottom / top, r.height() / 2);
        DrawStarRow(p, upper, top, top);
        DrawStarRow(p, lower, bottom, bottom);
      }
    }
  }
  return pixmap;
}

// The format has an alpha channel, because the area around the rounded tile stays transparent. A
// new QImage holds undefined pixels, so it is cleared before painting.
QImage ProgramIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawProgramIcon(p, QRectF(0, 0, size, size));
  return image;
}

QIcon ProgramIcon() {
  QIcon icon;
  // Each size is drawn afresh rather than scaled from one image, which keeps the small icons
  // sharp.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
  return icon;
}

// An opaque picture without an alpha channel, so the whole area is filled first. The program's
// icon takes 86% of the shorter side and is centred: for 64 x 60 it measures 51.6 and starts at
// (6.2, 4.2).
QImage FallbackProductIcon(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(244, 240, 232));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 110, 100), 1));
  p.setBrush(Qt::NoBrush);
  // The offset of half a pixel puts the one-pixel border on the centres of the outermost pixels,
  // so it is not smeared over two rows.
  p.drawRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0));
  const qreal s = std::min(width, height) * 0.86;
  DrawProgramIcon(p, QRectF((width - s) / 2, (height - s) / 2, s, s));
  return image;
}

}  // namespace ui

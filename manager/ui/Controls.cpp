// Dialog units, pictures and flat buttons.
#include "manager/ui/Controls.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "manager/ui/Pictures.h"

namespace ui {

SDialogUnits DialogUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  SDialogUnits units;
  // The average width of the 52 letters, rounded as dialogs round it.
  const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // letters / 26 is twice the average width; adding 1 before halving rounds it to the nearest
  // pixel. 390 pixels give 15, then 8. The minimum of 1 keeps the units from being zero.
  units.averageCharWidth = std::max((letters / 26 + 1) / 2, 1);
  units.charHeight = std::max(metrics.height(), 1);
  return units;
}

QFont DialogFont() {
  // The desktop's own dialog font: the windows keep their proportions at
  // whatever size the user chose.
  return QApplication::font("QDialog");
}

void PlaceInUnits(QWidget* widget, const SDialogUnits& units, int x, int y, int w, int h) {
  // The size is the difference of two converted edges, not a converted width, so controls that
  // share an edge in units also share it in pixels, without gaps from rounding.
  widget->setGeometry(units.X(x), units.Y(y), units.X(x + w) - units.X(x), units.Y(y + h) - units.Y(y));
}

CPicture::CPicture(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void CPicture::SetPicture(int number) {
  m_number = number;
  // paintEvent prefers an image to a number, so an old image would hide the new picture.
  m_image = QImage();
  update();
}

void CPicture::SetImage(const QImage& image) {
  m_number = 0;
  m_image = image;
  update();
}

void CPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_image.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to the widget's rectangle, whatever its own proportions.
    p.drawImage(rect(), m_image);
  } else if (m_number != 0) {
    p.drawPixmap(0, 0, Picture(m_number, size(), devicePixelRatioF()));
  }
}

void CPicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_click) {
    m_click();
    // The press ends here. The base class would ignore it and Qt would pass it on to the parent.
    return;
  }
  QWidget::mousePressEvent(event);
}

QPushButton* FlatButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // In a QDialog a push button is auto-default, so Enter could press it while the user types in a
  // field.
  button->setAutoDefault(false);
  button->setDefault(false);
  // Reached with Tab only: a click leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::TabFocus);
  button->setStyleSheet(
      "QPushButton { border: 1px solid #7a7a7a; background: #f4f4f4; padding: 0px 2px; }"
      "QPushButton:hover { background: #e6eefb; border-color: #2e68ba; }"
      "QPushButton:pressed { background: #cddcf3; }"
      "QPushButton:disabled { color: #a0a0a0; border-color: #c4c4c4; background: #f4f4f4; }");
  return button;
}

QLabel* Text(const QString& text, QWidget* parent, const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setAttribute(Qt::WA_TranslucentBackground);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  // palette is a copy, so the colour takes effect only when it is set back.
  label->setPalette(palette);
  return label;
}

}  // namespace ui

#pragma once
// Small building blocks of the manager's windows: dialog units from the
// dialog font, flat buttons, pictures that are clickable, and placing a
// control by its dialog-unit rectangle.
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>
#include <functional>

#include "manager/Layout.h"

namespace ui {

// The dialog font's metrics: a quarter of its average character width is a
// horizontal dialog unit, an eighth of its height a vertical one.
SDialogUnits DialogUnitsOf(const QFont& font);
// The dialog font of the manager's windows.
QFont DialogFont();

// Moves a control to x,y with size w x h in dialog units.
void PlaceInUnits(QWidget* widget, const SDialogUnits& units, int x, int y, int w, int h);

// A picture drawn at the widget's own size and pixel ratio; a left press
// calls the click handler.
class CPicture : public QWidget {
 public:
  explicit CPicture(QWidget* parent);
  void SetPicture(int number);
  int PictureNumber() const { return m_number; }
  // An image from a file (the product's icon); the number is then 0.
  void SetImage(const QImage& image);
  bool HasImage() const { return !m_image.isNull(); }
  void OnClick(std::function<void()> handler) { m_click = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int m_number = 0;
  QImage m_image;
  std::function<void()> m_click;
};

// A push button in the flat style of the manager's dialogs.
QPushButton* FlatButton(const QString& text, QWidget* parent);

// A text drawn in a colour on a transparent background.
QLabel* Text(const QString& text, QWidget* parent, const QColor& colour = Qt::black);

}  // namespace ui

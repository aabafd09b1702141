#pragma once
// The product list and the news list: equal panels one under another on a
// white area, scrolled when there are more than fit, and their panels.
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollBar>
#include <vector>

#include "manager/Layout.h"
#include "manager/Shell.h"
#include "manager/ui/Controls.h"

namespace ui {

// A white area of equal panels; it scrolls when it holds more than it shows.
class CPanelList : public QWidget {
 public:
  CPanelList(QWidget* parent, const SListGeometry& geometry, QSize panelSize);
  // Takes the panels (children of Content()); the earlier ones are destroyed.
  void SetPanels(const std::vector<QWidget*>& panels);
  // Puts the list at (left + 1, bottom) of the anchor, exactly the visible
  // panels tall; the frame goes around it.
  void Place(const QRect& anchor, QWidget* frame);
  QWidget* Content() { return m_content; }
  int PanelCount() const { return static_cast<int>(m_panels.size()); }
  QWidget* PanelAt(int i) const { return m_panels[static_cast<size_t>(i)]; }
  const CListScroll& Scroll() const { return m_scroll; }
  bool Scrolls() const { return !m_scrollBar->isHidden(); }

 protected:
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void MoveContent();
  int ScrollBarWidth() const;

  SListGeometry m_geometry;
  QSize m_panel;
  QWidget* m_content;
  QScrollBar* m_scrollBar;
  std::vector<QWidget*> m_panels;
  CListScroll m_scroll;
};

// One product: icon, title and version, rating, the four picture buttons and
// "More...", "Download", "Update".
class CProductPanel : public QFrame {
 public:
  CProductPanel(QWidget* parent, CTavrinShell& shell, const SDialogUnits& units);
  static QSize SizeFor(const SDialogUnits& units);
  void SetEntry(const SListedProduct& entry);
  void UpdateDefaultMarker();
  const SListedProduct& Entry() const { return m_entry; }
  CPicture* PictureOf(int controlId) const;
  QPushButton* ButtonOf(int controlId) const;
  QString TitleText() const;

 private:
  void Clicked(int controlId);

  CTavrinShell& m_shell;
  SListedProduct m_entry{};
  bool m_installed = false;
  CPicture* m_icon;
  QLabel* m_title;
  CPicture* m_rating;
  CPicture* m_setDefault;
  CPicture* m_configure;
  CPicture* m_rate;
  CPicture* m_uninstall;
  QPushButton* m_more;
  QPushButton* m_download;
  QPushButton* m_update;
};

// One news item: its date over the first line of its text, and "More...".
class CNewsPanel : public QFrame {
 public:
  CNewsPanel(QWidget* parent, CTavrinShell& shell, const SDialogUnits& units);
  static QSize SizeFor(const SDialogUnits& units);
  void SetEntry(int index);
  QPushButton* MoreButton() const { return m_more; }
  QString DateText() const;
  QString BodyText() const;

 private:
  CTavrinShell& m_shell;
  int m_index = 0;
  QLabel* m_date;
  QLabel* m_text;
  QPushButton* m_more;
};

// The pop-up in which the user gives one to five stars. Only a choice ends
// it: Return, Escape and the window's close do nothing.
class CRateDialog : public QDialog {
 public:
  CRateDialog(QWidget* parent, const SDialogUnits& units);
  int Rating() const { return m_rating; }
  QPushButton* BoxOf(int k) const { return m_boxes[k - 1]; }
  void reject() override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int m_rating = 0;
  QPushButton* m_boxes[5];
};

}  // namespace ui

#pragma once
// The main window "Corvane Tavrin": the News, Screensavers, Wallpapers and
// Settings pages, the product and news lists, the buttons at its foot.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <vector>

#include "manager/Shell.h"
#include "manager/ui/Lists.h"

namespace ui {

class CTavrinWindow : public QDialog {
 public:
  explicit CTavrinWindow(CTavrinShell& shell);
  ~CTavrinWindow() override;

  // A message from another process or from the window itself.
  void HandleMessage(int message);
  // Builds the visible page of the outer and inner tab.
  void ShowTab(int outer, int inner);
  // Raises the window of a copy that already runs.
  void Restore();

  // For tests and the screenshots: the parts of the window.
  QTabBar* OuterTabs() const { return m_outer; }
  QTabBar* InnerTabs() const { return m_inner; }
  CPanelList* ProductList() const { return m_products; }
  CPanelList* NewsList() const { return m_news; }
  QLabel* Notes(int which) const { return which == 0 ? m_note1 : m_note2; }
  QLabel* UpdatingNote() const { return m_updating; }
  QCheckBox* StartupBox() const { return m_startupBox; }
  QCheckBox* AutorunBox() const { return m_autorunBox; }
  QWidget* SettingsPage() const { return m_settingsGroups[0]; }
  QPushButton* Button(int id) const;
  bool IsLoading() const { return m_loading; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Load(bool refresh, int message);
  void OuterChanged(int index);
  void SendForm(bool comment);
  void ShowAbout();
  QRect AnchorRect(int x, int y) const;

  CTavrinShell& m_shell;
  SDialogUnits m_units;
  bool m_loading = false;
  bool m_building = false;
  QTabBar* m_outer;
  QWidget* m_pane;
  QTabBar* m_inner;
  QGroupBox* m_startupGroup;
  QCheckBox* m_startupBox;
  QLabel* m_updating;
  QLabel* m_note1;
  QLabel* m_note2;
  QFrame* m_listFrame;
  CPanelList* m_products = nullptr;
  CPanelList* m_news = nullptr;
  std::vector<QWidget*> m_settingsControls;
  QGroupBox* m_settingsGroups[3];
  QCheckBox* m_autorunBox;
  QLineEdit* m_friendFrom;
  QLineEdit* m_friendTo;
  QPlainTextEdit* m_friendText;
  QLineEdit* m_commentFrom;
  QLineEdit* m_commentTo;
  QPlainTextEdit* m_commentText;
  QPushButton* m_buttons[4];
};

}  // namespace ui

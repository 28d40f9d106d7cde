// The clerk's desk: banner, the module menu built from the enterprise's function list, the
// host of docked work windows and the status bar with the enterprise picker.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <vector>

#include "core/bureau/module_menu.h"

namespace mbtq::gui {

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // True when the menu build found the program must end (the notice has been shown).
  bool EndRequested() const { return end_requested_; }

  void BuildMenu();
  void FillStatusBar();
  // Handles a click on a menu item; ignored while the previous one is being handled.
  void ClickItem(const QString& group, const QString& caption);
  // As a click on the enterprise text of the status bar.
  void ClickEnterpriseText();

  QWidget* GroupBarMenu() const { return group_bar_; }
  QWidget* HostBox() const { return scrBox_mx; }
  QStringList GroupCaptions() const;
  QStringList ItemCaptions(const QString& group) const;
  QString StatusText(int panel) const;
  bool Busy() const { return busy_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Group {
    QLabel* caption = nullptr;
    QListWidget* list = nullptr;
    std::vector<bureau::Trd_MenuInfo> items;
  };
  void FreeGroups();
  void SelectOnly(QListWidget* list);
  void CloseDockedWindows();
  void OpenItem(const bureau::Trd_MenuInfo& item);
  void RequestEnd();
  void PlaceButtons();
  void CentreOnScreen();

  QWidget* Panel1 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* img_close = nullptr;
  QLabel* img_min = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* Label3 = nullptr;
  QWidget* group_bar_ = nullptr;
  QWidget* scrBox_mx = nullptr;
  QLabel* WebBrowser1 = nullptr;
  QLabel* status_[3] = {};
  std::vector<Group> groups_;
  bool busy_ = false;
  bool end_requested_ = false;
  bool first_show_ = true;
};

// Installs the main window as the program's window after login.
void InstallMainWindow();

}  // namespace mbtq::gui

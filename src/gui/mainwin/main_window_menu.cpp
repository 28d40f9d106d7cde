// The module menu of the main window: showing the groups core builds, and opening the work
// window of a clicked entry where core says.
#include <QApplication>
#include <QDesktopServices>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "core/base/log.h"
#include "core/base/text_utils.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/menu_build.h"
#include "core/bureau/saved_dir.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/shared_objects.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/window_ref.h"
#include "gui/mainwin/main_window.h"
#include "gui/mainwin/main_window_style.h"

namespace mbtq::gui {

using mainwin_style::kBarWidth;
using mainwin_style::kSelection;
using mainwin_style::Q;
using mainwin_style::YaHei;

void TfrmMain::RequestEnd() {
  end_requested_ = true;
  bureau::Session().Flags().terminating = true;
  // Before the event loop runs, the program entry sees the request and skips it.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMain::FreeGroups() {
  // A rebuild can run inside a list's own click handler; the lists go when it has returned.
  for (Group& group : groups_) {
    group.caption->hide();
    group.list->hide();
    group.caption->deleteLater();
    group.list->deleteLater();
  }
  groups_.clear();
}

void TfrmMain::CloseDockedWindows() {
  for (QWidget* child : scrBox_mx->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child != WebBrowser1 && child->isVisible()) child->close();
  }
}

void TfrmMain::BuildMenu() {
  bureau::UpdateSavedDir();
  FreeGroups();
  CloseDockedWindows();
  bureau::DeskMenu menu = bureau::BuildDeskMenu(RefOf(this));
  if (!menu.notice.empty()) NotifyWindow(this, Q(menu.notice), base::NoticeCode::kShowText);
  if (menu.end_program) {
    RequestEnd();
    return;
  }
  auto* layout = static_cast<QVBoxLayout*>(group_bar_->layout());
  for (auto& module : menu.modules) {
    Group group;
    group.caption = new QLabel(Q(module.text), group_bar_);
    group.caption->setFixedHeight(30);
    group.caption->setFont(YaHei());
    group.caption->setStyleSheet(
        "background:#C0C0C0;color:black;padding-left:8px;border-bottom:1px solid white;");
    group.list = new QListWidget(group_bar_);
    group.list->setObjectName(Q(module.text));
    group.list->setFont(YaHei());
    group.list->setFrameShape(QFrame::NoFrame);
    group.list->setCursor(Qt::PointingHandCursor);
    group.list->setWordWrap(true);
    group.list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    group.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every entry keeps a border of its own, so a selected one does not move its text.
    group.list->setStyleSheet(QString("QListWidget{background:white;color:black;}"
                                      "QListWidget::item{padding-left:8px;"
                                      "border:1px solid transparent;}"
                                      "QListWidget::item:selected{background:#%1;color:black;"
                                      "border:1px solid #%1;}")
                                  .arg(kSelection, 6, 16, QChar('0')));
    // Items wrap to the bar's width; each row gets the height its wrapped caption needs.
    const QFontMetrics metrics(group.list->font());
    const int text_width = kBarWidth - 32;
    int height = 0;
    for (const auto& item : module.items) {
      auto* row = new QListWidgetItem(Q(item.sText), group.list);
      row->setToolTip(Q(item.sText));
      const QRect bound =
          metrics.boundingRect(QRect(0, 0, text_width, 1000), Qt::TextWordWrap, row->text());
      row->setSizeHint(QSize(text_width, bound.height() + 12));
      height += bound.height() + 12;
    }
    group.items = std::move(module.items);
    const QString caption = Q(module.text);
    QListWidget* list = group.list;
    connect(list, &QListWidget::itemClicked, this, [this, caption, list](QListWidgetItem* row) {
      SelectOnly(list);
      ClickItem(caption, row->text());
    });
    group.list->setFixedHeight(height == 0 ? 0 : height + 2);
    layout->insertWidget(layout->count() - 1, group.caption);
    layout->insertWidget(layout->count() - 1, group.list);
    groups_.push_back(std::move(group));
  }
}

void TfrmMain::SelectOnly(QListWidget* list) {
  // The groups are lists of their own; one entry of the whole menu looks chosen.
  for (const Group& group : groups_) {
    if (group.list != list) group.list->clearSelection();
  }
}

QStringList TfrmMain::GroupCaptions() const {
  QStringList captions;
  for (const Group& group : groups_) captions << group.caption->text();
  return captions;
}

QStringList TfrmMain::ItemCaptions(const QString& group_caption) const {
  QStringList captions;
  for (const Group& group : groups_) {
    if (group.caption->text() != group_caption) continue;
    for (int i = 0; i < group.list->count(); ++i) captions << group.list->item(i)->text();
  }
  return captions;
}

void TfrmMain::ClickItem(const QString& group_caption, const QString& caption) {
  if (busy_) return;
  for (const Group& group : groups_) {
    if (group.caption->text() != group_caption) continue;
    for (const auto& entry : group.items) {
      if (Q(entry.sText) != caption) continue;
      // Opening may rebuild the menu (a notice), which drops the groups and their entries.
      const bureau::Trd_MenuInfo item = entry;
      busy_ = true;
      group_bar_->setEnabled(false);
      try {
        OpenItem(item);
      } catch (const std::exception& e) {
        base::ReportError(e.what());
      }
      group_bar_->setEnabled(true);
      busy_ = false;
      return;
    }
  }
}

void TfrmMain::OpenItem(const bureau::Trd_MenuInfo& item) {
  CloseDockedWindows();
  WebBrowser1->hide();
  const bureau::MenuTarget target = bureau::OpenMenuEntry(item);
  if (target.kind == bureau::MenuTarget::Kind::kBrowser) {
    SetCurrentWindow(this);
    QDesktopServices::openUrl(QUrl(Q(target.url)));
    return;
  }
  bool obtained = false;
  QWidget* window =
      ShowFormDocked(Q(target.form_class), scrBox_mx, &obtained, {}, Q(target.launch));
  if (target.becomes_current) SetCurrentWindow(window);
}

}  // namespace mbtq::gui

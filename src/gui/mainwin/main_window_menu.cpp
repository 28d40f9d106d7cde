// The module menu of the main window: building the groups from the function list, and
// opening the work window of a clicked entry.
#include <QApplication>
#include <QDesktopServices>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/login.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/saved_dir.h"
#include "core/bureau/services.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/db/database.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/window_ref.h"
#include "gui/mainwin/main_window.h"
#include "gui/mainwin/main_window_style.h"

namespace mbtq::gui {

using mainwin_style::kBarWidth;
using mainwin_style::kSelection;
using mainwin_style::kServiceLine;
using mainwin_style::Q;
using mainwin_style::YaHei;

void TfrmMain::RequestEnd() {
  end_requested_ = true;
  bureau::Session().Flags().terminating = true;
  // Before the event loop runs, the program entry sees the request and skips it.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmMain::FreeGroups() {
  for (Group& group : groups_) {
    delete group.caption;
    delete group.list;
  }
  groups_.clear();
}

void TfrmMain::CloseDockedWindows() {
  for (QWidget* child : scrBox_mx->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child != WebBrowser1 && child->isVisible()) child->close();
  }
}

void TfrmMain::BuildMenu() {
  const auto& enterprise = bureau::Session().Enterprise();
  bureau::UpdateSavedDir();
  try {
    FreeGroups();
    CloseDockedWindows();
    std::string error;
    if (!bureau::FetchTaxTypes(&error)) {
      NotifyWindow(this, Q("获取企业税费种信息失败！\r\n" + error), base::NoticeCode::kShowText);
      RequestEnd();
      return;
    }
    if (!bureau::FetchFunctionList(&error)) {
      NotifyWindow(this, Q("获取企业功能列表信息失败！\r\n" + error), base::NoticeCode::kShowText);
      RequestEnd();
      return;
    }
    bureau::Session().SetOrgChain(bureau::OrgChainOf(db::qryCodeA(), enterprise.swjgdm));
    auto* shared = bureau::Session().Shared();
    shared->jsModules = base::Json::parse(bureau::kModuleDefinition);
    std::vector<bureau::MenuModule> modules;
    if (!bureau::BuildModuleMenu(shared->jsModules, shared->jsFunctions, &modules, &error)) {
      base::ShowMsg(RefOf(this), "系统内部异常！" + error);
    }
    auto* layout = static_cast<QVBoxLayout*>(group_bar_->layout());
    for (auto& module : modules) {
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
      group.list->setStyleSheet(QString("QListWidget{background:white;color:black;}"
                                        "QListWidget::item{padding-left:8px;}"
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
      connect(group.list, &QListWidget::itemClicked, this,
              [this, caption](QListWidgetItem* row) { ClickItem(caption, row->text()); });
      group.list->setFixedHeight(height == 0 ? 0 : height + 2);
      layout->insertWidget(layout->count() - 1, group.caption);
      layout->insertWidget(layout->count() - 1, group.list);
      groups_.push_back(std::move(group));
    }
    bureau::getSydThread();
  } catch (const std::exception& e) {
    NotifyWindow(this, Q(std::string("系统初始化异常，请联系客服热线") + kServiceLine + "！"),
                 base::NoticeCode::kShowText);
    base::ReportError(std::string("初始化异常：") + e.what());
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
    for (const auto& item : group.items) {
      if (Q(item.sText) != caption) continue;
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
  bureau::Session().SetMenuIndex(item.index);
  bool obtained = false;
  if (!item.sUrl.empty()) {
    // No embedded browser: the bureau page opens in the system browser.
    SetCurrentWindow(this);
    QDesktopServices::openUrl(QUrl(Q(item.sUrl)));
  } else if (item.sType == "yhsTz") {
    ShowFormDocked("TfrmYhsTz", scrBox_mx, &obtained);
  } else if (item.sType == "swsjcj") {
    SetCurrentWindow(ShowFormDocked("TfrmSwsjcj", scrBox_mx, &obtained));
  } else if (item.sType == "test") {
    ShowFormDocked("TfrmTest", scrBox_mx, &obtained);
  } else {
    SetCurrentWindow(
        ShowFormDocked("TfrmBBMerge", scrBox_mx, &obtained, {}, Q(bureau::ReportLaunchJson(item))));
  }
}

}  // namespace mbtq::gui

/*
 * Lays out the frameless main window: a gradient banner with close and minimise labels, a left bar
 * with a strip label above a scrollable group menu, a host box for docked work windows, and a
 * three-panel status bar. The labels have no click signals, so their mouse releases reach
 * eventFilter through filters installed here. The constructor builds the menu, and that build may
 * ask for the program to end. InstallMainWindow checks that request before handing the window out.
 * On first show the window is centred, the saved directory moved and the status bar filled. An
 * enterprise-changed notice rebuilds the menu and status bar.
 */
#include "gui/mainwin/main_window.h"

#include "gui/mainwin/main_window_style.h"

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <system_error>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/login.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/notice_target.h"
#include "core/bureau/org_chain.h"
#include "core/bureau/saved_dir.h"
#include "core/bureau/services.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/bureau/taxpayer.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/wait_window.h"
#include "gui/kit/window_ref.h"
#include "gui/start/program_entry.h"

namespace mbtq::gui {
namespace {

using mainwin_style::kBannerHeight;
using mainwin_style::kBarWidth;
using mainwin_style::Q;
using mainwin_style::YaHei;

// The banner: our own gradient background and logo.
class Banner : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // A left-to-right gradient over the full width, repainted each time so it stretches with the
  // window.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0x1E, 0x5A, 0xA8));
    g.setColorAt(1, QColor(0x3C, 0x8C, 0xE0));
    p.fillRect(rect(), g);
  }
};

// A QLabel that stands in for a button; its clicks are handled by TfrmMain's event filter. The
// fixed 20x20 size is what PlaceButtons' offsets assume.
QLabel* BannerButton(QWidget* parent, const QString& glyph, const QString& name) {
  auto* button = new QLabel(glyph, parent);
  button->setObjectName(name);
  button->setFixedSize(20, 20);
  button->setAlignment(Qt::AlignCenter);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      "QLabel{color:white;font:bold 14px;border:1px solid rgba(255,255,255,120);}"
      "QLabel:hover{background:rgba(255,255,255,60);}");
  return button;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setObjectName("frmMain");
  // Frameless, so the banner's close and minimise labels take the place of title-bar buttons.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
  setWindowTitle(QApplication::applicationName());
  resize(1141, 672);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // Without auto-fill, the white palette background would not be painted.
  setAutoFillBackground(true);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  Panel1 = new Banner(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(kBannerHeight);
  Image2 = new QLabel(Panel1);
  Image2->setObjectName("Image2");
  Image2->setText(
      "<span style='color:white;font-size:26px;font-weight:bold'>企业涉税数据管理"
      "</span><br><span style='color:#DDEEFF;font-size:13px'>电子税务局数据采集与申报"
      "</span>");
  // Placed by hand in the banner with no layout; adjustSize fits the label to its rich text.
  Image2->move(24, 14);
  Image2->adjustSize();
  img_close = BannerButton(Panel1, "×", "img_close");
  img_min = BannerButton(Panel1, "−", "img_min");
  // Mouse releases on these labels go to eventFilter.
  img_close->installEventFilter(this);
  img_min->installEventFilter(this);
  root->addWidget(Panel1);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  Panel2 = new QWidget(this);
  Panel2->setObjectName("Panel2");
  Panel2->setFixedWidth(kBarWidth);
  auto* bar_layout = new QVBoxLayout(Panel2);
  bar_layout->setContentsMargins(0, 0, 0, 0);
  bar_layout->setSpacing(0);
  auto* strip = new QWidget(Panel2);
  strip->setObjectName("RzPanel3");
  strip->setFixedHeight(41);
  strip->setStyleSheet("#RzPanel3{background:#2F6DB5;}");
  auto* strip_layout = new QHBoxLayout(strip);
  Label3 = new QLabel("企业数据管理", strip);
  Label3->setObjectName("Label3");
  Label3->setStyleSheet("color:white;");
  Label3->setFont(YaHei());
  Label3->setCursor(Qt::PointingHandCursor);
  Label3->installEventFilter(this);
  strip_layout->addWidget(Label3, 0, Qt::AlignCenter);
  bar_layout->addWidget(strip);
  auto* scroll = new QScrollArea(Panel2);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No parent yet; setWidget below puts it inside the scroll area.
  group_bar_ = new QWidget;
  group_bar_->setObjectName("GroupBarMenu");
  group_bar_->setStyleSheet("#GroupBarMenu{background:white;}");
  auto* groups_layout = new QVBoxLayout(group_bar_);
  groups_layout->setContentsMargins(0, 0, 0, 0);
  groups_layout->setSpacing(0);
  // The stretch stays the last item. BuildMenu inserts each group before it, which keeps the
  // groups packed at the top.
  groups_layout->addStretch(1);
  scroll->setWidget(group_bar_);
  bar_layout->addWidget(scroll, 1);
  middle->addWidget(Panel2);

  scrBox_mx = new QWidget(this);
  scrBox_mx->setObjectName("scrBox_mx");
  // Hidden child of the host box. It is resized to the box on every resize, and closing docked
  // windows skips it.
  WebBrowser1 = new QLabel(scrBox_mx);
  WebBrowser1->setObjectName("WebBrowser1");
  WebBrowser1->hide();
  middle->addWidget(scrBox_mx, 1);
  root->addLayout(middle, 1);

  auto* status = new QWidget(this);
  status->setObjectName("StatusBar1");
  status->setFixedHeight(22);
  status->setStyleSheet("#StatusBar1{background:#F0F0F0;border-top:1px solid #C8C8C8;}");
  auto* status_layout = new QHBoxLayout(status);
  status_layout->setContentsMargins(0, 0, 0, 0);
  status_layout->setSpacing(0);
  for (int i = 0; i < 3; ++i) {
    status_[i] = new QLabel(status);
    status_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    status_[i]->setStyleSheet("padding-left:4px;border-right:1px solid #C8C8C8;");
    status_[i]->installEventFilter(this);
    // Only the middle panel stretches. Panel 0 (date) is a fixed 120 px and centred, panel 2
    // (version) a fixed 200 px.
    status_layout->addWidget(status_[i], i == 1 ? 1 : 0);
  }
  status_[0]->setAlignment(Qt::AlignCenter);
  status_[0]->setFixedWidth(120);
  status_[2]->setFixedWidth(200);
  status_[1]->setCursor(Qt::PointingHandCursor);
  root->addWidget(status);

  // May set end_requested_, which InstallMainWindow checks right after construction.
  BuildMenu();
}

TfrmMain::~TfrmMain() {
  // Keeps an exception from leaving the destructor, which would end the program.
  try {
    FreeGroups();
  } catch (const std::exception& e) {
    base::ReportError(std::string("资源释放异常：") + e.what());
  }
}

void TfrmMain::FillStatusBar() {
  const auto& enterprise = bureau::Session().Enterprise();
  status_[0]->setText(QDate::currentDate().toString("yyyy-MM-dd"));
  // Shows name and registration number as "name(number)", e.g. "A" and "1" give "A(1)".
  status_[1]->setText(QString("%1(%2)").arg(Q(enterprise.nsrmc), Q(enterprise.djxh)));
  status_[2]->setText(QString("当前版本：%1").arg(Q(bureau::AppVersion())));
  base::Ui().ShowWaitMsg("");
}

// panel must be 0, 1 or 2.
QString TfrmMain::StatusText(int panel) const { return status_[panel]->text(); }

void TfrmMain::ClickEnterpriseText() {
  ShowFormModal(this, "TfrmNsrChoose", {}, false);
  // After the modal picker closes, the main window is brought back to the front.
  raise();
  activateWindow();
}

bool TfrmMain::event(QEvent* event) {
  if (event->type() == FormResultEvent::EventType()) {
    const auto* notice = static_cast<const FormResultEvent*>(event);
    // On an enterprise change the menu is rebuilt first, then the status bar shows the new
    // enterprise. Other form results go to the common handler, and every other event falls through
    // to QWidget.
    if (notice->code() == base::NoticeCode::kEnterpriseChanged) {
      base::Ui().ShowWaitMsg("正在获取企业功能列表信息...");
      BuildMenu();
      FillStatusBar();
      base::Ui().ShowWaitMsg("");
      return true;
    }
    if (HandleCommonNotice(this, event)) return true;
  }
  return QWidget::event(event);
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centring, the saved-directory move and the first status fill happen only on the first show.
  if (!first_show_) return;
  first_show_ = false;
  CentreOnScreen();
  bureau::MoveOldSavedDir();
  FillStatusBar();
}

void TfrmMain::CentreOnScreen() {
  // As the login dialog before it; a screen smaller than the window keeps its top-left corner
  // in sight, where the banner's buttons are reached.
  QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  // E.g. a 1141x672 window on a 1024x768 area at the origin centres to left -58, top 48, and moves
  // to (0, 48).
  move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

void TfrmMain::PlaceButtons() {
  // Close sits 20 px from the banner's right edge and minimise 5 px left of it, both 8 px down.
  // E.g. a banner width of 1141 puts close at x 1101 and minimise at x 1076.
  img_close->move(Panel1->width() - 20 - img_close->width(), 8);
  img_min->move(img_close->x() - 5 - img_min->width(), 8);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The banner labels are outside any layout, so they are placed again on every resize.
  PlaceButtons();
  if (WebBrowser1) WebBrowser1->resize(scrBox_mx->size());
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse releases act. Presses and other events pass through unchanged.
  if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (watched == img_close) {
    close();
    return true;
  }
  if (watched == img_min) {
    showMinimized();
    return true;
  }
  if (watched == Label3) {
    ShowFormModal(this, "TfrmBakManager", {}, false);
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (watched != status_[i]) continue;
    QLabel* panel = status_[i];
    const QFontMetrics metrics(panel->font());
    // A click counts only over the text: its width from font metrics plus 4 px, started at the
    // centre minus half the width for a centred panel. E.g. 80 px of text, centred at x 59, counts
    // from x 19 to 102. Clicks outside the text are still consumed.
    QRect text_rect = panel->contentsRect();
    const int width = metrics.horizontalAdvance(panel->text());
    if (panel->alignment() & Qt::AlignHCenter)
      text_rect.setLeft(text_rect.center().x() - width / 2);
    text_rect.setWidth(width + 4);
    if (!text_rect.contains(mouse->position().toPoint())) return true;
    if (i == 1) {
      ClickEnterpriseText();
    } else if (bureau::Session().Flags().DebugRun) {
      bureau::TRNsrxx record = bureau::Session().Enterprise();
      const bool ok = bureau::FetchTaxpayer(record, RefOf(this));
      base::ShowMsg(RefOf(this), ok ? record.djxh : record.errInfo);
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void InstallMainWindow() {
  // Hands the core a way to reach the current window. The factory below gives it the main window
  // through a QPointer, which becomes null once the window is deleted.
  bureau::SetCurrentWindowSource([] { return RefOf(CurrentWindow()); });
  SetMainWindowFactory([]() -> QWidget* {
    auto* window = new TfrmMain;
    bureau::SetAppWindowSource([guard = QPointer<QWidget>(window)] { return RefOf(guard.data()); });
    // If the menu build in the constructor asked to end the program, the window is deleted and no
    // window is returned.
    if (!window->EndRequested()) return window;
    delete window;
    return nullptr;
  });
}

}  // namespace mbtq::gui

/*
 * Shows a borderless fixed-size dialog for editing detail rows in a grid bound to the dialog's own
 * MemTable. The left panel has add and delete buttons, and the bottom has confirm and cancel.
 * SetInfo applies the column schema, empties any earlier rows and loads the starting rows from the
 * session's shared detail cache. Confirm commits the open cell editor and posts the pending row.
 * It then sends the rows as text to the caller window with the detail-rows notice code and
 * accepts. While shown, the dialog filters key presses for the whole application, so Enter and
 * Escape on any of its widgets confirm or cancel before the focused control acts.
 */
#include "gui/ledger/grid_input.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/base/json.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/ledger/grid_input_rows.h"
#include "gui/kit/grid/grid_view_schema.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

QFrame* Panel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  return panel;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, QSize size) {
  auto* button = new QPushButton(Q(caption), parent);
  button->setObjectName(name);
  button->setFixedSize(size);
  return button;
}

}  // namespace

TfrmGridInput::TfrmGridInput(QWidget* parent) : QDialog(parent) {
  setObjectName("frmGridInput");
  // Without a frame the dialog has no title bar, so it is moved by dragging its three panels.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(1027, 673);
  setStyleSheet(
      "#pnl_all{background:white;border:1px solid #2F6DB5;}"
      "#pnl_left,#pnl_bottom{background:#EEF3FA;}");

  pnl_all_ = Panel(this, "pnl_all");
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(pnl_all_);
  auto* all = new QVBoxLayout(pnl_all_);
  // The 1-pixel margin keeps the children inside the 1-pixel border drawn on pnl_all.
  all->setContentsMargins(1, 1, 1, 1);
  all->setSpacing(0);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  pnl_left_ = Panel(pnl_all_, "pnl_left");
  pnl_left_->setFixedWidth(56);
  auto* left = new QVBoxLayout(pnl_left_);
  left->setContentsMargins(8, 12, 8, 12);
  bt_add_ = Button(pnl_left_, "bt_add", "+", QSize(40, 32));
  bt_add_->setAccessibleName(Q("增加一行"));
  bt_del_ = Button(pnl_left_, "bt_del", "-", QSize(40, 32));
  bt_del_->setAccessibleName(Q("删除当前行"));
  left->addWidget(bt_add_);
  left->addWidget(bt_del_);
  left->addStretch(1);
  middle->addWidget(pnl_left_);

  grid_ = new GridView(pnl_all_);
  grid_->setObjectName("DBGridEh1");
  grid_->setAccessibleName(Q("明细"));
  // The grid holds the table by address; the destructor unbinds it because table_ is destroyed
  // before the child widgets are.
  grid_->SetTable(&table_);
  grid_->SetRowHeight(26);
  middle->addWidget(grid_, 1);
  all->addLayout(middle, 1);

  pnl_bottom_ = Panel(pnl_all_, "pnl_bottom");
  pnl_bottom_->setFixedHeight(56);
  auto* bottom = new QHBoxLayout(pnl_bottom_);
  bottom->addStretch(1);
  bt_save_ = Button(pnl_bottom_, "bt_save", "确 定", QSize(96, 32));
  bt_close_ = Button(pnl_bottom_, "bt_close", "取 消", QSize(96, 32));
  bottom->addWidget(bt_save_);
  bottom->addSpacing(24);
  bottom->addWidget(bt_close_);
  bottom->addStretch(1);
  all->addWidget(pnl_bottom_);

  // QDialog makes push buttons auto-default, so Enter would click one; turning that off leaves
  // Enter to KeyPreview.
  for (QPushButton* button : {bt_add_, bt_del_, bt_save_, bt_close_}) button->setAutoDefault(false);
  for (QFrame* panel : {pnl_all_, pnl_left_, pnl_bottom_}) drag_->Add(panel);
  connect(bt_add_, &QPushButton::clicked, this, &TfrmGridInput::bt_addClick);
  connect(bt_del_, &QPushButton::clicked, this, &TfrmGridInput::bt_delClick);
  connect(bt_save_, &QPushButton::clicked, this, &TfrmGridInput::bt_saveClick);
  connect(bt_close_, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGridInput::~TfrmGridInput() {
  // Removes the filter even when the dialog is destroyed while still visible, so hideEvent never
  // ran.
  qApp->removeEventFilter(this);
  grid_->SetTable(nullptr);
}

bool TfrmGridInput::SetInfo(const QString& sFilter) {
  bt_save_->setFocus();
  bt_close_->setFocus();
  SetMessageGrid(grid_);
  // A reused dialog drops any half-edited row and the earlier rows before the new schema and rows
  // are loaded.
  if (table_.Active()) {
    table_.Cancel();
    table_.EmptyTable();
  }
  QString error;
  if (!ApplyGridSchema(grid_, sFilter, &error)) {
    // The error text from ApplyGridSchema is appended to the message.
    base::ShowMsg(RefOf(this), "信息初始化失败！" + error.toStdString());
    return true;
  }
  const auto* shared = bureau::Session().Shared();
  // Without a shared object the rows start from an empty JSON object.
  ledger::LoadStartingRows(table_, shared ? shared->jsDetailCache : base::Json::object());
  return true;
}

void TfrmGridInput::bt_addClick() {
  // Commits the cell being edited so its value is in the table before the pending row is posted.
  grid_->View()->CommitOpenEditor();
  // A row that cannot be posted blocks the new row; an inactive table gets none either.
  if (!table_.Active() || !ledger::PostPendingRow(table_)) return;
  table_.Append();
  grid_->setFocus();
  grid_->View()->setFocus();
}

void TfrmGridInput::bt_delClick() {
  if (!table_.Active()) return;
  // An empty table in browse state has no current row to delete.
  if (table_.State() == db::TableState::kBrowse && table_.RecordCount() == 0) return;
  table_.Delete();
}

void TfrmGridInput::bt_saveClick() {
  grid_->View()->CommitOpenEditor();
  // An inactive table skips posting but still answers the caller.
  if (table_.Active() && !ledger::PostPendingRow(table_)) return;
  const int current = table_.RecNo();
  const QString answer = Q(ledger::RowsAnswer(table_));
  NotifyWindow(CallerWindow(), answer, base::NoticeCode::kDetailRows);
  // Restores the current row after the answer is built, as long as that index still lies within
  // the record count.
  if (current >= 0 && current < table_.RecordCount()) table_.MoveTo(current);
  accept();
}

void TfrmGridInput::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog sees keys before its controls do.
  qApp->installEventFilter(this);
}

void TfrmGridInput::hideEvent(QHideEvent* event) {
  qApp->removeEventFilter(this);
  QDialog::hideEvent(event);
}

bool TfrmGridInput::KeyPreview(QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      bt_saveClick();
      return true;
    case Qt::Key_Escape:
      reject();
      return true;
    default:
      return false;
  }
}

bool TfrmGridInput::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys aimed at widgets in this dialog's window are previewed; keys for other windows,
    // and every other key press, pass on untouched.
    if (widget && widget->window() == this && isVisible())
      return KeyPreview(static_cast<QKeyEvent*>(event));
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace mbtq::gui

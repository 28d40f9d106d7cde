/*
 * Keeps the floating in-cell editors of the workbook window: two line edits for numbers and text,
 * a drop-down list, a check box with a date, and a checkable list. Open fills the editor the
 * EditorRequest names, places it over that cell and keeps it there as the view scrolls. While
 * filling_ is set, the editors' change signals write nothing. The two line edits write through
 * workbook::WriteNumber or WriteText only when they exit (Enter, focus loss or HideAll) and only
 * if edited_ is set. The list, date and check list write on each change instead. finishing_ stops
 * an exit from running again when Finish moves the focus.
 */
#include "gui/workbook/cell_editors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>

#include "core/base/messages.h"
#include "core/sheet/cell_address.h"
#include "core/workbook/rules/editor_write.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

using workbook::EditorKind;

// The focused edit turns green, the same colour as the list's fixed background.
constexpr char kEditStyle[] =
    "QLineEdit{background:white;border:1px solid rgb(105,179,241);}"
    "QLineEdit:focus{background:rgb(165,255,171);}";

// The character NumberKey judges for a key press; 0 for keys it does not filter.
char KeyChar(const QKeyEvent* event) {
  // Copy and paste are passed on as control characters, so NumberKey judges them alongside typed
  // keys.
  if (event->matches(QKeySequence::Copy)) return '\x03';
  if (event->matches(QKeySequence::Paste)) return '\x16';
  if (event->key() == Qt::Key_Backspace) return '\b';
  const QString text = event->text();
  // Text that is empty, longer than one character or not printable yields 0 and passes unfiltered.
  if (text.size() != 1 || !text[0].isPrint()) return 0;
  const char16_t c = text[0].unicode();
  // Any non-ASCII character is reduced to '?', so NumberKey sees one byte for it.
  return c < 128 ? static_cast<char>(c) : '?';
}

}  // namespace

// Every editor is a child of panel, so Qt deletes them with it.
CellEditors::CellEditors(QWidget* panel, SpreadsheetView* view, workbook::ReportBook* book)
    : QObject(panel), panel_(panel), view_(view), book_(book) {
  edt_val_ = new QLineEdit(panel);
  edt_val_->setObjectName("edt_val");
  edt_val_->setAlignment(Qt::AlignCenter);
  edt_text_ = new QLineEdit(panel);
  edt_text_->setObjectName("edt_text");
  edt_text_->setAlignment(Qt::AlignCenter);
  for (QLineEdit* edit : {edt_val_, edt_text_}) {
    edit->setStyleSheet(kEditStyle);
    edit->installEventFilter(this);
    // Any change counts, also one made by an assistive tool rather than by keys.
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (!filling_) edited_ = true;
    });
  }
  cbb_list_ = new QComboBox(panel);
  cbb_list_->setObjectName("cbb_list");
  cbb_list_->setStyleSheet("QComboBox{background:rgb(165,255,171);}");
  // activated fires only for the user's choice, not for setCurrentIndex in Open.
  connect(cbb_list_, &QComboBox::activated, this, [this] { cbb_listChange(); });
  dt_set_ = new QWidget(panel);
  dt_set_->setObjectName("dt_set");
  dt_set_->setAutoFillBackground(true);
  auto* dt_layout = new QHBoxLayout(dt_set_);
  dt_layout->setContentsMargins(0, 0, 0, 0);
  dt_layout->setSpacing(2);
  dt_check_ = new QCheckBox(dt_set_);
  dt_check_->setObjectName("dt_set_check");
  dt_check_->setAccessibleName(Q("有日期"));
  dt_date_ = new QDateEdit(dt_set_);
  dt_date_->setObjectName("dt_set_date");
  dt_date_->setDisplayFormat("yyyy-MM-dd");
  dt_date_->setCalendarPopup(true);
  dt_layout->addWidget(dt_check_);
  dt_layout->addWidget(dt_date_, 1);
  connect(dt_check_, &QCheckBox::toggled, this, [this] { dt_setChange(); });
  connect(dt_date_, &QDateEdit::dateChanged, this, [this] {
    // Picking a date while the box is unchecked ticks it, and toggled then writes. Returning here
    // keeps the date from being written twice.
    if (!filling_ && !dt_check_->isChecked()) {
      dt_check_->setChecked(true);  // picking a date means the cell gets one
      return;
    }
    dt_setChange();
  });
  checkCBB_list_ = new QComboBox(panel);
  checkCBB_list_->setObjectName("checkCBB_list");
  checkCBB_list_->setPlaceholderText(Q("请选择"));
  QFont font = checkCBB_list_->font();
  font.setPixelSize(16);
  checkCBB_list_->setFont(font);
  check_model_ = new QStandardItemModel(checkCBB_list_);
  checkCBB_list_->setModel(check_model_);
  connect(check_model_, &QStandardItemModel::itemChanged, this,
          [this] { checkCBB_listPropertiesChange(); });
  // Nothing shows until Open. Scrolling re-places the shown editor through Replace.
  for (QWidget* editor : Editors()) editor->hide();
  connect(view_, &SpreadsheetView::Scrolled, this, [this] { Replace(); });
}

std::array<QWidget*, 5> CellEditors::Editors() const {
  return {edt_val_, edt_text_, cbb_list_, dt_set_, checkCBB_list_};
}

// HideAll runs before each Open, so at most one editor is visible and the first visible one found
// is it.
QWidget* CellEditors::Current() const {
  for (QWidget* editor : Editors())
    if (editor->isVisible()) return editor;
  return nullptr;
}

void CellEditors::HideAll() {
  // Pending line-edit text is committed before hiding. The other editors have already written
  // their changes.
  if (edt_val_->isVisible()) edt_valExit();
  if (edt_text_->isVisible()) edt_textExit();
  for (QWidget* editor : Editors()) editor->hide();
  edited_ = false;
}

bool CellEditors::Open(const workbook::EditorRequest& request) {
  // HideAll must come before request_ is replaced, so a pending edit is written to its own cell
  // and not to the new one.
  HideAll();
  request_ = request;
  filling_ = true;
  QWidget* editor = nullptr;
  int option_width = 0;
  const QFontMetrics metrics(panel_->font());
  switch (request.kind) {
    // These kinds show no editor, and Open returns false for them.
    case EditorKind::kNone:
    case EditorKind::kPicker:
      break;
    case EditorKind::kNumber:
      edt_val_->setText(Q(request.text));
      editor = edt_val_;
      break;
    case EditorKind::kText:
      edt_text_->setText(Q(request.text));
      editor = edt_text_;
      break;
    case EditorKind::kDate:
      dt_check_->setChecked(request.date_checked);
      dt_date_->setDate(QDate::fromString(Q(request.date), "yyyy-MM-dd"));
      editor = dt_set_;
      break;
    case EditorKind::kList: {
      cbb_list_->clear();
      cbb_list_->setEditable(!request.must_choose);
      // A must-choose list starts with a blank item, which shifts every index by one. For example,
      // choice 2 selects item 3, and choice -1 selects the blank item.
      if (request.must_choose) cbb_list_->addItem(QString());
      for (const std::string& option : request.options) {
        cbb_list_->addItem(Q(option));
        // Each option adds 30 px for the arrow, so the widest option can widen the list past its
        // cell.
        option_width = std::max(option_width, metrics.horizontalAdvance(Q(option)) + 30);
      }
      if (request.must_choose) {
        cbb_list_->setCurrentIndex(request.choice + 1);
      } else {
        cbb_list_->setEditText(Q(request.text));
        // UniqueConnection keeps repeated opens from stacking this handler on a line edit the
        // combo still has.
        connect(
            cbb_list_->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbb_listChange(); },
            Qt::UniqueConnection);
      }
      editor = cbb_list_;
      break;
    }
    case EditorKind::kCheckList:
      check_model_->clear();
      for (const workbook::CheckItem& item : request.check_items) {
        auto* row = new QStandardItem(Q(item.description));
        row->setCheckable(true);
        row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
        check_model_->appendRow(row);
      }
      // Index -1 leaves the placeholder showing; it later shows the joined choices.
      checkCBB_list_->setCurrentIndex(-1);
      editor = checkCBB_list_;
      break;
  }
  filling_ = false;
  if (editor == nullptr) return false;
  // The editor is named by its cell's address for assistive tools.
  const QString cell = Q(sheet::CellName(request.row, request.col));
  editor->setAccessibleName(cell);
  ShowEditor(editor, option_width);
  return true;
}

void CellEditors::ShowEditor(QWidget* editor, int option_width) {
  option_width_ = option_width;
  Place(editor, option_width);
  editor->show();
  editor->raise();
  editor->setFocus();
  // Reset after showing and focusing, so only later changes count as edits.
  edited_ = false;
}

void CellEditors::Place(QWidget* editor, int option_width) {
  const QRect cell = view_->CellRectIn(panel_, request_.row, request_.col);
  // An empty rectangle means the cell is out of view, and the editor is hidden.
  if (cell.isEmpty()) {
    editor->hide();
    return;
  }
  const int width = std::max({option_width, cell.width(), request_.min_width});
  int x = cell.x();
  // For example, on a 900 px panel an editor 200 px wide at x = 800 is moved to 900 - 200 - 10 =
  // 690.
  if (x + width > panel_->width()) x = panel_->width() - width - 10;
  editor->setGeometry(x, cell.y(), width, cell.height());
}

void CellEditors::Replace() {
  if (QWidget* editor = Current()) Place(editor, option_width_);
}

bool CellEditors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edt_val_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter commits and is consumed. Other keys go through NumberKey, and a key it rejects is
    // swallowed before the edit sees it.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      edt_valExit();
      return true;
    }
    const char c = KeyChar(key);
    if (c != 0) {
      const workbook::KeyVerdict verdict =
          workbook::NumberKey(edt_val_->text().toStdString(),
                              static_cast<size_t>(edt_val_->cursorPosition()), c, request_.number);
      if (verdict.beep) QApplication::beep();
      if (!verdict.accept) return true;
    }
  } else if (watched == edt_text_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      edt_textExit();
      return true;
    }
  } else if ((watched == edt_val_ || watched == edt_text_) && event->type() == QEvent::FocusOut) {
    // Focus loss commits only while the edit is still visible. A hidden edit has already finished.
    if (watched == edt_val_ ? edt_val_->isVisible() : edt_text_->isVisible())
      watched == edt_val_ ? edt_valExit() : edt_textExit();
  }
  return QObject::eventFilter(watched, event);
}

void CellEditors::edt_valExit() {
  // Finish moves the focus to the view, which sends FocusOut back here. The guard keeps that from
  // writing a second time.
  if (finishing_) return;
  finishing_ = true;
  if (edited_) {
    std::string message;
    // A message is shown only when the write fails and gives a reason.
    if (!workbook::WriteNumber(*book_, request_, edt_val_->text().toStdString(), &message) &&
        !message.empty())
      base::ShowMsg(RefOf(panel_->window()), message);
  }
  Finish();
}

void CellEditors::edt_textExit() {
  if (finishing_) return;
  finishing_ = true;
  if (edited_) workbook::WriteText(*book_, request_, edt_text_->text().toStdString());
  Finish();
}

// Only the two line edits are hidden here; the other editors stay until HideAll or the next Open.
void CellEditors::Finish() {
  edited_ = false;
  edt_val_->hide();
  edt_text_->hide();
  finishing_ = false;
  view_->setFocus();
}

void CellEditors::cbb_listChange() {
  // This is reached from both activated and the line edit's editingFinished. The guards skip
  // filling and an editor that is already hidden.
  if (filling_ || !cbb_list_->isVisible()) return;
  if (!workbook::WriteListChoice(*book_, request_, cbb_list_->currentText().toStdString())) return;
  // The related-party choice may have shown or hidden sheets.
  view_->viewport()->update();
}

void CellEditors::dt_setChange() {
  if (filling_ || !dt_set_->isVisible()) return;
  const QDate d = dt_date_->date();
  // The check state is written with the date, so an unticked box writes the cell without a date.
  workbook::WriteDate(*book_, request_, dt_check_->isChecked(), {d.year(), d.month(), d.day()});
}

void CellEditors::checkCBB_listPropertiesChange() {
  if (filling_ || !checkCBB_list_->isVisible()) return;
  // The request's items are copied and the model's check states are laid over them by row, up to
  // the shorter of the two.
  std::vector<workbook::CheckItem> items = request_.check_items;
  for (int i = 0; i < check_model_->rowCount() && i < static_cast<int>(items.size()); ++i)
    items[i].checked = check_model_->item(i)->checkState() == Qt::Checked;
  workbook::WriteCheckList(*book_, request_, items);
  // The joined value is shown as the placeholder, because the current index stays at -1.
  checkCBB_list_->setPlaceholderText(Q(workbook::CheckListValue(items, request_.delimiter)));
}

}  // namespace mbtq::gui

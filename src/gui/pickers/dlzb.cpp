/*
 * Coordinate picker with three boxes for degrees, minutes and seconds. The event filter computes
 * the text each typed key would produce and lets pickers::FilterCoordinateKey accept it, refuse it
 * silently or refuse it with a beep; a box left empty becomes "0" when focus leaves it. On save,
 * the type read by SetInfo and the three texts go to CoordinateRefusal, and only when it returns
 * no message is the answer sent.
 */
#include "gui/pickers/dlzb.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "core/base/messages.h"
#include "core/pickers/coordinate_input.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

constexpr char32_t kCtrlC = 3;
constexpr char32_t kCtrlV = 22;
// Stands for any Ctrl chord other than C and V that still types text.
constexpr char32_t kOtherControl = 1;

// The character a key press types, as the boxes' filter sees it; 0 for keys that type
// nothing (arrows, Delete, Enter and Esc are left to the box and the window).
char32_t TypedKey(const QKeyEvent* key) {
  // Ctrl+C and Ctrl+V map to their own codes; a chord that types nothing gives 0 and passes
  // through.
  if (key->modifiers() & Qt::ControlModifier) {
    if (key->key() == Qt::Key_C) return kCtrlC;
    if (key->key() == Qt::Key_V) return kCtrlV;
    return key->text().isEmpty() ? 0 : kOtherControl;
  }
  // Backspace is checked first, apart from the keys below that type nothing.
  if (key->key() == Qt::Key_Backspace) return 8;
  const QString text = key->text();
  if (text.isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
      key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
    return 0;
  }
  // The first code point of the typed text; the text is known to be non-empty here.
  return text.toUcs4().value(0);
}

}  // namespace

TfrmDlzb::TfrmDlzb(QWidget* parent) : PickerFrame(parent) {
  resize(460, 170);
  auto* root = new QVBoxLayout(this);
  auto* pnl_main = new QFrame(this);
  pnl_main->setObjectName("pnl_main");
  auto* row = new QHBoxLayout(pnl_main);
  lbl_zb = new QLabel(QString::fromUtf8(pickers::kDefaultCoordinateCaption), pnl_main);
  lbl_zb->setObjectName("lbl_zb");
  row->addWidget(lbl_zb);
  const char* names[] = {"edt_1", "edt_2", "edt_3"};
  const char* units[] = {"°", "′", "″"};
  const char* accessible[] = {"度", "分", "秒"};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QLineEdit(pnl_main);
    box->setObjectName(names[i]);
    box->setAlignment(Qt::AlignRight);
    // Each box's maximum length comes from the core's table, by box index.
    box->setMaxLength(pickers::kCoordinateBoxLengths[i]);
    box->setAccessibleName(QString::fromUtf8(accessible[i]));
    box->installEventFilter(this);
    boxes_[i] = box;
    row->addWidget(box);
    row->addWidget(new QLabel(QString::fromUtf8(units[i]), pnl_main));
  }
  edt_1 = boxes_[0];
  edt_2 = boxes_[1];
  edt_3 = boxes_[2];
  lbl_zb->setBuddy(edt_1);
  root->addWidget(pnl_main, 1);
  DragBy(pnl_main);

  AddButtonBar(root);
}

bool TfrmDlzb::SetInfo(const QString& sFilter) {
  const pickers::CoordinateSetup setup = pickers::ReadCoordinateSetup(sFilter.toStdString());
  lbl_zb->setText(Q(setup.caption));
  setWindowTitle(Q(setup.caption));
  type_ = setup.type;
  for (int i = 0; i < 3; ++i) boxes_[i]->setText(Q(setup.boxes[i]));
  return true;
}

int TfrmDlzb::BoxOf(QObject* watched) const {
  for (int i = 0; i < 3; ++i) {
    if (boxes_[i] == watched) return i;
  }
  // -1 for any watched object that is not one of the boxes, so the filter leaves it to the base
  // class.
  return -1;
}

bool TfrmDlzb::eventFilter(QObject* watched, QEvent* event) {
  const int box = BoxOf(watched);
  if (box >= 0 && event->type() == QEvent::KeyPress) {
    const char32_t key = TypedKey(static_cast<QKeyEvent*>(event));
    if (key != 0) {
      // The box's text as it will be once the typed key replaces the selection.
      QLineEdit* edit = boxes_[box];
      // Example: text "123" with "2" selected from position 1 gives caret 1 and text "13", which
      // the filter judges together with the key.
      QString text = edit->text();
      int caret = edit->cursorPosition();
      if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        text.remove(caret, edit->selectedText().size());
      }
      const pickers::KeyVerdict verdict =
          pickers::FilterCoordinateKey(box, text.toStdString(), caret, key);
      if (verdict == pickers::KeyVerdict::kRefuseBeep) QApplication::beep();
      // A refused key is swallowed so the box never sees it; a beep is only an extra signal.
      if (verdict != pickers::KeyVerdict::kAccept) return true;
    }
  } else if (box >= 0 && event->type() == QEvent::FocusOut) {
    // Leaving a box empty fills it with "0".
    if (boxes_[box]->text().isEmpty()) boxes_[box]->setText("0");
  }
  return PickerFrame::eventFilter(watched, event);
}

void TfrmDlzb::bt_saveClick() {
  std::array<std::string, 3> texts;
  for (int i = 0; i < 3; ++i) texts[i] = boxes_[i]->text().toStdString();
  // An empty refusal means the three texts are valid for the type; otherwise the message is shown
  // and the dialog stays open.
  const std::string refusal = pickers::CoordinateRefusal(type_, texts);
  if (!refusal.empty()) {
    base::ShowMsg(RefOf(this), refusal);
    return;
  }
  Answer(base::NoticeCode::kPickerAnswer, pickers::CoordinateAnswer(texts));
}

}  // namespace mbtq::gui

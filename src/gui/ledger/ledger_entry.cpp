// The ledger window's entry page: the form mirrored into the core's EntryForm and back, the
// amount key filter and the page's buttons.
#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "core/base/date_text.h"
#include "core/ledger/entry_form.h"
#include "gui/kit/qt_text.h"
#include "gui/ledger/ledger_widgets.h"
#include "gui/ledger/ledger_window.h"

namespace mbtq::gui {

using ledger_ui::DateOf;
using ledger_ui::DateText;
using ledger_ui::Std;

// Routes events from several entry-page controls. A release on the title label runs its click
// handler. Focus entering the 子目 list refills it. Focus leaving jsjehjs copies the amount. Key
// presses on the watched line edits are checked against the core amount rule.
bool TfrmYhsTz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbl_info && event->type() == QEvent::MouseButtonRelease) {
    lbl_infoClick();
    return true;
  }
  auto* zszm = Control<QComboBox>("zszm_dm");
  // The focus events are not consumed, so the controls still handle them.
  if (watched == zszm && event->type() == QEvent::FocusIn) zszm_dmEnter();
  if (watched == Control("jsjehjs") && event->type() == QEvent::FocusOut) jsjehjsExit();
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit != nullptr && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    char32_t code = 0;
    // Copy and Paste are passed as the control codes 3 and 22 and Backspace as 8, so the core rule
    // sees every editing key as one character.
    if (key->matches(QKeySequence::Copy)) {
      code = 3;
    } else if (key->matches(QKeySequence::Paste)) {
      code = 22;
    } else if (key->key() == Qt::Key_Backspace) {
      code = 8;
    } else if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
      // Printable text is reduced to its first code point.
      code = key->text().toUcs4().value(0);
    }
    if (code == 0) return QWidget::eventFilter(watched, event);  // no character: moves, deletes
    const ledger::KeyVerdict verdict =
        ledger::AmountKeyAllowed(Std(edit->text()), edit->cursorPosition(), code);
    if (verdict == ledger::KeyVerdict::kBeep) QApplication::beep();
    // A beep verdict sounds and drops the key; any other verdict that is not an accept drops it
    // silently.
    if (verdict != ledger::KeyVerdict::kAccept) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmYhsTz::FillCombo(QComboBox* combo, const std::vector<ledger::CodeOption>& options) {
  // The blocker keeps clearing and refilling from firing currentIndexChanged, which would rewrite
  // the tooltip once per item.
  const QSignalBlocker quiet(combo);
  combo->clear();
  for (const ledger::CodeOption& option : options) combo->addItem(Q(option.text), Q(option.code));
  combo->setCurrentIndex(-1);
}

void TfrmYhsTz::SelectCode(QComboBox* combo, const std::string& code) {
  // An empty code clears the selection; a code not in the list also gives findData −1 and clears
  // it.
  combo->setCurrentIndex(code.empty() ? -1 : combo->findData(Q(code)));
}

void TfrmYhsTz::ComboChanged(QComboBox* combo) {
  combo->setToolTip(combo->currentIndex() < 0
                        ? QString()
                        : combo->currentData().toString() + " " + combo->currentText());
}

ledger::EntryForm TfrmYhsTz::ReadEntryForm() const {
  // Each read starts from a fresh form dated today, then overwrites each control's value from the
  // widget with the same object name.
  ledger::EntryForm form = ledger::NewEntryForm(base::TodayText());
  for (ledger::EntryControl& c : form.controls) {
    QWidget* w = Control(Q(c.name));
    c.visible = !w->isHidden();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      c.value = Std(edit->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Combos give the selected item's code, not its shown text; no selection gives an empty
      // value.
      c.value = combo->currentIndex() < 0 ? std::string() : Std(combo->currentData().toString());
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
      c.value = DateText(date->date());
    }
    // Every checkable control reads the same check box, sjjsrq_box.
    if (c.checkable) c.checked = sjjsrq_box->isChecked();
  }
  return form;
}

void TfrmYhsTz::WriteEntryForm(const ledger::EntryForm& form) {
  for (const ledger::EntryControl& c : form.controls) {
    QWidget* w = Control(Q(c.name));
    // Hidden controls keep what they show.
    if (w->isHidden()) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      edit->setText(Q(c.value));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // The 子目 list is refilled for the current 税目 first; otherwise the saved code would not be
      // found in it.
      if (c.name == "zszm_dm") zszm_dmEnter();
      SelectCode(combo, c.value);
    } else if (auto* date = qobject_cast<QDateEdit*>(w)) {
      date->setDate(DateOf(c.value));
    }
    if (c.checkable) sjjsrq_box->setChecked(c.checked);
  }
}

void TfrmYhsTz::bt_saveClick() {
  std::string focus;
  // On failure SaveEntry may name the control to focus; an empty name leaves the focus alone.
  if (book_.SaveEntry(ReadEntryForm(), &focus)) {
    // A saved entry clears the form the same way cancel does.
    bt_closeClick();
  } else if (!focus.empty()) {
    Control(Q(focus))->setFocus();
  }
}

void TfrmYhsTz::bt_closeClick() {
  ledger::EntryForm form = ReadEntryForm();
  // Cancel does not close anything; it writes back the form reset for today.
  ledger::ResetEntryForm(&form, base::TodayText());
  WriteEntryForm(form);
}

void TfrmYhsTz::zszm_dmEnter() {
  auto* zspm = Control<QComboBox>("zspm_dm");
  // With no 税目 selected, the empty code asks for the choices that go with no item.
  const std::string item =
      zspm->currentIndex() < 0 ? std::string() : Std(zspm->currentData().toString());
  FillCombo(Control<QComboBox>("zszm_dm"), book_.SubItemChoices(item));
}

void TfrmYhsTz::jsjehjsExit() {
  ledger::EntryForm form = ReadEntryForm();
  ledger::CopyAmountToCounterparty(&form);
  // Only the counterparty amount is written back from the changed form.
  Control<QLineEdit>("dfslrsjje")->setText(Q(form.Value("dfslrsjje")));
}

void TfrmYhsTz::sjjsrqClick() {
  ledger::EntryForm form = ReadEntryForm();
  ledger::SettlementClicked(&form);
  // Only the settlement date and amount are written back.
  Control<QDateEdit>("sjjsrq")->setDate(DateOf(form.Value("sjjsrq")));
  Control<QLineEdit>("sjjsje")->setText(Q(form.Value("sjjsje")));
}

void TfrmYhsTz::CopyRowToEntry() {
  // With no current row there is nothing to copy.
  if (book_.table.RecNo() < 0) return;
  clear_on_entry_ = false;
  OpenPage(page_new);
  // The form is read after switching pages, and CopyCurrentRow fills the row's values into it.
  ledger::EntryForm form = ReadEntryForm();
  book_.CopyCurrentRow(&form);
  // The 税目 goes first so that the 子目 list is refilled for it.
  SelectCode(Control<QComboBox>("zspm_dm"), form.Value("zspm_dm"));
  WriteEntryForm(form);
}

}  // namespace mbtq::gui

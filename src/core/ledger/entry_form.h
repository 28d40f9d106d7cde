// The ledger's entry form as data: its controls in panel order, the save checks, the numeric
// key filter, saving one row, clearing, and copying a grid row into it. The window mirrors its
// widgets into an EntryForm and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/date_text.h"
#include "core/db/dataset.h"
#include "core/db/mem_table.h"
#include "core/ledger/ledger_state.h"

namespace mbtq::ledger {

enum class ControlKind { kEdit, kCombo, kDate };

struct EntryControl {
  std::string name;     // the ledger column it fills
  std::string caption;  // caption of its label lbl_<name>
  ControlKind kind = ControlKind::kEdit;
  bool visible = true;
  bool numeric = false;    // amount edits take the numeric key filter
  bool checkable = false;  // a date picker with a check box
  bool checked = false;
  int max_length = 0;  // edits; 0: no limit
  // Edit text, combo value (the item's code, "" for no selection) or date "yyyy-mm-dd".
  std::string value;
};

struct EntryForm {
  std::vector<EntryControl> controls;

  EntryControl* Find(std::string_view name);
  const EntryControl* Find(std::string_view name) const;
  const std::string& Value(std::string_view name) const;
};

// The controls of pnl_Main in order; the dates are `today`, the settlement box unticked.
EntryForm NewEntryForm(const std::string& today);

// The first failed save check: its message and the control that takes the focus ("" none).
struct EntryCheck {
  std::string message;
  std::string focus;
};
std::optional<EntryCheck> CheckEntry(const EntryForm& form);

// What the numeric key filter does with a key.
enum class KeyVerdict { kAccept, kDrop, kBeep };
// `text` the edit's text, `caret` the caret position in characters, `key` the typed character
// (backspace 8, Ctrl+C 3, Ctrl+V 22).
KeyVerdict AmountKeyAllowed(std::string_view text, int caret, char32_t key);

// A plain decimal number: optional sign, digits, at most one point; no separators or blanks.
bool ParseAmount(std::string_view text, double* value);

// Writes the form as a new ledger row of the enterprise (czlx "1"); false with
// "数据保存出错！" + error shown. `now` is "yyyy-mm-dd hh:nn:ss".
bool SaveEntry(const EntryForm& form, const std::string& djxh, const std::string& shxydm,
               const std::string& now, db::Dataset* dataset);

// Empties the visible edits and combos, sets the visible dates to `today` and unticks boxes.
void ResetEntryForm(EntryForm* form, const std::string& today);

// Fills the visible controls from the table's current record: edits take the text, combos
// the code when `options_of` offers it (the 子目 list for the 税目 just set), dates their
// day; a checkable date without a day is unticked.
void CopyRowToEntry(const db::MemTable& table, const LedgerState& state, EntryForm* form);

// Leaving the taxable amount: an empty counterparty amount takes its text.
void CopyAmountToCounterparty(EntryForm* form);
// The settlement box was clicked: ticked takes the signing date and the taxable amount,
// unticked empties the settlement amount.
void SettlementClicked(EntryForm* form);
// The 子目 list on focus: an empty item, then the 子目 of the chosen 税目.
std::vector<CodeOption> SubItemChoices(const LedgerState& state, std::string_view zspm_dm);

// The options of a combo of the form: 税目, the 子目 of `zspm_dm`, or the reliefs.
std::vector<CodeOption> ComboOptions(std::string_view name, const LedgerState& state,
                                     std::string_view zspm_dm);

// The blue notice below the fields.
extern const char kEntryNotice[];

}  // namespace mbtq::ledger

/*
 * Holds the stamp-duty entry panel as a list of named controls that the window mirrors.
 * NewEntryForm builds them, and CheckEntry runs the save checks in a fixed order and returns only
 * the first failure. SaveEntry then writes the visible, non-blank and active cells as one new
 * ledger row. CopyRowToEntry, ResetEntryForm and the click helpers change the same values in
 * place, and the combo lists come from the code lists in LedgerState. Every lookup goes by control
 * name through Find or Value, where a missing name gives null or "".
 */
#include "core/ledger/entry_form.h"

#include <cmath>

#include "core/base/guid.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/ledger/code_tables.h"
#include "core/ledger/ledger_row.h"

namespace mbtq::ledger {
namespace {

// Value returns a reference, so a missing control needs a lasting empty string to refer to.
const std::string kEmpty;

EntryControl Edit(const char* name, const char* caption, int max_length = 0, bool numeric = false) {
  EntryControl c;
  c.name = name;
  c.caption = caption;
  c.max_length = max_length;
  c.numeric = numeric;
  return c;
}

EntryControl Combo(const char* name, const char* caption) {
  EntryControl c;
  c.name = name;
  c.caption = caption;
  c.kind = ControlKind::kCombo;
  return c;
}

// A checkable date starts unticked; a plain date counts as ticked, so SaveEntry always keeps it.
EntryControl Date(const char* name, const char* caption, bool checkable) {
  EntryControl c;
  c.name = name;
  c.caption = caption;
  c.kind = ControlKind::kDate;
  c.checkable = checkable;
  c.checked = !checkable;
  return c;
}

// Hidden controls are skipped by saving, resetting, row copying and the numeric check.
EntryControl Hidden(EntryControl c) {
  c.visible = false;
  return c;
}

bool Blank(const std::string& text) { return base::Trim(text).empty(); }

// Unreadable amounts compare as `fallback` (0 for the settlement, 1 for the taxable amount),
// so two unreadable amounts never match.
double AmountOr(const std::string& text, double fallback) {
  double value = 0;
  return ParseAmount(base::Trim(text), &value) ? value : fallback;
}

std::string Quoted(std::string_view caption) { return "“" + std::string(caption) + "”"; }

}  // namespace

const char kEntryNotice[] =
    "同一个应税凭证涉及多个对方书立人的，请根据对方书立人涉及金额分别填列计税金额，系统会根据应"
    "税凭证编号、名称，税目和子目合并汇总计税金额";

EntryControl* EntryForm::Find(std::string_view name) {
  for (EntryControl& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

const EntryControl* EntryForm::Find(std::string_view name) const {
  for (const EntryControl& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

const std::string& EntryForm::Value(std::string_view name) const {
  const EntryControl* c = Find(name);
  return c ? c->value : kEmpty;
}

EntryForm NewEntryForm(const std::string& today) {
  EntryForm form;
  // The vector order is the panel order, and it matters: CopyRowToEntry sets zspm_dm before it
  // reads zszm_dm. The two hidden edits are never saved.
  form.controls = {
      Edit("ynspzbh", "应税凭证编号", 30),
      Edit("yspzmc", "应税凭证名称", 70),
      Combo("zspm_dm", "税目"),
      Combo("zszm_dm", "子目"),
      Date("ynspzsllsrq", "应纳税凭证书立日期", false),
      Edit("jsjehjs", "计税金额", 0, true),
      Edit("dfslrmc", "对方书立人名称"),
      Edit("dfslrnsrsbh", "对方书立人纳税人识别号"),
      Edit("dfslrsjje", "对方书立人涉及金额", 0, true),
      Date("sjjsrq", "实际结算日期", true),
      Edit("sjjsje", "实际结算金额", 0, true),
      Combo("ssjmxz_dm", "减免性质代码和项目名称"),
      Edit("jmse", "减免税额", 0, true),
      Hidden(Edit("sl_1", "税率")),
      Hidden(Edit("ynse", "应纳税额")),
  };
  for (EntryControl& c : form.controls)
    if (c.kind == ControlKind::kDate) c.value = today;
  return form;
}

std::optional<EntryCheck> CheckEntry(const EntryForm& form) {
  // A missing control is skipped, not refused; the first blank one is reported and takes the
  // focus.
  for (const char* name : {"yspzmc", "zspm_dm", "ynspzsllsrq", "jsjehjs"}) {
    const EntryControl* c = form.Find(name);
    if (c != nullptr && Blank(c->value))
      return EntryCheck{"请输入" + Quoted(c->caption) + " ！", name};
  }
  if (base::Trim(form.Value("zspm_dm")) == kTransferItem && Blank(form.Value("zszm_dm")))
    return EntryCheck{"请选择“子目” ！", "zszm_dm"};
  const EntryControl* settle = form.Find("sjjsrq");
  const bool ticked = settle != nullptr && settle->checked;
  if (ticked && Blank(form.Value("sjjsje")))
    return EntryCheck{"请输入 “实际结算金额” ！", "sjjsje"};
  // The three counterparty fields go together: filling only the name gives filled 1 and a refusal.
  int filled = 0;
  for (const char* name : {"dfslrmc", "dfslrnsrsbh", "dfslrsjje"})
    if (!Blank(form.Value(name))) ++filled;
  if (filled != 0 && filled != 3) return EntryCheck{"书立人信息必须同时填写或不填写！", ""};
  if (!ticked && !Blank(form.Value("sjjsje"))) return EntryCheck{"请选择 “结算日期” ！", ""};
  if (ticked) {
    // Compares the stored texts exactly, so both dates must be in the same "yyyy-mm-dd" form.
    if (settle->value != form.Value("ynspzsllsrq"))
      return EntryCheck{" “实际结算日期” 必须与“应纳税凭证书立日期”一致！", ""};
    // A blank or unreadable settlement amount reads as 0 and the taxable amount as 1, so two
    // unreadable values still differ.
    if (AmountOr(form.Value("sjjsje"), 0) != AmountOr(form.Value("jsjehjs"), 1))
      return EntryCheck{" “实际结算金额” 必须与“计税金额”一致！", ""};
  }
  // The relief code and the relief amount must be given together or not at all.
  const bool relief_code = !Blank(form.Value("ssjmxz_dm"));
  const bool relief_amount = !Blank(form.Value("jmse"));
  if (!relief_code && relief_amount) return EntryCheck{"请选择 “减免性质代码” ！", ""};
  if (relief_code && !relief_amount) return EntryCheck{"请输入 “减免税额” ！", ""};
  // A pasted text passes the key filter; it must still be a number before it is stored.
  for (const EntryControl& c : form.controls) {
    double value = 0;
    if (c.visible && c.numeric && !Blank(c.value) && !ParseAmount(base::Trim(c.value), &value))
      return EntryCheck{"请输入正确的" + Quoted(c.caption) + "金额 ！", c.name};
  }
  return std::nullopt;
}

KeyVerdict AmountKeyAllowed(std::string_view text, int caret, char32_t key) {
  const bool digit = key >= U'0' && key <= U'9';
  // Only digits, '.', '-', backspace, Ctrl+C and Ctrl+V get further checks; every other key is
  // dropped silently.
  if (!digit && key != U'.' && key != U'-' && key != 8 && key != 3 && key != 22)
    return KeyVerdict::kDrop;
  // '-' is never accepted, whatever its position.
  if (key == U'-') return KeyVerdict::kBeep;
  const int length = static_cast<int>(base::Utf8Length(text));
  const size_t at = text.find('.');
  // 1-based position of the point, 0 when there is none.
  const int point =
      at == std::string_view::npos ? 0 : static_cast<int>(base::Utf8Length(text.substr(0, at))) + 1;
  // A second point is refused, and so is a point with more than two characters after the caret:
  // "12345" with the caret at 2 leaves 3, so it beeps.
  if (key == U'.' && (point > 0 || length - caret > 2)) return KeyVerdict::kBeep;
  // Caps decimals at two. "12.34" has length 5 and point 3, and 5-2 >= 3, so any key but backspace
  // typed at caret 3 or later is dropped, while caret 1 still accepts.
  if (key != 8 && point > 0 && length - 2 >= point && caret >= point) return KeyVerdict::kDrop;
  return KeyVerdict::kAccept;
}

bool ParseAmount(std::string_view text, double* value) {
  // The syntax is checked by hand first, so strtod never sees exponents, hex, "inf" or trailing
  // text. At least one digit is needed: "-" or "." fail, "-.5" passes.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  *value = std::strtod(std::string(text).c_str(), nullptr);
  // Overlong digit strings that overflow to infinity are refused.
  return std::isfinite(*value);
}

bool SaveEntry(const EntryForm& form, const std::string& djxh, const std::string& shxydm,
               const std::string& now, db::Dataset* dataset) {
  std::vector<LedgerCell> cells;
  for (const EntryControl& c : form.controls) {
    if (!c.visible) continue;
    // An unticked settlement date is left out of the row, as are blank values; stored values are
    // trimmed.
    if (c.kind == ControlKind::kDate && c.checkable && !c.checked) continue;
    std::string value = base::Trim(c.value);
    if (value.empty()) continue;
    cells.push_back({c.name, std::move(value)});
  }
  std::string error;
  // Each save gets a fresh GUID as its key, so saving the same form twice gives two rows.
  if (!InsertLedgerRow(dataset, {base::NewGuidText(true), djxh, shxydm, now, kEnteredRow}, cells,
                       &error)) {
    base::ShowMsg(nullptr, "数据保存出错！" + error);
    return false;
  }
  return true;
}

void ResetEntryForm(EntryForm* form, const std::string& today) {
  for (EntryControl& c : form->controls) {
    if (!c.visible) continue;
    // Every visible date returns to `today`, ticked or not; combos are cleared to "", which means
    // no selection.
    if (c.kind == ControlKind::kDate) {
      c.value = today;
      if (c.checkable) c.checked = false;
    } else {
      c.value.clear();
    }
  }
}

void CopyAmountToCounterparty(EntryForm* form) {
  EntryControl* party = form->Find("dfslrsjje");
  const std::string& amount = form->Value("jsjehjs");
  // Fills only a counterparty amount that is still empty, so typed input is never overwritten.
  if (party != nullptr && !amount.empty() && party->value.empty()) party->value = amount;
}

void SettlementClicked(EntryForm* form) {
  EntryControl* date = form->Find("sjjsrq");
  EntryControl* amount = form->Find("sjjsje");
  if (date == nullptr || amount == nullptr) return;
  // Ticking copies the signing date and the taxable amount, which satisfies CheckEntry's equality
  // checks. Unticking clears the amount, because an amount without the tick is refused.
  if (date->checked) {
    date->value = form->Value("ynspzsllsrq");
    amount->value = form->Value("jsjehjs");
  } else {
    amount->value.clear();
  }
}

std::vector<CodeOption> SubItemChoices(const LedgerState& state, std::string_view zspm_dm) {
  // Unlike ComboOptions, this list starts with an empty item so the 子目 can be cleared.
  std::vector<CodeOption> options{{"", ""}};
  for (CodeOption& option : SubItemsOf(state.SubItems, zspm_dm)) options.push_back(option);
  return options;
}

std::vector<CodeOption> ComboOptions(std::string_view name, const LedgerState& state,
                                     std::string_view zspm_dm) {
  if (name == "zspm_dm") return state.StampItems;
  if (name == "zszm_dm") return SubItemsOf(state.SubItems, zspm_dm);
  if (name == "ssjmxz_dm") return ReliefOptions(state.Reliefs);
  // Any other control name has no options.
  return {};
}

void CopyRowToEntry(const db::MemTable& table, const LedgerState& state, EntryForm* form) {
  for (EntryControl& c : form->controls) {
    if (!c.visible) continue;
    const int field = table.FieldIndex(c.name);
    const db::Value& cell = table.Get(field);
    // NULL cells give "", so a combo with a NULL cell ends with no selection.
    std::string text = db::IsNull(cell) ? std::string() : table.Text(field);
    if (c.kind == ControlKind::kEdit) {
      c.value = text;
    } else if (c.kind == ControlKind::kCombo) {
      // The 子目 list is refilled for the 税目 set just before.
      const auto options = ComboOptions(c.name, state, form->Value("zspm_dm"));
      // A stored code that the current options lack leaves the combo empty instead of holding an
      // unknown code.
      c.value.clear();
      for (const CodeOption& option : options)
        if (!text.empty() && option.code == text) c.value = text;
    } else if (text.size() >= 10) {
      c.value = text.substr(0, 10);
      if (c.checkable) c.checked = true;
    } else if (c.checkable) {
      c.checked = false;
    }
  }
}

}  // namespace mbtq::ledger

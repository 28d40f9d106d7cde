/*
 * Decides keystrokes in number cells and converts between cell text and the options of list and
 * check-list editors. With only_val set, options read as code=description, and the cell stores the
 * code before the first '='. Entrusted templates are the exception: a list choice keeps both
 * parts, joined by '|'.
 */
#include "core/workbook/rules/value_entry.h"

#include "core/base/decimal_text.h"
#include "core/base/text_utils.h"
#include "core/bureau/field_utils.h"
#include "core/workbook/address/cell_values.h"

namespace mbtq::workbook {
namespace {

std::string BeforeFirst(std::string_view text, char c) {
  return std::string(text.substr(0, text.find(c)));
}

std::string AfterLast(std::string_view text, char c) {
  const size_t at = text.rfind(c);
  return std::string(at == std::string_view::npos ? text : text.substr(at + 1));
}

}  // namespace

KeyVerdict NumberKey(std::string_view text, size_t caret, char key, const NumberRules& rules) {
  // Backspace, Ctrl+C and Ctrl+V always pass.
  if (key == '\b' || key == '\x03' || key == '\x16') return {true, false};
  const size_t dot = text.find('.');
  if (key == '-') {
    // A minus is accepted only once, only at the start, and only where the rules allow negatives.
    if (text.find('-') != std::string_view::npos || caret != 0 || !rules.minus)
      return {false, true};
    return {true, false};
  }
  if (key == '.') {
    // A dot is refused when the text already has one, when decimals are off, or when more
    // characters follow the caret than the allowed decimals. For example, with 2 decimals, text
    // "1234" and caret 1, three characters would follow, so the dot is refused.
    if (dot != std::string_view::npos || rules.decimals <= 0 ||
        text.size() - std::min(caret, text.size()) > static_cast<size_t>(rules.decimals))
      return {false, true};
    return {true, false};
  }
  if (key >= '0' && key <= '9') {
    // A digit after the dot is refused once the fraction already has the allowed count, as in
    // "1.25" with 2 decimals. Digits typed before the dot still pass.
    if (dot != std::string_view::npos && caret > dot &&
        text.size() - dot - 1 >= static_cast<size_t>(rules.decimals))
      return {false, false};
    return {true, false};
  }
  return {false, false};
}

NumberEntry ParseNumberEntry(std::string_view text, double* value) {
  const std::string trimmed = base::Trim(text);
  if (trimmed.empty()) return NumberEntry::kEmpty;
  if (!base::ParseNumber(trimmed, value)) return NumberEntry::kRefused;
  return NumberEntry::kNumber;
}

std::string ListChoiceValue(std::string_view option, bool only_val, TemplateKind kind) {
  if (!only_val) return std::string(option);
  if (kind == TemplateKind::kEntrusted) return base::ReplaceAll(option, "=", "|");
  return BeforeFirst(option, '=');
}

std::vector<CheckItem> CheckItems(const std::vector<std::string>& options, bool only_val,
                                  std::string_view delimiter, std::string_view cell_text) {
  // Wrapping the cell text in delimiters lets each key match only as a whole item. For example,
  // with "," the key "1" does not match inside "11".
  const std::string haystack =
      std::string(delimiter) + std::string(cell_text) + std::string(delimiter);
  std::vector<CheckItem> items;
  for (const std::string& option : options) {
    CheckItem item;
    if (only_val) {
      item.description = AfterLast(option, '=');
      item.short_text = BeforeFirst(option, '=');
    } else {
      item.description = option;
    }
    const std::string& key = item.short_text.empty() ? item.description : item.short_text;
    item.checked =
        haystack.find(std::string(delimiter) + key + std::string(delimiter)) != std::string::npos;
    items.push_back(std::move(item));
  }
  return items;
}

std::string CheckListValue(const std::vector<CheckItem>& items, std::string_view delimiter) {
  std::vector<std::string> parts;
  for (const CheckItem& item : items)
    if (item.checked) parts.push_back(item.short_text.empty() ? item.description : item.short_text);
  return base::JoinText(parts, delimiter);
}

// Returns the index of the first option whose key equals the wanted text, or -1. The wanted text
// is field 2 of the cell text for two-piece codes and the first piece otherwise.
int CurrentChoice(const std::vector<std::string>& options, bool only_val, bool two_piece_codes,
                  std::string_view cell_text) {
  const std::string wanted = !only_val         ? std::string(cell_text)
                             : two_piece_codes ? bureau::FieldOf(cell_text, 2)
                                               : FirstPiece(cell_text);
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string key = only_val ? BeforeFirst(options[i], '=') : options[i];
    if (key == wanted) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace mbtq::workbook

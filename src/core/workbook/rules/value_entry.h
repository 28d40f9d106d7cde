// What the in-cell editors accept and write: the key filter of the number editor, the text a
// choice writes into its cell, and the number editor's value on exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/sheet/workbook.h"
#include "core/workbook/address/cell_values.h"  // NumberCharacters: the number editor starts with it
#include "core/workbook/registry/templates.h"

namespace mbtq::workbook {

// The number editor's rules for the cell it is open over.
struct NumberRules {
  int decimals = 2;
  bool minus = false;
};

struct KeyVerdict {
  bool accept = false;
  bool beep = false;
};

// A key typed into the number editor. `key` is one character ("\b" for Backspace, "\x03"
// for Ctrl+C, "\x16" for Ctrl+V); `caret` counts characters from the start; `text` is ASCII.
KeyVerdict NumberKey(std::string_view text, size_t caret, char key, const NumberRules& rules);

// How a number editor's text lands in its cell: empty empties it, a number is stored as a
// number; anything else (a lone "-", pasted text) is refused and the cell keeps its value.
enum class NumberEntry { kEmpty, kNumber, kRefused };
NumberEntry ParseNumberEntry(std::string_view text, double* value);

// A list choice as written into the cell: with only-value, the code before the first "="
// (on 委托代征 "code|name", the "=" turned into "|"); otherwise the text as chosen.
std::string ListChoiceValue(std::string_view option, bool only_val, TemplateKind kind);

// One item of the multi-choice list.
struct CheckItem {
  std::string description;  // what the list shows
  std::string short_text;   // what the cell gets; empty: the description
  bool checked = false;
};

// The items of a multi-choice list over a cell: with only-value the description is the text
// after the last "=" and the short text the one before the first "="; an item is checked when
// delimiter + item + delimiter occurs in delimiter + cell + delimiter.
std::vector<CheckItem> CheckItems(const std::vector<std::string>& options, bool only_val,
                                  std::string_view delimiter, std::string_view cell_text);

// The checked items joined by the delimiter; "" when none is checked.
std::string CheckListValue(const std::vector<CheckItem>& items, std::string_view delimiter);

// The option a single-choice list starts on: with only-value the one whose code equals the
// first piece of the cell (the first two pieces for `two_piece_codes`), else the whole text;
// -1 when none.
int CurrentChoice(const std::vector<std::string>& options, bool only_val, bool two_piece_codes,
                  std::string_view cell_text);

}  // namespace mbtq::workbook

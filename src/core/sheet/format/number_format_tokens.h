// The pieces of a number format code: sections and tokens, shared by the number, date and
// text formatting of number_format.cpp and number_format_date.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbtq::sheet::numfmt {

enum class Tok {
  kLiteral,  // text shown as it is
  kDigit,    // 0 # ?
  kDot,
  kComma,
  kPercent,
  kExp,  // E+ or E-; text holds the sign
  kAt,
  kDate,     // run of y m d h s; text holds the run in lower case
  kElapsed,  // [h] [mm] [ss]; text holds the letters in lower case
  kAmPm,     // text "AM/PM" or "A/P" as written
  kGeneral,
};

struct Token {
  Tok kind;
  std::string text;
};

// "pos;neg;zero;text" split at the semicolons outside quotes and brackets.
std::vector<std::string_view> SplitSections(std::string_view code);
std::vector<Token> Tokenize(std::string_view section);
bool HasKind(const std::vector<Token>& tokens, Tok kind);
bool IsDateSection(const std::vector<Token>& tokens);
// A date section applied to a serial day number (0 .. 9999-12-31).
std::string FormatDateSection(double serial, const std::vector<Token>& tokens);

}  // namespace mbtq::sheet::numfmt

/*
 * Widens and validates resident identity numbers. The check character comes from a weighted sum of
 * the 17 leading digits, taken mod 11. Widening inserts "19" after the sixth character and appends
 * that check character. Validation sends a 15-character input through widening, then checks the
 * last character, the embedded birth date and the three digits before the check character.
 */
#include "core/workbook/rules/resident_id.h"

#include <array>
#include <tuple>

namespace mbtq::workbook {
namespace {

bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The loop alone would return true for "", so this line makes empty text count as not all
  // digits.
  return !text.empty();
}

// Callers pass only slices of a 17-character prefix that ResidentIdCheckChar has already accepted
// as digits, so no non-digit reaches the subtraction.
int Digits(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

char ResidentIdCheckChar(std::string_view first17) {
  static constexpr std::array<int, 17> kWeights{7, 9, 10, 5,  8, 4, 2, 1, 6,
                                                3, 7, 9,  10, 5, 8, 4, 2};
  static constexpr char kChecks[] = "10X98765432";
  if (first17.size() != 17 || !AllDigits(first17)) return '\0';
  int sum = 0;
  for (size_t i = 0; i < 17; ++i) sum += (first17[i] - '0') * kWeights[i];
  // The remainder, 0 to 10, indexes the 11-character table. For example, a remainder of 2 gives
  // 'X'.
  return kChecks[sum % 11];
}

std::string WidenResidentId(std::string_view number15) {
  if (number15.size() != 15 || !AllDigits(number15)) return {};
  std::string widened = std::string(number15.substr(0, 6)) + "19" + std::string(number15.substr(6));
  widened += ResidentIdCheckChar(widened);
  return widened;
}

bool ValidResidentId(std::string_view number, const base::CivilDate& today) {
  std::string full;
  if (number.size() == 15) {
    full = WidenResidentId(number);
  } else if (number.size() == 18) {
    full = std::string(number);
  }
  if (full.size() != 18) return false;
  const char check = ResidentIdCheckChar(std::string_view(full).substr(0, 17));
  const char last = full[17] == 'x' ? 'X' : full[17];
  if (check == '\0' || last != check) return false;
  const std::string_view birth = std::string_view(full).substr(6, 8);
  const base::CivilDate date{Digits(birth.substr(0, 4)), Digits(birth.substr(4, 2)),
                             Digits(birth.substr(6, 2))};
  if (!base::IsValidDate(date)) return false;
  // std::tie compares year, then month, then day, so a birth date equal to `today` still passes.
  if (std::tie(date.year, date.month, date.day) > std::tie(today.year, today.month, today.day))
    return false;
  return AllDigits(std::string_view(full).substr(14, 3));
}

}  // namespace mbtq::workbook

// Resident identity numbers (GB 11643-1999): the 15-character form widened to 18, the check
// character (ISO 7064 MOD 11-2) and the birth date inside the number.
#pragma once

#include <string>
#include <string_view>

#include "core/base/date_text.h"

namespace mbtq::workbook {

// The check character of 17 digits; '\0' when the text is not 17 ASCII digits.
char ResidentIdCheckChar(std::string_view first17);

// The 18-character form of a 15-character number: its first 6 characters, "19", the other 9
// and the check character. "" when the 15 characters are not all digits.
std::string WidenResidentId(std::string_view number15);

// True for a number of 15 or 18 characters whose (widened) 18-character form has the right
// check character (a lowercase x counts as X), a valid birth date (characters 7-14) not after
// `today`, and an integer in characters 15-17.
bool ValidResidentId(std::string_view number, const base::CivilDate& today);

}  // namespace mbtq::workbook

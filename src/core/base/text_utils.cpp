/*
 * Implements the text helpers with plain byte loops. Case folding and the blank test work byte by
 * byte, so the bytes of multibyte UTF-8 characters pass through unchanged. The UTF-8 slices all
 * rest on Utf8Offset, which counts lead bytes to turn a character index into a byte offset.
 * SafeFileName builds on Trim and ReplaceAll.
 */
#include "core/base/text_utils.h"

namespace mbtq::base {
namespace {

bool IsBlankOrControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

// A UTF-8 continuation byte has the bit pattern 10xxxxxx; every other byte starts a character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// ASCII only: adding 32 maps 'A' (65) to 'a' (97), and all other bytes, multibyte ones included,
// stay as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Byte offset of the character with index `index` (the size when the text is shorter).
size_t Utf8Offset(std::string_view text, size_t index) {
  if (index == 0) return 0;
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes are skipped, so the result always lands on a lead byte. In "aé" (bytes 61
    // C3 A9), index 1 gives 1, and index 2 runs off the end and gives the size, 3.
    if (IsContinuation(text[i])) continue;
    if (seen == index) return i;
    ++seen;
  }
  return text.size();
}

}  // namespace

std::string ColumnLetters(int column) {
  std::string letters;
  while (column > 0) {
    // Bijective base 26 has no zero digit, so 1 is subtracted first. For 27: the digit is 26 % 26
    // = 0, giving 'A', and column becomes 1; then the digit is 0 again, giving "AA". For 26: the
    // digit is 25, 'Z', and column becomes 0.
    const int digit = (column - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return letters;
}

int ColumnNumber(std::string_view letters) {
  if (letters.empty()) return 0;
  long long number = 0;
  for (char c : letters) {
    const char u = Upper(c);
    if (u < 'A' || u > 'Z') return 0;
    number = number * 26 + (u - 'A' + 1);
    // Gives 0 rather than wrapping once the value passes INT_MAX. A long long holds one more step
    // from any value below that bound.
    if (number > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(number);
}

std::string SafeFileName(std::string_view text, std::string_view replacement) {
  static constexpr std::string_view kUnsafe[] = {"\\", "/", ":", "*",  "?", "\"",
                                                 "<",  ">", "|", "《", "》"};
  // The text is trimmed first. The full-width brackets are multibyte strings, so each unsafe text
  // is replaced as a whole substring.
  std::string name = Trim(text);
  for (std::string_view unsafe : kUnsafe) name = ReplaceAll(name, unsafe, replacement);
  return name;
}

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  // Searching for an empty separator finds it at `pos` every time, and the loop below would then
  // never advance.
  if (separator.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  size_t pos = 0;
  while (true) {
    const size_t next = text.find(separator, pos);
    if (next == std::string_view::npos) {
      fields.emplace_back(text.substr(pos));
      return fields;
    }
    fields.emplace_back(text.substr(pos, next - pos));
    // A trailing separator leaves one last empty field, so "a," gives "a" and "".
    pos = next + separator.size();
  }
}

std::string JoinText(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match everywhere without advancing; the text is returned unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    const size_t next = text.find(from, pos);
    if (next == std::string_view::npos) break;
    out += text.substr(pos, next - pos);
    out += to;
    // The search resumes in the input after the match, so replacement text is never scanned again:
    // ReplaceAll("a", "a", "aa") gives "aa".
    pos = next + from.size();
  }
  out += text.substr(pos);
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    if (!IsContinuation(c)) ++count;
  }
  return count;
}

std::string Utf8Left(std::string_view text, size_t count) {
  return std::string(text.substr(0, Utf8Offset(text, count)));
}

std::string Utf8Mid(std::string_view text, size_t start, size_t count) {
  const size_t begin = Utf8Offset(text, start);
  std::string_view rest = text.substr(begin);
  if (count == std::string_view::npos) return std::string(rest);
  return std::string(rest.substr(0, Utf8Offset(rest, count)));
}

std::string Utf8Right(std::string_view text, size_t count) {
  const size_t length = Utf8Length(text);
  // A count at or above the length gives the whole text. Otherwise the slice starts at character
  // length − count: for "abc" and 2, it starts at index 1, giving "bc".
  if (count >= length) return std::string(text);
  return std::string(text.substr(Utf8Offset(text, length - count)));
}

}  // namespace mbtq::base

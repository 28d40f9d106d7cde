/*
 * Turns formula text into a flat list of tokens that the parser reads. Lexer::Run skips blanks,
 * stamps each token with its byte offset and dispatches on the first character in Next. Words go
 * through ReadWord, which tries a reference before a number and a name. Sheet prefixes, quoted or
 * not, go through ReadSheetReference. ReadReference builds a reference from one or two corners
 * read by ReadCorner and puts it in top-left order; the printer also uses it to decide whether a
 * sheet name needs quotes. The first failure stops the run and reports a 1-based position in the
 * error text.
 */
#include "core/sheet/formula/formula_lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/sheet/cell_address.h"
#include "core/sheet/formula/formula_value.h"

namespace mbtq::sheet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Characters of names, unquoted sheet names and references.
bool IsNameChar(char c) {
  // Every byte of a UTF-8 multibyte sequence is at least 0x80, so non-ASCII letters pass byte by
  // byte.
  return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// One corner as written: [$]letters[$]digits, or only one of the two parts.
struct Corner {
  // has_col and has_row record which parts were written; at holds the column index and the
  // zero-based row, each with its "$" flag.
  bool has_col = false;
  bool has_row = false;
  RefCorner at;
};

// Returns the length of the corner at pos, or 0 when there is none. A fifth letter, a column
// ColumnIndex refuses, row 0, a row above kMaxRows and a "$" with nothing after it all give 0.
// Example: "$B$12" reads 5 characters with both flags set and row 11, since rows are stored
// zero-based.
size_t ReadCorner(std::string_view text, size_t pos, Corner* corner) {
  size_t i = pos;
  bool col_abs = false;
  if (i < text.size() && text[i] == '$') col_abs = true, ++i;
  const size_t letters = i;
  while (i < text.size() && IsLetter(text[i]) && i - letters < 4) ++i;
  if (i > letters) {
    const int col = ColumnIndex(text.substr(letters, i - letters));
    if (col < 0 || (i < text.size() && IsLetter(text[i]))) return 0;
    corner->has_col = true;
    corner->at.col = col;
    corner->at.col_abs = col_abs;
  } else if (col_abs) {
    // "$" before digits: an absolute row.
    corner->at.row_abs = true;
  }
  // A "$" before digits with no letters has already marked the row absolute; only after letters
  // can a second "$" do so.
  bool row_abs = corner->at.row_abs;
  if (corner->has_col && i < text.size() && text[i] == '$') row_abs = true, ++i;
  const size_t digits = i;
  long long row = 0;
  while (i < text.size() && IsDigit(text[i])) {
    row = row * 10 + (text[i] - '0');
    // Checked on every digit so that a long run of digits cannot overflow row.
    if (row > kMaxRows) return 0;
    ++i;
  }
  if (i > digits) {
    if (row == 0) return 0;
    corner->has_row = true;
    corner->at.row = static_cast<int>(row - 1);
    corner->at.row_abs = row_abs;
  } else if (row_abs && !corner->has_col) {
    return 0;  // a lone "$"
  } else if (row_abs) {
    return 0;  // "A$" without digits
  }
  // Nothing was read, for example when the text starts with neither a letter, a digit nor "$".
  if (!corner->has_col && !corner->has_row) return 0;
  return i - pos;
}

// Rows and columns are swapped independently, and each "$" flag moves with its value, so both
// B3:A1 and A3:B1 become A1:B3.
void Order(FormulaRef* ref) {
  if (ref->first.row > ref->last.row) {
    std::swap(ref->first.row, ref->last.row);
    std::swap(ref->first.row_abs, ref->last.row_abs);
  }
  if (ref->first.col > ref->last.col) {
    std::swap(ref->first.col, ref->last.col);
    std::swap(ref->first.col_abs, ref->last.col_abs);
  }
}

// Finds the span of digits, an optional fraction and an optional exponent, then has
// std::from_chars convert exactly that span. Returns 0 when the span has no digits ("."), is not
// fully converted, or overflows to infinity, as "1e999" does.
size_t ReadNumber(std::string_view text, size_t pos, double* value) {
  size_t i = pos;
  while (i < text.size() && IsDigit(text[i])) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  // An "e" counts only when digits follow, so in "2e" only "2" is read and the "e" is left for the
  // next token.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && IsDigit(text[k])) {
      while (k < text.size() && IsDigit(text[k])) ++k;
      i = k;
    }
  }
  auto [end, ec] = std::from_chars(text.data() + pos, text.data() + i, *value);
  if (ec != std::errc() || end != text.data() + i || !std::isfinite(*value)) return 0;
  return i - pos;
}

// Error literals, longest first so "#N/A" does not cut "#NAME?".
size_t ReadErrorLiteral(std::string_view text, size_t pos, std::string* code) {
  static constexpr std::string_view kCodes[] = {kErrorDiv0, kErrorValue, kErrorName, kErrorNull,
                                                kErrorNum,  kErrorRef,   kErrorNA};
  for (std::string_view c : kCodes) {
    // The match ignores case, and the canonical spelling from the list is stored, so lower-case
    // input yields the canonical code.
    if (text.size() - pos >= c.size() && EqualsTextNoCase(text.substr(pos, c.size()), c)) {
      *code = std::string(c);
      return c.size();
    }
  }
  return 0;
}

// Tokens are appended to out_ as they are read, so after a failure the tokens read so far stay in
// the vector.
class Lexer {
 public:
  Lexer(std::string_view text, std::vector<FormulaToken>* out) : text_(text), out_(out) {}

  // Each successful run ends with one kEnd token placed at the end of the text. FormulaToken
  // defaults to kEnd, so that last token needs no type set.
  bool Run(std::string* error) {
    while (true) {
      while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
      FormulaToken token;
      token.position = pos_;
      if (pos_ >= text_.size()) {
        out_->push_back(std::move(token));
        return true;
      }
      if (!Next(&token, error)) return false;
      out_->push_back(std::move(token));
    }
  }

 private:
  // Reports pos_ + 1 as the position, so callers must move pos_ to the offending spot before
  // calling.
  bool Fail(std::string* error, std::string_view what) {
    *error = std::string(what) + " at position " + std::to_string(pos_ + 1);
    return false;
  }

  // A reference ends only where no name character, "(" or "!" follows. So "LOG10(" is a function
  // rather than cell LOG10, and "A1B" is a name.
  bool BoundaryAt(size_t i) const {
    return i >= text_.size() || (!IsNameChar(text_[i]) && text_[i] != '(' && text_[i] != '!');
  }

  bool Next(FormulaToken* token, std::string* error) {
    const char c = text_[pos_];
    using T = FormulaToken::Type;
    switch (c) {
      case '"':
        return ReadString(token, error);
      case '\'':
        return ReadQuotedSheet(token, error);
      case '#': {
        size_t n = ReadErrorLiteral(text_, pos_, &token->text);
        if (n == 0) return Fail(error, "unknown error value");
        token->type = T::kError;
        pos_ += n;
        return true;
      }
      case '(':
        token->type = T::kOpen;
        ++pos_;
        return true;
      case ')':
        token->type = T::kClose;
        ++pos_;
        return true;
      case ',':
        token->type = T::kComma;
        ++pos_;
        return true;
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
      case '&':
      case '=':
      case '%':
        token->type = T::kOperator;
        token->text = std::string(1, c);
        ++pos_;
        return true;
      case '<':
      case '>': {
        token->type = T::kOperator;
        token->text = std::string(1, c);
        ++pos_;
        // Makes the two-character operators "<=", "<>" and ">=". A "<" after ">" stays a separate
        // token.
        if (pos_ < text_.size() && (text_[pos_] == '=' || (c == '<' && text_[pos_] == '>'))) {
          token->text.push_back(text_[pos_++]);
        }
        return true;
      }
      case '{':
        return Fail(error, "array constants are not supported");
      default:
        break;
    }
    // "$" counts as a name character, so "$A$1" also reaches ReadWord.
    if (IsDigit(c) || c == '.' || IsNameChar(c)) return ReadWord(token, error);
    return Fail(error, "unexpected character");
  }

  // A doubled quote inside the text becomes one quote; pos_ ends just past the closing quote.
  bool ReadString(FormulaToken* token, std::string* error) {
    size_t i = pos_ + 1;
    std::string value;
    while (true) {
      if (i >= text_.size()) return Fail(error, "unterminated text");
      if (text_[i] == '"') {
        if (i + 1 < text_.size() && text_[i + 1] == '"') {
          value.push_back('"');
          i += 2;
          continue;
        }
        break;
      }
      value.push_back(text_[i++]);
    }
    token->type = FormulaToken::Type::kText;
    token->text = std::move(value);
    pos_ = i + 1;
    return true;
  }

  // 'name'!ref: quotes inside the name are doubled.
  bool ReadQuotedSheet(FormulaToken* token, std::string* error) {
    size_t i = pos_ + 1;
    std::string name;
    while (true) {
      if (i >= text_.size()) return Fail(error, "unterminated sheet name");
      if (text_[i] == '\'') {
        if (i + 1 < text_.size() && text_[i + 1] == '\'') {
          name.push_back('\'');
          i += 2;
          continue;
        }
        break;
      }
      name.push_back(text_[i++]);
    }
    // Steps past the closing quote; the "!" must follow at once.
    ++i;
    if (i >= text_.size() || text_[i] != '!') return Fail(error, "\"!\" expected after sheet name");
    token->ref.quoted = true;
    return ReadSheetReference(token, std::move(name), i + 1, error);
  }

  // at is the offset just after "!". If "#REF!" stands there, the result is a deleted reference
  // that keeps only the sheet name.
  bool ReadSheetReference(FormulaToken* token, std::string name, size_t at, std::string* error) {
    token->type = FormulaToken::Type::kRef;
    token->text = std::move(name);
    token->ref.has_sheet = true;
    std::string code;
    if (size_t n = ReadErrorLiteral(text_, at, &code); n > 0 && code == kErrorRef) {
      token->ref.deleted = true;
      pos_ = at + n;
      return true;
    }
    const bool quoted = token->ref.quoted;
    // ReadReference replaces the whole ref and so drops has_sheet and quoted; both are restored
    // right after.
    size_t n = ReadReference(text_, at, &token->ref);
    token->ref.has_sheet = true;
    token->ref.quoted = quoted;
    if (n == 0 || !BoundaryAt(at + n)) {
      // The error points at the start of the missing reference rather than at the sheet name.
      pos_ = at;
      return Fail(error, "reference expected after sheet name");
    }
    pos_ = at + n;
    return true;
  }

  bool ReadWord(FormulaToken* token, std::string* error) {
    using T = FormulaToken::Type;
    const char c = text_[pos_];
    // References first: "1:3" and "$A$1" must not be read as a number or a name.
    if (c != '.' && c != '_' && c != '\\' && static_cast<unsigned char>(c) < 0x80) {
      FormulaRef ref;
      const size_t n = ReadReference(text_, pos_, &ref);
      // Example: "1:3" reads as a row range here. "12" fails, because a lone row is no reference,
      // and falls through to the number branch.
      if (n > 0 && BoundaryAt(pos_ + n)) {
        token->type = T::kRef;
        token->ref = ref;
        pos_ += n;
        return true;
      }
    }
    if (IsDigit(c) || c == '.') {
      double value = 0;
      const size_t n = ReadNumber(text_, pos_, &value);
      if (n == 0) return Fail(error, "bad number");
      token->type = T::kNumber;
      token->number = value;
      token->text = std::string(text_.substr(pos_, n));
      pos_ += n;
      return true;
    }
    size_t end = pos_;
    while (end < text_.size() && IsNameChar(text_[end])) ++end;
    std::string word(text_.substr(pos_, end - pos_));
    // An unquoted sheet prefix such as Sheet2!A1.
    if (end < text_.size() && text_[end] == '!')
      return ReadSheetReference(token, word, end + 1, error);
    pos_ = end;
    // The "(" is not consumed; the parser takes it as the next token.
    if (pos_ < text_.size() && text_[pos_] == '(') {
      token->type = T::kFunction;
      token->text = std::move(word);
      return true;
    }
    // TRUE or FALSE in any case; "TRUE(" has already been taken as a function above.
    if (EqualsTextNoCase(word, "TRUE") || EqualsTextNoCase(word, "FALSE")) {
      token->type = T::kBoolean;
      token->boolean = EqualsTextNoCase(word, "TRUE");
      token->text = std::move(word);
      return true;
    }
    token->type = T::kName;
    token->text = std::move(word);
    return true;
  }

  std::string_view text_;
  std::vector<FormulaToken>* out_;
  size_t pos_ = 0;
};

}  // namespace

// A full cell corner joins a second full corner after ":" to form an area. Otherwise the ":" stays
// unread and a single cell comes back, so "A1:B" reads only "A1". Column-only and row-only corners
// form a reference only in matching pairs ("A:C", "2:5"). A lone "A" or "3", or a mix such as
// "A:3", returns 0.
size_t ReadReference(std::string_view text, size_t pos, FormulaRef* ref) {
  Corner a;
  const size_t n1 = ReadCorner(text, pos, &a);
  if (n1 == 0) return 0;
  size_t i = pos + n1;
  Corner b;
  const size_t n2 = i < text.size() && text[i] == ':' ? ReadCorner(text, i + 1, &b) : 0;
  FormulaRef out;
  if (a.has_col && a.has_row) {
    out.kind = FormulaRef::Kind::kCell;
    out.first = out.last = a.at;
    if (n2 > 0 && b.has_col && b.has_row) {
      out.kind = FormulaRef::Kind::kArea;
      out.last = b.at;
      i += 1 + n2;
    }
  } else if (n2 > 0 && a.has_col == b.has_col && a.has_row == b.has_row) {
    out.kind = a.has_col ? FormulaRef::Kind::kColumns : FormulaRef::Kind::kRows;
    out.first = a.at;
    out.last = b.at;
    i += 1 + n2;
  } else {
    return 0;
  }
  Order(&out);
  *ref = out;
  return i - pos;
}

bool TokenizeFormula(std::string_view text, std::vector<FormulaToken>* tokens, std::string* error) {
  // Cleared first so the vector holds only the tokens of this run.
  tokens->clear();
  return Lexer(text, tokens).Run(error);
}

}  // namespace mbtq::sheet

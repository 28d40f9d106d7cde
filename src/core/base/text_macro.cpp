/*
 * Expands templates that name stored values as <%name%>. values_ keeps names lowercased, so
 * lookups ignore ASCII case. Expand walks an SQL template once, copying text and writing "?" plus
 * a parameter for each placeholder: bare ones get a typed value from BareValue, ones inside a
 * single-quoted literal become text parameters joined to the literal's pieces with ||, and
 * double-quoted identifiers and comments are copied unchanged. ExpandText pastes values straight
 * into the text. Both stop at the first unclosed or unknown placeholder and leave `out` untouched
 * on failure.
 */
#include "core/base/text_macro.h"

#include <charconv>
#include <system_error>

namespace mbtq::base {
namespace {

constexpr std::string_view kOpen = "<%";
constexpr std::string_view kClose = "%>";

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only spaces and tabs are trimmed.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// 'text' with inner quotes doubled, as one SQL literal; gives the text without the quotes.
bool UnquoteLiteral(std::string_view value, std::string* text) {
  // "'it''s'" gives "it's"; a lone inner quote, as in "'a'b'", refuses the text, and so does a
  // pair that would end on the closing quote.
  if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') return false;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\'') {
      if (i + 2 >= value.size() || value[i + 1] != '\'') return false;
      ++i;
    }
    out.push_back(value[i]);
  }
  *text = std::move(out);
  return true;
}

// [+-]digits[.digits][e[+-]digits], with at least one digit before the exponent.
bool IsNumberText(std::string_view v, bool* integer) {
  // Digits on both sides of the point count together, so ".5" and "5." pass while ".", "e5" and
  // "1e" fail; a point or an exponent clears `integer`.
  size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  auto skip_digits = [&]() {
    size_t count = 0;
    while (i < v.size() && IsDigit(v[i])) {
      ++i;
      ++count;
    }
    return count;
  };
  size_t digits = skip_digits();
  *integer = true;
  if (i < v.size() && v[i] == '.') {
    *integer = false;
    ++i;
    digits += skip_digits();
  }
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    *integer = false;
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    if (skip_digits() == 0) return false;
  }
  return i == v.size();
}

// The parameter a bare placeholder's value stands for.
SqlParam BareValue(const std::string& value) {
  // " 42 " gives the integer 42, "'A''B'" the text A'B, "3.5" a double, and "ABC" or "12a" the
  // text as given.
  const std::string_view v = TrimBlanks(value);
  std::string text;
  if (UnquoteLiteral(v, &text)) return text;
  bool integer = false;
  if (IsNumberText(v, &integer)) {
    // from_chars takes a leading '-' but not '+', so the plus is dropped first.
    std::string_view digits = v.starts_with('+') ? v.substr(1) : v;
    if (integer) {
      int64_t n = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (ec == std::errc() && end == digits.data() + digits.size()) return n;
      // Too long for an integer (a registration number, say): its digits matter, not its size.
      return value;
    }
    double d = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
    if (ec == std::errc() && end == digits.data() + digits.size()) return d;
  }
  // A real outside the double range also ends here as text. Text results carry the value as given,
  // blanks included, not the trimmed view.
  return value;
}

}  // namespace

void MacroEngine::SetMacro(std::string_view name, std::string_view value) {
  // Setting a name again replaces its value; names differing only in case are one macro.
  values_[Lower(name)] = std::string(value);
}

bool MacroEngine::HasMacro(std::string_view name) const { return Find(name) != nullptr; }

void MacroEngine::Clear() { values_.clear(); }

const std::string* MacroEngine::Find(std::string_view name) const {
  auto it = values_.find(Lower(name));
  return it == values_.end() ? nullptr : &it->second;
}

namespace {

// Reads the placeholder that starts at `pos` ("<%" there) and moves `pos` past it.
bool ReadPlaceholder(std::string_view tmpl, size_t& pos, std::string* name, std::string* error) {
  // The search for "%>" starts after "<%", so "<%>" is unclosed rather than an empty name.
  const size_t close = tmpl.find(kClose, pos + kOpen.size());
  if (close == std::string_view::npos) {
    *error = "unclosed macro placeholder at offset " + std::to_string(pos);
    return false;
  }
  std::string_view found = tmpl.substr(pos + kOpen.size(), close - pos - kOpen.size());
  // A name must be non-empty and only ASCII letters, digits and '_', so "<% a %>" is refused for
  // its blanks.
  bool valid = !found.empty();
  for (char c : found) valid = valid && IsNameChar(c);
  if (!valid) {
    *error = "invalid macro name \"" + std::string(found) + "\"";
    return false;
  }
  *name = std::string(found);
  pos = close + kClose.size();
  return true;
}

}  // namespace

bool MacroEngine::Expand(std::string_view tmpl, ExpandedSql* out, std::string* error) const {
  ExpandedSql result;
  std::string local_error;
  // With no `error` from the caller messages go to a local string, so every step can set err.
  std::string& err = error ? *error : local_error;
  auto value_of = [&](const std::string& name) -> const std::string* {
    const std::string* value = Find(name);
    if (!value) err = "unknown macro <%" + name + "%>";
    return value;
  };

  size_t i = 0;
  while (i < tmpl.size()) {
    const std::string_view rest = tmpl.substr(i);
    if (rest.starts_with(kOpen)) {
      std::string name;
      if (!ReadPlaceholder(tmpl, i, &name, &err)) return false;
      const std::string* value = value_of(name);
      if (!value) return false;
      result.sql += '?';
      // A bare placeholder is bound by its typed value; the value's text never enters the SQL.
      result.params.push_back(BareValue(*value));
    } else if (rest.front() == '\'') {
      // Split the literal into its text pieces and placeholders.
      std::vector<std::string> pieces;  // SQL of each piece: a quoted text or "?"
      std::vector<SqlParam> params;
      std::string text;
      size_t j = i + 1;
      bool closed = false;
      while (j < tmpl.size()) {
        // Doubled quotes stay doubled in the piece, since the pieces are written out as SQL
        // literals again.
        if (tmpl[j] == '\'') {
          if (j + 1 < tmpl.size() && tmpl[j + 1] == '\'') {
            text += "''";
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        if (tmpl.substr(j).starts_with(kOpen)) {
          std::string name;
          if (!ReadPlaceholder(tmpl, j, &name, &err)) return false;
          const std::string* value = value_of(name);
          if (!value) return false;
          if (!text.empty()) pieces.push_back("'" + text + "'");
          text.clear();
          pieces.emplace_back("?");
          // Inside a literal the value is bound as text exactly as stored, without BareValue's
          // typing or trimming.
          params.emplace_back(*value);
          continue;
        }
        text.push_back(tmpl[j++]);
      }
      if (!closed) {
        err = "unclosed string literal at offset " + std::to_string(i);
        return false;
      }
      // A literal without placeholders is copied byte for byte. Otherwise 'ID-<%n%>-X' with n = 7
      // becomes ('ID-' || ? || '-X') with the text parameter "7", and '<%n%>' alone becomes just
      // ?.
      if (params.empty()) {
        result.sql += tmpl.substr(i, j - i);
      } else {
        if (!text.empty()) pieces.push_back("'" + text + "'");
        if (pieces.size() == 1) {
          result.sql += pieces.front();
        } else {
          result.sql += '(';
          for (size_t k = 0; k < pieces.size(); ++k) {
            if (k > 0) result.sql += " || ";
            result.sql += pieces[k];
          }
          result.sql += ')';
        }
        for (SqlParam& p : params) result.params.push_back(std::move(p));
      }
      i = j;
    } else if (rest.front() == '"') {
      size_t j = i + 1;
      while (true) {
        if (j >= tmpl.size()) {
          err = "unclosed quoted identifier at offset " + std::to_string(i);
          return false;
        }
        if (tmpl[j] == '"') {
          if (j + 1 < tmpl.size() && tmpl[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const std::string_view identifier = tmpl.substr(i, j + 1 - i);
      // A placeholder inside an identifier is an error rather than copied.
      if (identifier.find(kOpen) != std::string_view::npos) {
        err = "macro placeholder inside the identifier " + std::string(identifier);
        return false;
      }
      result.sql += identifier;
      i = j + 1;
    } else if (rest.starts_with("--")) {
      // A line comment runs up to the newline, which the plain branch copies next; placeholders in
      // comments are copied, not expanded.
      size_t end = tmpl.find('\n', i);
      end = end == std::string_view::npos ? tmpl.size() : end;
      result.sql += tmpl.substr(i, end - i);
      i = end;
    } else if (rest.starts_with("/*")) {
      size_t end = tmpl.find("*/", i + 2);
      // An unclosed block comment runs to the end of the template.
      end = end == std::string_view::npos ? tmpl.size() : end + 2;
      result.sql += tmpl.substr(i, end - i);
      i = end;
    } else {
      result.sql += rest.front();
      ++i;
    }
  }
  if (out) *out = std::move(result);
  return true;
}

// Quotes and comments are not recognised here and values go in as they are, with no parameters.
bool MacroEngine::ExpandText(std::string_view tmpl, std::string* out, std::string* error) const {
  std::string local_error;
  std::string& err = error ? *error : local_error;
  std::string result;
  size_t i = 0;
  while (i < tmpl.size()) {
    const size_t open = tmpl.find(kOpen, i);
    if (open == std::string_view::npos) {
      result += tmpl.substr(i);
      break;
    }
    result += tmpl.substr(i, open - i);
    size_t pos = open;
    std::string name;
    if (!ReadPlaceholder(tmpl, pos, &name, &err)) return false;
    const std::string* value = Find(name);
    if (!value) {
      err = "unknown macro <%" + name + "%>";
      return false;
    }
    result += *value;
    i = pos;
  }
  if (out) *out = std::move(result);
  return true;
}

}  // namespace mbtq::base

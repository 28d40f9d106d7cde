// The text-macro engine: SQL templates with <%Name%> placeholders. Values are bound as
// parameters, never pasted into the SQL, so a value from outside cannot change a statement.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/sql_param.h"

namespace mbtq::base {

// An SQL text with "?" placeholders and the values for them, in order.
struct ExpandedSql {
  std::string sql;
  std::vector<SqlParam> params;
};

class MacroEngine {
 public:
  // Names compare case-insensitively; setting a name again replaces its value.
  void SetMacro(std::string_view name, std::string_view value);
  bool HasMacro(std::string_view name) const;
  void Clear();

  // Expands an SQL template.
  // - Inside a single-quoted literal a placeholder splits the literal: 'a<%X%>b' becomes
  //   ('a' || ? || 'b') and '<%X%>' becomes ?, the value bound as text.
  // - Outside a literal the placeholder stands for a literal the caller wrote as the value: a
  //   quoted text ('N', inner quotes doubled) binds the text, an integer or decimal number
  //   binds the number, anything else (the empty value too) binds as text.
  // Placeholders in comments are left alone. An unknown name, an unclosed placeholder or
  // literal, or a placeholder inside a double-quoted identifier gives false and `error`.
  bool Expand(std::string_view tmpl, ExpandedSql* out, std::string* error) const;

  // Plain substitution for texts that are not SQL (messages, file names).
  bool ExpandText(std::string_view tmpl, std::string* out, std::string* error) const;

 private:
  const std::string* Find(std::string_view name) const;
  std::map<std::string, std::string> values_;  // keyed by the lower-case name
};

}  // namespace mbtq::base

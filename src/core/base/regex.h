// Perl-style regular expressions over UTF-8 text (PCRE2): "." and counts work on characters,
// \d and \w stay ASCII. Compiled patterns are cached; an engine belongs to one thread (the
// process-wide one to the main thread) and is not safe to share between threads.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mbtq::base {

struct RegexMatch {
  size_t offset = 0;  // byte offset of the whole match in the text
  size_t length = 0;  // byte length of the whole match
  // groups[0] is the whole match, then each capture group; a group that took no part is "".
  std::vector<std::string> groups;
};

class RegexEngine {
 public:
  RegexEngine();
  ~RegexEngine();
  RegexEngine(const RegexEngine&) = delete;
  RegexEngine& operator=(const RegexEngine&) = delete;

  // True when the pattern compiles; otherwise false and the compiler's message.
  bool IsValid(std::string_view pattern, std::string* error = nullptr);
  // True when the pattern matches somewhere in the text (anchor it with ^...$ for the whole
  // text). An invalid pattern gives false and `error`.
  bool Matches(std::string_view pattern, std::string_view text, std::string* error = nullptr);
  // The first match; false when there is none or the pattern is invalid (then `error` is set).
  bool Find(std::string_view pattern, std::string_view text, RegexMatch* match,
            std::string* error = nullptr);
  // Every match replaced; $1, ${name} and $$ in the replacement refer to groups and "$".
  bool ReplaceAll(std::string_view pattern, std::string_view text, std::string_view replacement,
                  std::string* out, std::string* error = nullptr);
  void ClearCache();

 private:
  struct Compiled;
  const Compiled* Compile(std::string_view pattern, std::string* error);
  std::unordered_map<std::string, std::unique_ptr<Compiled>> cache_;
};

}  // namespace mbtq::base

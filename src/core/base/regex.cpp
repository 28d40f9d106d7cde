// Wraps PCRE2's 8-bit API, selected by this define before pcre2.h is included. Every public call
// goes through Compile, which caches the compiled code under the pattern text, and matches with
// match data made for that call and freed by MatchData. cache_ owns each Compiled; the pointer
// Compile returns is used only inside the calling method, since the cache is emptied at its limit
// or by ClearCache. With PCRE2_MATCH_INVALID_UTF, invalid UTF-8 in a subject cannot be matched
// rather than giving an error.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/base/regex.h"

#include <pcre2.h>

namespace mbtq::base {
namespace {

// Patterns come from templates and code, so the set is small; the bound only guards
// against a caller that builds patterns from data.
constexpr size_t kCacheLimit = 256;

// pcre2_get_error_message is negative for an unknown code or a message too long for the buffer;
// the text then carries the code's number.
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// Made from the pattern, so its ovector has a pair for the whole match and for each capture group.
struct MatchData {
  explicit MatchData(const pcre2_code* code)
      : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* data;
};

// An empty view may carry a null pointer, which PCRE2 refuses even with length 0.
PCRE2_SPTR Subject(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : "");
}

}  // namespace

struct RegexEngine::Compiled {
  explicit Compiled(pcre2_code* c) : code(c) {}
  ~Compiled() { pcre2_code_free(code); }
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  pcre2_code* code;
};

RegexEngine::RegexEngine() = default;
RegexEngine::~RegexEngine() = default;

const RegexEngine::Compiled* RegexEngine::Compile(std::string_view pattern, std::string* error) {
  const std::string key(pattern);
  // A cached pattern returns at once and leaves `error` untouched.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.get();
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled =
      pcre2_compile(Subject(pattern), pattern.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &code,
                    &offset, nullptr);
  if (!compiled) {
    if (error) *error = ErrorText(code) + " at offset " + std::to_string(offset);
    return nullptr;
  }
  // JIT is an optimisation only; the interpreter is used where it is not available.
  pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
  // At the limit every cached pattern is dropped at once, not only the oldest.
  if (cache_.size() >= kCacheLimit) cache_.clear();
  auto entry = std::make_unique<Compiled>(compiled);
  const Compiled* result = entry.get();
  cache_.emplace(key, std::move(entry));
  return result;
}

bool RegexEngine::IsValid(std::string_view pattern, std::string* error) {
  return Compile(pattern, error) != nullptr;
}

bool RegexEngine::Matches(std::string_view pattern, std::string_view text, std::string* error) {
  const Compiled* compiled = Compile(pattern, error);
  if (!compiled) return false;
  MatchData match(compiled->code);
  // rc counts the pairs set, or is 0 when the ovector was too small; both are matches, only
  // negative codes fail.
  const int rc = pcre2_match(compiled->code, Subject(text), text.size(), 0, 0, match.data, nullptr);
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH && error) *error = ErrorText(rc);
  return rc >= 0;
}

bool RegexEngine::Find(std::string_view pattern, std::string_view text, RegexMatch* match,
                       std::string* error) {
  const Compiled* compiled = Compile(pattern, error);
  if (!compiled) return false;
  MatchData data(compiled->code);
  const int rc = pcre2_match(compiled->code, Subject(text), text.size(), 0, 0, data.data, nullptr);
  if (rc < 0) {
    if (rc != PCRE2_ERROR_NOMATCH && error) *error = ErrorText(rc);
    return false;
  }
  if (match) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.data);
    const uint32_t pairs = pcre2_get_ovector_count(data.data);
    uint32_t groups = 0;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &groups);
    match->groups.clear();
    for (uint32_t g = 0; g <= groups; ++g) {
      // A group past the ovector or one that took no part gives "": for "(a)|(b)" on "b" the
      // groups are "b", "", "b".
      if (g >= pairs || ovector[2 * g] == PCRE2_UNSET) {
        match->groups.emplace_back();
        continue;
      }
      match->groups.emplace_back(text.substr(ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]));
    }
    match->offset = ovector[0];
    match->length = ovector[1] - ovector[0];
  }
  return true;
}

bool RegexEngine::ReplaceAll(std::string_view pattern, std::string_view text,
                             std::string_view replacement, std::string* out, std::string* error) {
  const Compiled* compiled = Compile(pattern, error);
  if (!compiled) return false;
  // PCRE2_SUBSTITUTE_UNSET_EMPTY makes a reference to a group that did not match insert nothing
  // instead of failing.
  const uint32_t options =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  // A first guess; with OVERFLOW_LENGTH a too-small buffer reports the size needed, and the second
  // attempt uses exactly that.
  std::string buffer(text.size() + replacement.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = buffer.size();
    const int rc = pcre2_substitute(compiled->code, Subject(text), text.size(), 0, options, nullptr,
                                    nullptr, Subject(replacement), replacement.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &length);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      // `length` now holds the size needed, terminating zero included.
      buffer.assign(length, '\0');
      continue;
    }
    if (rc < 0) {
      if (error) *error = ErrorText(rc);
      return false;
    }
    // On success `length` excludes the terminating zero, so the resize drops it and the spare
    // space.
    buffer.resize(length);
    if (out) *out = std::move(buffer);
    return true;
  }
  // Reached only when the exactly sized second attempt still reports no memory.
  if (error) *error = "replacement text too long";
  return false;
}

void RegexEngine::ClearCache() { cache_.clear(); }

}  // namespace mbtq::base

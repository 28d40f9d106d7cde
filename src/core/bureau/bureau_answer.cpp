/*
 * Turns the bureau's answer text into JSON and reports the shape of the result. When the session's
 * DebugRun flag is set, it also writes answers to files in the current folder and reads test input
 * from the program folder. Parsing goes through base::ParseOutsideJson, which reports a failed
 * parse as a discarded value.
 */
#include "core/bureau/bureau_answer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/codepage.h"
#include "core/base/json.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"

namespace mbtq::bureau {

bool ParseJson(std::string_view text, Json* out) {
  *out = base::ParseOutsideJson(text);
  return !out->is_discarded();
}

AnswerShape ParseAnswer(std::string_view text, Json* out) {
  bool too_deep = false;
  *out = base::ParseOutsideJson(text, &too_deep);
  // Depth is checked before the discarded state, so text nested too deep counts as kMalformed, not
  // kNotJson.
  if (too_deep) return AnswerShape::kMalformed;
  if (out->is_discarded()) return AnswerShape::kNotJson;
  return out->is_object() ? AnswerShape::kObject : AnswerShape::kMalformed;
}

void DumpDebugFile(std::string_view file_name, std::string_view text) {
  if (!Session().Flags().DebugRun) return;
  std::ofstream out(std::filesystem::current_path() / std::string(file_name),
                    std::ios::binary | std::ios::trunc);
  out << base::ToAnsi(text);
  if (!out) base::LogError("cannot write " + std::string(file_name));
}

void DumpDebugJson(std::string_view file_name, const Json& doc) {
  // Writing a document out costs as much as the answer is big: not for every answer.
  if (!Session().Flags().DebugRun) return;
  DumpDebugFile(file_name, base::CompactText(doc));
}

bool ReadDebugInput(std::string_view file_name, std::string* text) {
  if (!Session().Flags().DebugRun) return false;
  const std::filesystem::path file = AppDir() / std::string(file_name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string raw = bytes.str();
  *text = base::IsValidUtf8(raw) ? raw : base::FromAnsi(raw);
  return true;
}

}  // namespace mbtq::bureau

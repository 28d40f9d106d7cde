#include "core/bureau/bureau_answer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/bureau/session.h"
#include "core/bureau/settings.h"

namespace mbtq::bureau {

bool ParseJson(std::string_view text, Json* out) {
  *out = Json::parse(text, nullptr, false);
  return !out->is_discarded();
}

const Json* MemberOf(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string MemberText(const Json& object, std::string_view key) {
  const Json* member = MemberOf(object, key);
  if (!member || member->is_null()) return {};
  if (member->is_string()) return member->get<std::string>();
  return member->dump(-1, ' ', false, Json::error_handler_t::replace);
}

void DumpDebugFile(std::string_view file_name, std::string_view text) {
  if (!Session().Flags().DebugRun) return;
  std::ofstream out(std::filesystem::current_path() / std::string(file_name),
                    std::ios::binary | std::ios::trunc);
  out << base::ToAnsi(text);
  if (!out) base::LogError("cannot write " + std::string(file_name));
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

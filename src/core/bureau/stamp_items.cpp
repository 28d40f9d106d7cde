#include "core/bureau/stamp_items.h"

#include <memory>

#include "core/base/text_utils.h"
#include "core/start/app_state.h"

namespace mbtq::bureau {
namespace {

using start::Json;

std::string TextOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string Quoted(const std::string& text) {
  return "'" + base::ReplaceAll(text, "'", "''") + "'";
}

// Recognitions count from the day the new stamp-duty law took effect; the date may carry a time.
bool RecognisedFromLawDate(const std::string& rdyxqq) {
  return rdyxqq.size() >= 10 && rdyxqq.substr(0, 10) >= "2022-07-01";
}

bool KeptForYhslfsycj(const Json& type) {
  const std::string nsqx = TextOf(type, "NSQX_DM");
  return TextOf(type, "ZSDLFS_DM") == "0" && TextOf(type, "ZSXM_DM") == "10111" &&
         (nsqx == "08" || nsqx == "10") && RecognisedFromLawDate(TextOf(type, "RDYXQQ"));
}

}  // namespace

std::string BuildStampItems(std::string_view sbxmdm) {
  auto* shared = start::Shared();
  if (shared == nullptr) return {};
  if (!shared->jsStampItems) shared->jsStampItems = std::make_unique<Json>();
  Json types = shared->jsTaxTypes.is_array() ? shared->jsTaxTypes : Json::array();
  if (sbxmdm == "yhslfsycj") {
    Json kept = Json::array();
    for (const Json& type : types)
      if (KeptForYhslfsycj(type)) kept.push_back(type);
    types = std::move(kept);
  }
  Json& items = *shared->jsStampItems;
  items = Json::object();
  items["sfzxx"] = types;

  std::vector<std::string> codes;
  Json& scratch = shared->jsScratch;
  scratch = Json::object();
  for (const Json& type : types) {
    const std::string zspm = TextOf(type, "ZSPM_DM");
    codes.push_back(Quoted(zspm));
    const char* member = TextOf(type, "NSQX_DM") == "10" ? "zspmxx_nb" : "zspmxx";
    Json& list = scratch[member][zspm];
    if (!list.is_array()) list = Json::array();
    const std::string zszm = TextOf(type, "ZSZM_DM");
    if (!zszm.empty()) list.push_back(zszm);
  }
  for (const char* member : {"zspmxx", "zspmxx_nb"})
    if (scratch.contains(member)) items[member] = scratch[member];
  return base::JoinText(codes, ",");
}

}  // namespace mbtq::bureau

/*
 * Builds the stamp-duty item lists from the session's shared jsTaxTypes. BuildStampItems can first
 * narrow the types with KeptForYhslfsycj, then stores them in jsStampItems under sfzxx and groups
 * each type's ZSZM_DM values under its ZSPM_DM in zspmxx or zspmxx_nb. Each call replaces
 * everything jsStampItems held before.
 */
#include "core/bureau/stamp_items.h"

#include <memory>

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"

namespace mbtq::bureau {
namespace {

using base::Json;

// Recognitions count from the day the new stamp-duty law took effect; the date may carry a time.
bool RecognisedFromLawDate(const std::string& rdyxqq) {
  // Compares the first ten characters as text, which orders zero-padded YYYY-MM-DD dates:
  // "2022-07-01 08:00" gives true, "2022-06-30" gives false, and any value shorter than ten
  // characters gives false.
  return rdyxqq.size() >= 10 && rdyxqq.substr(0, 10) >= "2022-07-01";
}

bool KeptForYhslfsycj(const Json& type) {
  const std::string nsqx = base::MemberText(type, "NSQX_DM");
  return base::MemberText(type, "ZSDLFS_DM") == "0" &&
         base::MemberText(type, "ZSXM_DM") == "10111" && (nsqx == "08" || nsqx == "10") &&
         RecognisedFromLawDate(base::MemberText(type, "RDYXQQ"));
}

}  // namespace

std::vector<std::string> BuildStampItems(std::string_view sbxmdm) {
  auto* shared = Session().Shared();
  if (shared == nullptr) return {};
  if (!shared->jsStampItems) shared->jsStampItems = std::make_unique<Json>();
  // A non-array jsTaxTypes counts as no types, so the call still resets jsStampItems and returns
  // an empty list.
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
  Json scratch = Json::object();
  for (const Json& type : types) {
    const std::string zspm = base::MemberText(type, "ZSPM_DM");
    codes.push_back(zspm);
    const char* member = base::MemberText(type, "NSQX_DM") == "10" ? "zspmxx_nb" : "zspmxx";
    // A ZSPM_DM seen again appends to the same list, and codes keeps it twice. A type with an
    // empty ZSZM_DM still creates its list, left empty.
    Json& list = scratch[member][zspm];
    if (!list.is_array()) list = Json::array();
    const std::string zszm = base::MemberText(type, "ZSZM_DM");
    if (!zszm.empty()) list.push_back(zszm);
  }
  // Only members that received an entry are copied, so zspmxx_nb is absent when no kept type has
  // NSQX_DM "10".
  for (const char* member : {"zspmxx", "zspmxx_nb"})
    if (scratch.contains(member)) items[member] = scratch[member];
  return codes;
}

}  // namespace mbtq::bureau

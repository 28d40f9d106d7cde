/*
 * Reads the position picker's JSON configuration into a PositionSetup and builds its JSON answer.
 * Both use the three member names from the header, so a row is named the same way in its `valdm`
 * and in the answer.
 */
#include "core/pickers/position_picker.h"

#include "core/base/json.h"
#include "core/base/json_text.h"

namespace mbtq::pickers {

PositionSetup ReadPositionSetup(std::string_view parm) {
  PositionSetup setup;
  const base::Json object = base::ParseOutsideJson(parm);
  if (!object.is_object()) return setup;
  setup.caption = base::MemberText(object, "text");
  const base::Json* children = base::MemberOf(object, "child");
  if (children && children->is_array()) {
    for (const base::Json& child : *children) {
      const std::string valdm = base::MemberText(child, "valdm");
      // Only the three known member names select a row; any other `valdm` is skipped, and a later
      // child with the same `valdm` overwrites the earlier label.
      PositionRow* row = valdm == kDivisionMember ? &setup.division
                         : valdm == kStreetMember ? &setup.street
                         : valdm == kDetailMember ? &setup.detail
                                                  : nullptr;
      if (!row) continue;
      row->shown = true;
      row->label = base::MemberText(child, "text");
    }
  }
  setup.fixed_division = base::MemberText(object, kDivisionMember);
  return setup;
}

std::string PositionAnswer(std::string_view division, std::string_view street,
                           std::string_view detail) {
  base::Json answer = base::Json::object();
  answer[kDivisionMember] = std::string(division);
  answer[kStreetMember] = std::string(street);
  answer[kDetailMember] = std::string(detail);
  // Empty inputs still produce their members as empty strings.
  return base::CompactText(answer);
}

}  // namespace mbtq::pickers

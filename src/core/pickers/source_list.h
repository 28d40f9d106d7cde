// The "税源选择" list of the quick selection: its columns per report form, one row of texts
// per tax source, and the order the clerk sorts it into by clicking a column header. The sort
// column and direction outlive the window for the whole run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_fwd.h"
#include "core/bureau/session.h"

namespace mbtq::pickers {

struct SourceColumn {
  std::string caption;
  int width = 0;
  std::string key;       // the record's member
  bool display = false;  // shown by its display text
};

// The columns after the check-box column; none for a form without sources.
const std::vector<SourceColumn>& SourceColumnsFor(std::string_view sbbddm);

// The row's texts: [0] the record's "0" (the check-box column), then one per column.
std::vector<std::string> SourceRowTexts(const base::Json& record, std::string_view sbbddm);

// A header click on `column`: it becomes the session's sort column and the direction flips
// (1 unless it was 1, then -1).
void ClickSourceHeader(int column);

// Orders row indexes of `texts` by the sort's column, case-insensitively, in its direction;
// rows that compare equal keep their order. Direction 0 leaves the order as it is.
void SortSourceRows(const std::vector<std::vector<std::string>>& texts,
                    const bureau::ListSort& sort, std::vector<size_t>* order);

}  // namespace mbtq::pickers

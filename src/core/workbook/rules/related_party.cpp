/*
 * Ties the related-party entry form to the visibility of the report's other sheets and decides
 * whether a sheet counts as chosen. Both functions match sheets by comparing the first seven UTF-8
 * characters of a caption with column A of the entry form.
 */
#include "core/workbook/rules/related_party.h"

#include "core/base/text_utils.h"
#include "core/workbook/address/cell_values.h"

namespace mbtq::workbook {

void SwitchRelatedPartySheets(sheet::Workbook& book, const sheet::Sheet& form, int row,
                              std::string_view written) {
  if (form.caption() != kRelatedPartyForm) return;
  const std::string code = base::Utf8Left(form.DisplayText(row, 0), 7);
  // A row whose column A holds fewer than seven characters has no form code, so it switches
  // nothing.
  if (base::Utf8Length(code) < 7) return;
  const bool show = FirstPiece(written) == "Y";
  for (int i = 0; i < book.SheetCount(); ++i) {
    sheet::Sheet& s = book.GetSheet(i);
    const std::string& caption = s.caption();
    if (caption == "G110000成本分摊协议表" || caption == "G107000融通资金表" ||
        caption == "G112000境外关联方信息表-单表" || caption == "G000000报告企业信息表")
      continue;
    // This is a prefix match. code.size() is the byte length of the seven characters, and a
    // caption shorter than the code fails the comparison.
    if (caption.compare(0, code.size(), code) != 0) continue;
    s.SetState(show ? sheet::SheetState::kVisible : sheet::SheetState::kHidden);
  }
}

bool RelatedPartySheetChosen(const sheet::Workbook& book, const sheet::Sheet& sheet) {
  if (sheet.caption() == kRelatedPartyForm) return true;
  const sheet::Sheet* form = book.FindSheet(kRelatedPartyForm);
  if (form == nullptr) return false;
  const std::string code = base::Utf8Left(sheet.caption(), 7);
  // Rows 3..24 are 0-based, meaning sheet rows 4 to 25. The first row with a matching code decides
  // the result, even when its column C is not "Y".
  for (int row = 3; row <= 24; ++row)
    if (base::Utf8Left(form->DisplayText(row, 0), 7) == code)
      return base::Utf8Left(form->DisplayText(row, 2), 1) == "Y";
  return false;
}

}  // namespace mbtq::workbook

/*
 * Backs the enterprise login dialog without owning its window. The combo is filled from dj_qyxx,
 * and the typed text is checked before anything is sent. VerifyLogin then cuts the combo text down
 * to a taxpayer id and checks it with the bureau under a forced login. Each combo line is "shxydm
 * nsrmc", so cutting at the first blank gives back the shxydm.
 */
#include "core/bureau/login_check.h"

#include <algorithm>
#include <exception>

#include "core/base/codepage.h"
#include "core/base/messages.h"
#include "core/base/text_utils.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/login.h"
#include "core/bureau/session.h"
#include "core/bureau/taxpayer.h"
#include "core/db/database.h"
#include "core/db/operations.h"

namespace mbtq::bureau {

bool LoadLoginChoices(std::vector<LoginChoice>* choices, std::string* error) {
  choices->clear();
  try {
    db::TArr_vals rows;
    if (!db::QueryRows(db::qryMain(),
                       "select qyid,shxydm,nsrmc,donow from dj_qyxx "
                       "order by donow desc,lastlogin desc",
                       {}, false, &rows, error)) {
      return false;
    }
    // Columns are read by position: 0 is qyid, 1 is shxydm, 2 is nsrmc; donow only orders the
    // rows. The list is cleared first, so a failed query leaves it empty.
    for (const db::Row_vals& row : rows) choices->push_back({row[1] + " " + row[2], row[0]});
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
    return false;
  }
}

std::string LoginChoicesErrorText(const std::string& error) {
  return "无法获取到企业信息，请联系客服热线" + std::string(base::kHotline) + "！\r\n" + error;
}

LoginInput CheckLoginInput(std::string_view combo_text, std::string_view password,
                           base::WindowRef owner) {
  if (base::Trim(combo_text).empty()) {
    base::ShowMsg(owner, "请输入企业信息！");
    return LoginInput::kNoEnterprise;
  }
  if (password.empty()) {
    base::ShowMsg(owner, "请输入企业申报密码！");
    return LoginInput::kNoPassword;
  }
  return LoginInput::kOk;
}

std::string TaxpayerIdOf(std::string_view combo_text) {
  std::string text = base::Trim(combo_text);
  // With no blank, find gives npos and the whole trimmed text is kept. "A1 Name" gives "A1".
  return text.substr(0, text.find(' '));
}

bool VerifyLogin(std::string_view combo_text, std::string_view password, base::WindowRef owner,
                 std::string* qyid) {
  base::Ui().ShowWaitMsg("正在验证企业信息...");
  const std::string id = TaxpayerIdOf(combo_text);
  // Forced login is set before verification. The pending login is cleared afterwards whether or
  // not verification passed, and the login id changes only on success.
  Session().SetForceLogin(true);
  TRNsrxx record;
  record.nsrsbh = id;
  record.sbmm = std::string(password);
  bool ok = VerifyEnterprise(record, owner);
  Session().ClearPendingLogin();
  if (ok) {
    *qyid = record.qyid;
    Session().SetLoginId(id);
  }
  base::Ui().ShowWaitMsg({});
  return ok;
}

DropDownSize DropDownSizeOf(const std::vector<std::string>& items, int font_height, int box_width,
                            int visible_items, int room) {
  DropDownSize size;
  for (const std::string& item : items) {
    int bytes = static_cast<int>(base::ToAnsi(item + "中").size());
    // Worked example: an item whose ANSI form, with the extra character, is 4 bytes, at font
    // height 12, needs 4*12/2+5 = 29. With 10 items and 8 visible, the 20 added below makes it 49.
    size.width = std::max(size.width, bytes * font_height / 2 + 5);
  }
  const bool scrolls = static_cast<int>(items.size()) > visible_items;
  if (scrolls) size.width += 20;
  if (size.width > box_width && scrolls) {
    size.horizontal_scroll = size.width > room;
    size.width = std::min(size.width, room);
  }
  size.width = std::max(size.width, box_width);
  return size;
}

}  // namespace mbtq::bureau

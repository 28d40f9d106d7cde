// What the filing tool prints: a check's outcome as one JSON object and a built request as
// text, so that the tool and the tests that compare with it share one form.
#pragma once

#include <string>

#include "core/base/json_fwd.h"
#include "core/sheet/workbook.h"
#include "core/workbook/checks/workbook_check.h"
#include "core/workbook/request/request_json.h"

namespace mbtq::workbook {

// {ok, message, summary, sheet (caption or ""), cell ("C8" or "")}.
base::Json CheckReport(const sheet::Workbook& book, const CheckResult& result);

// The request as printed: the JSON indented by two, or the XML text.
std::string RequestText(const RequestResult& result);

// Whether the function's request is the cigarette wholesale XML.
bool BuildsXml(const FilingContext& context);

}  // namespace mbtq::workbook

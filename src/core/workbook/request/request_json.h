// The bureau's JSON import request built from a filled report workbook: one object per data
// row for the land, property, vehicle and vessel templates, a list of parts for the
// related-party report and the stamp duty.
#pragma once

#include <string>

#include "core/base/json.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/filing_context.h"

namespace mbtq::workbook {

struct RequestResult {
  bool ok = false;
  std::string message;  // why it failed
  base::Json json;      // BuildJsonRequest
  std::string xml;      // BuildXmlRequest
};

// Builds the request in one batch update; the workbook's cells are not changed.
RequestResult BuildJsonRequest(sheet::Workbook& book, const FilingContext& context);

}  // namespace mbtq::workbook

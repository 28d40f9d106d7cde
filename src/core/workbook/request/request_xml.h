// The cigarette wholesale return's XML request built from its sales list workbook.
#pragma once

#include <string_view>

#include "core/sheet/workbook.h"
#include "core/workbook/registry/filing_context.h"
#include "core/workbook/request/request_json.h"

namespace mbtq::workbook {

// The namespace of the tax administration's taxML documents.
inline constexpr std::string_view kTaxMlNamespace = "http://www.chinatax.gov.cn/dataspec/";

// Builds `xml` (UTF-8 text) in one batch update; the workbook's cells are not changed.
RequestResult BuildXmlRequest(sheet::Workbook& book, const FilingContext& context);

}  // namespace mbtq::workbook

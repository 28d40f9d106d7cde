// The fixed cells of the sheet 环保税基础信息采集 that the prefill writes from the bureau's
// basic information of the enterprise's environmental tax (hbsjcxxcjb).
#pragma once

#include <array>

namespace mbtq::workbook {

struct BasicInfoCell {
  const char* cell;    // A1 address on the sheet
  const char* member;  // member of hbsjcxxcjb
};

// I3 and L3 fall back to the enterprise's division when the bureau gives nothing.
extern const std::array<BasicInfoCell, 8> kEnvBasicInfoCells;

}  // namespace mbtq::workbook

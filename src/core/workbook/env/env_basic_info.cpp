/*
 * Maps each fixed cell address of the basic-information sheet to the hbsjcxxcjb member whose value
 * the prefill writes into it.
 */
#include "core/workbook/env/env_basic_info.h"

namespace mbtq::workbook {

const std::array<BasicInfoCell, 8> kEnvBasicInfoCells = {{
    {"C2", "acsb"},
    {"F2", "sfczhygc"},
    {"I2", "sfscxwsjzclcs"},
    {"L2", "sfsshljjzclcs"},
    {"C3", "zywrwlbsDm"},
    {"F3", "pwxkzbh"},
    {"I3", "xzqhszDm"},
    {"L3", "gjhbjgDm"},
}};

}  // namespace mbtq::workbook

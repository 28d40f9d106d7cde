// The ledger workbook's layout: the first sheet "印花税台账信息", heading rows 1-3, one ledger
// row per sheet row from row 4, and the column of each field.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "core/sheet/workbook.h"

namespace mbtq::ledger {

struct SheetColumn {
  int column;  // 1-based
  std::string_view field;
};

inline constexpr std::array<SheetColumn, 14> kLedgerSheetColumns{{
    {1, "ynspzbh"},
    {2, "yspzmc"},
    {3, "zspm_dm"},
    {4, "zszm_dm"},
    {5, "ynspzsllsrq"},
    {6, "jsjehjs"},
    {7, "dfslrmc"},
    {8, "dfslrnsrsbh"},
    {9, "dfslrsjje"},
    {10, "sjjsrq"},
    {11, "sjjsje"},
    {12, "ssjmxz_dm"},
    {13, "jmse"},
    {16, "uuid"},
}};

inline constexpr std::string_view kLedgerSheetCaption = "印花税台账信息";
inline constexpr int kFirstLedgerRow = 4;  // 1-based
// The template under AppDir/template and the export's work copy in the per-user folder.
inline constexpr std::string_view kLedgerTemplateName = "印花税台账信息.xlsx";
inline constexpr std::string_view kExportWorkCopy = "tmpYhs.xlsx";

// The first sheet exists, is visible and carries the ledger caption.
bool IsLedgerWorkbook(const sheet::Workbook& book);

// Copies a template to its work copy through a temporary file, replacing it.
bool CopyWorkFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace mbtq::ledger

// Writing the ticked ledger rows into a copy of the ledger template.
#pragma once

#include <filesystem>
#include <string>

#include "core/ledger/ledger_book.h"

namespace mbtq::ledger {

// Copies the template to the work copy in `work_dir`, writes every ticked row from sheet row 4
// on (code columns as "code|shown text") and saves it as <folder>/<shxydm>_yhstz.xlsx. Shows the
// wait message while it works and the outcome ("导出成功！文件名为：" + path) or the failure.
// True when the file was written.
bool ExportLedger(const LedgerBook& book, const std::filesystem::path& template_file,
                  const std::filesystem::path& work_dir, const std::filesystem::path& folder,
                  const std::string& shxydm, std::filesystem::path* written = nullptr);

}  // namespace mbtq::ledger

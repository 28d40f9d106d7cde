// Sending a generated filing to the bureau and what an accepted upload leaves behind: the
// filed ledger rows stamped with the date and period, and the periodic filing's sheet saved.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/ledger/ledger_state.h"
#include "core/sheet/workbook.h"
#include "core/workbook/registry/templates.h"

namespace mbtq::ledger {

// The saved folder's title of the collection sheet.
inline constexpr const auto& kFilingSavedTitle = workbook::kStampTitle;

// <saved>/印花税税源信息采集模板/<SafeFileName(sssq_q_sssq_z)>/save.xlsx
std::filesystem::path SavedSheetPath(const std::filesystem::path& saved_dir,
                                     const std::string& sssq_q, const std::string& sssq_z);

// Stamps the rows with the filing date (now, local time) and the period; every value bound.
bool MarkRowsFiled(const std::vector<std::string>& uuids, const std::string& sssq_q,
                   const std::string& sssq_z, std::string* error);

struct UploadInput {
  // The sheet on screen, saved for a periodic filing; may be null.
  const sheet::Workbook* shown = nullptr;
  std::filesystem::path saved_dir;
  std::string client_version;
  // Posts the request text; UploadCollectedData for "yhslfsycj" when empty.
  std::function<bool(const std::string& body, std::string* error)> send;
};

// Checks the last generation's rows, sends them and, when the bureau accepts, stamps the
// rows recorded at generation and saves the periodic filing's sheet. Every outcome is shown.
// True when the bureau accepted.
bool UploadFiling(const LedgerState& state, const UploadInput& input);

}  // namespace mbtq::ledger

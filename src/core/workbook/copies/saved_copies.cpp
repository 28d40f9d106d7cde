/*
 * Builds the folder and file names for kept copies and writes workbooks there. Write creates the
 * parent folders before saving the xlsx. CachedCopyPath names a copy by local time to the second,
 * so two saves within one second share a name. SaveSubmittedCopy writes the period's save.xlsx
 * first and then adds a cached copy beside it.
 */
#include "core/workbook/copies/saved_copies.h"

#include <system_error>

#include "core/base/text_utils.h"
#include "core/sheet/xlsx/xlsx_writer.h"

namespace mbtq::workbook {
namespace {

namespace fs = std::filesystem;

bool MakeFolder(const fs::path& folder, std::string* error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The is_directory test confirms that a folder really exists at the path even when
  // create_directories reported no error.
  if (ec || !fs::is_directory(folder)) {
    *error = "无法创建文件夹：" + folder.string() + (ec ? "（" + ec.message() + "）" : "");
    return false;
  }
  return true;
}

bool Write(const sheet::Workbook& book, const fs::path& file, std::string* error) {
  return MakeFolder(file.parent_path(), error) && sheet::SaveXlsx(book, file, error);
}

}  // namespace

std::string PeriodFolderName(std::string_view sssq_q, std::string_view sssq_z) {
  // A missing start drops the period level entirely, even when sssq_z is given.
  if (sssq_q.empty()) return {};
  return base::SafeFileName(std::string(sssq_q) + "_" + std::string(sssq_z), "");
}

fs::path CopiesFolder(const fs::path& saved_dir, std::string_view title, std::string_view sssq_q,
                      std::string_view sssq_z) {
  fs::path folder = saved_dir / fs::path(std::string(title));
  const std::string period = PeriodFolderName(sssq_q, sssq_z);
  return period.empty() ? folder : folder / period;
}

fs::path CachedCopyPath(const fs::path& folder, const base::CivilDate& now) {
  return folder / "temp" / ("temp_" + base::FormatDate(now, "yyyymmddhhnnss") + ".xlsx");
}

bool SaveCachedCopy(const sheet::Workbook& book, const fs::path& folder, const base::Clock& clock,
                    fs::path* written, std::string* error) {
  const fs::path file = CachedCopyPath(folder, base::LocalNow(clock));
  if (!Write(book, file, error)) return false;
  if (written) *written = file;
  return true;
}

bool SaveSubmittedCopy(const sheet::Workbook& book, const fs::path& folder,
                       const base::Clock& clock, std::string* error) {
  // The cached copy is written only after save.xlsx succeeds. If it then fails, save.xlsx stays
  // written and `error` holds the cached copy's failure.
  return Write(book, folder / "save.xlsx", error) &&
         SaveCachedCopy(book, folder, clock, nullptr, error);
}

}  // namespace mbtq::workbook

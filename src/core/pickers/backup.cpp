/*
 * Export writes a marker file with the enterprise code into the saved-data folder when it is
 * missing. It zips the checked folders and the marker into the work folder, then copies the
 * archive through AtomicFile into the folder the clerk picks. OpenFile empties TempDir, unpacks a
 * backup there and accepts it only if a marker named after the saved-data folder is present.
 * Import then merges checked folders from TempDir into the saved-data folder with CopyMerge, so it
 * needs a successful OpenFile first. Failures reach the clerk through ShowMsg and are never thrown
 * out.
 */
#include "core/pickers/backup.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/codepage.h"
#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/base/zip_folder.h"

namespace mbtq::pickers {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListFailed = "系统异常，请联系客服热线";
constexpr std::string_view kListFailedLog = "获取企业数据信息出错：";
constexpr std::string_view kChooseExport = "请选择导出项！";
constexpr std::string_view kChooseFolder = "请选择路径：";
constexpr std::string_view kExported = "导出成功！备份文件名为：";
constexpr std::string_view kExportFailed = "导出失败！";
constexpr std::string_view kExportError = "导出失败：";
constexpr std::string_view kBackupFilter = "备份文件|*.bk";
constexpr std::string_view kOpenError = "打开失败：";
constexpr std::string_view kUnreadable = "备份文件已损坏、密码不符或含有不允许的内容";
constexpr std::string_view kOtherEnterprise = "该文件非当前企业数据，不允许导入！";
constexpr std::string_view kAskMerge = "是否合并（替换）本地的“";
constexpr std::string_view kImported = "导入成功！";
constexpr std::string_view kChooseImport = "请选择导入项";
constexpr std::string_view kImportFailed = "导入失败，请重试或联系客服热线";

// The UTF-8 bytes of a path, used for messages and ZipFolder item names; PathOf converts back.
std::string U8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathOf(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

// A checked item is one folder name, never a path that leads elsewhere.
bool PlainName(const std::string& name) {
  // Rejects empty, ".", ".." and any name with either slash, so saved_dir_/name and TempDir()/name
  // stay one level inside their folder.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

void Check(const std::error_code& ec, const std::string& what) {
  // Turns a filesystem error into an exception that names what failed, so the caller's catch can
  // show it.
  if (ec) throw std::runtime_error(what + "：" + ec.message());
}

}  // namespace

std::vector<std::string> BackupItems(const fs::path& folder) {
  std::vector<std::string> items;
  std::error_code ec;
  // A missing folder, or one whose type cannot be read, gives an empty list without throwing.
  if (!fs::is_directory(folder, ec)) return items;
  for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
    Check(ec, U8(folder));
    // is_directory follows links, so the is_symlink test is what keeps linked folders out of the
    // list.
    if (it->is_directory(ec) && !it->is_symlink(ec)) items.push_back(U8(it->path().filename()));
  }
  Check(ec, U8(folder));
  std::sort(items.begin(), items.end());
  return items;
}

fs::path BackupMarkerPath(const fs::path& folder, const fs::path& saved_dir) {
  fs::path name = saved_dir.filename();
  // A saved_dir ending in a separator has an empty filename, so the folder name before it is used:
  // "D:/data/ent/" gives "ent.txt".
  if (name.empty()) name = saved_dir.parent_path().filename();
  name += ".txt";
  return folder / name;
}

bool CopyMerge(const fs::path& from, const fs::path& into, std::string* error) {
  std::error_code ec;
  // A link at the destination is removed first, so create_directories makes a real folder instead
  // of writing through the link.
  if (fs::is_symlink(into, ec)) fs::remove(into, ec);
  fs::create_directories(into, ec);
  if (ec) {
    if (error) *error = U8(into) + "：" + ec.message();
    return false;
  }
  for (fs::directory_iterator it(from, ec), end; it != end; it.increment(ec)) {
    // Any listing or status error stops the loop and is reported below against `from`.
    if (ec) break;
    const fs::path target = into / it->path().filename();
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      if (fs::exists(fs::symlink_status(target, ec)) &&
          !fs::is_directory(fs::symlink_status(target, ec))) {
        fs::remove(target, ec);
      }
      if (!CopyMerge(it->path(), target, error)) return false;
    } else if (fs::is_regular_file(status)) {
      const fs::file_status old = fs::symlink_status(target, ec);
      // A link or folder with a file's name is removed, so copy_file overwrites only a regular
      // file and never a link's target.
      if (fs::is_symlink(old) || fs::is_directory(old)) fs::remove_all(target, ec);
      // A failed removal is left for copy_file to report.
      ec.clear();
      fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) break;
    }
  }
  if (ec) {
    if (error) *error = U8(from) + "：" + ec.message();
    return false;
  }
  return true;
}

BackupManager::BackupManager(fs::path saved_dir, fs::path work_dir, std::string shxydm,
                             base::WindowRef owner)
    : saved_dir_(std::move(saved_dir)),
      work_dir_(std::move(work_dir)),
      shxydm_(std::move(shxydm)),
      owner_(owner) {}

std::vector<std::string> BackupManager::ListItems(const fs::path& folder) const {
  try {
    return BackupItems(folder);
  } catch (const std::exception& e) {
    base::LogException(base::ErrorReport(std::string(kListFailedLog) + e.what()));
    base::ShowMsg(owner_, std::string(kListFailed) + std::string(base::kHotline) + "！");
    return {};
  }
}

bool BackupManager::PlaceArchive(const fs::path& made, const fs::path& target,
                                 std::string* error) const {
  // Streams the made archive in 64 KiB chunks into an AtomicFile at the target, which is committed
  // only after every chunk was written. The made file is removed only on success and stays in the
  // work folder after a failure.
  std::ifstream in(made, std::ios::binary);
  if (!in) {
    *error = "无法读取 " + U8(made);
    return false;
  }
  base::AtomicFile out(target);
  if (!out.ok()) {
    *error = out.error();
    return false;
  }
  std::string buffer(1 << 16, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    // gcount is read before the stream state is tested, so the last partial chunk at end of file
    // is still written.
    if (got > 0 && !out.Write(std::string_view(buffer.data(), static_cast<size_t>(got)))) {
      *error = out.error();
      return false;
    }
  }
  // bad() separates a real read error from the normal end of file that ended the loop.
  if (in.bad()) {
    *error = "无法读取 " + U8(made);
    return false;
  }
  if (!out.Commit()) {
    *error = out.error();
    return false;
  }
  std::error_code ec;
  fs::remove(made, ec);
  return true;
}

bool BackupManager::Export(const std::vector<std::string>& checked) {
  try {
    if (checked.empty()) {
      base::ShowMsg(owner_, kChooseExport);
      return false;
    }
    const fs::path target_dir = base::Ui().BrowseForFolder(owner_, kChooseFolder, {});
    if (target_dir.empty()) return false;
    std::vector<std::string> items;
    for (const std::string& name : checked) {
      // A single bad name stops the whole export before anything is packed.
      if (!PlainName(name)) throw std::runtime_error("不允许的导出项：" + name);
      items.push_back(name);
    }
    const fs::path marker = BackupMarkerPath(saved_dir_, saved_dir_);
    std::error_code ec;
    // The marker is written only when absent, so an existing marker keeps its content even if
    // shxydm_ differs.
    if (!fs::exists(marker, ec)) {
      base::AtomicFile file(marker);
      if (!file.ok() || !file.Write(base::ToAnsi(shxydm_)) || !file.Commit()) {
        throw std::runtime_error(file.error());
      }
    }
    // The marker is packed beside the folders; OpenFile refuses a backup without it.
    items.push_back(U8(marker.filename()));
    fs::create_directories(work_dir_, ec);
    Check(ec, U8(work_dir_));
    const std::string file_name = shxydm_ + ".bk";
    const fs::path made = work_dir_ / PathOf(file_name);
    if (!base::ZipFolder(made, saved_dir_, items, 0, false)) {
      base::ShowMsg(owner_, kExportFailed);
      return false;
    }
    std::string error;
    if (!PlaceArchive(made, target_dir / PathOf(file_name), &error)) {
      throw std::runtime_error(error);
    }
    base::ShowMsg(owner_, std::string(kExported) + file_name);
    return true;
  } catch (const std::exception& e) {
    base::ShowMsg(owner_, std::string(kExportError) + e.what());
    return false;
  }
}

bool BackupManager::Open() {
  base::FileDialogRequest request;
  request.filter = kBackupFilter;
  const fs::path archive = base::Ui().ChooseOpenFile(owner_, request);
  if (archive.empty()) return false;
  return OpenFile(archive);
}

bool BackupManager::OpenFile(const fs::path& archive) {
  try {
    // An earlier opened backup is cleared first, so its folders cannot be imported along with a
    // newer file.
    RemoveTemp();
    std::error_code ec;
    fs::create_directories(TempDir(), ec);
    Check(ec, U8(TempDir()));
    if (!base::ZipFolder(archive, TempDir(), {}, 0, true)) {
      RemoveTemp();
      base::ShowMsg(owner_, std::string(kOpenError) + std::string(kUnreadable));
      return false;
    }
    // symlink_status makes a link with the marker's name fail the test. Only the file's name and
    // kind are checked here, not its content.
    if (!fs::is_regular_file(fs::symlink_status(BackupMarkerPath(TempDir(), saved_dir_), ec))) {
      RemoveTemp();
      base::ShowMsg(owner_, kOtherEnterprise);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    base::ShowMsg(owner_, std::string(kOpenError) + e.what());
    return false;
  }
}

bool BackupManager::Import(const std::vector<std::string>& checked) {
  try {
    if (checked.empty()) {
      base::ShowMsg(owner_, kChooseImport);
      return false;
    }
    int copied = 0;
    for (const std::string& name : checked) {
      if (!PlainName(name)) throw std::runtime_error("不允许的导入项：" + name);
      const fs::path target = saved_dir_ / PathOf(name);
      std::error_code ec;
      // The clerk is asked only when something, a link included, already exists under the name; No
      // skips this item and the loop goes on.
      if (fs::exists(fs::symlink_status(target, ec)) &&
          !base::AskYesNo(owner_, std::string(kAskMerge) + name + "”")) {
        continue;
      }
      std::string error;
      // A failed merge stops the remaining items, and folders merged before it stay merged.
      if (!CopyMerge(TempDir() / PathOf(name), target, &error)) throw std::runtime_error(error);
      ++copied;
    }
    if (copied > 0) base::ShowMsg(owner_, kImported);
    // False with no message when every item was skipped.
    return copied > 0;
  } catch (const std::exception& e) {
    base::LogException(base::ErrorReport(e.what()));
    base::ShowMsg(owner_, std::string(kImportFailed) + std::string(base::kHotline) + "！");
    return false;
  }
}

void BackupManager::RemoveTemp() const {
  std::error_code ec;
  fs::remove_all(TempDir(), ec);
}

}  // namespace mbtq::pickers

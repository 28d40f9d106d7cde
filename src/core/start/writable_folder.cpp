#include "core/start/writable_folder.h"

#include <fstream>
#include <system_error>

namespace mbtq::start {
namespace fs = std::filesystem;

bool ProgramFolderWritable(const fs::path& app_dir, const fs::path& database,
                           std::string* message) {
  // Permission bits say nothing for an administrator or a read-only medium: try it.
  const fs::path probe = app_dir / "~write_probe.tmp";
  bool made = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    made = out.is_open() && static_cast<bool>(out << 'x');
  }
  std::error_code ec;
  fs::remove(probe, ec);
  if (!made) {
    *message = "程序文件夹不可写，无法保存数据：\r\n" + app_dir.string() +
               "\r\n请为当前用户开放该文件夹的写入权限后再启动程序！";
    return false;
  }
  if (fs::exists(database, ec)) {
    // Opened for update, so nothing in it changes.
    std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
    if (!file.is_open()) {
      *message = "数据库文件不可写：\r\n" + database.string() +
                 "\r\n请取消该文件的只读属性，并为当前用户开放程序文件夹的写入权限后再启动程序！";
      return false;
    }
  }
  return true;
}

}  // namespace mbtq::start

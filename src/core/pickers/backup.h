// Backups of an enterprise's saved data: the chosen report folders and a marker file naming
// the enterprise, packed into "<shxydm>.bk"; opening such a file into a work folder and merging
// chosen folders back into the saved-data folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/ui_port.h"

namespace mbtq::pickers {

// The direct subfolders of `folder` by name; none when it does not exist. Throws on a listing
// error, as the check tree that shows them reports it.
std::vector<std::string> BackupItems(const std::filesystem::path& folder);

// "<name of saved_dir>.txt" inside `folder`.
std::filesystem::path BackupMarkerPath(const std::filesystem::path& folder,
                                       const std::filesystem::path& saved_dir);

// Copies the regular files and folders below `from` into `into`, replacing files of the same
// name and keeping other local files. Links are skipped, and a link at a destination is
// replaced by what is copied, so nothing is written outside `into`.
bool CopyMerge(const std::filesystem::path& from, const std::filesystem::path& into,
               std::string* error);

class BackupManager {
 public:
  // `work_dir` is the per-user folder where the archive is made and "temp" unpacked.
  BackupManager(std::filesystem::path saved_dir, std::filesystem::path work_dir, std::string shxydm,
                base::WindowRef owner);

  std::filesystem::path TempDir() const { return work_dir_ / "temp"; }
  const std::filesystem::path& SavedDir() const { return saved_dir_; }

  // The folders a check tree shows; on an error the clerk is told and the list is empty.
  std::vector<std::string> ListItems(const std::filesystem::path& folder) const;

  // Asks for the target folder, packs the checked folders with the marker file and places
  // "<shxydm>.bk" there. False when nothing was exported.
  bool Export(const std::vector<std::string>& checked);
  // Asks for a backup file and unpacks it into TempDir; true when it belongs to this
  // enterprise and its folders may be imported.
  bool Open();
  bool OpenFile(const std::filesystem::path& archive);
  // Merges the checked folders of the opened backup into the saved-data folder, asking before
  // an existing folder. True when at least one folder was copied.
  bool Import(const std::vector<std::string>& checked);
  void RemoveTemp() const;

 private:
  bool PlaceArchive(const std::filesystem::path& made, const std::filesystem::path& target,
                    std::string* error) const;

  std::filesystem::path saved_dir_;
  std::filesystem::path work_dir_;
  std::string shxydm_;
  base::WindowRef owner_;
};

}  // namespace mbtq::pickers

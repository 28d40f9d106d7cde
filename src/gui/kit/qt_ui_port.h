// The Qt implementation of the core's UiPort: message boxes, the wait window, event pumping,
// main-thread jobs, window notices, folder and file dialogs and bringing windows to the front.
#pragma once

#include <QStringList>

#include "core/base/ui_port.h"

namespace mbtq::gui {

class QtUiPort final : public base::UiPort {
 public:
  base::MsgAnswer ShowMessage(base::WindowRef owner, const base::MsgBox& box) override;
  void ShowWaitMsg(std::string_view text) override;
  void PumpEvents() override;
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) override;
  void PostToMain(std::function<void()> job) override;
  bool IsMainThread() const override;
  void Notify(base::WindowRef window, base::NoticeCode code, std::string_view text) override;
  std::filesystem::path BrowseForFolder(base::WindowRef owner, std::string_view title,
                                        const std::filesystem::path& initial) override;
  std::filesystem::path ChooseOpenFile(base::WindowRef owner,
                                       const base::FileDialogRequest& request) override;
  std::filesystem::path ChooseSaveFile(base::WindowRef owner,
                                       const base::FileDialogRequest& request) override;
  void ForceForeground(base::WindowRef window) override;
  bool AskText(base::WindowRef owner, const base::TextQuestion& question,
               std::string* answer) override;
};

// The Qt name filters of a file dialog's type list ("印花税台账 (*.xlsx)"); none for "".
QStringList NameFiltersOf(std::string_view filter);

}  // namespace mbtq::gui

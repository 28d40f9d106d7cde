// The frame the small picker windows share: borderless, dragged by their panels, Enter
// confirms and Esc cancels, and an answer goes to the launching window before the window
// closes with OK.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <string>

#include "core/base/notice_code.h"
#include "gui/kit/launcher/form_launcher.h"
#include "gui/kit/window_drag.h"

namespace mbtq::gui {

class PickerFrame : public QDialog, public Published {
  Q_OBJECT

 public:
  explicit PickerFrame(QWidget* parent = nullptr);

  QPushButton* SaveButton() const { return bt_save; }
  QPushButton* CloseButton() const { return bt_close; }
  // Confirms as "确 定" does.
  virtual void bt_saveClick() = 0;

 protected:
  // The window is dragged by this panel (and by its own background).
  void DragBy(QWidget* panel) { drag_->Add(panel); }
  // Appends the bottom panel with 确 定 and 取 消 at the right; it drags the window too.
  void AddButtonBar(QBoxLayout* root);
  // Hides the window, sends the answer to the window that launched it and closes with OK.
  void Answer(base::NoticeCode code, const std::string& text);

  void keyPressEvent(QKeyEvent* event) override;

  QPushButton* bt_save = nullptr;
  QPushButton* bt_close = nullptr;

 private:
  WindowDrag* drag_ = new WindowDrag(this);
};

}  // namespace mbtq::gui

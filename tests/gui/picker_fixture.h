// The fixture of the picker windows' tests: the shipped code tables, a launching window that
// records its notices, a scripted message port, and a modal launch that acts on the picker
// while it runs.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/bureau/session.h"
#include "core/bureau/shared_objects.h"
#include "core/db/database.h"
#include "fake_ui.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/launcher/form_launcher.h"
#include "qt_app.h"
#include "temp_dir.h"

namespace mbtq::test {

// Records the notices a launching window receives.
class NoticeHost : public QWidget {
 public:
  std::vector<std::pair<base::NoticeCode, std::string>> notices;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != gui::FormResultEvent::EventType()) return QWidget::event(event);
    const auto* notice = static_cast<gui::FormResultEvent*>(event);
    notices.emplace_back(notice->code(), notice->text().toStdString());
    return true;
  }
};

class PickerFixture : public testing::Test {
 protected:
  void SetUp() override {
    bureau::Session().Reset();
    bureau::Session().CreateSharedObjects();
    std::filesystem::copy_file(std::filesystem::path(MBTQ_DIST) / "tax_sb.db", dir_ / "tax_sb.db");
    std::string error;
    ASSERT_TRUE(db::OpenDatabase(dir_ / "tax_sb.db", &error)) << error;
    gui::SetCurrentWindow(&host_);
  }
  void TearDown() override {
    gui::SetCurrentWindow(nullptr);
    gui::SetCallerWindow(nullptr);
    gui::FreeOwnedForms();
    db::CloseDatabase();
    bureau::Session().Reset();
  }

  // Launches the class modally from the host with SetInfo(parm); `act` runs once the picker
  // shows. A picker still open after `act` is cancelled, failing the test.
  int Launch(const char* class_name, const std::string& parm,
             const std::function<void(QWidget*)>& act) {
    const base::Json launch = {{"funname", "SetInfo"}, {"parm", parm}};
    QTimer::singleShot(0, &host_, [&, class_name] {
      QWidget* picker = gui::FindOwnedForm(gui::ComponentNameOf(class_name));
      if (!picker || !WaitFor([picker] { return picker->isVisible(); }, 2000)) {
        ADD_FAILURE() << class_name << " not shown";
        return;
      }
      act(picker);
      if (picker->isVisible()) {
        ADD_FAILURE() << class_name << " still open";
        gui::SetModalResult(picker, gui::kMrCancel);
      }
    });
    return gui::ShowFormModal(&host_, class_name, QString::fromStdString(launch.dump()), false);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.messages()) texts.push_back(shown.box.text);
    return texts;
  }

  QApplication& app_ = App();  // before any widget
  FakeUi ui_;
  TempDir dir_;
  NoticeHost host_;
};

}  // namespace mbtq::test

// A report workbook with its cell-change rules, driven as the window drives them: a change
// made while the rules are attached runs them for the changed rectangle (the selection of a
// typing or a paste).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/sheet/cell_address.h"
#include "core/workbook/rules/cell_rules.h"
#include "report_fixture.h"

namespace mbtq::test {

class RulesHostFake : public workbook::RulesHost {
 public:
  void DetachDataChanged() override { ++detached; }
  void AttachDataChanged() override { --detached; }
  void SelectCell(int row, int col) override { selected.emplace_back(row, col); }

  int detached = 0;
  std::vector<std::pair<int, int>> selected;
};

class RulesFixture : public ReportFixture {
 protected:
  void TearDown() override {
    Detach();
    rules_.reset();
    book_.reset();
    ReportFixture::TearDown();
  }

  // Opens the function's template with rules attached to its workbook.
  void OpenWithRules(const std::string& sbxmdm, const std::string& sbbddm = "") {
    Detach();
    rules_.reset();
    book_ = std::make_unique<workbook::ReportBook>(nullptr, nullptr);
    ASSERT_TRUE(Open(*book_, sbxmdm, sbbddm)) << (Messages().empty() ? "" : Messages().back());
    rules_ = std::make_unique<workbook::CellRules>(*book_, &host_, nullptr);
    rules_->SetRunObserver([this](int row, int col) { runs_.emplace_back(row, col); });
    Listen();
  }

  // Follows the workbook the book holds now (after a reset or an opening).
  void Listen() {
    Detach();
    workbook_ = book_->Book();
    listener_ = workbook_->AddListener([this](const sheet::ChangeRect& rect) {
      if (host_.detached != 0 || !(rect.kinds & sheet::ChangeRect::kValues)) return;
      if (rect.sheet != workbook_->active_sheet()) return;
      rules_->RunRect({rect.top, rect.left, rect.bottom, rect.right});
    });
  }
  void Detach() {
    if (workbook_ != nullptr && book_ && book_->Book() == workbook_)
      workbook_->RemoveListener(listener_);
    workbook_ = nullptr;
  }

  sheet::Sheet& Active() { return workbook_->GetSheet(workbook_->active_sheet()); }
  static int ColOf(const char* letters) {
    int row = 0;
    int col = 0;
    sheet::ParseCellName(std::string(letters) + "1", &row, &col);
    return col;
  }
  // A cell by its name ("H3").
  std::string At(const std::string& name) {
    int row = 0;
    int col = 0;
    EXPECT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    return Active().DisplayText(row, col);
  }
  // The clerk types `text` into the cell (0-based row and column) with the editor that noted
  // the cell's text when it became active.
  void Type(int row, int col, const std::string& text) {
    rules_->SetPreviousText(workbook_->active_sheet(), row, col, Active().DisplayText(row, col));
    if (text.empty())
      Active().ClearCell(row, col);
    else
      Active().SetText(row, col, text);
  }
  void Type(const std::string& name, const std::string& text) {
    int row = 0;
    int col = 0;
    ASSERT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    Type(row, col, text);
  }
  // Writes without running any rule (the state a test starts from).
  void Preset(int row, int col, const std::string& text) {
    ++host_.detached;
    if (text.empty())
      Active().ClearCell(row, col);
    else
      Active().SetText(row, col, text);
    --host_.detached;
  }
  void Preset(const std::string& name, const std::string& text) {
    int row = 0;
    int col = 0;
    ASSERT_TRUE(sheet::ParseCellName(name, &row, &col)) << name;
    Preset(row, col, text);
  }

  std::unique_ptr<workbook::ReportBook> book_;
  std::unique_ptr<workbook::CellRules> rules_;
  RulesHostFake host_;
  sheet::Workbook* workbook_ = nullptr;
  int listener_ = 0;
  std::vector<std::pair<int, int>> runs_;
};

}  // namespace mbtq::test

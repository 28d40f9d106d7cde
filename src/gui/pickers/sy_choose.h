// The tax-source choice of an environmental-tax row: one source for the row's month (code
// 12), or several with check boxes (code 121).
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

#include "core/bureau/session.h"
#include "core/pickers/source_choice.h"
#include "gui/pickers/picker_frame.h"

namespace mbtq::gui {

class TfrmSyChoose : public PickerFrame {
  Q_OBJECT

 public:
  explicit TfrmSyChoose(QWidget* parent = nullptr);
  // The filter (see source_choice.h); a text that is not JSON changes nothing.
  bool SetInfo(const QString& sFilter) override;
  void bt_saveClick() override;
  void bt_allClick();
  void bt_preClick();

  QTableWidget* ListView1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* bt_all = nullptr;
  QPushButton* bt_pre = nullptr;

  // The checks of the list's rows, top to bottom.
  std::vector<bool> Checks() const;

 private:
  void Fill();
  void ShowRows();
  void SortBy(int column);
  void SetChecks(const std::vector<bool>& by_row);

  pickers::SourceChoiceFilter filter_;
  pickers::SourceChoiceTable table_;
  std::vector<size_t> order_;  // the table row shown in each list row
  pickers::CheckAllState check_all_;
  bureau::ListSort sort_;
};

}  // namespace mbtq::gui

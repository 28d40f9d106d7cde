#include "gui/pickers/nsr_choose.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "core/base/log.h"
#include "core/base/messages.h"
#include "core/bureau/enterprise.h"
#include "core/bureau/taxpayer.h"
#include "core/pickers/place_rows.h"
#include "core/start/app_state.h"
#include "gui/kit/current_window.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr int kDjxhColumn = 1;
constexpr QRgb kCurrentPlaceColor = 0x1974D2;  // 13792793 as BGR

}  // namespace

TfrmNsrChoose::TfrmNsrChoose(QWidget* parent) : QDialog(parent) {
  setObjectName("frmNsrChoose");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  resize(1124, 534);
  setStyleSheet("#frmNsrChoose{background:white;border:1px solid #2F6DB5;}");
  auto* root = new QVBoxLayout(this);
  Label2 = new QLabel("注册/税源地信息", this);
  Label2->setObjectName("Label2");
  QFont title = Label2->font();
  title.setPointSize(14);
  title.setBold(true);
  Label2->setFont(title);
  root->addWidget(Label2);

  grid_ = new QTableWidget(this);
  grid_->setObjectName("DBGridEh1");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(30);
  QFont header = grid_->horizontalHeader()->font();
  header.setBold(true);
  grid_->horizontalHeader()->setFont(header);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  root->addWidget(grid_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  bt_save = new QPushButton("切 换", this);
  bt_save->setObjectName("bt_save");
  bt_close = new QPushButton("关 闭", this);
  bt_close->setObjectName("bt_close");
  buttons->addWidget(bt_save);
  buttons->addWidget(bt_close);
  root->addLayout(buttons);
  connect(bt_save, &QPushButton::clicked, this, &TfrmNsrChoose::bt_saveClick);
  connect(bt_close, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmNsrChoose::SetInfo(const QString&) { return true; }

void TfrmNsrChoose::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Fill();
}

void TfrmNsrChoose::Fill() {
  try {
    grid_->clear();
    const auto& columns = pickers::kPlaceColumns;
    grid_->setColumnCount(static_cast<int>(columns.size()));
    QStringList captions;
    for (const auto& c : columns) captions << Q(c);
    grid_->setHorizontalHeaderLabels(captions);
    const auto* shared = start::Shared();
    const auto rows = pickers::PlaceRows(shared ? shared->jsTaxPlaces : start::Json::array());
    grid_->setRowCount(static_cast<int>(rows.size()));
    const QString current = Q(bureau::CurrentEnterprise().djxh);
    int current_row = -1;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      const bool is_current = Q(rows[r][kDjxhColumn]) == current;
      if (is_current && current_row < 0) current_row = r;
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
        auto* cell = new QTableWidgetItem(Q(rows[r][c]));
        if (is_current) cell->setBackground(QColor(kCurrentPlaceColor));
        grid_->setItem(r, c, cell);
      }
    }
    grid_->setColumnHidden(grid_->columnCount() - 1, true);
    grid_->resizeColumnsToContents();
    for (int c = 0; c < grid_->columnCount(); ++c)
      grid_->setColumnWidth(c, grid_->columnWidth(c) + 10);
    if (current_row >= 0) grid_->selectRow(current_row);
  } catch (const std::exception& e) {
    base::LogError(std::string("error^") + e.what());
    base::ShowMsg(RefOf(this), std::string("加载税源地信息出错：") + e.what());
  }
}

void TfrmNsrChoose::bt_saveClick() {
  const int row = grid_->currentRow();
  if (row < 0 || grid_->item(row, kDjxhColumn) == nullptr) return;
  const std::string djxh = grid_->item(row, kDjxhColumn)->text().toStdString();
  if (djxh == bureau::CurrentEnterprise().djxh) {
    base::ShowMsg(RefOf(this), "已为该税源地信息！");
    return;
  }
  std::string error;
  if (!bureau::SwitchTaxSourcePlace(djxh, &error, RefOf(this))) {
    base::ShowMsg(RefOf(this), error);
    return;
  }
  const QString info = grid_->item(row, grid_->columnCount() - 1)->text();
  hide();
  NotifyWindow(CallerWindow(), info, 2);
  accept();
}

}  // namespace mbtq::gui

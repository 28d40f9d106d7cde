/*
 * Builds the tax-source picker on PickerFrame. SetInfo reads the filter, and Fill builds table_
 * from the session's environmental sources and two menu period attributes. order_ maps each list
 * row to a table_ row; it starts in table order and is rearranged by header sorts. In quick mode
 * the first column has check boxes, and confirm sends the checked rows in shown order with
 * kSourceRecords. Otherwise the single selected row is sent with kDetailRows, and a failed confirm
 * shows a message and keeps the window open.
 */
#include "gui/pickers/sy_choose.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <numeric>

#include "core/base/json.h"
#include "core/base/messages.h"
#include "core/bureau/menu_attr.h"
#include "core/bureau/shared_objects.h"
#include "core/pickers/source_list.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {

TfrmSyChoose::TfrmSyChoose(QWidget* parent) : PickerFrame(parent) {
  resize(1124, 534);
  auto* root = new QVBoxLayout(this);
  auto* pnl_top = new QFrame(this);
  pnl_top->setObjectName("pnl_top");
  auto* top = new QHBoxLayout(pnl_top);
  Label2 =
      new QLabel(QString::fromUtf8("选择需要申报的税源数据进行填报，选择后点击“确认”"), pnl_top);
  Label2->setObjectName("Label2");
  top->addWidget(Label2);
  root->addWidget(pnl_top);
  DragBy(pnl_top);

  ListView1 = new QTableWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setAccessibleName(QString::fromUtf8("税源信息"));
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setShowGrid(true);
  ListView1->verticalHeader()->hide();
  ListView1->horizontalHeader()->setSectionsClickable(true);
  ListView1->horizontalHeader()->setSortIndicatorShown(false);
  // Every header click sorts the list again by that column.
  connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortBy(column); });
  // A double click confirms; in single mode the same click has already selected the row.
  connect(ListView1, &QTableWidget::cellDoubleClicked, this, [this] { bt_saveClick(); });
  root->addWidget(ListView1, 1);

  auto* pnl_bottom = new QFrame(this);
  pnl_bottom->setObjectName("pnl_bottom");
  auto* buttons = new QHBoxLayout(pnl_bottom);
  bt_all = new QPushButton(QString::fromUtf8("全选(全不选)"), pnl_bottom);
  bt_all->setObjectName("bt_all");
  bt_pre = new QPushButton(QString::fromUtf8("选上次保存"), pnl_bottom);
  bt_pre->setObjectName("bt_pre");
  for (QPushButton* button : {bt_all, bt_pre}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  connect(bt_all, &QPushButton::clicked, this, &TfrmSyChoose::bt_allClick);
  connect(bt_pre, &QPushButton::clicked, this, &TfrmSyChoose::bt_preClick);
  buttons->addStretch(1);
  // PickerFrame's OK and Cancel share this bar with bt_all and bt_pre, to the right of the
  // stretch.
  buttons->addWidget(bt_save);
  buttons->addWidget(bt_close);
  root->addWidget(pnl_bottom);
  DragBy(pnl_bottom);
}

bool TfrmSyChoose::SetInfo(const QString& sFilter) {
  // An unreadable filter leaves the earlier table as it was. The launch is still accepted.
  if (!pickers::ReadSourceChoiceFilter(sFilter.toStdString(), &filter_)) return true;
  Fill();
  return true;
}

void TfrmSyChoose::Fill() {
  const auto* shared = bureau::Session().Shared();
  // A default Json is passed when the session has no shared objects.
  table_ = pickers::BuildSourceChoice(filter_, shared ? shared->jsEnvSources : base::Json(),
                                      bureau::GetMenuAttr("sssq_q"), bureau::GetMenuAttr("sssq_z"));
  // The select-all toggle restarts with every fill.
  check_all_.Restart();
  // order_ is reset to table order, so 3 rows give {0, 1, 2}.
  order_.resize(table_.rows.size());
  std::iota(order_.begin(), order_.end(), size_t{0});
  bt_all->setVisible(filter_.quick);
  bt_pre->setVisible(filter_.quick);
  ShowRows();
  const int row = table_.preselected;
  // Preselection applies only in single mode; quick mode works with checks instead.
  if (!filter_.quick && row >= 0) {
    ListView1->setCurrentCell(row, 0);
    ListView1->selectRow(row);
  }
}

void TfrmSyChoose::ShowRows() {
  // clear removes items and headers, so labels and widths are set again on each redraw.
  ListView1->clear();
  ListView1->setColumnCount(static_cast<int>(table_.columns.size()) + 1);
  QStringList captions{QString()};
  for (const auto& column : table_.columns) captions << Q(column.caption);
  ListView1->setHorizontalHeaderLabels(captions);
  ListView1->setColumnWidth(0, table_.first_width);
  for (size_t c = 0; c < table_.columns.size(); ++c) {
    ListView1->setColumnWidth(static_cast<int>(c) + 1, table_.columns[c].width);
  }
  ListView1->setRowCount(static_cast<int>(order_.size()));
  for (size_t r = 0; r < order_.size(); ++r) {
    const auto& cells = table_.rows[order_[r]].cells;
    for (size_t c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(Q(cells[c]));
      if (c > 0) item->setTextAlignment(Qt::AlignCenter);
      // Check boxes belong to the first column of the quick mode only.
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      // Check boxes start unchecked on every redraw; SortBy restores them afterwards.
      if (c == 0 && filter_.quick) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
      ListView1->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
}

// A row without an item counts as unchecked.
std::vector<bool> TfrmSyChoose::Checks() const {
  std::vector<bool> checks;
  for (int r = 0; r < ListView1->rowCount(); ++r) {
    const QTableWidgetItem* item = ListView1->item(r, 0);
    checks.push_back(item && item->checkState() == Qt::Checked);
  }
  return checks;
}

void TfrmSyChoose::SetChecks(const std::vector<bool>& by_row) {
  for (int r = 0; r < ListView1->rowCount(); ++r) {
    if (QTableWidgetItem* item = ListView1->item(r, 0)) {
      // by_row is indexed by table row, so list row r takes the check of table row order_[r].
      item->setCheckState(by_row[order_[r]] ? Qt::Checked : Qt::Unchecked);
    }
  }
}

void TfrmSyChoose::SortBy(int column) {
  // The checks travel with their rows.
  const std::vector<bool> shown = Checks();
  std::vector<bool> by_row(table_.rows.size(), false);
  // For example, order_ {2, 0, 1} with shown checks {true, false, false} sets by_row[2] to true.
  for (size_t r = 0; r < order_.size() && r < shown.size(); ++r) by_row[order_[r]] = shown[r];
  sort_.column = column;
  // The direction flips on every click, 1 then -1 then 1, whether or not the column changed.
  sort_.direction = sort_.direction != 1 ? 1 : -1;
  std::vector<std::vector<std::string>> texts;
  for (const auto& row : table_.rows) texts.push_back(row.cells);
  // Sorting always starts from table order, not from the previous sort.
  std::iota(order_.begin(), order_.end(), size_t{0});
  pickers::SortSourceRows(texts, sort_, &order_);
  ShowRows();
  if (filter_.quick) SetChecks(by_row);
}

void TfrmSyChoose::bt_allClick() {
  // check_all_ gives one state, and every row gets it.
  const bool check = check_all_.Next();
  for (int r = 0; r < ListView1->rowCount(); ++r) {
    if (QTableWidgetItem* item = ListView1->item(r, 0)) {
      item->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    }
  }
}

void TfrmSyChoose::bt_preClick() {
  std::vector<bool> by_row;
  std::string message;
  // The last save is read from the filter's prefile. On failure the message is shown and the
  // checks stay as they are.
  if (!pickers::ChecksOfLastSave(table_.rows, PathOf(Q(filter_.prefile)), &by_row, &message)) {
    base::ShowMsg(RefOf(this), message);
    return;
  }
  SetChecks(by_row);
}

void TfrmSyChoose::bt_saveClick() {
  std::string answer;
  if (filter_.quick) {
    std::vector<pickers::SourceChoiceRow> shown;
    // Rows are collected in displayed order, so they line up with Checks(), which reads top to
    // bottom.
    for (size_t index : order_) shown.push_back(table_.rows[index]);
    if (pickers::CheckedSourcesAnswer(shown, Checks(), &answer)) {
      Answer(base::NoticeCode::kSourceRecords, answer);
      return;
    }
  } else {
    const int row = ListView1->currentRow();
    // A current row can exist without being selected, so both must hold.
    const bool selected = row >= 0 && ListView1->selectionModel()->isRowSelected(row, {});
    if (selected &&
        pickers::SelectedSourceAnswer(table_.rows, static_cast<int>(order_[row]), &answer)) {
      Answer(base::NoticeCode::kDetailRows, answer);
      return;
    }
  }
  // Both modes end here when no answer could be built.
  base::ShowMsg(RefOf(this), pickers::kNoSourceChosen);
}

}  // namespace mbtq::gui

/*
 * Builds the tax data collection window: a toolbar of seven actions, a tree of report types with
 * their period reports, and an info label above an invoice grid. A collect::Collection owns the
 * data, the grid's table and the button states, and the window mirrors them in the tree and
 * toolbar. The period and export dialogs answer later through FormResultEvent notices, handled in
 * event, which add a report or export the loaded one. MakeLogic must run again when the session's
 * saved folder changes, because each folder has its own registry; the old registry is saved first,
 * and again on destruction.
 */
#include "gui/collect/swsjcj.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/bureau/session.h"
#include "core/bureau/settings.h"
#include "core/collect/invoice_grid.h"
#include "gui/collect/bb_sssq.h"
#include "gui/collect/data_export.h"
#include "gui/kit/form_result_event.h"
#include "gui/kit/grid/grid_view_schema.h"
#include "gui/kit/launcher/current_window.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/window_ref.h"

namespace mbtq::gui {
namespace {

constexpr int kRowHeight = 30;
// Step passed with the record-number setting of the grid.
constexpr int kRecordNumberStep = 5;

// The tree's image list: closed and open folders for types, grey and green sheets for
// reports changed since the last export and exported ones.
QIcon TreeImage(int index) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Both type indexes draw a folder, brighter when the type has reports. Every other index draws a
  // sheet, green only for an exported report.
  if (index == collect::kTypeWithoutReports || index == collect::kTypeWithReports) {
    painter.setPen(QColor(0xB0, 0x80, 0x20));
    painter.setBrush(QColor(index == collect::kTypeWithReports ? 0xF6C343 : 0xE8D8A8));
    painter.drawRect(1, 4, 14, 10);
    painter.drawRect(1, 2, 6, 3);
  } else {
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(index == collect::kReportExported ? QColor(0x4C, 0xAF, 0x50) : Qt::white);
    painter.drawRect(3, 1, 10, 14);
    painter.drawLine(5, 5, 11, 5);
    painter.drawLine(5, 8, 11, 8);
    painter.drawLine(5, 11, 11, 11);
  }
  return QIcon(pixmap);
}

}  // namespace

TfrmSwsjcj::TfrmSwsjcj(QWidget* parent) : QWidget(parent) {
  setObjectName("frmSwsjcj");
  setWindowTitle(QString::fromUtf8("税务数据采集"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(kFormColor));
  setPalette(colours);
  resize(1000, kDockedClientHeight);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Every action starts disabled until ShowButtons applies the collection's state; Button() finds
  // each action by these object names.
  const std::pair<const char*, const char*> buttons[] = {
      {"btn_new", "新增报表"},   {"btn_del", "删除报表 "},   {"btn_out", "数据导出"},
      {"btn_print", "打印报表"}, {"btn_addrow", "新增发票"}, {"btn_delrow", "删除发票"},
      {"btn_save", "保存"}};
  for (const auto& [name, caption] : buttons) {
    QAction* action = ToolBar1->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    action->setEnabled(false);
  }
  root->addWidget(ToolBar1);
  connect(Button("btn_new"), &QAction::triggered, this, &TfrmSwsjcj::btn_newClick);
  connect(Button("btn_del"), &QAction::triggered, this, &TfrmSwsjcj::btn_delClick);
  connect(Button("btn_out"), &QAction::triggered, this, &TfrmSwsjcj::btn_outClick);
  connect(Button("btn_print"), &QAction::triggered, this, &TfrmSwsjcj::btn_printClick);
  connect(Button("btn_addrow"), &QAction::triggered, this, &TfrmSwsjcj::btn_addrowClick);
  connect(Button("btn_delrow"), &QAction::triggered, this, &TfrmSwsjcj::btn_delrowClick);
  connect(Button("btn_save"), &QAction::triggered, this, &TfrmSwsjcj::btn_saveClick);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  tree_ = new QTreeWidget(splitter);
  tree_->setObjectName("Tree_val");
  tree_->setAccessibleName(QString::fromUtf8("报表"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  // Clicks go through Tree_valClick, which can move the selection back to the loaded report.
  connect(tree_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* node) { Tree_valClick(node); });

  auto* right = new QWidget(splitter);
  auto* right_layout = new QVBoxLayout(right);
  right_layout->setContentsMargins(0, 0, 0, 0);
  info_ = new QLabel(right);
  info_->setObjectName("lbl_info");
  info_->setAlignment(Qt::AlignCenter);
  QFont title = info_->font();
  title.setPointSize(12);
  title.setBold(true);
  info_->setFont(title);
  // Mouse releases on the label are caught in eventFilter.
  info_->installEventFilter(this);
  right_layout->addWidget(info_);
  grid_ = new GridView(right);
  grid_->setObjectName("DBGridEh1");
  right_layout->addWidget(grid_, 1);
  splitter->addWidget(tree_);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 740});
  root->addWidget(splitter, 1);

  // Uses grid_, tree_ and info_, so it runs after they are created.
  MakeLogic();
}

TfrmSwsjcj::~TfrmSwsjcj() {
  // The grid drops the collection's table before the collection is destroyed with the window.
  grid_->SetTable(nullptr);
  if (collection_) collection_->SaveRegistry();
}

bool TfrmSwsjcj::SetInfo(const QString&) { return true; }

QAction* TfrmSwsjcj::Button(const char* name) const {
  return ToolBar1->findChild<QAction*>(QString::fromUtf8(name));
}

void TfrmSwsjcj::MakeLogic() {
  // The old registry is saved and the grid detached before the unique_ptr replaces the collection,
  // so the grid never keeps a destroyed table.
  if (collection_) collection_->SaveRegistry();
  grid_->SetTable(nullptr);
  // showEvent compares this folder with the session's to detect a change of enterprise.
  saved_dir_ = bureau::Session().SavedDir();
  collection_ =
      std::make_unique<collect::Collection>(bureau::AppDir(), saved_dir_, RefOf(this), grid_);
  grid_->SetTable(&collection_->Table());
  // Columns, tree and info are emptied here; showEvent and report loading fill them again.
  grid_->ClearColumns();
  tree_->clear();
  info_->clear();
}

void TfrmSwsjcj::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Grid options.
  grid_->SetReadOnly(false);
  grid_->SetInPlaceEditing(true);
  grid_->SetSearchPanel(true);
  grid_->SetTitleBold(true);
  grid_->SetNavigator(true);
  grid_->SetRecordNumbers(true, kRecordNumberStep);
  grid_->SetRowHeight(kRowHeight);
  grid_->SetFrozenColumns(0);
  // Another enterprise's saved folder is another registry.
  if (bureau::Session().SavedDir() != saved_dir_) MakeLogic();
  // A collection is loaded once; tree painting is paused while it fills. If EnsureLoaded fails,
  // the tree stays empty.
  if (!collection_->Loaded()) {
    tree_->setUpdatesEnabled(false);
    if (collection_->EnsureLoaded()) FillTree();
    tree_->setUpdatesEnabled(true);
  } else if (tree_->topLevelItemCount() > 0) {
    tree_->expandAll();
  }
  ShowButtons();
}

// Type nodes keep their code in kCodeRole. Report nodes show the period and keep both the type
// code and the period in roles, which the handlers read instead of the text.
void TfrmSwsjcj::FillTree() {
  tree_->clear();
  for (const collect::ReportType& type : collection_->Types()) {
    auto* node = new QTreeWidgetItem(tree_, {Q(type.name)});
    node->setData(0, kCodeRole, Q(type.code));
    for (const collect::ReportRecord& record : collection_->Reports(type.code)) {
      auto* report = new QTreeWidgetItem(node, {Q(record.SSSQ)});
      report->setData(0, kCodeRole, Q(type.code));
      report->setData(0, kPeriodRole, Q(record.SSSQ));
    }
  }
  tree_->expandAll();
  RefreshImages();
}

// Redraws every icon from the collection's current state and also stores the image index at
// UserRole + 2.
void TfrmSwsjcj::RefreshImages() {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* type = tree_->topLevelItem(i);
    const std::string code = type->data(0, kCodeRole).toString().toStdString();
    type->setIcon(0, TreeImage(collection_->TypeImage(code)));
    type->setData(0, Qt::UserRole + 2, collection_->TypeImage(code));
    const auto records = collection_->Reports(code);
    for (int j = 0; j < type->childCount(); ++j) {
      QTreeWidgetItem* report = type->child(j);
      std::string status;
      // The last record whose period equals the node's text gives the status; with no match the
      // status stays "" and ReportImage decides.
      for (const auto& record : records) {
        if (Q(record.SSSQ) == report->text(0)) status = record.STATUS;
      }
      const int image = collect::ReportImage(status);
      report->setIcon(0, TreeImage(image));
      report->setData(0, Qt::UserRole + 2, image);
    }
  }
}

void TfrmSwsjcj::ShowButtons() {
  const collect::CollectionButtons& b = collection_->Buttons();
  Button("btn_new")->setEnabled(b.btn_new);
  Button("btn_del")->setEnabled(b.btn_del);
  Button("btn_out")->setEnabled(b.btn_out);
  Button("btn_print")->setEnabled(b.btn_print);
  Button("btn_addrow")->setEnabled(b.btn_addrow);
  Button("btn_delrow")->setEnabled(b.btn_delrow);
  Button("btn_save")->setEnabled(b.btn_save);
}

void TfrmSwsjcj::Tree_valClick(QTreeWidgetItem* node) {
  if (!node) return;
  tree_->setCurrentItem(node);
  // A type node is only reported to the collection. A report node first commits the open editor so
  // the edit lands in the old report, then asks the collection to load the new one.
  if (!node->parent()) {
    collection_->NodeClicked();
  } else {
    grid_->View()->CommitOpenEditor();
    const std::string code = node->data(0, kCodeRole).toString().toStdString();
    const std::string period = node->data(0, kPeriodRole).toString().toStdString();
    if (collection_->LoadReport(code, period)) {
      BuildInvoiceGrid();
      info_->setText(Q(collection_->InfoText()));
    } else if (QTreeWidgetItem* loaded = LoadedNode()) {
      // The clerk kept the loaded report: the selection goes back to it.
      tree_->setCurrentItem(loaded);
    }
  }
  // Runs in both branches, because the click or load can change which actions apply.
  ShowButtons();
}

void TfrmSwsjcj::BuildInvoiceGrid() {
  const db::GridSchema& schema = collection_->Schema();
  std::vector<GridColumn> columns;
  // The schema column and field share index i; the field's kind chooses the display format.
  for (size_t i = 0; i < schema.columns.size(); ++i) {
    const db::ColumnSchema& from = schema.columns[i];
    GridColumn column = GridColumnOf(from);
    column.display_format = Q(collect::InvoiceDisplayFormat(schema.fields[i].kind));
    column.alignment = Qt::AlignCenter;
    columns.push_back(std::move(column));
  }
  const bool footer = schema.FooterOn();
  grid_->SetFooterVisible(footer);
  // Footer colours are set only when the schema turns the footer on.
  if (footer) grid_->SetFooterColors(palette().color(QPalette::Button), Qt::blue, true);
  grid_->SetFrozenColumns(0);
  grid_->SetColumns(std::move(columns));
}

// Null when nothing is loaded or no report node matches both the code and the period.
QTreeWidgetItem* TfrmSwsjcj::LoadedNode() const {
  const collect::LoadedReport& loaded = collection_->Current();
  if (!loaded.Loaded()) return nullptr;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* type = tree_->topLevelItem(i);
    for (int j = 0; j < type->childCount(); ++j) {
      QTreeWidgetItem* report = type->child(j);
      if (report->data(0, kCodeRole).toString() == Q(loaded.code) &&
          report->data(0, kPeriodRole).toString() == Q(loaded.period)) {
        return report;
      }
    }
  }
  return nullptr;
}

QTreeWidgetItem* TfrmSwsjcj::TypeNodeOf(QTreeWidgetItem* node) const {
  if (!node) return nullptr;
  // A report maps to its parent type and a type to itself.
  return node->parent() ? node->parent() : node;
}

void TfrmSwsjcj::btn_newClick() {
  QTreeWidgetItem* node = tree_->currentItem();
  // Needs a current node with a code. The dialog is made once and reused, and its answer arrives
  // later as a kPeriodChosen notice.
  if (!node || node->data(0, kCodeRole).toString().isEmpty()) return;
  if (!period_dialog_) period_dialog_ = new TfrmBB_SSSQ(this);
  period_dialog_->exec();
}

void TfrmSwsjcj::AddReport(const QString& period) {
  // The report goes under the type of the current node, whether a type or a report is selected.
  // The tree node is added only when the collection accepts the report.
  QTreeWidgetItem* type = TypeNodeOf(tree_->currentItem());
  if (!type) return;
  const std::string code = type->data(0, kCodeRole).toString().toStdString();
  if (!collection_->AddReport(code, period.toStdString())) return;
  auto* report = new QTreeWidgetItem(type, {period});
  report->setData(0, kCodeRole, Q(code));
  report->setData(0, kPeriodRole, period);
  type->setExpanded(true);
  RefreshImages();
}

void TfrmSwsjcj::btn_delClick() {
  QTreeWidgetItem* node = tree_->currentItem();
  // Only report nodes are deletable. The tree node is deleted only after the collection agrees,
  // and the grid and info are then cleared.
  if (!node || !node->parent()) return;
  grid_->View()->CommitOpenEditor();
  const std::string code = node->data(0, kCodeRole).toString().toStdString();
  const std::string period = node->data(0, kPeriodRole).toString().toStdString();
  if (!collection_->DeleteReport(code, period)) return;
  delete node;
  grid_->ClearColumns();
  info_->clear();
  RefreshImages();
  ShowButtons();
}

void TfrmSwsjcj::btn_outClick() {
  grid_->View()->CommitOpenEditor();
  // The editor is committed before asking ExportAllowed. The chosen folder returns as a
  // kFolderChosen notice.
  if (!collection_->ExportAllowed()) return;
  if (!export_dialog_) export_dialog_ = new TfrmDataExport(this);
  export_dialog_->exec();
}

GridPrintSettings TfrmSwsjcj::PrintSettings() const {
  GridPrintSettings settings;
  // Four heading lines: title, an empty spacer, subtitle and unit; the collection's name/value
  // pairs go into the settings as substitutions.
  settings.heading = {{Q(collect::kPrintTitle), Qt::AlignHCenter, true, 14},
                      {QString(), Qt::AlignHCenter, false, 9},
                      {Q(collect::kPrintSubtitle), Qt::AlignHCenter, true, 9},
                      {Q(collect::kPrintUnit), Qt::AlignRight, false, 9}};
  for (const auto& [name, value] : collection_->PrintSubstitutions()) {
    settings.substitutions.insert(Q(name), Q(value));
  }
  return settings;
}

void TfrmSwsjcj::btn_printClick() { PreviewGrid(grid_, PrintSettings(), this); }

void TfrmSwsjcj::btn_addrowClick() {
  grid_->View()->CommitOpenEditor();
  // Focus moves to the grid so the appended row can be typed into at once.
  collection_->Table().Append();
  grid_->setFocus();
}

void TfrmSwsjcj::btn_delrowClick() {
  grid_->View()->CommitOpenEditor();
  // A negative RecNo means there is no current record, so nothing is deleted.
  if (collection_->Table().RecNo() >= 0) collection_->Table().Delete();
}

void TfrmSwsjcj::btn_saveClick() {
  grid_->View()->CommitOpenEditor();
  grid_->PostEdits();
  // If posting leaves the table outside browse state, saving stops here and the edits stay
  // pending. Filters are cleared before SaveReport.
  if (collection_->Table().State() != db::TableState::kBrowse) return;
  grid_->ClearFilters();
  collection_->SaveReport();
  RefreshImages();
}

bool TfrmSwsjcj::event(QEvent* event) {
  // Only FormResultEvent is handled here, and HandleCommonNotice gets it first.
  if (event->type() != FormResultEvent::EventType()) return QWidget::event(event);
  if (HandleCommonNotice(this, event)) return true;
  const auto* notice = static_cast<const FormResultEvent*>(event);
  if (notice->code() == base::NoticeCode::kPeriodChosen) {
    AddReport(notice->text());
  } else if (notice->code() == base::NoticeCode::kFolderChosen) {
    collection_->ExportReport(PathOf(notice->text()));
    RefreshImages();
  }
  // Notices with any other code are consumed without action.
  return true;
}

void TfrmSwsjcj::closeEvent(QCloseEvent* event) {
  grid_->View()->CommitOpenEditor();
  // CloseQuery may veto the close; the editor is committed first so its text is included.
  if (!collection_->CloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

bool TfrmSwsjcj::eventFilter(QObject* watched, QEvent* event) {
  // A click on the info label clears the grid's filters and consumes the release.
  if (watched == info_ && event->type() == QEvent::MouseButtonRelease) {
    grid_->ClearFilters();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace mbtq::gui

// The tax data collection window: a tree of report types and their periods, the invoice grid
// of the chosen report and the toolbar that adds, deletes, saves, exports and prints reports.
// The collection logic decides; this window shows it.
#pragma once

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "core/collect/collection.h"
#include "gui/kit/grid/grid_print.h"
#include "gui/kit/grid/grid_view.h"
#include "gui/kit/launcher/form_launcher.h"

namespace mbtq::gui {

class TfrmBB_SSSQ;
class TfrmDataExport;

class TfrmSwsjcj : public QWidget, public Published {
  Q_OBJECT

 public:
  // Item data of tree nodes: the type code, and the period of a report node.
  static constexpr int kCodeRole = Qt::UserRole;
  static constexpr int kPeriodRole = Qt::UserRole + 1;

  explicit TfrmSwsjcj(QWidget* parent = nullptr);
  ~TfrmSwsjcj() override;
  bool SetInfo(const QString& sFilter) override;

  collect::Collection& Logic() { return *collection_; }
  QTreeWidget* Tree_val() const { return tree_; }
  GridView* DBGridEh1() const { return grid_; }
  QLabel* lbl_info() const { return info_; }
  QAction* Button(const char* name) const;
  // What the print preview prints.
  GridPrintSettings PrintSettings() const;
  // The period and export dialogs, once made.
  TfrmBB_SSSQ* PeriodDialog() const { return period_dialog_; }
  TfrmDataExport* ExportDialog() const { return export_dialog_; }

  void Tree_valClick(QTreeWidgetItem* node);
  void btn_newClick();
  void btn_delClick();
  void btn_outClick();
  void btn_printClick();
  void btn_addrowClick();
  void btn_delrowClick();
  void btn_saveClick();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MakeLogic();
  void FillTree();
  void RefreshImages();
  void BuildInvoiceGrid();
  void ShowButtons();
  void AddReport(const QString& period);
  QTreeWidgetItem* TypeNodeOf(QTreeWidgetItem* node) const;
  // The tree node of the report in the grid, or null.
  QTreeWidgetItem* LoadedNode() const;

  std::filesystem::path saved_dir_;
  std::unique_ptr<collect::Collection> collection_;
  QToolBar* ToolBar1 = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLabel* info_ = nullptr;
  GridView* grid_ = nullptr;
  QPointer<TfrmBB_SSSQ> period_dialog_;
  QPointer<TfrmDataExport> export_dialog_;
};

}  // namespace mbtq::gui

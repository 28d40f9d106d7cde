// Scrolling a 20,000-row grid: the time to paint one screen after a jump to the last row, for
// our GridView over the in-memory table and for a QTableWidget holding the same texts, and
// the memory each view needs beyond its data. Runs offscreen; prints the figures.
#include <malloc.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/decimal_text.h"
#include "core/db/mem_table.h"
#include "gui/kit/grid/grid_view.h"

namespace {

constexpr int kRows = 20000;
constexpr int kRuns = 41;

// Resident memory after handing freed heap pages back, so the figure follows live data.
double ResidentMb() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0 / (1024 * 1024);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Fill(mbtq::db::MemTable& table, int rows) {
  using mbtq::db::FieldKind;
  table.AddField({"FPDM", FieldKind::kText, 12, false, "发票代码"});
  table.AddField({"FPHM", FieldKind::kText, 8, false, "发票号码"});
  table.AddField({"KPRQ", FieldKind::kDate, 0, false, "开票日期"});
  table.AddField({"XFMC", FieldKind::kText, 100, false, "销方名称"});
  table.AddField({"JE", FieldKind::kCurrency, 0, false, "金额"});
  table.AddField({"SE", FieldKind::kCurrency, 0, false, "税额"});
  table.AddField({"BZ", FieldKind::kBoolean, 0, false, "选择"});
  table.Open();
  table.DisableControls();
  for (int i = 0; i < rows; ++i) {
    table.Append();
    table.SetText("FPDM", "0440019001" + std::to_string(10 + i % 90));
    table.SetText("FPHM", std::to_string(10000000 + i));
    table.SetText("KPRQ", "2022-09-" + std::to_string(10 + i % 20));
    table.SetText("XFMC", "深圳市某某科技有限公司第" + std::to_string(i) + "分公司");
    table.Set("JE", 1000.0 + i * 0.37);
    table.Set("SE", (1000.0 + i * 0.37) * 0.13);
    table.Set("BZ", int64_t{i % 3 == 0});
    table.Post();
  }
  table.EnableControls();
}

// The grid as a work window sets it up: record numbers, a frozen first column, a sum footer.
mbtq::gui::GridView* MakeGrid(mbtq::db::MemTable* table) {
  auto* grid = new mbtq::gui::GridView;
  grid->SetTable(table);
  grid->BuildDefaultColumns();
  grid->SetRecordNumbers(true, 5);
  grid->SetFrozenColumns(1);
  std::vector<mbtq::gui::GridColumn> columns = grid->Columns();
  columns[4].footer = mbtq::db::FooterKind::kSum;
  columns[4].footer_format = "#,##0.00";
  grid->SetColumns(columns);
  grid->SetFooterVisible(true);
  return grid;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  // Warm up once with the same content (fonts, glyph caches, style), so the figures below
  // are the views' own.
  {
    mbtq::db::MemTable warm;
    Fill(warm, 200);
    mbtq::gui::GridView* view = MakeGrid(&warm);
    view->resize(1000, 600);
    view->show();
    warm.Last();
    view->repaint();
    QTableWidget peer(200, 7);
    for (int r = 0; r < 200; ++r) {
      for (int c = 0; c < 7; ++c) peer.setItem(r, c, new QTableWidgetItem(view->CellText(r, c)));
    }
    peer.resize(1000, 600);
    peer.show();
    peer.setCurrentCell(199, 0);
    peer.repaint();
    delete view;
  }
  QCoreApplication::processEvents();

  // Ours.
  const double before_table = ResidentMb();
  mbtq::db::MemTable table;
  Fill(table, kRows);
  const double after_table = ResidentMb();
  auto* grid = MakeGrid(&table);
  grid->resize(1000, 600);
  grid->show();
  QCoreApplication::processEvents();
  const double after_grid = ResidentMb();
  // A second grid on the same table: what each further view costs once the first has paid
  // for what all share.
  mbtq::gui::GridView* second = MakeGrid(&table);
  second->resize(1000, 600);
  second->show();
  QCoreApplication::processEvents();
  const double after_second = ResidentMb();
  delete second;

  // The peer: a QTableWidget with one item per cell holding the same texts.
  const double before_peer = ResidentMb();
  auto* peer = new QTableWidget(kRows, grid->ColumnCount());
  for (int c = 0; c < grid->ColumnCount(); ++c) {
    peer->setHorizontalHeaderItem(c, new QTableWidgetItem(grid->Columns()[c].caption));
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < grid->ColumnCount(); ++c) {
      peer->setItem(r, c, new QTableWidgetItem(grid->CellText(r, c)));
    }
  }
  peer->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  peer->resize(1000, 600);
  peer->show();
  QCoreApplication::processEvents();
  const double after_peer = ResidentMb();

  // Runs alternate between the two views so that both see the same machine load.
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int run = 0; run < kRuns; ++run) {
    table.First();
    grid->repaint();
    QElapsedTimer timer;
    timer.start();
    table.Last();
    grid->repaint();
    ours.push_back(timer.nsecsElapsed() / 1e6);

    peer->setCurrentCell(0, 0);
    peer->repaint();
    timer.start();
    peer->setCurrentCell(kRows - 1, 0);
    peer->repaint();
    theirs.push_back(timer.nsecsElapsed() / 1e6);
  }

  const double our_ms = Median(ours);
  const double peer_ms = Median(theirs);
  std::printf("rows: %d, runs: %d (medians)\n", kRows, kRuns);
  std::printf("GridView: jump to last row + paint one screen: %.2f ms\n", our_ms);
  std::printf("QTableWidget (peer): same jump + paint: %.2f ms\n", peer_ms);
  std::printf("ratio GridView / QTableWidget: %.2f\n", peer_ms > 0 ? our_ms / peer_ms : 0.0);
  std::printf(
      "memory: in-memory table %.1f MB; first GridView beyond the table %.1f MB; a further "
      "GridView on it %.1f MB; QTableWidget items + view %.1f MB\n",
      after_table - before_table, after_grid - after_table, after_second - after_grid,
      after_peer - before_peer);
  delete peer;
  delete grid;
  return 0;
}

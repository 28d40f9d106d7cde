// The scrolling run of spreadsheet_a11y_compare.sh: a 20,000-row × 20-column protected sheet in
// the spreadsheet view, moved down page by page with the active cell (focus moves), then back
// up by the scroll bar, every step painted and the event loop run so an assistive client's
// reads are answered as they come. Prints one line: wall and CPU milliseconds of the steps and
// whether accessibility was active.
//
// Usage: spreadsheet_a11y_scroll [--steps N] [--ready-file PATH]
//   With --ready-file the run starts once PATH exists (the listening client creates it).
#include <sys/resource.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <string>

#include "core/sheet/workbook.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace {

namespace sheet = mbtq::sheet;
using mbtq::gui::SpreadsheetView;

constexpr int kRows = 20000;
constexpr int kCols = 20;

double CpuMs() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
         (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

// Heading rows, then amounts, codes and names as a filing sheet holds them; input columns
// unlocked, the sheet protected.
std::shared_ptr<sheet::Workbook> MakeBook() {
  auto book = std::make_shared<sheet::Workbook>();
  sheet::Sheet& s = *book->AddSheet("Sheet1");
  sheet::StyleTable& styles = book->styles();
  sheet::Style base;
  base.locked = false;
  const uint32_t input = styles.Intern(base);
  const uint32_t amount = styles.Derive(input, [](sheet::Style& st) { st.num_fmt_id = 4; });
  const uint32_t heading = styles.Derive(input, [](sheet::Style& st) {
    st.font.bold = true;
    st.locked = true;
  });
  const char* names[] = {"借款合同", "财产租赁合同", "买卖合同", "营业账簿"};
  sheet::Batch batch(*book);
  for (int c = 0; c < kCols; ++c) {
    s.SetText(0, c, "Heading " + std::to_string(c));
    s.SetStyle(0, c, heading);
  }
  for (int r = 1; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      switch (c % 4) {
        case 0:
          s.SetNumber(r, c, r);
          break;
        case 1:
          s.SetText(r, c, names[(r + c) % 4]);
          break;
        case 2:
          s.SetNumber(r, c, r * 1234.5 + c);
          s.SetStyle(r, c, amount);
          continue;
        default:
          s.SetFormula(r, c, "C" + std::to_string(r + 1) + "*2");
          s.SetCachedValue(r, c, sheet::CellValue::Number((r * 1234.5 + c - 1) * 2));
          break;
      }
      s.SetStyle(r, c, input);
    }
  }
  sheet::SheetProtection protection;
  protection.enabled = true;
  s.SetProtection(protection);
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int steps = 50;
  QString ready_file;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--steps") steps = std::atoi(argv[i + 1]);
    if (flag == "--ready-file") ready_file = QString::fromLocal8Bit(argv[i + 1]);
  }
  SpreadsheetView view;
  view.setAccessibleName(QStringLiteral("财务报表"));
  view.setWindowTitle(QStringLiteral("a11y scroll"));
  view.resize(1200, 700);
  view.SetWorkbook(MakeBook());
  view.show();
  view.activateWindow();
  view.setFocus();
  QElapsedTimer wait;
  wait.start();
  while (!ready_file.isEmpty() && !QFile::exists(ready_file) && wait.elapsed() < 30000)
    app.processEvents(QEventLoop::AllEvents, 50);
  for (int i = 0; i < 20; ++i) app.processEvents(QEventLoop::AllEvents, 10);
  // Painting a window the display has not shown yet costs nothing: such a run says nothing.
  while (!(view.windowHandle() && view.windowHandle()->isExposed()) && wait.elapsed() < 35000)
    app.processEvents(QEventLoop::AllEvents, 50);
  if (!view.windowHandle() || !view.windowHandle()->isExposed()) {
    std::fprintf(stderr, "the window was never shown\n");
    return 2;
  }
  // Every kind of run settles as long before the steps start, client or not.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 1500) app.processEvents(QEventLoop::AllEvents, 50);

  auto step = [&] {
    view.viewport()->repaint();
    app.processEvents();
  };
  QElapsedTimer timer;
  timer.start();
  const double cpu0 = CpuMs();
  const int page = kRows / (steps + 1);
  for (int i = 1; i <= steps; ++i) {
    view.SetActiveCell(i * page, i % kCols);
    step();
  }
  QScrollBar* bar = view.verticalScrollBar();
  const int from = bar->value();
  for (int i = steps - 1; i >= 0; --i) {
    bar->setValue(from * i / steps);
    step();
  }
  const double wall = timer.nsecsElapsed() / 1e6;
  const double cpu = CpuMs() - cpu0;
  std::printf("wall_ms=%.1f cpu_ms=%.1f active=%d\n", wall, cpu, QAccessible::isActive() ? 1 : 0);
  return 0;
}

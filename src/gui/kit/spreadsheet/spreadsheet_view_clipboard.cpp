/*
 * Turns a table of strings into tab-separated clipboard text and back, and uses that format to
 * copy the selection's shown text and to paste text into cells. CopySelection builds one string
 * row per sheet row from DisplayText and puts FormatTsv's result on the system clipboard. Paste
 * parses the clipboard with ParseTsv and places the table at the selection's top-left corner,
 * sized by the row count and the widest row. It checks bounds and protection before it writes
 * anything, then writes every cell while one sheet::Batch is alive and reports the whole rectangle
 * to the book.
 */
#include "gui/kit/spreadsheet/spreadsheet_view_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <algorithm>

#include "core/sheet/format/typed_text.h"
#include "gui/kit/qt_text.h"
#include "gui/kit/spreadsheet/spreadsheet_view.h"

namespace mbtq::gui {

QString FormatTsv(const TextTable& rows) {
  QString out;
  for (const QStringList& row : rows) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) out += QLatin1Char('\t');
      const QString& cell = row[i];
      // Only a cell holding a separator, a line break or a quote is quoted, so a"b is written as
      // "a""b" and plain text passes through unchanged.
      if (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
          cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('"'))) {
        QString quoted = cell;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        out += QLatin1Char('"') + quoted + QLatin1Char('"');
      } else {
        out += cell;
      }
    }
    out += QLatin1Char('\n');
  }
  return out;
}

TextTable ParseTsv(const QString& text) {
  TextTable rows;
  QStringList row;
  QString cell;
  bool at_start = true;  // nothing of the current cell read yet
  bool pending = false;  // the current line holds something, if only an empty cell
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // A quote opens a quoted cell only as the first character of a cell; a quote later in a cell
    // is kept as a literal character.
    if (c == QLatin1Char('"') && at_start) {
      // A quoted cell runs to the quote that is not doubled and ends at a separator.
      QString value;
      qsizetype j = i + 1;
      bool closed = false;
      for (; j < n; ++j) {
        if (text[j] != QLatin1Char('"')) {
          value += text[j];
        } else if (j + 1 < n && text[j + 1] == QLatin1Char('"')) {
          value += QLatin1Char('"');
          ++j;
        } else {
          closed = true;
          break;
        }
      }
      // The quoted form is taken only when the closing quote is followed by the end of the text or
      // a separator. For "ab"c that test fails, so the opening quote falls through as plain text
      // and the cell is read character by character as "ab"c with both quotes kept.
      if (closed && (j + 1 >= n || text[j + 1] == QLatin1Char('\t') ||
                     text[j + 1] == QLatin1Char('\n') || text[j + 1] == QLatin1Char('\r'))) {
        cell = value;
        at_start = false;
        pending = true;
        i = j;
        continue;
      }
      // Otherwise the quote is plain text.
    }
    if (c == QLatin1Char('\t')) {
      row << cell;
      cell.clear();
      at_start = true;
      pending = true;
    } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // A "\r\n" pair is consumed as one line end, so Windows text yields no empty rows between
      // its lines.
      if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
      row << cell;
      rows.push_back(row);
      row.clear();
      cell.clear();
      at_start = true;
      pending = false;
    } else {
      cell += c;
      at_start = false;
      pending = true;
    }
  }
  // After a line break pending is false, so "a\tb\n" gives the single row {a, b}; "a\t" still
  // gives {a, ""}, and empty text gives no rows at all.
  if (pending) {
    row << cell;
    rows.push_back(row);
  }
  return rows;
}

void SpreadsheetView::CopySelection() const {
  const sheet::Sheet* s = CurrentSheet();
  if (!s) return;
  sheet::Range r = Selection();
  // Whole rows and columns copy only as far as the sheet holds anything.
  if (r.bottom >= sheet::kMaxRows - 1 || r.right >= sheet::kMaxColumns - 1) r = UsedPart(r);
  if (!r.IsValid()) return;
  TextTable rows;
  for (int row = r.top; row <= r.bottom; ++row) {
    QStringList line;
    for (int col = r.left; col <= r.right; ++col) line << Q(s->DisplayText(row, col));
    rows.push_back(line);
  }
  QApplication::clipboard()->setText(FormatTsv(rows));
}

bool SpreadsheetView::Paste() {
  sheet::Sheet* s = CurrentSheet();
  if (!s) return false;
  // Any open in-cell edit is written before the target cells are checked and overwritten.
  CommitEdit();
  TextTable rows = ParseTsv(QApplication::clipboard()->text());
  if (rows.empty()) return false;
  int width = 0;
  // Rows shorter than the widest one are padded with empty strings at the place where they are
  // used, and those empty cells clear their targets.
  for (const QStringList& row : rows) width = std::max(width, static_cast<int>(row.size()));
  const sheet::Range sel = Selection();
  const sheet::Range target{sel.top, sel.left, sel.top + static_cast<int>(rows.size()) - 1,
                            sel.left + width - 1};
  // The bounds are exclusive, so a target must end at or before kMaxRows - 1 and kMaxColumns - 1;
  // every cell of it must also be editable, otherwise nothing is written.
  if (target.bottom >= sheet::kMaxRows || target.right >= sheet::kMaxColumns ||
      !RangeEditable(target)) {
    QApplication::beep();
    return false;
  }
  // The pasted rectangle is the selection when DataChanged arrives: the rules of the
  // workbook windows walk the selection.
  SelectRange(target);
  // All writes below happen while this batch is alive and are grouped under it.
  sheet::Batch batch(*book_);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    for (int j = 0; j < width; ++j) {
      const int row = target.top + i, col = target.left + j;
      const QString text = j < rows[i].size() ? rows[i][j] : QString();
      sheet::CellValue value =
          sheet::ValueFromTypedText(text.toStdString(), s->CellStyle(row, col));
      // Text that converts to an empty value removes the cell instead of storing an empty value.
      if (value.type == sheet::CellType::kEmpty)
        s->ClearCell(row, col);
      else
        s->SetValue(row, col, std::move(value));
    }
  }
  // Cells that were empty and stay empty still belong to what was pasted.
  book_->NotifyChanged({active_sheet_, target.top, target.left, target.bottom, target.right,
                        sheet::ChangeRect::kValues});
  return true;
}

}  // namespace mbtq::gui

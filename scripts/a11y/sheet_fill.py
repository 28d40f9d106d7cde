"""Fills a report workbook through the accessibility tree, as a clerk with an assistive tool would.

Run through ../shared/tools/a11y/run (private display, session bus, bridge on):
  run build/dist scripts/a11y/sheet_fill.py USER PASS ENTRY [CELL=TEXT ...]
Logs in, opens the menu entry ENTRY, reads the sheet's title row and the header rows above the
first row with editable cells, writes each CELL=TEXT (addresses such as "B8") through the cell's
editable text, reads them back, presses "保 存" and answers the message box. Prints what it read
and one JSON line at the end.
"""
import json
import sys
import time

import pyatspi

import a11y

user, pw, entry = sys.argv[1], sys.argv[2], sys.argv[3]
writes = [w.partition("=")[::2] for w in sys.argv[4:]]
out = {"ok": False, "title": [], "headers": [], "first_data_row": None, "written": {},
       "messages": []}


def finish(ok, error=""):
    out["ok"] = ok
    if error:
        out["error"] = error
    print(json.dumps(out, ensure_ascii=False))
    sys.exit(0 if ok else 1)


def cell_text(cell):
    try:
        return cell.queryText().getText(0, -1)
    except Exception:
        return ""


def row_cells(table, r):
    t = table.queryTable()
    cells = []
    for c in range(t.nColumns):
        cell = t.getAccessibleAt(r, c)
        if cell is not None:
            cells.append(cell)
    return cells


def messages(app):
    seen = []
    for d in a11y.find_all(app, "dialog") + a11y.find_all(app, "alert"):
        for role, name in a11y.names(d):
            if role == "label" and name:
                seen.append(name)
    return seen


app = a11y.login(user, pw)
time.sleep(4)
app = a11y.app()
item = a11y.find(app, "list item", name=entry, wait=10)
if item is None:
    finish(False, "no menu entry %s; entries: %s" % (
        entry, [n for r, n in a11y.names(app) if r == "list item"][:60]))
a11y.select_item(item.parent, entry)
time.sleep(4)
table = a11y.find(a11y.app(), "table", contains="财务报表", wait=15)
if table is None:
    finish(False, "no sheet table: " + repr(a11y.names(a11y.app()))[:400])
t = table.queryTable()
out["table"] = {"name": table.name, "rows": t.nRows, "columns": t.nColumns}

# The title row: the first row that shows any text.
first_text_row = None
for r in range(t.nRows):
    shown = [(c.name, cell_text(c)) for c in row_cells(table, r) if cell_text(c)]
    if shown:
        first_text_row = r
        out["title"] = shown
        break

# The first data row: the first row below the title with a cell one may write.
for r in range((first_text_row or 0) + 1, t.nRows):
    editable = [c for c in row_cells(table, r)
                if c.getState().contains(pyatspi.STATE_EDITABLE)]
    if editable:
        out["first_data_row"] = r + 1
        out["editable"] = [c.name for c in editable]
        break
if out["first_data_row"] is not None:
    for r in range(max((first_text_row or 0) + 1, out["first_data_row"] - 3),
                   out["first_data_row"] - 1):
        out["headers"].append([(c.name, cell_text(c)) for c in row_cells(table, r) if cell_text(c)])

for address, text in writes:
    cell = next((c for c in row_cells(table, out["first_data_row"] - 1) if c.name == address), None)
    if cell is None:
        finish(False, "no cell " + address)
    cell.queryEditableText().setTextContents(text)
    time.sleep(0.5)
    out["written"][address] = cell_text(cell)
    out["messages"] += messages(a11y.app())

if writes:
    save = a11y.find(a11y.app(), "push button", name="保 存", wait=5)
    if save is None:
        finish(False, "no 保 存 button")
    a11y.press(save)
    time.sleep(2)
    out["messages"] += messages(a11y.app())
    for d in a11y.find_all(a11y.app(), "dialog") + a11y.find_all(a11y.app(), "alert"):
        for b in a11y.find_all(d, "push button"):
            a11y.press(b)
            break
    time.sleep(1.5)
finish(True)

"""Seed corpus of the .xlsx reader fuzz target: small workbooks from openpyxl and written
by hand (shared formulas, inline strings, rich text, styles, merges, protection), each as
a package and as the unpacked-parts form the target also takes.
Usage: make_seeds.py OUTDIR"""
import io
import os
import sys
import zipfile

import openpyxl
from openpyxl.styles import Font, PatternFill, Protection

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def emit(name, data):
    with open(os.path.join(out, name + ".xlsx"), "wb") as f:
        f.write(data)
    parts = b"XLSX"
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        for n in z.namelist():
            parts += b"\n==> " + n.encode() + b" <==\n" + z.read(n)
    with open(os.path.join(out, name + ".parts"), "wb") as f:
        f.write(parts)


def openpyxl_book():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "数据"
    ws["A1"] = 1.5
    ws["A2"] = "文本"
    ws["B1"] = "=SUM(A1:A2)"
    ws["C1"] = True
    ws["D1"] = 0.13
    ws["D1"].number_format = "0%"
    ws["E1"].fill = PatternFill("solid", fgColor="D9D9D9")
    ws["E1"].font = Font(bold=True, color="FF0000")
    ws["F1"].protection = Protection(locked=False)
    ws.merge_cells("A5:C6")
    ws.column_dimensions["AA"].hidden = True
    ws.row_dimensions[4].hidden = True
    ws.protection.sheet = True
    ws.freeze_panes = "B2"
    hidden = wb.create_sheet("Hidden")
    hidden.sheet_state = "hidden"
    hidden["A1"] = "='数据'!A1*2"
    buf = io.BytesIO()
    wb.save(buf)
    return buf.getvalue()


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def hand_book(sheet_body, strings=None, styles=None):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="xml" ContentType="application/xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="/xl/workbook.xml"/>'
                   '</Relationships>')
        rels = (f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
                f'<Relationship Id="rId3" Type="{REL}/styles" Target="styles.xml"/>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + rels + '</Relationships>')
        z.writestr("xl/workbook.xml",
                   f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><bookViews><workbookView activeTab="0"/>'
                   '</bookViews><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>'
                   '<definedNames><definedName name="n">S!$A$1</definedName></definedNames></workbook>')
        z.writestr("xl/worksheets/sheet1.xml",
                   f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}">{sheet_body}</worksheet>')
        z.writestr("xl/sharedStrings.xml", f'<sst xmlns="{MAIN}">{strings or ""}</sst>')
        if styles:
            z.writestr("xl/styles.xml", styles)
    return buf.getvalue()


STYLES = (f'<styleSheet xmlns="{MAIN}"><numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>'
          '<numFmt numFmtId="165" formatCode="#,##0.00;[Red]-#,##0.00;&quot;zero&quot;;@"/></numFmts>'
          '<fonts count="1"><font><b/><sz val="11"/><color theme="1" tint="-0.25"/><name val="宋体"/></font></fonts>'
          '<fills count="3"><fill><patternFill/></fill><fill><patternFill patternType="gray125"/></fill>'
          '<fill><patternFill patternType="solid"><fgColor indexed="22"/></patternFill></fill></fills>'
          '<borders count="1"><border><left style="thin"><color auto="1"/></left></border></borders>'
          '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
          '<xf numFmtId="164" fontId="0" fillId="2" borderId="0"><protection locked="0"/></xf>'
          '<xf numFmtId="165" fontId="0" fillId="0" borderId="0"><alignment wrapText="1"/></xf>'
          '</cellXfs><dxfs count="0"/></styleSheet>')

emit("openpyxl", openpyxl_book())
emit("shared_formulas", hand_book(
    '<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B3" si="0">A1*2+$A$1</f>'
    '<v>2</v></c></row><row r="2"><c r="B2"><f t="shared" si="0"/><v>0</v></c></row>'
    '<row r="3"><c r="B3"><f t="shared" si="0"/></c><c r="C3" t="str"><f>"a"&amp;B3</f><v>a0</v></c></row>'
    '</sheetData>'))
emit("strings_styles", hand_book(
    '<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" state="frozen"/>'
    '</sheetView></sheetViews><cols><col min="2" max="3" width="12" customWidth="1" hidden="1"/></cols>'
    '<sheetData><row r="1" ht="20" customHeight="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s" s="2"><v>1</v></c>'
    '<c r="C1" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c><c r="D1" s="1"><v>45356</v></c>'
    '<c r="E1" t="e"><v>#N/A</v></c><c r="F1" t="b"><v>0</v></c><c r="G1" s="2"><v>-1234.5</v></c></row>'
    '<row r="3" hidden="1"/></sheetData><sheetProtection sheet="1" formatCells="0"/>'
    '<mergeCells count="1"><mergeCell ref="A5:B6"/></mergeCells>'
    '<dataValidations count="1"><dataValidation type="list" sqref="A9"><formula1>"x,y"</formula1>'
    '</dataValidation></dataValidations>',
    strings='<si><t>城镇_x000D_</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>x</t></rPh></si>',
    styles=STYLES))

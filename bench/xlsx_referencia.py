#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The reference of the workbook benchmark: writes the cells the program's XLSX export writes for
# a SPED file without a layout (one sheet per record code in order of first appearance, "#Reg."
# and the line number as a number, numbered headers, every field as text as the window shows
# it), with nothing but Python's standard library: zipfile and XML strings.
#
#   xlsx_referencia.py ARQUIVO SAIDA.xlsx
import sys
import zipfile
from xml.sax.saxutils import escape


def coluna(n):
    letras = ""
    n += 1
    while n:
        n, r = divmod(n - 1, 26)
        letras = chr(65 + r) + letras
    return letras


def texto(linha):
    try:
        return linha.decode("utf-8")
    except UnicodeDecodeError:
        return linha.decode("cp1252", errors="replace")


def main():
    arquivo, saida = sys.argv[1], sys.argv[2]
    registros = {}  # code -> [(line number, fields)]
    with open(arquivo, "rb") as f:
        for numero, bruta in enumerate(f, 1):
            bruta = bruta.rstrip(b"\r\n")
            if not bruta:
                break
            campos = texto(bruta).split("|")[1:]
            if campos and campos[-1] == "":
                campos.pop()
            registros.setdefault(campos[0] if campos else "", []).append((numero, campos))

    with zipfile.ZipFile(saida, "w", zipfile.ZIP_DEFLATED, allowZip64=True) as z:
        nomes = list(registros)
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                   + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1) for i in range(len(nomes)))
                   + '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, i + 1) for i in range(len(nomes)))
                   + '<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>' % (len(nomes) + 1)
                   + '</Relationships>')
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
                   + "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (escape(n, {'"': "&quot;"}), i + 1, i + 1) for i, n in enumerate(nomes))
                   + '</sheets></workbook>')
        z.writestr("xl/styles.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                   '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   '<fonts count="2"><font/><font><b/></font></fonts><fills count="1"><fill/></fills>'
                   '<borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>'
                   '<cellXfs count="3"><xf/><xf fontId="1"/><xf numFmtId="1" applyNumberFormat="1"/></cellXfs>'
                   '</styleSheet>')
        for i, nome in enumerate(nomes):
            linhas = registros[nome]
            largura = max(len(c) for _, c in linhas)
            with z.open("xl/worksheets/sheet%d.xml" % (i + 1), "w", force_zip64=True) as s:
                s.write(b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                        b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>')
                cab = ['<row r="1"><c r="A1" s="1" t="inlineStr"><is><t>#Reg.</t></is></c>']
                for c in range(largura):
                    cab.append('<c r="%s1" s="1" t="inlineStr"><is><t>%d</t></is></c>' % (coluna(c + 1), c + 1))
                cab.append("</row>")
                s.write("".join(cab).encode())
                bloco = []
                for r, (numero, campos) in enumerate(linhas, 2):
                    partes = ['<row r="%d"><c r="A%d" s="2"><v>%d</v></c>' % (r, r, numero)]
                    for c, valor in enumerate(campos, 1):
                        if valor:
                            partes.append('<c r="%s%d" t="inlineStr"><is><t>%s</t></is></c>'
                                          % (coluna(c), r, escape(valor)))
                    partes.append("</row>")
                    bloco.append("".join(partes))
                    if len(bloco) >= 4096:
                        s.write("".join(bloco).encode())
                        bloco = []
                s.write("".join(bloco).encode())
                s.write(b"</sheetData></worksheet>")


main()

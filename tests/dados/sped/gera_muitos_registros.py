#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes muitos_registros.txt: a made-up EFD ICMS/IPI return of layout 017 with 120 different
records (more tabs than a load could once make), one line each but the 9900 list, every one
in the place, order and hierarchy that the layout gives it, its fields empty but for the ones
that identify the file, so that a check reports nothing. Lines end in CR LF. Run from this
folder; commit what it writes."""
import csv
import os

from gera import grava, totais

VERSAO = "017"
REGISTROS = 120
RAIZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
DADOS = os.path.join(RAIZ, "src", "layouts", "dados")


def tabela(nome):
    with open(os.path.join(DADOS, nome), encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def main():
    leiaute = [l for l in tabela("sped_fiscal_leiautes.tsv")
               if l["cod_ver_from"] <= VERSAO <= l["cod_ver_to"]]
    registros = sorted((l for l in leiaute if l["kind"] == "R"), key=lambda l: int(l["pos"]))
    campos = {}
    for l in leiaute:
        if l["kind"] == "F":
            campos[l["code"]] = max(campos.get(l["code"], 0), int(l["pos"]))
    pai = {l["code"]: l["pai"] for l in tabela("sped_fiscal_hierarquia.tsv")}

    # Every block's opening and closing and the file's own records, then the others in layout
    # order, a record only after its parent, until there are REGISTROS.
    codigos = [r["code"] for r in registros]
    fixos = {c for c in codigos if c[1:] in ("001", "990") or c in ("0000", "9900", "9999")}
    escolhidos = set(fixos)
    for c in codigos:
        if len(escolhidos) == REGISTROS:
            break
        if c not in escolhidos and pai.get(c) in escolhidos:
            escolhidos.add(c)
    assert len(escolhidos) == REGISTROS, len(escolhidos)

    linhas = []
    for c in codigos:
        if c not in escolhidos or c in ("9900", "9990", "9999") or c == "9001":
            continue
        if c == "0000":
            linhas.append(f"|0000|{VERSAO}|0|01012023|31012023|EMPRESA EXEMPLO LTDA|"
                          "11222333000181||SP|110042490114|3550308|||A|1|")
        elif c.endswith("001"):
            linhas.append(f"|{c}|0|")
        else:
            linhas.append(f"|{c}|" + "|" * (campos[c] - 1))
    grava("muitos_registros.txt", totais(linhas))


if __name__ == "__main__":
    main()

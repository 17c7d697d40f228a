#!/usr/bin/env python3
"""Writes the small made-up SPED files of the tests (no real company data): EFD ICMS/IPI files
of layout versions 002, 017 and 020 with right totals, a signed one (binary bytes after 9999),
one with a blank line and a Ctrl-Z after 9999, and the openings of an EFD Contribuições and an
ECD file. Lines end in CR LF. Run from this folder; commit what it writes."""
import random


def totais(linhas):
    """Adds blocks' line counts, the 9900 lines, 9990 and 9999 to lines of blocks 0 to 8."""
    saida = []
    for l in linhas:
        reg = l.split("|")[1]
        if reg.endswith("990") and reg != "9990":
            bloco = reg[0]
            n = sum(1 for x in saida if x.split("|")[1][0] == bloco) + 1
            l = f"|{reg}|{n}|"
        saida.append(l)
    regs = [x.split("|")[1] for x in saida] + ["9001", "9990", "9999"]
    contagem = {}
    for r in regs:
        contagem[r] = contagem.get(r, 0) + 1
    codigos = list(dict.fromkeys(regs))
    n9900 = len(codigos) + 1  # the 9900 of 9900 too
    bloco9 = ["|9001|0|"] + [f"|9900|{r}|{contagem[r]}|" for r in codigos[:-2]]
    bloco9 += [f"|9900|9900|{n9900}|", f"|9900|9990|1|", f"|9900|9999|1|"]
    bloco9 += [f"|9990|{len(bloco9) + 2}|"]
    todas = saida + bloco9
    todas.append(f"|9999|{len(todas) + 1}|")
    return todas


def grava(nome, linhas, resto=b""):
    with open(nome, "wb") as f:
        f.write("".join(l + "\r\n" for l in linhas).encode("cp1252") + resto)


def fiscal(cod_ver, ano, c170_campos, cest, bloco_k):
    linhas = [
        f"|0000|{cod_ver}|0|0101{ano}|3101{ano}|EMPRESA EXEMPLO LTDA|11222333000181||SP|"
        "110042490114|3550308|||A|1|",
        "|0001|0|",
        "|0200|ITEM1|PRODUTO EXEMPLO AÇÚCAR|||UN|00|17019900||||18,00|" + ("1700100|" if cest else ""),
        "|0990|0|",
        "|C001|0|",
        "|C100|0|1|FORN1|55|00|1|123|" + "3" * 44 + f"|0201{ano}|0201{ano}|100,00|0|0,00|0,00|"
        "100,00|9|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|C170|1|ITEM1|AÇÚCAR CRISTAL|10|UN|100,00|0,00|0|000|1102|001|100,00|18,00|18,00|0,00|"
        "0,00|0,00|0||||0,00|0,00|50|0,00|0,00|0|0,00|0,00|50|0,00|0,00|0|0,00|0,00||"
        + ("0,00|" if c170_campos == 38 else ""),
        "|C990|0|",
    ]
    if bloco_k:
        linhas += ["|K001|0|", f"|K100|0101{ano}|3101{ano}|", f"|K200|3101{ano}|ITEM1|5,000|0||",
                   "|K990|0|"]
    return totais(linhas)


def main():
    v002 = fiscal("002", "2009", 37, False, False)
    v017 = fiscal("017", "2023", 38, True, True)
    v020 = fiscal("020", "2026", 38, True, True)
    grava("fiscal_v002.txt", v002)
    grava("fiscal_v017.txt", v017)
    grava("fiscal_v020.txt", v020)
    aleatorio = random.Random(11)
    assinatura = bytes([0x30, 0x82, 0x05, 0x10]) + bytes(aleatorio.randrange(256) for _ in range(316))
    grava("fiscal_assinado.txt", v017, assinatura)
    grava("fiscal_fim_branco.txt", v017, b"\r\n\x1a")
    grava("contribuicoes.txt", totais([
        "|0000|006|0|||0101" "2024|3101" "2024|EMPRESA EXEMPLO LTDA|11222333000181|SP|3550308||00|1|",
        "|0001|0|", "|0100|CONTADOR EXEMPLO|12345678909|1SP123456|||||||||||", "|0990|0|"]))
    grava("ecd.txt", totais([
        "|0000|LECD|0101" "2024|3112" "2024|EMPRESA EXEMPLO LTDA|11222333000181|SP|110042490114|"
        "3550308|||0|1|0||0|0||N|N|0|0|1|",
        "|0001|0|", "|0007|00||", "|0990|0|"]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes fiscal_varejo_v020.txt: February 2026 of a made-up supermarket in São Paulo (no real
company data), EFD ICMS/IPI layout 020, shaped like the returns retailers send: purchases by
NF-e with their items (C170), NFC-e sales with only their C190 (no participant, no ST, IPI, PIS
or COFINS fields, no items), a cancelled NFC-e, a sale by NF-e to a restaurant, two days of an
ECF (C400 to C490), SAT coupons (C800/C850), the ICMS of the month (E110 recomputed from the
documents, E116), the inventory of 31/12 (H005/H010) and the 1010 answers. Every amount is
kept in integer cents, every key and GTIN has its check digit. Windows-1252, CR LF. Run from
this folder; commit what it writes."""
import random

from gera import grava, totais

CNPJ_LOJA = "23456789000195"  # its check digits are asserted below
UF_SP, UF_MG = "35", "31"


def dv_mod11(base, pesos_ate=9):
    soma = sum(int(d) * (2 + i % (pesos_ate - 1)) for i, d in enumerate(reversed(base)))
    resto = soma % 11
    return "0" if resto < 2 else str(11 - resto)


def cnpj(raiz_filial):
    """A CNPJ from its first 12 digits, with its two check digits."""
    a = dv_mod11(raiz_filial)
    return raiz_filial + a + dv_mod11(raiz_filial + a)


def chave(uf, aamm, emitente, modelo, serie, numero, codigo):
    """The 44-digit access key of an NF-e or NFC-e (tpEmis 1) with its check digit."""
    base = f"{uf}{aamm}{emitente}{modelo}{serie:03d}{numero:09d}1{codigo:08d}"
    return base + dv_mod11(base)


def chave_cfe(aamm, emitente, sat, numero, codigo):
    """The access key of a CF-e SAT (model 59) with its check digit."""
    base = f"{UF_SP}{aamm}{emitente}59{sat:09d}{numero:06d}{codigo:06d}"
    return base + dv_mod11(base)


def gtin(base12):
    soma = sum(int(d) * (3 if i % 2 else 1) for i, d in enumerate(base12))
    return base12 + str((10 - soma % 10) % 10)


def v(centavos):
    """Cents as the file writes them: 1234,56."""
    sinal = "-" if centavos < 0 else ""
    centavos = abs(centavos)
    return f"{sinal}{centavos // 100},{centavos % 100:02d}"


def q(milesimos, casas=3):
    """A quantity kept in thousandths, written with `casas` decimals."""
    inteiro, resto = divmod(milesimos, 1000)
    return f"{inteiro},{resto:03d}" + "0" * (casas - 3)


def pct(valor, aliq_centesimos):
    """`aliq` percent (in hundredths: 1800 = 18,00 %) of `valor` cents, rounded half up."""
    return (valor * aliq_centesimos + 5000) // 10000


def aliq(a):
    return f"{a // 100},{a % 100:02d}"


# Items: code, description, GTIN base, unit, NCM, CEST, CST of the sale, ICMS rate (hundredths),
# sale price (cents), PIS/COFINS taxed at the retailer.
ITENS = [
    ("1001", "ARROZ BRANCO TIPO 1 PACOTE 5KG", "789100010010", "UN", "10063021", "", "000", 700,
     2990, False),
    ("1002", "FEIJÃO CARIOCA TIPO 1 PACOTE 1KG", "789100010020", "UN", "07133319", "", "000", 700,
     899, False),
    ("1003", "ÓLEO DE SOJA REFINADO 900ML", "789100010030", "UN", "15079011", "", "000", 700, 849,
     True),
    ("2001", "REFRIGERANTE DE COLA GARRAFA PET 2L", "789100020010", "UN", "22021000", "0300700",
     "060", 0, 899, False),
    ("2002", "CERVEJA PILSEN LATA 350ML", "789100020020", "UN", "22030000", "0302100", "060", 0,
     429, False),
    ("3001", "SABÃO EM PÓ PARA ROUPAS 1KG", "789100030010", "UN", "34022000", "", "000", 1800,
     1890, True),
    ("4001", "BANANA NANICA", "", "KG", "08039000", "", "040", 0, 499, False),
    ("5001", "CAFÉ TORRADO E MOÍDO ALMOFADA 500G", "789100050010", "UN", "09012100", "", "000",
     1800, 2290, True),
]
ITEM = {i[0]: i for i in ITENS}


def cfop_saida(cst):
    return "5405" if cst == "060" else "5102"


def tributos_item(cod, valor):
    """ICMS base and tax, PIS and COFINS of a sale of `valor` cents of item `cod`."""
    _, _, _, _, _, _, cst, a, _, pis_cofins = ITEM[cod]
    bc = valor if a else 0
    return bc, pct(bc, a), (pct(valor, 165) if pis_cofins else 0), (pct(valor, 760) if pis_cofins else 0)


class Apuracao:
    def __init__(self):
        self.debitos = 0
        self.creditos = 0


def analiticos(vendas):
    """C190-like lines of a list of (item, quantity in thousandths, value in cents): the
    totals per CST/CFOP/rate, in that order."""
    grupos = {}
    for cod, _, valor in vendas:
        _, _, _, _, _, _, cst, a, _, _ = ITEM[cod]
        bc, icms, _, _ = tributos_item(cod, valor)
        g = grupos.setdefault((cst, cfop_saida(cst), a), [0, 0, 0])
        g[0] += valor
        g[1] += bc
        g[2] += icms
    return sorted(grupos.items())


def varejo():
    sorteio = random.Random(2026)
    ap = Apuracao()
    loja = CNPJ_LOJA
    assert cnpj(loja[:12]) == loja
    f001 = cnpj("345678900001")  # wholesaler, São Paulo
    f002 = cnpj("456789010001")  # drinks distributor, Jundiaí
    f003 = cnpj("567890120001")  # fruit wholesaler, São Paulo
    f004 = cnpj("678901230001")  # coffee roaster, Minas Gerais
    c001 = cnpj("789012340001")  # a restaurant that buys by NF-e
    linhas = [
        f"|0000|020|0|01022026|28022026|SUPERMERCADO BOM PREÇO DO CAMBUCI LTDA|{loja}||SP|"
        "116045871112|3550308|||A|1|",
        "|0001|0|",
        "|0005|SUPERMERCADO BOM PREÇO|01526000|RUA DO LAVAPÉS|1050||CAMBUCI|1132781500||"
        "fiscal@bompreco.example|",
        "|0100|ANA CLÁUDIA GONÇALVES|12345678909|1SP298765O2||01526010|RUA ROBERTO SIMONSEN|72|"
        "CONJ. 4|SÉ|1131050200||escritorio@contabil.example|3550308|",
        f"|0150|F001|DISTRIBUIDORA DE ALIMENTOS SÃO JOÃO LTDA|1058|{f001}||336120458117|3518800||"
        "RODOVIA PRESIDENTE DUTRA|KM 225||CUMBICA|",
        f"|0150|F002|BEBIDAS JUNDIAÍ COMÉRCIO ATACADISTA LTDA|1058|{f002}||407221390115|3525904||"
        "AVENIDA JUNDIAÍ|1500||ANHANGABAÚ|",
        f"|0150|F003|HORTIFRUTI ENTREPOSTO COMÉRCIO DE FRUTAS LTDA|1058|{f003}||114558720119|"
        "3550308||AVENIDA DOUTOR GASTÃO VIDIGAL|1946|PAVILHÃO MLP|VILA LEOPOLDINA|",
        f"|0150|F004|TORREFAÇÃO SUL DE MINAS LTDA|1058|{f004}||0012345670081|3152501||"
        "RUA CORONEL JOSÉ ALVES|310||CENTRO|",
        f"|0150|C001|RESTAURANTE SABOR DA LIBERDADE LTDA ME|1058|{c001}||115223344110|3550308||"
        "RUA GALVÃO BUENO|212||LIBERDADE|",
        "|0190|UN|UNIDADE|",
        "|0190|KG|QUILOGRAMA|",
        "|0190|CX|CAIXA|",
    ]
    for cod, descr, base, unid, ncm, cest, cst, a, _, _ in ITENS:
        aliq_0200 = aliq(a) if a else ""
        linhas.append(f"|0200|{cod}|{descr}|{gtin(base) if base else 'SEM GTIN'}||{unid}|00|{ncm}||"
                      f"{ncm[:2]}||{aliq_0200}|{cest}|")
        if cod == "2002":
            linhas.append(f"|0220|CX|12,000000|{gtin('789100020021')}|")
    linhas += ["|0990|0|", "|B001|1|", "|B990|0|", "|C001|0|"]

    # Purchases: (supplier, CNPJ, UF, number, key code, date, CFOP, items (code, qty, unit,
    # unit price cents, CST, rate credited, ST base cents, ST cents)).
    compras = [
        ("F001", f001, UF_SP, 88412, 40118723, "03022026", "1102", [
            ("1001", 400, "UN", 2490, "000", 700, 0, 0),
            ("1002", 600, "UN", 745, "000", 700, 0, 0),
            ("1003", 300, "UN", 698, "000", 700, 0, 0),
            ("3001", 200, "UN", 1450, "000", 1800, 0, 0),
        ]),
        # Drinks with the ST retained by the distributor: no own credit (the sale is 060).
        ("F002", f002, UF_SP, 20931, 55120498, "05022026", "1403", [
            ("2002", 100, "CX", 3840, "010", 0, 652800, 48384),
            ("2001", 480, "UN", 620, "010", 0, 416640, 21427),
        ]),
        ("F003", f003, UF_SP, 7715, 66093317, "09022026", "1102", [
            ("4001", 800, "KG", 235, "040", 0, 0, 0),
        ]),
        ("F004", f004, UF_MG, 3120, 70214465, "11022026", "2102", [
            ("5001", 300, "UN", 1690, "000", 1200, 0, 0),
        ]),
    ]
    for part, emitente, uf, numero, codigo, data, cfop, itens in compras:
        chv = chave(uf, "2602", emitente, "55", 1, numero, codigo)
        c170 = []
        grupos = {}
        vl_merc = vl_pis = vl_cofins = 0
        for n, (cod, qtd, unid, preco, cst, a, bc_st, st) in enumerate(itens, 1):
            valor = qtd * preco
            bc = valor if a else 0
            icms = pct(bc, a)
            credita = ITEM[cod][9]
            pis, cofins = (pct(valor, 165), pct(valor, 760)) if credita else (0, 0)
            cst_pc = "50" if credita else ("70" if cst == "010" else "73")
            vl_merc += valor
            vl_pis += pis
            vl_cofins += cofins
            c170.append(
                f"|C170|{n}|{cod}||{qtd},00000|{unid}|{v(valor)}|0,00|0|{cst}|{cfop}||{v(bc)}|"
                f"{aliq(a)}|{v(icms)}|{v(bc_st)}|{'18,00' if st else '0,00'}|{v(st)}||||0,00|0,00|"
                f"0,00|{cst_pc}|{v(valor if credita else 0)}|{'1,6500' if credita else '0,0000'}|||"
                f"{v(pis)}|{cst_pc}|{v(valor if credita else 0)}|"
                f"{'7,6000' if credita else '0,0000'}|||{v(cofins)}|1.1.3.01|0,00|")
            g = grupos.setdefault((cst, cfop, a), [0, 0, 0, 0, 0])
            for k, x in enumerate((valor + st, bc, icms, bc_st, st)):
                g[k] += x
        tot = [sum(g[k] for g in grupos.values()) for k in range(5)]
        ap.creditos += tot[2]
        linhas.append(
            f"|C100|0|1|{part}|55|00|1|{numero}|{chv}|{data}|{data}|{v(tot[0])}|1|0,00|0,00|"
            f"{v(vl_merc)}|1|0,00|0,00|0,00|{v(tot[1])}|{v(tot[2])}|{v(tot[3])}|{v(tot[4])}|0,00|"
            f"{v(vl_pis)}|{v(vl_cofins)}|0,00|0,00|")
        linhas += c170
        for (cst, cfop_g, a), g in sorted(grupos.items()):
            linhas.append(f"|C190|{cst}|{cfop_g}|{aliq(a)}|{v(g[0])}|{v(g[1])}|{v(g[2])}|"
                          f"{v(g[3])}|{v(g[4])}|0,00|0,00||")

    # NFC-e of the month: only C190s; COD_PART and the ST, IPI, PIS and COFINS fields empty;
    # DT_E_S given by some and left empty by others, as tills do.
    codigos = [i[0] for i in ITENS]
    numero = 15820
    for dia in range(2, 28):
        for _ in range(5):
            numero += 1
            data = f"{dia:02d}022026"
            chv = chave(UF_SP, "2602", loja, "65", 1, numero, 30000000 + numero * 7)
            if numero == 15843:  # cancelled: only what identifies it
                linhas.append(f"|C100|1|0||65|02|1|{numero}|{chv}|||||||||||||||||||||")
                continue
            cesta = []
            for cod in sorteio.sample(codigos, sorteio.randint(2, 6)):
                qtd = sorteio.randint(1, 6) * (250 if ITEM[cod][3] == "KG" else 1000)
                cesta.append((cod, qtd, qtd * ITEM[cod][8] // 1000))
            grupos = analiticos(cesta)
            total = sum(g[0] for _, g in grupos)
            bc = sum(g[1] for _, g in grupos)
            icms = sum(g[2] for _, g in grupos)
            ap.debitos += icms
            linhas.append(
                f"|C100|1|0||65|00|1|{numero}|{chv}|{data}|{data if numero % 2 else ''}|"
                f"{v(total)}|0|0,00|"
                f"0,00|{v(total)}|9|0,00|0,00|0,00|{v(bc)}|{v(icms)}||||||||")
            for (cst, cfop, a), g in grupos:
                linhas.append(f"|C190|{cst}|{cfop}|{aliq(a)}|{v(g[0])}|{v(g[1])}|{v(g[2])}|"
                              "0,00|0,00|0,00|0,00||")

    # A sale by NF-e to a restaurant (own issue: no C170).
    venda = [("1001", 80000, 80 * 2990), ("1002", 120000, 120 * 899), ("3001", 48000, 48 * 1890),
             ("5001", 60000, 60 * 2290), ("2002", 240000, 240 * 429)]
    grupos = analiticos(venda)
    total = sum(g[0] for _, g in grupos)
    bc = sum(g[1] for _, g in grupos)
    icms = sum(g[2] for _, g in grupos)
    ap.debitos += icms
    chv = chave(UF_SP, "2602", loja, "55", 2, 1187, 81726354)
    pis = sum(tributos_item(c, x)[2] for c, _, x in venda)
    cofins = sum(tributos_item(c, x)[3] for c, _, x in venda)
    linhas.append(
        f"|C100|1|0|C001|55|00|2|1187|{chv}|20022026|20022026|{v(total)}|1|0,00|0,00|{v(total)}|"
        f"0|0,00|0,00|0,00|{v(bc)}|{v(icms)}|0,00|0,00|0,00|{v(pis)}|{v(cofins)}|0,00|0,00|")
    for (cst, cfop, a), g in grupos:
        linhas.append(f"|C190|{cst}|{cfop}|{aliq(a)}|{v(g[0])}|{v(g[1])}|{v(g[2])}|0,00|0,00|"
                      "0,00|0,00||")

    # The ECF of the back-office counter, two days.
    linhas.append("|C400|2D|MP-4200 TH FI II|BE091710100011223344|001|")
    coo, crz, gt = 48210, 1187, 91834517
    for dia in ("02022026", "03022026"):
        cupons = []
        for _ in range(4):
            coo += 1
            itens = []
            for cod in sorteio.sample(codigos, sorteio.randint(2, 4)):
                qtd = sorteio.randint(1, 4) * (500 if ITEM[cod][3] == "KG" else 1000)
                itens.append((cod, qtd, qtd * ITEM[cod][8] // 1000))
            cupons.append((coo, itens))
        crz += 1
        todos = [i for _, itens in cupons for i in itens]
        bruto = sum(x for _, _, x in todos)
        gt += bruto
        linhas.append(f"|C405|{dia}|3|{crz}|{coo}|{v(gt)}|{v(bruto)}|")
        linhas.append(f"|C410|{v(sum(tributos_item(c, x)[2] for c, _, x in todos))}|"
                      f"{v(sum(tributos_item(c, x)[3] for c, _, x in todos))}|")
        # Partial totals: one per rate, ST, exempt; their items summed per day.
        totalizadores = {}
        for cod, qtd, valor in todos:
            _, _, _, unid, _, _, cst, a, _, _ = ITEM[cod]
            tot = {"060": ("F1", ""), "040": ("I1", "")}.get(cst, (f"0{1 if a == 700 else 2}T{a:04d}",
                                                                  "01" if a == 700 else "02"))
            por_item = totalizadores.setdefault(tot, {})
            soma = por_item.setdefault(cod, [0, 0])
            soma[0] += qtd
            soma[1] += valor
        for (cod_tot, nr), por_item in sorted(totalizadores.items()):
            linhas.append(f"|C420|{cod_tot}|{v(sum(x for _, x in por_item.values()))}|{nr}||")
            for cod, (qtd, valor) in sorted(por_item.items()):
                _, pis, cofins = tributos_item(cod, valor)[1:]
                linhas.append(f"|C425|{cod}|{q(qtd)}|{ITEM[cod][3]}|{v(valor)}|{v(pis)}|{v(cofins)}|")
        for numero_coo, itens in cupons:
            valor = sum(x for _, _, x in itens)
            linhas.append(f"|C460|2D|00|{numero_coo}|{dia}|{v(valor)}|"
                          f"{v(sum(tributos_item(c, x)[2] for c, _, x in itens))}|"
                          f"{v(sum(tributos_item(c, x)[3] for c, _, x in itens))}|||")
            for cod, qtd, x in itens:
                _, _, _, unid, _, _, cst, a, _, _ = ITEM[cod]
                _, _, pis, cofins = tributos_item(cod, x)
                linhas.append(f"|C470|{cod}|{q(qtd)}|0,000|{unid}|{v(x)}|{cst}|{cfop_saida(cst)}|"
                              f"{aliq(a)}|{v(pis)}|{v(cofins)}|")
        # The day's analytic lines: the tax on each rate's total, as the ECF computes it.
        dia_grupos = {}
        for cod, _, x in todos:
            _, _, _, _, _, _, cst, a, _, _ = ITEM[cod]
            g = dia_grupos.setdefault((cst, cfop_saida(cst), a), [0, 0])
            g[0] += x
            g[1] += x if a else 0
        for (cst, cfop, a), (opr, bc) in sorted(dia_grupos.items()):
            ap.debitos += pct(bc, a)
            linhas.append(f"|C490|{cst}|{cfop}|{aliq(a)}|{v(opr)}|{v(bc)}|{v(pct(bc, a))}||")

    # CF-e SAT of the self-service till.
    sat = 900012345
    for numero_cfe, dia in ((3001, "16022026"), (3002, "16022026"), (3003, "17022026")):
        itens = []
        for cod in sorteio.sample(codigos, 3):
            qtd = sorteio.randint(1, 3) * 1000
            itens.append((cod, qtd, qtd * ITEM[cod][8] // 1000))
        grupos = analiticos(itens)
        total = sum(g[0] for _, g in grupos)
        icms = sum(g[2] for _, g in grupos)
        ap.debitos += icms
        pis = sum(tributos_item(c, x)[2] for c, _, x in itens)
        cofins = sum(tributos_item(c, x)[3] for c, _, x in itens)
        chv = chave_cfe("2602", loja, sat, numero_cfe, 400000 + numero_cfe)
        linhas.append(f"|C800|59|00|{numero_cfe:06d}|{dia}|{v(total)}|{v(pis)}|{v(cofins)}||"
                      f"{sat:09d}|{chv}|0,00|{v(total)}|0,00|{v(icms)}|0,00|0,00|")
        for (cst, cfop, a), g in grupos:
            linhas.append(f"|C850|{cst}|{cfop}|{aliq(a)}|{v(g[0])}|{v(g[1])}|{v(g[2])}||")
    linhas += ["|C990|0|", "|D001|1|", "|D990|0|", "|E001|0|", "|E100|01022026|28022026|"]

    saldo = ap.debitos - ap.creditos
    assert saldo > 0, (ap.debitos, ap.creditos)
    linhas += [
        f"|E110|{v(ap.debitos)}|0,00|0,00|0,00|{v(ap.creditos)}|0,00|0,00|0,00|0,00|{v(saldo)}|"
        f"0,00|{v(saldo)}|0,00|0,00|",
        f"|E116|000|{v(saldo)}|20032026|063-2||||ICMS DA APURAÇÃO DE FEVEREIRO|022026|",
        "|E990|0|", "|G001|1|", "|G990|0|", "|H001|0|",
    ]
    # The inventory of 31 December, declared in February.
    estoque = [(cod, sorteio.randint(40, 400) * 1000, ITEM[cod][8] * 6 // 10 * 10000)
               for cod in codigos]
    total = sum(qtd * unit // 10**7 for _, qtd, unit in estoque)
    linhas.append(f"|H005|31122025|{v(total)}|01|")
    for cod, qtd, unit in estoque:
        linhas.append(f"|H010|{cod}|{ITEM[cod][3]}|{q(qtd)}|{unit // 10**6},{unit % 10**6:06d}|"
                      f"{v(qtd * unit // 10**7)}|0|||1.1.3.01||")
    linhas += [
        "|H990|0|", "|K001|1|", "|K990|0|", "|1001|0|",
        "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|",
        "|1990|0|",
    ]
    return totais(linhas)


def main():
    grava("fiscal_varejo_v020.txt", varejo())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small made-up SPED files of the tests (no real company data): EFD ICMS/IPI files
of layout versions 002, 017 and 020 with right totals, a signed one (binary bytes after 9999),
one with a blank line and a Ctrl-Z after 9999, a whole month's return of layout 018 shaped like
the ones companies send (every block, the usual records, signed), and the openings of an EFD
Contribuições and an ECD file. Lines end in CR LF. Run from this folder; commit what it writes."""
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


def chave(cnpj, modelo, serie, numero, codigo, aamm="2403"):
    """An access key of an electronic document (NF-e, CT-e) of São Paulo, with its check digit."""
    base = f"35{aamm}{cnpj}{modelo}{serie:03d}{numero:09d}1{codigo:08d}"
    soma = sum(int(d) * (2 + i % 8) for i, d in enumerate(reversed(base)))
    dv = 11 - soma % 11
    return base + str(0 if dv >= 10 else dv)


def fiscal_completo():
    """March 2024 of a made-up food factory in São Paulo: a purchase with its items, sales to
    another state (one to a consumer, with the difference of rates), a cancelled note, an
    energy bill, freight, telephone, the ICMS, ICMS ST, DIFAL and IPI of the month, the
    stock, the 1010 questions and the card sales of 1601."""
    f001, f002 = "33444555000181", "44555666000181"
    nf_compra = chave(f001, "55", 1, 45871, 12345678)
    nf_referida = chave(f001, "55", 1, 45002, 12345611, "2402")
    nf_venda = chave("11222333000181", "55", 1, 1234, 87654321)
    nf_consumidor = chave("11222333000181", "55", 1, 1235, 87654322)
    nf_cancelada = chave("11222333000181", "55", 1, 1236, 87654323)
    cte = chave(f002, "57", 1, 18754, 98765432)
    linhas = [
        "|0000|018|0|01032024|31032024|DOCES ÁGUA BRANCA INDÚSTRIA E COMÉRCIO LTDA|"
        "11222333000181||SP|110042490114|3550308|||A|0|",
        "|0001|0|",
        "|0002|00|",
        "|0005|DOCES ÁGUA BRANCA|05001100|AVENIDA FRANCISCO MATARAZZO|1200|GALPÃO 3|"
        "ÁGUA BRANCA|1136251000||fiscal@aguabranca.example|",
        "|0100|JOSÉ ANTÔNIO CONCEIÇÃO|12345678909|1SP234567O5|22333444000181|05001100|"
        "RUA CLÉLIA|550|SALA 12|ÁGUA BRANCA|1136259000||contabil@exemplo.example|3550308|",
        f"|0150|F001|USINA AÇUCAREIRA SÃO MARTINHO LTDA|1058|{f001}||567890123456|3509502||"
        "RODOVIA SP 330|KM 160||ZONA RURAL|",
        f"|0150|F002|TRANSPORTADORA VALE DO PARAÍBA LTDA|1058|{f002}||234567890112|3549904||"
        "RUA DOS BANDEIRANTES|87||CENTRO|",
        "|0150|F003|COMPANHIA PAULISTA DE ENERGIA ELÉTRICA|1058|66777888000181||"
        "456789012345|3550308||AVENIDA DAS NAÇÕES UNIDAS|14401||VILA GERTRUDES|",
        "|0150|F004|TELECOMUNICAÇÕES BANDEIRANTE S.A.|1058|77888999000181||567890123457|"
        "3550308||RUA MARTINIANO DE CARVALHO|851||BELA VISTA|",
        "|0150|C001|SUPERMERCADOS IRMÃOS ARAÚJO LTDA|1058|55666777000181||86123456|3304557||"
        "AVENIDA BRASIL|4500||PENHA|",
        "|0150|C003|MARIA DAS GRAÇAS PEREIRA|1058||11122233396||3304557||RUA DO CATETE|210|"
        "APTO 301|CATETE|",
        "|0150|IP01|PAGAMENTOS DIGITAIS S.A.|1058|88999000000198|||||||||",
        "|0190|UN|UNIDADE|",
        "|0190|KG|QUILOGRAMA|",
        "|0190|CX|CAIXA COM 12 UNIDADES|",
        "|0200|MP001|AÇÚCAR CRISTAL|SEM GTIN||KG|01|17019900||17||18,00||",
        "|0200|PA001|DOCE DE LEITE PASTOSO 400G|7891000200209||UN|04|04029900||04||18,00|1700700|",
        "|0220|CX|12|7891000200216|",
        "|0200|PA002|DOCE DE LEITE EM BARRA 300G|7891000200308||UN|04|17049090||17||18,00|"
        "1700800|",
        "|0220|CX|12|7891000200315|",
        "|0400|1101|COMPRA PARA INDUSTRIALIZAÇÃO|",
        "|0450|000001|MERCADORIA ADQUIRIDA COM PAGAMENTO ANTECIPADO|",
        "|0460|000001|ICMS DIFERIDO CONFORME O REGULAMENTO DO ICMS|",
        "|0990|0|",
        "|B001|1|",
        "|B990|0|",
        "|C001|0|",
        # A purchase of sugar, with everything that may hang from it.
        f"|C100|0|1|F001|55|00|1|45871|{nf_compra}|05032024|07032024|10000,00|1|0,00|0,00|"
        "10000,00|0|0,00|0,00|0,00|10000,00|1800,00|0,00|0,00|0,00|165,00|760,00|0,00|0,00|",
        "|C110|000001|PEDIDO 2024/0317|",
        f"|C113|0|1|F001|55|1||45002|20022024|{nf_referida}|",
        "|C170|1|MP001|AÇÚCAR CRISTAL ENSACADO 50KG|10000|KG|10000,00|0,00|0|000|1101|1101|"
        "10000,00|18,00|1800,00|0,00|0,00|0,00|0|49||0,00|0,00|0,00|50|10000,00|1,6500|||"
        "165,00|50|10000,00|7,6000|||760,00|1.1.05.001|0,00|",
        "|C190|000|1101|18,00|10000,00|10000,00|1800,00|0,00|0,00|0,00|0,00||",
        "|C195|000001|ICMS DIFERIDO CONFORME O REGULAMENTO DO ICMS|",
        "|C197|SP90090278|CRÉDITO INFORMATIVO DO DIFERIMENTO|MP001|10000,00|18,00|1800,00|"
        "0,00|",
        # Sales to another state: to a company, and to a consumer (DIFAL and FCP in C101).
        f"|C100|1|0|C001|55|00|1|1234|{nf_venda}|12032024|12032024|58080,00|1|0,00|0,00|"
        "58080,00|0|0,00|0,00|0,00|58080,00|6969,60|0,00|0,00|0,00|958,32|4414,08|0,00|0,00|",
        "|C190|000|6101|12,00|58080,00|58080,00|6969,60|0,00|0,00|0,00|0,00||",
        "|C191|0,00|0,00|0,00|",
        f"|C100|1|0|C003|55|00|1|1235|{nf_consumidor}|14032024|14032024|85,00|0|0,00|0,00|"
        "85,00|0|0,00|0,00|0,00|85,00|10,20|0,00|0,00|0,00|1,40|6,46|0,00|0,00|",
        "|C101|1,70|6,80|0,00|",
        "|C190|000|6108|12,00|85,00|85,00|10,20|0,00|0,00|0,00|0,00||",
        # A cancelled note: only the fields that identify it.
        f"|C100|1|0||55|02|1|1236|{nf_cancelada}|||||||||||||||||||||",
        # The energy bill.
        "|C500|0|1|F003|06|00|U||04|8745632|10032024|12032024|4520,35|0,00|4520,35|0,00|0,00|"
        "0,00|4520,35|813,66|0,00|0,00||74,59|343,55|3|08||||||||||||||",
        "|C590|000|1253|18,00|4520,35|4520,35|813,66|0,00|0,00|0,00||",
        "|C990|0|",
        "|D001|0|",
        f"|D100|0|1|F002|57|00|1||18754|{cte}|08032024|09032024|0||850,00|0,00|1|850,00|"
        "850,00|102,00|0,00|||3549904|3550308|",
        "|D190|000|1353|12,00|850,00|850,00|102,00|0,00||",
        "|D500|0|1|F004|22|00|1||457812|15032024|18032024|389,90|0,00|389,90|0,00|0,00|0,00|"
        "389,90|97,48||6,43|29,63||1|",
        "|D590|000|1303|25,00|389,90|389,90|97,48|0,00|0,00|0,00||",
        "|D990|0|",
        "|E001|0|",
        "|E100|01032024|31032024|",
        "|E110|6979,80|0,00|0,00|81,37|2813,14|0,00|0,00|0,00|0,00|4248,03|0,00|4248,03|0,00|"
        "0,00|",
        "|E111|SP010099|ESTORNO DE CRÉDITO DA ENERGIA DA ÁREA ADMINISTRATIVA|81,37|",
        "|E116|000|4248,03|20042024|046-2||||ICMS DA APURAÇÃO DE MARÇO|032024|",
        "|E200|RJ|01032024|31032024|",
        "|E210|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|E300|RJ|01032024|31032024|",
        "|E310|1|0,00|6,80|0,00|0,00|0,00|0,00|0,00|6,80|0,00|0,00|0,00|1,70|0,00|0,00|0,00|"
        "0,00|0,00|1,70|0,00|0,00|",
        "|E500|0|01032024|31032024|",
        "|E510|6101|51|58080,00|0,00|0,00|",
        "|E510|6108|51|85,00|0,00|0,00|",
        "|E520|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|E990|0|",
        "|G001|1|",
        "|G990|0|",
        "|H001|0|",
        "|H005|31122023|10300,00|01|",
        "|H010|MP001|KG|2500,000|1,000000|2500,00|0|||1.1.04.001||",
        "|H010|PA001|UN|1200,000|6,500000|7800,00|0|||1.1.04.002||",
        "|H990|0|",
        "|K001|0|",
        "|K010|2|",
        "|K100|01032024|31032024|",
        "|K200|31032024|MP001|1850,000|0||",
        "|K200|31032024|PA001|980,000|0||",
        "|K990|0|",
        "|1001|0|",
        "|1010|N|N|N|N|N|N|S|N|N|N|N|N|N|",
        "|1601|IP01||85,00|0,00|0,00|",
        "|1990|0|",
    ]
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
    assinatura_completo = bytes([0x30, 0x82, 0x0B, 0x2C]) + bytes(
        aleatorio.randrange(256) for _ in range(700))
    grava("fiscal_completo_v018.txt", fiscal_completo(), assinatura_completo)
    grava("contribuicoes.txt", totais([
        "|0000|006|0|||0101" "2024|3101" "2024|EMPRESA EXEMPLO LTDA|11222333000181|SP|3550308||00|1|",
        "|0001|0|", "|0100|CONTADOR EXEMPLO|12345678909|1SP123456|||||||||||", "|0990|0|"]))
    grava("ecd.txt", totais([
        "|0000|LECD|0101" "2024|3112" "2024|EMPRESA EXEMPLO LTDA|11222333000181|SP|110042490114|"
        "3550308|||0|1|0||0|0||N|N|0|0|1|",
        "|0001|0|", "|0007|00||", "|0990|0|"]))


if __name__ == "__main__":
    main()

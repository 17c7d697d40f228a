#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small made-up EFD Contribuições and ECD files of the tests (no real company data),
each line built field by field from the program's own layout tables (src/layouts/dados), so that
it has exactly the fields of its version:

- contribuicoes_v004.txt and contribuicoes_v006.txt: a month of a company under the non-cumulative
  regime, every block; M210/M610 with 13 fields (leiaute 004) and 16 (006, from 2019 on), C500
  with 14 fields (004) and 15 (006, CHV_DOCe from 2020 on);
- ecd_v9.txt: a year's bookkeeping of leiaute 9 (I010 COD_VER_LC "9.00"); ecd_v8.txt the same
  year declared as leiaute 8.00 (only leiaute 9 is in the program's table);
  ecd_moeda_funcional.txt: IDENT_MF "S", the I-records with their additional fields;
- ecd_j800.txt: an ECD whose J800 carries a three-line RTF document, J990 and 9999 counting its
  physical lines.

Lines end in CR LF (the RTF inside the J800 in LF, as pasted). Run from this folder; commit what
it writes."""
import csv
import os

from gera import grava, totais

DADOS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "layouts", "dados")


class Leiaute:
    """The fields of each record in each version, from a *_leiautes.tsv table."""

    def __init__(self, arquivo):
        self.campos = {}  # (code, version) -> [names]
        with open(os.path.join(DADOS, arquivo), encoding="utf-8", newline="") as f:
            for l in csv.DictReader(f, delimiter="\t"):
                if l["kind"] != "F":
                    continue
                de, ate = int(float(l["cod_ver_from"])), int(float(l["cod_ver_to"]))
                for v in range(de, ate + 1):
                    self.campos.setdefault((l["code"], v), []).append((int(l["pos"]), l["name"]))

    def linha(self, versao, reg, omite=(), **valores):
        """|REG|...| with the named values in their fields, the others empty; `omite` drops
        fields (the ECD's fields that only a file with moeda funcional has)."""
        campos = [n for _, n in sorted(self.campos[(reg, versao)]) if n not in omite]
        desconhecidos = set(valores) - set(campos)
        if desconhecidos:
            raise SystemExit(f"{reg} {versao}: campos desconhecidos {desconhecidos}")
        return "|" + "|".join([reg] + [str(valores.get(n, "")) for n in campos[1:]]) + "|"


CONTRIB = Leiaute("efd_contribuicoes_leiautes.tsv")
ECD = Leiaute("ecd_leiautes.tsv")
CNPJ = "11222333000181"


def contribuicoes(versao, ano):
    def l(reg, **v):
        return CONTRIB.linha(versao, reg, **v)

    m210 = dict(COD_CONT="01", VL_REC_BRT="10000,00", VL_BC_CONT="10000,00", ALIQ_PIS="1,6500",
                VL_CONT_APUR="165,00", VL_CONT_PER="165,00")
    m610 = dict(COD_CONT="01", VL_REC_BRT="10000,00", VL_BC_CONT="10000,00", ALIQ_COFINS="7,6000",
                VL_CONT_APUR="760,00", VL_CONT_PER="760,00")
    if versao >= 5:
        for m in (m210, m610):
            m["VL_BC_CONT_AJUS"] = "10000,00"
    c500 = dict(COD_PART="FORN1", COD_MOD="06", COD_SIT="00", SER="1", NUM_DOC="4521",
                DT_DOC=f"0502{ano}", DT_ENT=f"0602{ano}", VL_DOC="850,00", VL_ICMS="153,00",
                VL_PIS="14,03", VL_COFINS="64,60")
    if versao >= 6:
        c500["CHV_DOCe"] = "35" + ano[2:] + "02" + CNPJ + "06001000004521" + "1" + "12345678" + "5"
    linhas = [
        l("0000", COD_VER=f"{versao:03d}", TIPO_ESCRIT="0", IND_SIT_ESP="", DT_INI=f"0102{ano}",
          DT_FIN=f"2802{ano}", NOME="EMPRESA EXEMPLO LTDA", CNPJ=CNPJ, UF="SP",
          COD_MUN="3550308", IND_NAT_PJ="00", IND_ATIV="1"),
        l("0001", IND_MOV="0"),
        l("0100", NOME="CONTADOR EXEMPLO", CPF="12345678909", CRC="1SP123456", CEP="01001000",
          END="RUA EXEMPLO", NUM="10", BAIRRO="CENTRO", EMAIL="contador@exemplo.com.br",
          COD_MUN="3550308"),
        l("0110", COD_INC_TRIB="1", IND_APRO_CRED="1", COD_TIPO_CONT="1", IND_REG_CUM=""),
        l("0140", COD_EST="1", NOME="EMPRESA EXEMPLO LTDA", CNPJ=CNPJ, UF="SP", IE="110042490114",
          COD_MUN="3550308"),
        l("0150", COD_PART="FORN1", NOME="ENERGIA EXEMPLO SA", COD_PAIS="01058",
          CNPJ="99888777000100", COD_MUN="3550308"),
        l("0200", COD_ITEM="ITEM1", DESCR_ITEM="PRODUTO EXEMPLO", UNID_INV="UN", TIPO_ITEM="00",
          COD_NCM="17019900"),
        l("0990"),
        l("A001", IND_MOV="1"),
        l("A990"),
        l("C001", IND_MOV="0"),
        l("C010", CNPJ=CNPJ, IND_ESCRI="2"),
        l("C100", IND_OPER="1", IND_EMIT="0", COD_PART="FORN1", COD_MOD="55", COD_SIT="00",
          SER="1", NUM_DOC="123", CHV_NFE="3" * 44, DT_DOC=f"0202{ano}", DT_E_S=f"0202{ano}",
          VL_DOC="10000,00", IND_PGTO="0", VL_DESC="0,00", VL_MERC="10000,00", IND_FRT="9",
          VL_PIS="165,00", VL_COFINS="760,00"),
        l("C170", NUM_ITEM="1", COD_ITEM="ITEM1", QTD="100", UNID="UN", VL_ITEM="10000,00",
          CST_ICMS="000", CFOP="5102", CST_PIS="01", VL_BC_PIS="10000,00", ALIQ_PIS="1,6500",
          VL_PIS="165,00", CST_COFINS="01", VL_BC_COFINS="10000,00", ALIQ_COFINS="7,6000",
          VL_COFINS="760,00"),
        l("C500", **c500),
        l("C501", CST_PIS="50", VL_ITEM="850,00", NAT_BC_CRED="04", VL_BC_PIS="850,00",
          ALIQ_PIS="1,6500", VL_PIS="14,03"),
        l("C505", CST_COFINS="50", VL_ITEM="850,00", NAT_BC_CRED="04", VL_BC_COFINS="850,00",
          ALIQ_COFINS="7,6000", VL_COFINS="64,60"),
        l("C990"),
        l("D001", IND_MOV="1"),
        l("D990"),
        l("F001", IND_MOV="1"),
        l("F990"),
        l("I001", IND_MOV="1"),
        l("I990"),
        l("M001", IND_MOV="0"),
        l("M200", VL_TOT_CONT_NC_PER="165,00", VL_TOT_CRED_DESC="0,00",
          VL_TOT_CRED_DESC_ANT="0,00", VL_TOT_CONT_NC_DEV="165,00", VL_RET_NC="0,00",
          VL_OUT_DED_NC="0,00", VL_CONT_NC_REC="165,00", VL_TOT_CONT_CUM_PER="0,00",
          VL_RET_CUM="0,00", VL_OUT_DED_CUM="0,00", VL_CONT_CUM_REC="0,00",
          VL_TOT_CONT_REC="165,00"),
        l("M210", **m210),
        l("M600", VL_TOT_CONT_NC_PER="760,00", VL_TOT_CRED_DESC="0,00",
          VL_TOT_CRED_DESC_ANT="0,00", VL_TOT_CONT_NC_DEV="760,00", VL_RET_NC="0,00",
          VL_OUT_DED_NC="0,00", VL_CONT_NC_REC="760,00", VL_TOT_CONT_CUM_PER="0,00",
          VL_RET_CUM="0,00", VL_OUT_DED_CUM="0,00", VL_CONT_CUM_REC="0,00",
          VL_TOT_CONT_REC="760,00"),
        l("M610", **m610),
        l("M990"),
        l("P001", IND_MOV="1"),
        l("P990"),
        l("1001", IND_MOV="1"),
        l("1990"),
    ]
    return totais(linhas)


# The fields that only an ECD with moeda funcional (0000 IDENT_MF "S") has.
CAMPOS_MF = ("VL_SLD_INI_MF", "IND_DC_INI_MF", "VL_DEB_MF", "VL_CRED_MF", "VL_SLD_FIN_MF",
             "IND_DC_FIN_MF", "VL_LCTO_MF", "VL_DC_MF", "IND_DC_MF")

RTF = "{\\rtf1\\ansi\\deff0\n{\\fonttbl{\\f0 Arial;}}\nNotas explicativas do exerc\\'edcio.\\par}"


def ecd(cod_ver_lc, moeda_funcional=False, j800=False):
    ano = "2024"
    omite = () if moeda_funcional else CAMPOS_MF

    def l(reg, **v):
        return ECD.linha(9, reg, omite=omite, **v)

    mf = (lambda **v: v) if moeda_funcional else (lambda **v: {})
    linhas = [
        l("0000", LECD="LECD", DT_INI=f"0101{ano}", DT_FIN=f"3112{ano}",
          NOME="EMPRESA EXEMPLO LTDA", CNPJ=CNPJ, UF="SP", IE="110042490114", COD_MUN="3550308",
          IND_SIT_ESP="", IND_SIT_INI_PER="0", IND_NIRE="1", IND_FIN_ESC="0",
          IND_GRANDE_PORTE="0", TIP_ECD="0", IDENT_MF="S" if moeda_funcional else "N",
          IND_ESC_CONS="N", IND_CENTRALIZADA="0", IND_MUDANC_PC="0", COD_PLAN_REF="1"),
        l("0001", IND_DAD="0"),
        l("0007", COD_ENT_REF="00", COD_INSCR=""),
        l("0990"),
        l("C001", IND_DAD="1"),
        l("C990"),
        l("I001", IND_DAD="0"),
        l("I010", IND_ESC="G", COD_VER_LC=cod_ver_lc),
        l("I030", DNRC_ABERT="TERMO DE ABERTURA", NUM_ORD="1", NAT_LIVR="DIARIO GERAL",
          QTD_LIN="0", NOME="EMPRESA EXEMPLO LTDA", NIRE="35123456789", CNPJ=CNPJ,
          DT_ARQ=f"0101{ano}", DESC_MUN="SAO PAULO", DT_EX_SOCIAL=f"3112{ano}"),
        l("I050", DT_ALT=f"0101{ano}", COD_NAT="01", IND_CTA="S", NIVEL="1", COD_CTA="1",
          CTA="ATIVO"),
        l("I050", DT_ALT=f"0101{ano}", COD_NAT="01", IND_CTA="A", NIVEL="2", COD_CTA="1.01",
          COD_CTA_SUP="1", CTA="CAIXA"),
        l("I051", COD_CTA_REF="1.01.01.01.01"),
        l("I050", DT_ALT=f"0101{ano}", COD_NAT="04", IND_CTA="A", NIVEL="1", COD_CTA="3",
          CTA="RECEITAS"),
        l("I150", DT_INI=f"0101{ano}", DT_FIN=f"3112{ano}"),
        l("I155", COD_CTA="1.01", VL_SLD_INI="1000,00", IND_DC_INI="D", VL_DEB="500,00",
          VL_CRED="0,00", VL_SLD_FIN="1500,00", IND_DC_FIN="D",
          **mf(VL_SLD_INI_MF="200,00", IND_DC_INI_MF="D", VL_DEB_MF="100,00", VL_CRED_MF="0,00",
               VL_SLD_FIN_MF="300,00", IND_DC_FIN_MF="D")),
        l("I200", NUM_LCTO="1", DT_LCTO=f"1503{ano}", VL_LCTO="500,00", IND_LCTO="N",
          **mf(VL_LCTO_MF="100,00")),
        l("I250", COD_CTA="1.01", VL_DC="500,00", IND_DC="D", HIST="VENDA A VISTA",
          **mf(VL_DC_MF="100,00", IND_DC_MF="D")),
        l("I250", COD_CTA="3", VL_DC="500,00", IND_DC="C", HIST="VENDA A VISTA",
          **mf(VL_DC_MF="100,00", IND_DC_MF="C")),
        l("I990"),
        l("J001", IND_DAD="0"),
        l("J005", DT_INI=f"0101{ano}", DT_FIN=f"3112{ano}", ID_DEM="1",
          CAB_DEM="BALANCO PATRIMONIAL"),
        l("J100", COD_AGL="1", IND_COD_AGL="T", NIVEL_AGL="1", IND_GRP_BAL="A",
          DESCR_COD_AGL="ATIVO", VL_CTA_INI="1000,00", IND_DC_CTA_INI="D",
          VL_CTA_FIN="1500,00", IND_DC_CTA_FIN="D"),
    ]
    extras = 0
    if j800:
        linhas.append(l("J800", TIPO_DOC="001", DESC_RTF="NOTAS EXPLICATIVAS",
                        HASH_RTF="0123456789ABCDEF0123456789ABCDEF01234567", ARQ_RTF=RTF,
                        IND_FIM_RTF="J800FIM"))
        extras = RTF.count("\n")
    linhas += [
        l("J900", DNRC_ENCER="TERMO DE ENCERRAMENTO", NUM_ORD="1", NAT_LIVRO="DIARIO GERAL",
          NOME="EMPRESA EXEMPLO LTDA", QTD_LIN="0", DT_INI_ESCR=f"0101{ano}",
          DT_FIN_ESCR=f"3112{ano}"),
        l("J930", IDENT_NOM="FULANO DE TAL", IDENT_CPF_CNPJ="12345678909", IDENT_QUALIF="DIRETOR",
          COD_ASSIN="205", IND_RESP_LEGAL="S"),
        l("J990"),
        l("K001", IND_DAD="1"),
        l("K990"),
    ]
    saida = totais(linhas)
    if extras:
        # J990 and 9999 count the RTF's physical lines too.
        for i, linha in enumerate(saida):
            reg, n = linha.split("|")[1:3]
            if reg in ("J990", "9999"):
                saida[i] = f"|{reg}|{int(n) + extras}|"
    return saida


def main():
    grava("contribuicoes_v004.txt", contribuicoes(4, "2018"))
    grava("contribuicoes_v006.txt", contribuicoes(6, "2024"))
    grava("ecd_v9.txt", ecd("9.00"))
    grava("ecd_v8.txt", ecd("8.00"))
    grava("ecd_moeda_funcional.txt", ecd("9.00", moeda_funcional=True))
    grava("ecd_j800.txt", ecd("9.00", j800=True))


if __name__ == "__main__":
    main()

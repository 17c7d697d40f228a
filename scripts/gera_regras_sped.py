#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates src/verificacao/regras_sped_tabela.inc, the content rules of the SPED Fiscal
check, from the data files of src/verificacao/dados/:

- regras_sped_fiscal.tsv: the rules as the program runs them (one row per relation; several rows
  may share an id), in the small language that src/verificacao/regras_conteudo.cpp reads;
- regras_conteudo.tsv: the catalogue of the guide's rules; every id of it must have a row;
- sped_fiscal_valores.tsv: the valid values of coded fields by layout version;
- sped_fiscal_tabelas_cap4.tsv with sped_fiscal_valores_sem_lista.tsv: the code tables of the
  guides' last chapter, applied to the fields that name them, only in the versions they cover;
- versoes_sped_fiscal.tsv: the period of each layout version (COD_VER).

Every field a rule names is checked against the layout table (src/layouts/dados/) in each
version the rule covers, and every relation is parsed as the program parses it, so that a typo
stops the script instead of silencing a rule. Run it from anywhere after changing a data file;
commit what it writes.
"""
import csv
import os
import re
import sys

from literal_cpp import literal_cpp

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DADOS = os.path.join(RAIZ, "src", "verificacao", "dados")
LEIAUTES = os.path.join(RAIZ, "src", "layouts", "dados", "sped_fiscal_leiautes.tsv")
HIERARQUIA = os.path.join(RAIZ, "src", "layouts", "dados", "sped_fiscal_hierarquia.tsv")
SAIDA = os.path.join(RAIZ, "src", "verificacao", "regras_sped_tabela.inc")

TIPOS = {"se", "existe", "unico", "soma", "especial", "obrigatorio"}
ESPECIAIS = {"usado_0150", "usado_0190", "usado_0200", "unid_0220", "unid_item", "tipo_item",
             "cfop_igual", "comb_c170", "soma_c170", "e100_periodo", "apuracao", "expressao",
             "fevereiro", "cod_ver", "cod_ver_periodo", "ordem", "valores"}
TRANSFORMACOES = {"num", "num0", "data", "mes", "uf", "valor", "fim_mes"}
FUNCOES = {"cnpj", "cpf", "chave"}
OPERADORES = ["<=", ">=", "!=", "=", "<", ">"]


def le_tsv(caminho):
    with open(caminho, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def erro(texto):
    sys.exit(f"gera_regras_sped: {texto}")


class Leiautes:
    """Field names of every record in every version, and the record parents."""

    def __init__(self):
        self.campos = {}  # (code, version) -> {pos: name}
        self.versoes = set()
        for l in le_tsv(LEIAUTES):
            if l["kind"] != "F":
                continue
            for v in range(int(l["cod_ver_from"]), int(l["cod_ver_to"]) + 1):
                self.campos.setdefault((l["code"], v), {})[int(l["pos"])] = l["name"]
                self.versoes.add(v)
        self.primeira, self.ultima = min(self.versoes), max(self.versoes)
        self.pai = {l["code"]: l["pai"] for l in le_tsv(HIERARQUIA)}

    def nomes(self, codigo, versao):
        return self.campos.get((codigo, versao), {})

    def ancestrais(self, codigo):
        saida = []
        while self.pai.get(codigo):
            codigo = self.pai[codigo]
            saida.append(codigo)
        return saida


def faixa(texto, leiautes):
    """'-', '015-', '-007', '002-019' -> (first, last)."""
    if texto == "-":
        return leiautes.primeira, leiautes.ultima
    m = re.fullmatch(r"(\d{3})?-(\d{3})?", texto)
    if not m:
        erro(f"faixa de versões inválida: {texto!r}")
    de = int(m.group(1)) if m.group(1) else leiautes.primeira
    ate = int(m.group(2)) if m.group(2) else leiautes.ultima
    return de, ate


# --- the language of the relations (the same grammar as regras_conteudo.cpp) -------------
REF = re.compile(r"(?:(?P<reg>[0-9A-Z]{4})\.)?(?P<campo>[A-Za-zÀ-ÿ_\-]+)"
                 r"(?:\[(?P<de>\d+)(?:\.\.(?P<ate>\d+))?\])?(?:#(?P<transf>[a-z_0-9]+))?$")


def le_ref(texto, registro, versoes, leiautes, onde):
    m = REF.match(texto.strip())
    if not m:
        erro(f"{onde}: referência inválida {texto!r}")
    reg = m.group("reg") or registro
    if m.group("transf") and m.group("transf") not in TRANSFORMACOES:
        erro(f"{onde}: transformação desconhecida em {texto!r}")
    if reg != registro and reg != "0000" and reg not in leiautes.ancestrais(registro):
        erro(f"{onde}: {reg} não é 0000 nem ancestral de {registro}")
    confere_campo(reg, m.group("campo"), versoes, leiautes, onde)
    return m


def confere_campo(registro, campo, versoes, leiautes, onde):
    # A version without the record or the field simply does not run the rule (fields are
    # added over the years: C190 COD_OBS from 003); a name that no version has is a typo.
    if not any(campo in leiautes.nomes(registro, v).values()
               for v in range(versoes[0], versoes[1] + 1)):
        erro(f"{onde}: nenhum leiaute de {versoes[0]:03d} a {versoes[1]:03d} tem o campo "
             f"{registro} {campo}")


def le_termos(texto, registro, versoes, leiautes, onde):
    if texto == "-":
        return
    for termo in texto.split(";"):
        termo = termo.strip()
        if termo in ("com_filhos",):
            continue
        m = re.fullmatch(r"(!?)([a-z]+)\((.+)\)", termo)
        if m:
            if m.group(2) not in FUNCOES:
                erro(f"{onde}: função desconhecida em {termo!r}")
            le_ref(m.group(3), registro, versoes, leiautes, onde)
            continue
        for op in OPERADORES:
            if f" {op} " in termo:
                esq, dir_ = termo.split(f" {op} ", 1)
                le_ref(esq, registro, versoes, leiautes, onde)
                dir_ = dir_.strip()
                if dir_ != "vazio" and not (dir_.startswith("{") and dir_.endswith("}")):
                    le_ref(dir_, registro, versoes, leiautes, onde)
                break
        else:
            erro(f"{onde}: termo sem operador: {termo!r}")


def confere_regra(r, leiautes):
    onde = f"regra {r['id']}"
    tipo, reg, rel, cond = r["tipo"], r["registro"], r["relacao"], r["condicao"]
    if tipo not in TIPOS:
        erro(f"{onde}: tipo {tipo!r}")
    if r["severidade"] not in ("erro", "aviso"):
        erro(f"{onde}: severidade {r['severidade']!r}")
    versoes = faixa(r["versoes"], leiautes)
    if tipo == "especial":
        if rel not in ESPECIAIS:
            erro(f"{onde}: regra especial desconhecida {rel!r}")
        if reg != "-" and r["campo"] != "-":
            confere_campo(reg, r["campo"], versoes, leiautes, onde)
        return
    if tipo == "obrigatorio":
        confere_campo(reg, "REG", versoes, leiautes, onde)
        return
    confere_campo(reg, r["campo"], versoes, leiautes, onde)
    le_termos(cond, reg, versoes, leiautes, onde)
    if tipo == "se":
        le_termos(rel, reg, versoes, leiautes, onde)
    elif tipo == "existe":
        m = re.fullmatch(r"(\S+) em ([0-9A-Z]{4})\.(\S+)", rel)
        if not m:
            erro(f"{onde}: relação 'existe' inválida {rel!r}")
        le_ref(m.group(1), reg, versoes, leiautes, onde)
        confere_campo(m.group(2), m.group(3), versoes, leiautes, onde)
    elif tipo == "unico":
        m = re.fullmatch(r"(\S+) @(\S+)", rel)
        if not m:
            erro(f"{onde}: relação 'unico' inválida {rel!r}")
        for ref in m.group(1).split(","):
            le_ref(ref, reg, versoes, leiautes, onde)
        if m.group(2) != "arquivo" and m.group(2) not in leiautes.ancestrais(reg):
            erro(f"{onde}: escopo {m.group(2)} não é ancestral de {reg}")
    elif tipo == "soma":
        m = re.fullmatch(r"(\S+) = ([0-9A-Z]{4})(?:\.(\S+))?(?: \| (.+))?", rel)
        if not m:
            erro(f"{onde}: relação 'soma' inválida {rel!r}")
        filho = m.group(2)
        if reg not in leiautes.ancestrais(filho):
            erro(f"{onde}: {filho} não descende de {reg}")
        campos_pai = m.group(1).replace("+", ",").split(",")
        for c in campos_pai:
            confere_campo(reg, c, versoes, leiautes, onde)
        campos_filho = [m.group(3)] if m.group(3) else campos_pai
        for c in campos_filho:
            confere_campo(filho, c, versoes, leiautes, onde)
        if m.group(4):
            le_termos(m.group(4), filho, versoes, leiautes, onde)
    for ref in re.findall(r"\{([^}]+)\}", r["mensagem"]):
        if ref not in ("primeira", "primeiro"):
            le_ref(ref, reg, versoes, leiautes, onde)


def le_regras(leiautes):
    regras = le_tsv(os.path.join(DADOS, "regras_sped_fiscal.tsv"))
    catalogo = le_tsv(os.path.join(DADOS, "regras_conteudo.tsv"))
    ids = {r["id"] for r in regras}
    for c in catalogo:
        if c["id"] not in ids:
            erro(f"a regra {c['id']} do catálogo não tem linha em regras_sped_fiscal.tsv")
        gravidade = "aviso" if c["severidade"] == "advertência" else "erro"
        if not any(r["id"] == c["id"] and r["severidade"] == gravidade for r in regras):
            erro(f"a regra {c['id']} é {c['severidade']} no catálogo")
    for r in regras:
        confere_regra(r, leiautes)
    return regras


def le_valores(leiautes):
    """(code, pos, name, values, first, last) of every coded field with a list."""
    linhas = []
    for l in le_tsv(os.path.join(DADOS, "sped_fiscal_valores.tsv")):
        if "list printed for one case only" in l["note"]:
            continue  # other values are valid in a case the list does not cover
        linhas.append((l["code"], int(l["pos"]), l["name"], l["values"],
                       int(l["cod_ver_from"]), int(l["cod_ver_to"])))
    # The tables of the guides' last chapter, for the fields that name them, only where printed.
    tabelas = {"CST": "4.3.1", "4.1.1": "4.1.1"}
    sem_lista = le_tsv(os.path.join(DADOS, "sped_fiscal_valores_sem_lista.tsv"))
    for t in le_tsv(os.path.join(DADOS, "sped_fiscal_tabelas_cap4.tsv")):
        if t["table"] not in tabelas:
            continue
        de, ate = int(t["cod_ver_from"]), int(t["cod_ver_to"])
        for c in sem_lista:
            if f"Tabela {tabelas[t['table']]}" not in c["refers_to"]:
                continue
            a, b = max(de, int(c["cod_ver_from"])), min(ate, int(c["cod_ver_to"]))
            if a <= b:
                linhas.append((c["code"], int(c["pos"]), c["name"], t["values"], a, b))
    for code, pos, name, _, de, ate in linhas:
        for v in range(de, ate + 1):
            if leiautes.nomes(code, v).get(pos) != name:
                erro(f"valores: {code} campo {pos} não é {name} no leiaute {v:03d}")
    return sorted(linhas, key=lambda l: (l[0], l[1], l[4]))


def le_versoes():
    saida = []
    for l in le_tsv(os.path.join(DADOS, "versoes_sped_fiscal.tsv")):
        ini, fim = l["dt_ini"], l["dt_fin"]
        saida.append((int(l["cod_ver"]), int(ini[4:] + ini[2:4] + ini[:2]),
                      int(fim[4:] + fim[2:4] + fim[:2])))
    return saida


def gera(regras, valores, versoes, leiautes):
    saida = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        "// Generated by scripts/gera_regras_sped.py from src/verificacao/dados/*.tsv; do not edit",
        "// by hand.",
        "",
        "// The rules: id, severity, kind, record, field, relation, condition, first and last",
        "// layout version, message.",
        "constexpr RegraTabela kRegras[] = {",
    ]
    for r in regras:
        de, ate = faixa(r["versoes"], leiautes)
        gravidade = "Gravidade::Aviso" if r["severidade"] == "aviso" else "Gravidade::Erro"
        campos = [literal_cpp(r["id"]), gravidade, literal_cpp(r["tipo"]),
                  literal_cpp("" if r["registro"] == "-" else r["registro"]),
                  literal_cpp("" if r["campo"] == "-" else r["campo"]),
                  literal_cpp(r["relacao"]),
                  literal_cpp("" if r["condicao"] == "-" else r["condicao"]), str(de), str(ate),
                  literal_cpp(r["mensagem"])]
        saida.append("    {" + ", ".join(campos) + "},")
    saida += ["};", "", "// Valid values: record, field number, first and last version, values.",
              "constexpr ValoresTabela kValores[] = {"]
    for code, pos, _, vals, de, ate in valores:
        saida.append(f"    {{{literal_cpp(code)}, {pos}, {de}, {ate}, {literal_cpp(vals)}}},")
    saida += ["};", "", "// Layout versions and their periods (aaaammdd).",
              "constexpr VersaoPeriodo kVersoes[] = {"]
    for v, ini, fim in versoes:
        saida.append(f"    {{{v}, {ini}, {fim}}},")
    saida.append("};")
    with open(SAIDA, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(saida) + "\n")


def main():
    leiautes = Leiautes()
    regras = le_regras(leiautes)
    valores = le_valores(leiautes)
    gera(regras, valores, le_versoes(), leiautes)
    print(f"{len(regras)} linhas de regras, {len(valores)} listas de valores -> {SAIDA}")


if __name__ == "__main__":
    main()

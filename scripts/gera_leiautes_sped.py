#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generates the built-in layouts of every layout version of the SPED files the program knows
(EFD ICMS/IPI, EFD Contribuições, ECD) from the tables in src/layouts/dados/:

- per type, src/layouts/leiautes_<tipo>_tabela.inc (EFD ICMS/IPI: leiautes_sped_tabela.inc):
  every field row once, with the version range in which it holds (a record version lists the
  rows of its fields), the record order of each version, the blocks in file order and the
  record hierarchy;
- publicacao/tabulon/: the layout list and the shipped "Sped Fiscal" layout files
  (Windows-1252, CR LF) of the newest EFD ICMS/IPI version, which the build also places next to
  the program.

Each type's data: <prefixo>_leiautes.tsv (R and F rows with cod_ver_from/cod_ver_to),
<prefixo>_hierarquia.tsv, and optionally <prefixo>_tipos_anteriores.tsv (the type, size and
decimals that an older base guide printed for some versions) and <prefixo>_campos_condicionais.tsv
(fields that a record carries only under a condition). A new layout version is a change of these
files. Run it from the repository root after changing a data file; commit what it writes.
"""
import csv
import os
import sys

from literal_cpp import literal_cpp

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DADOS = os.path.join(RAIZ, "src", "layouts", "dados")
PUBLICACAO = os.path.join(RAIZ, "publicacao", "tabulon")
LAYOUTS = os.path.join(PUBLICACAO, "downloads", "layouts")
CHAVE = "sped_fiscal"

# The types: C++ enumerator, data prefix, generated table, whether the older guides' types apply.
# (EFD ICMS/IPI keeps the types of its table for every version, as it always did.)
TIPOS = [
    {"tipo": "TipoSped::Fiscal", "prefixo": "sped_fiscal", "tabela": "leiautes_sped_tabela.inc",
     "tipos_anteriores": False},
    {"tipo": "TipoSped::Contribuicoes", "prefixo": "efd_contribuicoes",
     "tabela": "leiautes_contribuicoes_tabela.inc", "tipos_anteriores": True},
    {"tipo": "TipoSped::Ecd", "prefixo": "ecd", "tabela": "leiautes_ecd_tabela.inc",
     "tipos_anteriores": True},
]

CONDICOES = {"campo adicional": "CondicaoCampo::MoedaFuncional", "repetido": "CondicaoCampo::Repetido"}


def le_tsv(caminho):
    with open(caminho, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def versao(texto):
    """A version as the tables write it, as a number: '006' -> 6, '9.00' -> 9."""
    texto = texto.strip()
    if "." in texto:
        inteira, decimais = texto.split(".", 1)
        if decimais.strip("0"):
            sys.exit(f"versão com decimais: {texto}")
        texto = inteira
    if not texto.isdigit():
        sys.exit(f"versão ilegível: {texto!r}")
    return int(texto)


def le_leiautes(caminho):
    linhas = le_tsv(caminho)
    registros = []  # R rows
    campos = []  # F rows
    for l in linhas:
        l["de"], l["ate"] = versao(l["cod_ver_from"]), versao(l["cod_ver_to"])
        if l["de"] > l["ate"]:
            sys.exit(f"faixa invertida: {l}")
        if l["kind"] == "R":
            registros.append(l)
        elif l["kind"] == "F":
            campos.append(l)
        else:
            sys.exit(f"tipo de linha desconhecido: {l['kind']}")
    versoes = sorted({l["de"] for l in linhas} | {l["ate"] for l in linhas})
    return versoes[0], versoes[-1], registros, campos


def aplica_tipos_anteriores(campos, caminho):
    """Splits the field rows whose type, size or decimals differ in some versions (as the older
    base guide of those versions printed them) so that each version gets its own."""
    if not os.path.exists(caminho):
        return campos
    diferentes = {}  # (code, pos, version) -> (type, size, dec)
    for l in le_tsv(caminho):
        diferentes[(l["code"], int(l["pos"]), versao(l["cod_ver"]))] = (l["type"], l["size"], l["dec"])
    saida = []
    usados = set()
    for f in campos:
        trechos = []  # [de, ate, (type, size, dec)]
        for v in range(f["de"], f["ate"] + 1):
            chave = (f["code"], int(f["pos"]), v)
            tipos = diferentes.get(chave, (f["type"], f["size"], f["dec"]))
            if chave in diferentes:
                usados.add(chave)
            if trechos and trechos[-1][2] == tipos and trechos[-1][1] == v - 1:
                trechos[-1][1] = v
            else:
                trechos.append([v, v, tipos])
        for de, ate, (tipo, tam, dec) in trechos:
            g = dict(f)
            g["de"], g["ate"], g["type"], g["size"], g["dec"] = de, ate, tipo, tam, dec
            saida.append(g)
    if usados != set(diferentes):
        sys.exit(f"tipos anteriores sem campo na tabela: {sorted(set(diferentes) - usados)}")
    return saida


def le_condicoes(caminho):
    """(code, pos) -> C++ condition of the fields that a record carries only under a condition."""
    if not os.path.exists(caminho):
        return {}
    condicoes = {}
    for l in le_tsv(caminho):
        achada = [c for texto, c in CONDICOES.items() if l["condition"].startswith(texto)]
        if len(achada) != 1:
            sys.exit(f"condição desconhecida: {l}")
        condicoes[(l["code"], int(l["pos"]))] = achada[0]
    return condicoes


def versao_do_registro(codigo, v, registros, campos_por_codigo):
    """(R row, [F rows in field order]) of `codigo` in version v, or None."""
    rs = [r for r in registros if r["code"] == codigo and r["de"] <= v <= r["ate"]]
    if not rs:
        return None
    if len(rs) > 1:
        sys.exit(f"{codigo} tem {len(rs)} linhas R na versão {v}")
    fs = sorted((f for f in campos_por_codigo.get(codigo, []) if f["de"] <= v <= f["ate"]),
                key=lambda f: int(f["pos"]))
    if [int(f["pos"]) for f in fs] != list(range(1, len(fs) + 1)):
        sys.exit(f"campos de {codigo} na versão {v} não são contíguos")
    return rs[0], fs


def monta_variantes(primeira, ultima, registros, campos):
    """Record versions: for each code, the stretches of versions in which its title and fields
    stay the same. Sorted by code, then by first version."""
    campos_por_codigo = {}
    for f in campos:
        campos_por_codigo.setdefault(f["code"], []).append(f)
    codigos = sorted({r["code"] for r in registros})
    variantes = []
    ordem = {v: [] for v in range(primeira, ultima + 1)}  # version -> [(pos, variant index)]
    for codigo in codigos:
        atual = None
        for v in range(primeira, ultima + 1):
            achado = versao_do_registro(codigo, v, registros, campos_por_codigo)
            if achado is None:
                atual = None
                continue
            r, fs = achado
            chave = (r["description"], tuple(f["indice"] for f in fs))
            if atual is None or atual["chave"] != chave:
                atual = {"codigo": codigo, "descricao": r["description"], "de": v, "ate": v,
                         "chave": chave, "campos": [f["indice"] for f in fs]}
                variantes.append(atual)
            else:
                atual["ate"] = v
            ordem[v].append((int(r["pos"]), len(variantes) - 1))
    for v, lista in ordem.items():
        posicoes = sorted(p for p, _ in lista)
        if posicoes != list(range(1, len(posicoes) + 1)):
            sys.exit(f"ordem dos registros da versão {v} não é 1..n")
    return variantes, {v: [i for _, i in sorted(lista)] for v, lista in ordem.items()}


def ordem_dos_blocos(primeira, ultima, variantes, ordem):
    """The blocks (first letter of the record codes) of every version in one file order; each
    version's blocks must come in that order."""
    por_versao = []
    for v in range(primeira, ultima + 1):
        blocos = []
        for i in ordem[v]:
            letra = variantes[i]["codigo"][0]
            if not blocos or blocos[-1] != letra:
                if letra in blocos:
                    sys.exit(f"bloco {letra} em dois trechos da versão {v}")
                blocos.append(letra)
        por_versao.append(blocos)
    todos = []
    for blocos in reversed(por_versao):  # the newest order first, older blocks fitted in
        for k, letra in enumerate(blocos):
            if letra not in todos:
                anterior = blocos[k - 1] if k > 0 else None
                todos.insert(todos.index(anterior) + 1 if anterior else 0, letra)
    for blocos in por_versao:
        if [b for b in todos if b in blocos] != blocos:
            sys.exit(f"ordem dos blocos diverge entre versões: {blocos} e {todos}")
    return "".join(todos)


def tamanho(texto):
    """(size, exact) from the guide's Tam: '004' -> (4, False), '003*' -> (3, True), '-' -> (0, False)."""
    texto = texto.strip()
    exato = texto.endswith("*")
    numero = texto.rstrip("*")
    return (int(numero), exato) if numero.isdigit() else (0, False)


def decimais(texto):
    texto = texto.strip()
    return int(texto) if texto.isdigit() else 0


def gera_tabela(t, primeira, ultima, campos, variantes, ordem, hierarquia, blocos, condicoes):
    prefixo = t["prefixo"]
    linhas = [
        "// SPDX-License-Identifier: GPL-3.0-or-later",
        f"// Generated by scripts/gera_leiautes_sped.py from src/layouts/dados/{prefixo}_leiautes.tsv",
        f"// and src/layouts/dados/{prefixo}_hierarquia.tsv; do not edit by hand.",
        "",
        f"constexpr int kPrimeiraVersao = {primeira};",
        f"constexpr int kUltimaVersao = {ultima};",
        f"// The blocks in file order.",
        f"constexpr std::string_view kBlocos = {literal_cpp(blocos)};",
        "",
        "// Every field row once: name, description, type, size, decimals, exact size, the versions",
        "// (and, for a field not always present, its condition).",
        "constexpr CampoSped kCampos[] = {",
    ]
    for f in campos:
        t_, exato = tamanho(f["size"])
        tipo = f["type"] or "C"
        condicao = condicoes.get((f["code"], int(f["pos"])))
        linhas.append(f"    {{{literal_cpp(f['name'])}, {literal_cpp(f['description'])}, '{tipo}', {t_}, "
                      f"{decimais(f['dec'])}, {'true' if exato else 'false'}, {f['de']}, {f['ate']}"
                      + (f", {condicao}" if condicao else "") + "},")
    linhas += ["};", "",
               "// The fields of each record version, as indices into kCampos.",
               "constexpr std::uint16_t kCamposDasVersoes[] = {"]
    inicio = 0
    for var in variantes:
        var["inicio"] = inicio
        inicio += len(var["campos"])
        linhas.append("    " + ", ".join(str(i) for i in var["campos"]) + f",  // {var['codigo']}")
    linhas += ["};", "",
               "// Record versions, by code and first version: code, title, versions, fields, type.",
               "constexpr RegistroSped kRegistros[] = {"]
    for var in variantes:
        linhas.append(f"    {{{literal_cpp(var['codigo'])}, {literal_cpp(var['descricao'])}, {var['de']}, "
                      f"{var['ate']}, {var['inicio']}, {len(var['campos'])}, {t['tipo']}}},")
    linhas += ["};", "",
               "// The records of each version in file order (indices into kRegistros); kInicioOrdem[v -",
               "// kPrimeiraVersao] is where version v starts, the next entry where it ends.",
               "constexpr std::uint16_t kOrdem[] = {"]
    inicios = []
    total = 0
    for v in range(primeira, ultima + 1):
        inicios.append(total)
        total += len(ordem[v])
        linhas.append(f"    // {v:03d}")
        for i in range(0, len(ordem[v]), 16):
            linhas.append("    " + ", ".join(str(x) for x in ordem[v][i:i + 16]) + ",")
    inicios.append(total)
    linhas += ["};", "constexpr std::uint16_t kInicioOrdem[] = {" + ", ".join(map(str, inicios)) + "};", "",
               "// Hierarchy of every record code, sorted by code: level, occurrence, parent.",
               "constexpr HierarquiaSped kHierarquia[] = {"]
    for h in sorted(hierarquia, key=lambda h: h["code"]):
        linhas.append(f"    {{{literal_cpp(h['code'])}, {int(h['nivel'])}, {literal_cpp(h['ocorrencia'])}, "
                      f"{literal_cpp(h['pai'])}}},")
    linhas.append("};")
    with open(os.path.join(RAIZ, "src", "layouts", t["tabela"]), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(linhas) + "\n")


def texto_arquivo(texto):
    """A text as a layout file can hold it: no ';' (the separator) and no straight double quote
    (the loader drops the first one of a description)."""
    return texto.replace(";", ",").replace('"', "")


def grava_cp1252(caminho, linhas):
    os.makedirs(os.path.dirname(caminho), exist_ok=True)
    with open(caminho, "wb") as f:
        f.write("".join(l + "\r\n" for l in linhas).encode("cp1252"))


def gera_arquivos_layout(ultima, campos, variantes, ordem):
    grava_cp1252(os.path.join(PUBLICACAO, "arquivos_texto", "layouts_disponiveis.txt"),
                 [f"{CHAVE};|;1;1;1"])
    registros = [variantes[i] for i in ordem[ultima]]
    grava_cp1252(os.path.join(LAYOUTS, f"orvane_layout_-_{CHAVE}_registros.csv"),
                 [f"{r['codigo']};{texto_arquivo(r['descricao'])}" for r in registros])
    linhas = []
    for r in registros:
        for n, i in enumerate(r["campos"], start=1):
            c = campos[i]
            linhas.append(f"{r['codigo']};{n:02d};{texto_arquivo(c['name'])};"
                          f"{texto_arquivo(c['description'])};{c['type'] or 'C'};"
                          f"{texto_arquivo(c['size']) or '-'}")
    grava_cp1252(os.path.join(LAYOUTS, f"orvane_layout_-_{CHAVE}_campos.csv"), linhas)
    return len(registros), len(linhas)


def gera_tipo(t):
    base = os.path.join(DADOS, t["prefixo"])
    primeira, ultima, registros, campos = le_leiautes(base + "_leiautes.tsv")
    if t["tipos_anteriores"]:
        campos = aplica_tipos_anteriores(campos, base + "_tipos_anteriores.tsv")
    for i, f in enumerate(campos):
        f["indice"] = i
    condicoes = le_condicoes(base + "_campos_condicionais.tsv")
    hierarquia = le_tsv(base + "_hierarquia.tsv")
    codigos_hierarquia = {h["code"] for h in hierarquia}
    faltam = {r["code"] for r in registros} - codigos_hierarquia
    if faltam:
        sys.exit(f"registros sem hierarquia: {sorted(faltam)}")
    for h in hierarquia:
        if h["pai"] and h["pai"] not in codigos_hierarquia:
            sys.exit(f"pai desconhecido: {h}")
    sem_campo = {c for c in condicoes if not any(f["code"] == c[0] and int(f["pos"]) == c[1] for f in campos)}
    if sem_campo:
        sys.exit(f"campos condicionais fora da tabela: {sorted(sem_campo)}")
    variantes, ordem = monta_variantes(primeira, ultima, registros, campos)
    if len(campos) >= 65536 or sum(len(v["campos"]) for v in variantes) >= 65536:
        sys.exit("tabela grande demais para índices de 16 bits")
    blocos = ordem_dos_blocos(primeira, ultima, variantes, ordem)
    gera_tabela(t, primeira, ultima, campos, variantes, ordem, hierarquia, blocos, condicoes)
    print(f"{t['prefixo']}: {len(variantes)} versões de registro, {len(campos)} linhas de campo, "
          f"blocos {blocos}")
    return ultima, campos, variantes, ordem


def main():
    for t in TIPOS:
        ultima, campos, variantes, ordem = gera_tipo(t)
        if t["prefixo"] == "sped_fiscal":
            n_registros, n_campos = gera_arquivos_layout(ultima, campos, variantes, ordem)
            print(f"arquivos de layout {ultima:03d}: {n_registros} registros, {n_campos} campos")


if __name__ == "__main__":
    main()

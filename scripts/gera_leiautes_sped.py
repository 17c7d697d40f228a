#!/usr/bin/env python3
"""Generates the SPED Fiscal layouts of every layout version (COD_VER) from
src/layouts/dados/sped_fiscal_leiautes.tsv and src/layouts/dados/sped_fiscal_hierarquia.tsv:

- src/layouts/leiautes_sped_tabela.inc: the table of all versions that the program carries
  (each field row once, with the COD_VER range in which it holds; a record version lists the
  rows of its fields), the record order of each version and the record hierarchy;
- publicacao/tabulon/: the layout list and the shipped "Sped Fiscal" layout files (Windows-1252, CR LF), of the newest version, which the build also
  places next to the program.

Run it from the repository root after changing a data file; commit what it writes.
"""
import csv
import os
import sys

RAIZ = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DADOS = os.path.join(RAIZ, "src", "layouts", "dados")
LEIAUTES = os.path.join(DADOS, "sped_fiscal_leiautes.tsv")
HIERARQUIA = os.path.join(DADOS, "sped_fiscal_hierarquia.tsv")
TABELA = os.path.join(RAIZ, "src", "layouts", "leiautes_sped_tabela.inc")
PUBLICACAO = os.path.join(RAIZ, "publicacao", "tabulon")
LAYOUTS = os.path.join(PUBLICACAO, "downloads", "layouts")
CHAVE = "sped_fiscal"


def le_tsv(caminho):
    with open(caminho, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def le_leiautes():
    linhas = le_tsv(LEIAUTES)
    versoes = sorted({int(l["cod_ver_from"]) for l in linhas} | {int(l["cod_ver_to"]) for l in linhas})
    primeira, ultima = versoes[0], versoes[-1]
    registros = []  # R rows
    campos = []  # F rows
    for l in linhas:
        l["de"], l["ate"] = int(l["cod_ver_from"]), int(l["cod_ver_to"])
        if l["de"] > l["ate"]:
            sys.exit(f"faixa invertida: {l}")
        if l["kind"] == "R":
            registros.append(l)
        elif l["kind"] == "F":
            l["indice"] = len(campos)
            campos.append(l)
        else:
            sys.exit(f"tipo de linha desconhecido: {l['kind']}")
    return primeira, ultima, registros, campos


def versao_do_registro(codigo, v, registros, campos_por_codigo):
    """(R row, [F rows in field order]) of `codigo` in version v, or None."""
    rs = [r for r in registros if r["code"] == codigo and r["de"] <= v <= r["ate"]]
    if not rs:
        return None
    if len(rs) > 1:
        sys.exit(f"{codigo} tem {len(rs)} linhas R na versão {v:03d}")
    fs = sorted((f for f in campos_por_codigo[codigo] if f["de"] <= v <= f["ate"]),
                key=lambda f: int(f["pos"]))
    if [int(f["pos"]) for f in fs] != list(range(1, len(fs) + 1)):
        sys.exit(f"campos de {codigo} na versão {v:03d} não são contíguos")
    return rs[0], fs


def monta_variantes(primeira, ultima, registros, campos):
    """Record versions: for each code, the stretches of COD_VERs in which its title and fields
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
            sys.exit(f"ordem dos registros da versão {v:03d} não é 1..n")
    return variantes, {v: [i for _, i in sorted(lista)] for v, lista in ordem.items()}


def literal_cpp(texto):
    """A C++ string literal holding the UTF-8 bytes of `texto`; invisible characters escaped."""
    saida = []
    for c in texto:
        if c in '"\\':
            saida.append("\\" + c)
        elif c == "\u00a0":
            saida.append("\\u00A0")
        elif ord(c) < 32:
            sys.exit(f"caractere de controle no texto: {texto!r}")
        else:
            saida.append(c)
    return '"' + "".join(saida) + '"'


def tamanho(texto):
    """(size, exact) from the guide's Tam: '004' -> (4, False), '003*' -> (3, True), '-' -> (0, False)."""
    texto = texto.strip()
    exato = texto.endswith("*")
    numero = texto.rstrip("*")
    return (int(numero), exato) if numero.isdigit() else (0, False)


def decimais(texto):
    texto = texto.strip()
    return int(texto) if texto.isdigit() else 0


def gera_tabela(primeira, ultima, campos, variantes, ordem, hierarquia):
    linhas = [
        "// Generated by scripts/gera_leiautes_sped.py from src/layouts/dados/sped_fiscal_leiautes.tsv",
        "// and src/layouts/dados/sped_fiscal_hierarquia.tsv; do not edit by hand.",
        "",
        f"constexpr int kPrimeiraVersao = {primeira};",
        f"constexpr int kUltimaVersao = {ultima};",
        "",
        "// Every field row once: name, description, type, size, decimals, exact size, the COD_VERs.",
        "constexpr CampoSped kCampos[] = {",
    ]
    for f in campos:
        t, exato = tamanho(f["size"])
        tipo = f["type"] or "C"
        linhas.append(f"    {{{literal_cpp(f['name'])}, {literal_cpp(f['description'])}, '{tipo}', {t}, "
                      f"{decimais(f['dec'])}, {'true' if exato else 'false'}, {f['de']}, {f['ate']}}},")
    linhas += ["};", "",
               "// The fields of each record version, as indices into kCampos.",
               "constexpr std::uint16_t kCamposDasVersoes[] = {"]
    inicio = 0
    for var in variantes:
        var["inicio"] = inicio
        inicio += len(var["campos"])
        linhas.append("    " + ", ".join(str(i) for i in var["campos"]) + f",  // {var['codigo']}")
    linhas += ["};", "",
               "// Record versions, by code and first COD_VER: code, title, COD_VERs, fields.",
               "constexpr RegistroSped kRegistros[] = {"]
    for var in variantes:
        linhas.append(f"    {{{literal_cpp(var['codigo'])}, {literal_cpp(var['descricao'])}, {var['de']}, "
                      f"{var['ate']}, {var['inicio']}, {len(var['campos'])}}},")
    linhas += ["};", "",
               "// The records of each COD_VER in file order (indices into kRegistros); kInicioOrdem[v -",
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
    with open(TABELA, "w", encoding="utf-8", newline="\n") as f:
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


def main():
    primeira, ultima, registros, campos = le_leiautes()
    hierarquia = le_tsv(HIERARQUIA)
    codigos_hierarquia = {h["code"] for h in hierarquia}
    faltam = {r["code"] for r in registros} - codigos_hierarquia
    if faltam:
        sys.exit(f"registros sem hierarquia: {sorted(faltam)}")
    for h in hierarquia:
        if h["pai"] and h["pai"] not in codigos_hierarquia:
            sys.exit(f"pai desconhecido: {h}")
    variantes, ordem = monta_variantes(primeira, ultima, registros, campos)
    if len(campos) >= 65536 or sum(len(v["campos"]) for v in variantes) >= 65536:
        sys.exit("tabela grande demais para índices de 16 bits")
    gera_tabela(primeira, ultima, campos, variantes, ordem, hierarquia)
    n_registros, n_campos = gera_arquivos_layout(ultima, campos, variantes, ordem)
    print(f"{len(variantes)} versões de registro, {len(campos)} linhas de campo; "
          f"layout {ultima:03d}: {n_registros} registros, {n_campos} campos")


if __name__ == "__main__":
    main()

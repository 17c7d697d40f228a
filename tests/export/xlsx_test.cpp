// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook export, read back from the written .xlsx files.
#include "export/apoio_exportacao.h"
#include "export/le_planilha.h"
#include "export/xlsx.h"

#include <cstdio>
#include <map>
#include <tuple>

namespace tabulon {
namespace {

using teste::LePastaDeTrabalho;
using teste::PlanilhaLida;

// Latin-1 bytes, as SPED files are: a code with a leading zero, a 44-digit key, a CNPJ, dates
// valid and not, values with decimals and not parsing, ";" and quotes, an escape look-alike.
const std::string kSped =
    "|0000|017|0|01012024|31012024|EMPRESA A\xC7\xDA"
    "CAR LTDA|12345678000195||SP|\r\n"
    "|0150|00123|KM: 167; LOTE: \"05\"|1058|_x0041_|\r\n"
    "|C100|0|1|00123|55|00|1|000123|35240112345678000195550010000001231000001234|31012024|"
    "31022024|1234,56|0123,5|\r\n"
    "|C100|1|0|PART2|55|00|1|124|35240112345678000195550010000001241000001235|29022024|"
    "01012024|-7,5|12|\r\n";

// A layout for the fixture's records, kinds as the guide gives them.
class LayoutDeTeste : public DescricaoColunas {
public:
    // Looks up the record code, then takes field `campo` at index campo-1, because field 1 is REG.
    // For example, field 12 of C100 gives VL_DOC, kind N, decimals 02. Unknown codes and fields
    // below 1 or past the list give nullopt, which leaves those columns outside the layout.
    std::optional<ColunaPlanilha> Coluna(std::string_view codigo, int campo) const override {
        // The table is built on the first call and shared by every later call.
        static const std::map<std::string,
                              std::vector<std::tuple<const char*, const char*, const char*>>>
            kCampos = {
                {"0000",
                 {{"REG", "C", "-"},
                  {"COD_VER", "N", "-"},
                  {"COD_FIN", "N", "-"},
                  {"DT_INI", "N", "-"},
                  {"DT_FIN", "N", "-"},
                  {"NOME", "C", "-"},
                  {"CNPJ", "N", "-"}}},
                {"0150", {{"REG", "C", "-"}, {"COD_PART", "C", "-"}, {"NOME", "C", "-"}}},
                {"C100",
                 {{"REG", "C", "-"},
                  {"IND_OPER", "C", "-"},
                  {"IND_EMIT", "C", "-"},
                  {"COD_PART", "C", "-"},
                  {"COD_MOD", "C", "-"},
                  {"COD_SIT", "N", "-"},
                  {"SER", "C", "-"},
                  {"NUM_DOC", "N", "-"},
                  {"CHV_NFE", "N", "-"},
                  {"DT_DOC", "N", "-"},
                  {"DT_E_S", "N", "-"},
                  {"VL_DOC", "N", "02"},
                  {"VL_DESC", "N", "02"}}},
            };
        const auto r = kCampos.find(std::string(codigo));
        if (r == kCampos.end() || campo < 1 || static_cast<std::size_t>(campo) > r->second.size()) {
            return std::nullopt;
        }
        const auto& [nome, tipo, decimais] = r->second[static_cast<std::size_t>(campo - 1)];
        return ColunaDoCampo(nome, tipo, decimais);
    }
};

// Fixture holding a shared observer that overrides nothing, plus the test layout. Tests hand the
// layout to OpcoesPlanilha::colunas when they want typed columns.
class ExportacaoXlsx : public teste::PastaDeExportacao {
protected:
    std::vector<AbaParaExportar> Todas(const AbasRegistro& abas) {
        std::vector<AbaParaExportar> todas;
        // The loop stops at the first hidden tab instead of skipping it, so tabs after a hidden
        // one are left out too.
        for (int i = 0; i < abas.Quantidade() && abas.Aba(i).visivel; ++i) {
            todas.push_back({&abas.Grade(i), abas.Aba(i).legenda});
        }
        return todas;
    }
    ObservadorExportacao observador;
    LayoutDeTeste layout;
};

// Exports every tab into one workbook with the layout and reads it back, expecting one sheet per
// record code in file order, named by the code.
TEST_F(ExportacaoXlsx, UmLivroComOsTiposDoLayout) {
    const auto abas = Carrega(kSped);
    OpcoesPlanilha opcoes;
    opcoes.colunas = &layout;
    const auto r = ExportaXlsx(Todas(*abas), prefixo, true, quando, observador, opcoes);
    ASSERT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registros_20240131_1405.xlsx"});
    EXPECT_EQ(Arquivos(), r.arquivos); // no temporary file left beside it
    const std::vector<PlanilhaLida> livro = LePastaDeTrabalho(r.caminhoUnico);
    ASSERT_EQ(livro.size(), 3u);
    EXPECT_EQ(livro[0].nome, "0000");
    EXPECT_EQ(livro[1].nome, "0150");
    EXPECT_EQ(livro[2].nome, "C100");

    const PlanilhaLida& c100 = livro[2];
    const std::vector<std::string> cabecalho = {
        "#Reg.", "REG",     "IND_OPER", "IND_EMIT", "COD_PART", "COD_MOD", "COD_SIT",
        "SER",   "NUM_DOC", "CHV_NFE",  "DT_DOC",   "DT_E_S",   "VL_DOC",  "VL_DESC"};
    ASSERT_EQ(c100.celulas.at(0).size(), cabecalho.size()); // only the columns the lines use
    for (std::size_t c = 0; c < cabecalho.size(); ++c) {
        EXPECT_EQ(c100.Texto(0, static_cast<int>(c)), cabecalho[c]) << c;
    }
    EXPECT_TRUE(c100.cabecalhoCongelado);
    // Fourteen columns run from A to N, and the header plus the two C100 lines fill rows 1 to 3.
    EXPECT_EQ(c100.filtro, "A1:N3");
    ASSERT_EQ(c100.larguras.size(), cabecalho.size());
    // Index 9 is CHV_NFE, whose 44-digit keys set the width.
    EXPECT_GE(c100.larguras[9], 44.0); // the key column fits the key

    // Row 0 is the header, so row 1 is the first C100 line. Column 0 holds the line number and
    // column 1 REG, so field n of the layout lands in column n, for example VL_DOC (field 12) in
    // column 12.
    struct Esperado {
        int row, col;
        bool texto;
        std::string valor, formato;
    };
    const std::vector<Esperado> celulas = {
        {1, 0, false, "3", "0"},           // the line number in the file
        {1, 4, true, "00123", "General"},  // a code keeps its leading zeros
        {1, 6, true, "00", "General"},     // type N code
        {1, 8, true, "000123", "General"}, // document number
        {1, 9, true, "35240112345678000195550010000001231000001234", "General"},
        {1, 10, false, "45322", "dd/mm/yyyy"}, // 31/01/2024
        {1, 11, true, "31022024", "General"},  // no such day: stays text
        {1, 12, false, "1234.56", "#,##0.00"},
        {1, 13, true, "0123,5", "General"},    // not a number as written: stays text
        {2, 10, false, "45351", "dd/mm/yyyy"}, // 29/02/2024, a leap day
        {2, 12, false, "-7.5", "#,##0.00"},
        {2, 13, false, "12", "#,##0.00"},
    };
    for (const auto& e : celulas) {
        const teste::CelulaLida* c = c100.Celula(e.row, e.col);
        ASSERT_NE(c, nullptr) << e.row << "," << e.col;
        EXPECT_EQ(c->texto, e.texto) << e.row << "," << e.col;
        EXPECT_EQ(c->valor, e.valor) << e.row << "," << e.col;
        EXPECT_EQ(c->formato, e.formato) << e.row << "," << e.col;
    }

    // The 0000 line has nine fields. COD_VER 017 keeps its zero as text, field 8 is empty, and
    // field 9 lies past the seven-field layout.
    const PlanilhaLida& abertura = livro[0];
    EXPECT_EQ(abertura.Texto(0, 7), "CNPJ");
    EXPECT_EQ(abertura.Texto(0, 9), "9"); // beyond the layout: numbered
    EXPECT_EQ(abertura.Texto(1, 2), "017");
    EXPECT_EQ(abertura.Texto(1, 6), "EMPRESA AÇÚCAR LTDA"); // Latin-1 shown as UTF-8
    EXPECT_EQ(abertura.Texto(1, 7), "12345678000195");
    EXPECT_TRUE(abertura.Celula(1, 7)->texto);
    EXPECT_EQ(abertura.Celula(1, 8), nullptr); // an empty field is an empty cell
    // Column 3 shows ';' and quotes kept inside one cell, and column 5 an escape look-alike coming
    // back exactly as written.
    const PlanilhaLida& participante = livro[1];
    EXPECT_EQ(participante.Texto(1, 3), "KM: 167; LOTE: \"05\"");
    EXPECT_EQ(participante.Texto(1, 5), "_x0041_");
}

// With no layout and `false`, one file per record is written, named after the record. Headings are
// field numbers, and every field stays text, dates and amounts included.
TEST_F(ExportacaoXlsx, SemLayoutTudoTextoNumerado) {
    const auto abas = Carrega(kSped);
    const auto r =
        ExportaXlsx({{&abas->Grade(2), abas->Aba(2).legenda}}, prefixo, false, quando, observador);
    ASSERT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registro_C100.xlsx"});
    const auto livro = LePastaDeTrabalho(prefixo + r.arquivos[0]);
    ASSERT_EQ(livro.size(), 1u);
    EXPECT_EQ(livro[0].nome, "C100");
    EXPECT_EQ(livro[0].Texto(0, 1), "1");
    EXPECT_EQ(livro[0].Texto(0, 13), "13");
    for (const int col : {10, 12}) {
        EXPECT_TRUE(livro[0].Celula(1, col)->texto) << col;
    }
    EXPECT_EQ(livro[0].Texto(1, 12), "1234,56");
}

TEST_F(ExportacaoXlsx, RegistroLongoContinuaEmOutraPlanilha) {
    std::string sped = "|0000|017|\r\n";
    for (int i = 1; i <= 5; ++i) {
        sped += "|C170|" + std::to_string(i) + "|\r\n";
    }
    const auto abas = Carrega(sped);
    OpcoesPlanilha opcoes;
    opcoes.linhasPorPlanilha = 2;
    const auto r = ExportaXlsx(Todas(*abas), prefixo, true, quando, observador, opcoes);
    const auto livro = LePastaDeTrabalho(r.caminhoUnico);
    ASSERT_EQ(livro.size(), 4u);
    const std::vector<std::pair<std::string, std::vector<std::string>>> esperado = {
        {"C170", {"2", "3"}}, {"C170 (2)", {"4", "5"}}, {"C170 (3)", {"6"}}};
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        const PlanilhaLida& p = livro[i + 1];
        EXPECT_EQ(p.nome, esperado[i].first);
        EXPECT_EQ(p.Texto(0, 0), "#Reg.");
        ASSERT_EQ(p.Linhas(), static_cast<int>(esperado[i].second.size()) + 1) << p.nome;
        for (std::size_t l = 0; l < esperado[i].second.size(); ++l) {
            EXPECT_EQ(p.Texto(static_cast<int>(l) + 1, 0), esperado[i].second[l]) << p.nome;
        }
        EXPECT_TRUE(p.cabecalhoCongelado);
    }
}

TEST_F(ExportacaoXlsx, NomesDePlanilhaEDeArquivoNuncaSeRepetem) {
    // Characters a sheet name may not hold become '_', an empty name becomes Registro, and a
    // Latin-1 byte becomes UTF-8.
    EXPECT_EQ(NomePlanilha("A/B"), "A_B");
    EXPECT_EQ(NomePlanilha("[x]:*?\\"), "_x_____");
    EXPECT_EQ(NomePlanilha("'Q'"), "_Q_");
    EXPECT_EQ(NomePlanilha(""), "Registro");
    EXPECT_EQ(NomePlanilha("A\xC7"), "AÇ");
    // Names are cut so that name plus suffix fit in 31 characters: 27 X plus " (2)" makes 31.
    EXPECT_EQ(NomePlanilha(std::string(40, 'X'), " (2)"), std::string(27, 'X') + " (2)");
    // A long run of two-byte Ç is cut between characters, never inside one.
    EXPECT_EQ(NomePlanilha("ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ"),
              "ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ");

    // A grid of three columns and two rows: header A in column 1 and one line numbered 1. The
    // three tab names all clean to A_B or a_b.
    StringGrid g(3, 2);
    g.SetCells(1, 0, "A");
    g.SetCells(0, 1, "1");
    g.SetCells(1, 1, "x");
    const std::vector<AbaParaExportar> abas = {{&g, "A/B [1]"}, {&g, "A_B [1]"}, {&g, "a_b [1]"}};
    // An earlier export of the same minute is kept.
    GravaArquivoAtomico(prefixo + "orvane_export_registros_20240131_1405.xlsx", "anterior");
    // The name already taken this minute pushes the workbook to _2 instead of overwriting the
    // earlier file.
    const auto unico = ExportaXlsx(abas, prefixo, true, quando, observador);
    EXPECT_EQ(unico.arquivos,
              std::vector<std::string>{"orvane_export_registros_20240131_1405_2.xlsx"});
    EXPECT_EQ(LeArquivo(prefixo + "orvane_export_registros_20240131_1405.xlsx"), "anterior");
    const auto livro = LePastaDeTrabalho(unico.caminhoUnico);
    ASSERT_EQ(livro.size(), 3u);
    EXPECT_EQ(livro[0].nome, "A_B");
    EXPECT_EQ(livro[1].nome, "A_B_2");
    EXPECT_EQ(livro[2].nome, "a_b_3"); // sheet names differ beyond letter case

    // With one file per record the names also get numbered suffixes, but on case-sensitive file
    // systems a_b is still free.
    const auto porRegistro = ExportaXlsx(abas, prefixo, false, quando, observador);
#ifdef _WIN32
    // Windows file names ignore letter case: "a_b" is taken by "A_B".
    const std::string terceiro = "orvane_export_registro_a_b_3.xlsx";
#else
    const std::string terceiro = "orvane_export_registro_a_b.xlsx";
#endif
    EXPECT_EQ(porRegistro.arquivos,
              (std::vector<std::string>{"orvane_export_registro_A_B.xlsx",
                                        "orvane_export_registro_A_B_2.xlsx", terceiro}));
}

#ifndef _WIN32 // Python runs on the build machine only
// The workbook as a strict XML reader sees it (Python's zipfile and ElementTree): every part
// parses, the content list names the parts, the sheets' relations, filters and styles hold
// together, rows and cells come in order. Returns every text cell as "sheet!ref=hex of UTF-8",
// the spreadsheet's "_xHHHH_" escapes undone.
std::string LeComPython(const std::string& pasta, const std::string& arquivo) {
    // Writes the script into the export folder and runs it with python3. Stderr is merged into the
    // output so an assertion's traceback shows in the failure message, and pclose returns nonzero
    // when the script fails.
    const std::string script = pasta + "valida.py";
    GravaArquivoAtomico(script, R"py(import re, sys, zipfile
import xml.etree.ElementTree as ET
M = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
R = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
nomes = z.namelist()
assert nomes[0] == "[Content_Types].xml", nomes
partes = {n: ET.fromstring(z.read(n)) for n in nomes}
tipos = {o.get("PartName")[1:] for o in partes["[Content_Types].xml"] if o.tag.endswith("Override")}
assert tipos == {n for n in nomes if n.startswith("xl/") and not n.endswith(".rels")}, tipos
rels = {r.get("Id"): "xl/" + r.get("Target") for r in partes["xl/_rels/workbook.xml.rels"]}
assert set(rels.values()) <= set(nomes)
estilos = partes["xl/styles.xml"].find(M + "cellXfs")
assert int(estilos.get("count")) == len(estilos)
livro = partes["xl/workbook.xml"]
filtros = {int(d.get("localSheetId")): d.text for d in livro.iter(M + "definedName")
           if d.get("name") == "_xlnm._FilterDatabase"}
def posicao(ref):
    letras, linha = re.fullmatch(r"([A-Z]+)([0-9]+)", ref).groups()
    coluna = 0
    for l in letras:
        coluna = coluna * 26 + ord(l) - 64
    return int(linha), coluna
for i, s in enumerate(livro.iter(M + "sheet")):
    nome = s.get("name")
    folha = partes[rels[s.get(R + "id")]]
    faixa = folha.find(M + "autoFilter").get("ref")
    assert folha.find(M + "dimension").get("ref") == faixa
    alvo = "'" + nome.replace("'", "''") + "'!" + re.sub(r"([A-Z]+)([0-9]+)", r"$\1$\2", faixa)
    assert filtros[i] == alvo, (filtros[i], alvo)
    linhaAnterior = 0
    for linha in folha.iter(M + "row"):
        assert int(linha.get("r")) > linhaAnterior
        linhaAnterior = int(linha.get("r"))
        colunaAnterior = 0
        for c in linha:
            l, coluna = posicao(c.get("r"))
            assert l == linhaAnterior and coluna > colunaAnterior, c.get("r")
            colunaAnterior = coluna
            assert int(c.get("s", "0")) < len(estilos)
            t = c.find(M + "is/" + M + "t")
            if t is not None:
                texto = re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), t.text or "")
                print(nome + "!" + c.get("r") + "=" + texto.encode("utf-8", "surrogatepass").hex())
)py");
    std::FILE* saida = ::popen(("python3 '" + script + "' '" + arquivo + "' 2>&1").c_str(), "r");
    std::string texto;
    char buffer[4096];
    std::size_t n;
    // Reads the pipe to its end in chunks of up to 4096 bytes; fread returning 0 ends the loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, saida)) > 0) {
        texto.append(buffer, n);
    }
    EXPECT_EQ(::pclose(saida), 0) << texto;
    return texto;
}

// Writes two lowercase hex digits per byte, the same form as Python's bytes.hex(), so "#R" gives
// "2352". The third byte of `par` holds snprintf's terminator.
std::string Hexa(std::string_view bytes) {
    std::string hex;
    char par[3];
    for (const char c : bytes) {
        std::snprintf(par, sizeof par, "%02x", static_cast<unsigned char>(c));
        hex += par;
    }
    return hex;
}

// Exports the fixture's tabs plus a grid of awkward texts, then checks what a strict XML reader
// gets back from each.
TEST_F(ExportacaoXlsx, LeitorXmlEstritoLeOTextoExato) {
    // Text a cell holds byte for byte, whatever XML makes of it: entities, blanks at the ends,
    // escape look-alikes, controls, CR, characters XML 1.0 lacks; Windows-1252 and UTF-8.
    const std::vector<std::string> textos = {
        "a&b<c>d\"e'",
        "  dois brancos  ",
        "_x0041_ e _x005F_",
        std::string("nul\0|\x01|\x1F|cr\r|lf\n|tab\t|", 22),
        "\xEF\xBF\xBF \xE2\x82\xAC A\xC3\x87",
        "A\xC7\xDA\x80", // Windows-1252
    };
    // The NUL entry is built with its length, 22, because a bare char pointer would end at the
    // NUL. Row 0 holds the header with X under REG. Each later row gets its number, X as REG, and
    // its text in grid column 2, which becomes sheet column C after #Reg. and REG.
    StringGrid g(3, static_cast<int>(textos.size()) + 1);
    g.SetCells(1, 0, "X");
    for (std::size_t i = 0; i < textos.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        g.SetCells(0, row, std::to_string(row));
        g.SetCells(1, row, "X");
        g.SetCells(2, row, textos[i]);
    }
    const auto abas = Carrega(kSped);
    std::vector<AbaParaExportar> todas = Todas(*abas);
    // The apostrophe stays inside the sheet name, which the script expects quoted as 'It''s' in
    // the filter's defined name.
    todas.push_back({&g, "It's [6]"});
    OpcoesPlanilha opcoes;
    opcoes.colunas = &layout;
    opcoes.linhasPorPlanilha = 1; // a sheet per line: continuation sheets too
    const auto r = ExportaXlsx(todas, prefixo, true, quando, observador, opcoes);
    const std::string lido = LeComPython(prefixo, r.caminhoUnico);
    // C100 (2) holds the second C100 line in row 2, with its key in column J.
    std::vector<std::string> esperado = {
        "C100!A1=" + Hexa("#Reg."),
        "C100 (2)!J1=" + Hexa("CHV_NFE"),
        "C100 (2)!J2=" + Hexa("35240112345678000195550010000001241000001235"),
        "0000!G2=" + Hexa("EMPRESA A\xC3\x87\xC3\x9A"
                          "CAR LTDA"),
        "0150!D2=" + Hexa("KM: 167; LOTE: \"05\""),
    };
    // One line a sheet: "It's", "It's (2)"…; the last line read as Windows-1252.
    for (std::size_t i = 0; i < textos.size(); ++i) {
        // Every text but the last must come back byte for byte. The last is not valid UTF-8, so
        // its expected bytes are its Windows-1252 reading, where 0x80 gives the euro sign.
        const std::string planilha = i == 0 ? "It's" : "It's (" + std::to_string(i + 1) + ")";
        esperado.push_back(
            planilha +
            "!C2=" + Hexa(i + 1 < textos.size() ? textos[i] : "A\xC3\x87\xC3\x9A\xE2\x82\xAC"));
    }
    // The newline pins the end of the hex, so a longer value with the same start does not match.
    for (const std::string& linha : esperado) {
        EXPECT_NE(lido.find(linha + "\n"), std::string::npos) << linha << "\n" << lido;
    }
}

#endif

// Stops on its `pare`-th question.
class Interrompe : public ObservadorExportacao {
public:
    // Progresso counts its calls and answers false on the `pare`-th one. With pare 2, the first
    // call gives 1 < 2, true, and the second gives 2 < 2, false.
    explicit Interrompe(int pare) : pare_(pare) {}
    bool Progresso(std::size_t, std::size_t) override { return ++perguntas_ < pare_; }

private:
    int pare_;
    int perguntas_ = 0;
};

// Stopped on its second question while writing one file per record, the export keeps the finished
// 0000 file, names it in the error and leaves no partial second file.
TEST_F(ExportacaoXlsx, InterrompidaOuVaziaNaoDeixaArquivoPelaMetade) {
    const auto abas = Carrega(kSped);
    Interrompe segundo(2);
    try {
        ExportaXlsx(Todas(*abas), prefixo, false, quando, segundo);
        FAIL();
    } catch (const ErroExportacao& e) {
        EXPECT_TRUE(e.interrompida);
        EXPECT_EQ(e.arquivos, std::vector<std::string>{"orvane_export_registro_0000.xlsx"});
        EXPECT_NE(std::string(e.what()).find("orvane_export_registro_0000.xlsx"),
                  std::string::npos);
    }
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"orvane_export_registro_0000.xlsx"});

    // Stopped on the first question in one-workbook mode, the export writes nothing new.
    Interrompe primeiro(1);
    EXPECT_THROW(ExportaXlsx(Todas(*abas), prefixo, true, quando, primeiro), ErroExportacao);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"orvane_export_registro_0000.xlsx"});

    // A grid with only its header row has no lines, so the export refuses, and the count stays at
    // the one earlier file.
    StringGrid vazia(3, 1);
    vazia.SetCells(1, 0, "A");
    try {
        ExportaXlsx({{&vazia, "X [0]"}}, prefixo, true, quando, observador);
        FAIL();
    } catch (const ErroExportacao& e) {
        EXPECT_EQ(std::string(e.what()), "Não há linhas para exportar nos registros escolhidos. "
                                         "Nenhum arquivo foi criado.");
    }
    EXPECT_EQ(Arquivos().size(), 1u);
}

} // namespace
} // namespace tabulon

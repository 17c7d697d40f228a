// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "layouts/cargadados.h"
#include "registros/apresentacao.h"
#include "registros/carga.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace tabulon {
namespace {

// Folder of the SPED sample files, taken from the TABULON_DADOS_TESTE macro; each test appends a
// file name to it.
const std::string kPasta = std::string(TABULON_DADOS_TESTE) + "/sped/";
using Textos = std::vector<std::string>;

// SPED files as users have them: each file's own layout version, other kinds of SPED file, and
// what follows the 9999 line.
class CargaSped : public ::testing::Test {
protected:
    // Each test starts from a fresh program state, so tabs, versions and flags from another test
    // cannot leak in.
    void SetUp() override {
        estado = std::make_unique<EstadoPrograma>();
        CarregaLayout(estado->tabelas); // the built-in layout, as after start-up
        abas = std::make_unique<AbasRegistro>();
        // The grids must exist before Carrega, which resets and fills them.
        abas->PreparaGrades();
    }

    // Per-record load with the SPED reading settings (or the whole file in one tab, or the
    // lines of one record).
    ResultadoCarga Carrega(const std::string& arquivo, bool comLayout, bool spedFiscal,
                           int colunaRegistros = 1, const std::string& filtro = {}) {
        // inicioCampos 1 skips the empty text before each line's leading '|', so column 1 holds
        // the record code; colunaRegistros 0 puts the whole file in one tab, and a non-empty
        // filtro loads only lines of that code.
        ConfiguracaoCarga config;
        config.arquivo = arquivo;
        config.delimitador = '|';
        config.colunaRegistros = colunaRegistros;
        config.filtro = filtro;
        config.inicioCampos = 1;
        config.comLayout = comLayout;
        config.leiauteSpedFiscal = spedFiscal;
        // Resetting the view before every load lets one test load several files in turn; each load
        // must decide the version and type again.
        ReiniciaVisao(*abas, *estado);
        // A base observer with no scripted answers; no case here sets a stop request.
        ObservadorCarga observador;
        return CarregaRegistros(*abas, *estado, config, observador);
    }

    // Linear search of ListBox1, which holds the codes in tab order; an exact comparison, and -1
    // when no tab has the code.
    int Aba(const std::string& codigo) const {
        for (std::size_t i = 0; i < abas->ListBox1.size(); ++i) {
            if (abas->ListBox1[i] == codigo) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // A missing tab gives a marker text instead of indexing tab -1, so a failed EXPECT_EQ names
    // the absent code.
    std::string Cabecalho(const std::string& codigo, int coluna) const {
        const int aba = Aba(codigo);
        return aba < 0 ? "<sem aba " + codigo + ">" : abas->Grade(aba).Cells(coluna, 0);
    }
    // The caption is the code and its row count, e.g. "9999 [1]".
    std::string Legenda(int aba) const { return abas->Aba(aba).legenda; }

    std::unique_ptr<EstadoPrograma> estado;
    std::unique_ptr<AbasRegistro> abas;
};

// An empty optional status counts as not containing the text, so checks fail instead of
// dereferencing nothing.
bool Contem(const std::optional<std::string>& texto, const std::string& parte) {
    return texto && texto->find(parte) != std::string::npos;
}

TEST_F(CargaSped, CadaArquivoComOLeiauteDaSuaVersao) {
    // One header check per case; a file appears in several cases, and each case reloads it.
    struct Caso {
        const char* arquivo;
        const char* nota;   // in the final status text
        const char* codigo; // a header cell of this record's tab
        int coluna;
        const char* cabecalho;
    };
    // An empty expected header means the version's record ends before that column: C170 has 37
    // fields in 002 and 38 in 017, and 0200 gains CEST at 13 only in the later layouts.
    const Caso casos[] = {
        {"fiscal_v002.txt", "Leiaute 002.", "C170", 37, "[37] COD_CTA"},
        {"fiscal_v002.txt", "Leiaute 002.", "C170", 38, ""},
        {"fiscal_v002.txt", "Leiaute 002.", "0200", 13, ""},
        {"fiscal_v017.txt", "Leiaute 017.", "0200", 13, "[13] CEST"},
        {"fiscal_v017.txt", "Leiaute 017.", "C170", 38, "[38] VL_ABAT_NT"},
        {"fiscal_v017.txt", "Leiaute 017.", "K200", 2, "[2] DT_EST"},
        {"fiscal_v020.txt",
         "Leiaute 020 fora da tabela de leiautes: usado o leiaute 019, o mais próximo.", "0200", 13,
         "[13] CEST"},
        {"fiscal_v020.txt", "Leiaute 020", "K200", 6, "[6] COD_PART"},
        {"fiscal_v020.txt", "Leiaute 020", "K200", 7, ""},
        // EFD Contribuições and ECD by their own layouts, each of the file's version.
        {"contribuicoes.txt", "EFD Contribuições, leiaute 006.", "0100", 2, "[2] NOME"},
        {"contribuicoes.txt", "EFD Contribuições, leiaute 006.", "0000", 2, "[2] COD_VER"},
        {"contribuicoes.txt", "EFD Contribuições, leiaute 006.", "0000", 6, "[6] DT_INI"},
        {"contribuicoes_v004.txt", "EFD Contribuições, leiaute 004.", "M210", 8,
         "[8] VL_CONT_APUR"},
        {"contribuicoes_v004.txt", "EFD Contribuições, leiaute 004.", "C500", 15, ""},
        {"contribuicoes_v006.txt", "EFD Contribuições, leiaute 006.", "M210", 8, "[8] ALIQ_PIS"},
        {"contribuicoes_v006.txt", "EFD Contribuições, leiaute 006.", "C500", 15, "[15] CHV_DOCe"},
        {"contribuicoes_v006.txt", "EFD Contribuições, leiaute 006.", "0150", 4, "[4] COD_PAIS"},
        {"ecd.txt", "ECD, leiaute 9.00 (pelo ano do arquivo, que não tem o registro I010).", "0000",
         2, "[2] LECD"},
        {"ecd_v9.txt", "ECD, leiaute 9.00.", "I010", 3, "[3] COD_VER_LC"},
        {"ecd_v9.txt", "ECD, leiaute 9.00.", "I155", 10, "[10] VL_SLD_INI_MF"},
        {"ecd_v8.txt",
         "ECD, leiaute 8.00 fora da tabela de leiautes: usado o leiaute 9.00, o mais próximo.",
         "J100", 7, "[7] DESCR_COD_AGL"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + " " + c.codigo + " " + std::to_string(c.coluna));
        // Both flags set: titles come from the SPED layouts of the file's own version.
        const ResultadoCarga r = Carrega(kPasta + c.arquivo, true, true);
        EXPECT_EQ(r.fim, FimCarga::Concluida);
        EXPECT_TRUE(Contem(r.status, c.nota)) << r.status.value_or("");
        // The status holds both the layout note and the progress text.
        EXPECT_TRUE(Contem(r.status, "Lendo linha")) << r.status.value_or("");
        EXPECT_EQ(Cabecalho(c.codigo, c.coluna), c.cabecalho);
        // These files end at the 9999 line, so nothing is left after the data.
        EXPECT_EQ(r.bytesAposDados, 0u);
    }
}

TEST_F(CargaSped, DicaDoCampoDaVersao) {
    Carrega(kPasta + "fiscal_v017.txt", true, true);
    const int aba = Aba("0200");
    ASSERT_GE(aba, 0);
    // With the SPED layouts chosen each tab keeps the layout record it was titled by, and the hint
    // reads the field's description from it.
    const RegistroSped* registro = abas->Aba(aba).registroSped;
    ASSERT_NE(registro, nullptr);
    EXPECT_EQ(DicaDaCelula(abas->Grade(aba), estado->tabelas, Legenda(aba), 13, registro),
              "Coluna: 13\r\nRegistro: 0200 - TABELA DE IDENTIFICAÇÃO DO ITEM (PRODUTO E "
              "SERVIÇOS)\r\nCampo: CEST - Código Especificador da Substituição Tributária");
    // Another layout chosen: the layout tables title the tabs, as before.
    Carrega(kPasta + "fiscal_v017.txt", true, false);
    // With spedFiscal false no SPED record is attached; the layout tables title the columns, and
    // their 0200 has no column 13.
    EXPECT_EQ(abas->Aba(Aba("0200")).registroSped, nullptr);
    EXPECT_EQ(Cabecalho("0200", 12), "[12] ALIQ_ICMS");
    EXPECT_EQ(Cabecalho("0200", 13), "");
}

// The version the load chose stays with the tabs (the export names and types the columns by
// it), and each load decides it again.
TEST_F(CargaSped, VersaoDaCargaFicaComAsAbas) {
    struct Caso {
        const char* arquivo;
        bool spedFiscal;
        int versao;
    };
    // fiscal_v020 reports 19 and ecd_v8 reports 9, the nearest layouts used; with spedFiscal false
    // the version is 0.
    const Caso casos[] = {
        {"fiscal_v017.txt", true, 17},  {"fiscal_v020.txt", true, 19},
        {"fiscal_v017.txt", false, 0},  {"fiscal_v002.txt", true, 2},
        {"contribuicoes.txt", true, 6}, {"contribuicoes_v004.txt", true, 4},
        {"ecd_v8.txt", true, 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + (c.spedFiscal ? " sped_fiscal" : ""));
        Carrega(kPasta + c.arquivo, true, c.spedFiscal);
        EXPECT_EQ(abas->versaoSped, c.versao);
    }
    Carrega(kPasta + "fiscal_v017.txt", true, true);
    // Resetting the view alone clears the version, with no new load.
    ReiniciaVisao(*abas, *estado);
    EXPECT_EQ(abas->versaoSped, 0);
}

TEST_F(CargaSped, RegistroForaDaVersaoUsaAVersaoMaisProxima) {
    // The process id in the name keeps parallel test runs from writing the same file.
    const std::string caminho = (std::filesystem::temp_directory_path() /
                                 ("tabulon_sped_" + std::to_string(::getpid()) + ".txt"))
                                    .string();
    // 0305 came with 004, in the form it kept since; the built-in (2009) layout has the first,
    // never used form.
    GravaArquivoAtomico(caminho, "|0000|002|0|01012009|31012009|E|\r\n|0305|CC|USO|60|\r\n"
                                 "|9999|3|\r\n");
    // The SPED layout takes 0305 in its later form: COD_CCUS at 2, VIDA_UTIL at 4, no fifth field.
    Carrega(caminho, true, true);
    EXPECT_EQ(Cabecalho("0305", 2), "[2] COD_CCUS");
    EXPECT_EQ(Cabecalho("0305", 4), "[4] VIDA_UTIL");
    EXPECT_EQ(Cabecalho("0305", 5), "");
    // Without the SPED layouts the built-in tables title 0305 in its first form.
    Carrega(caminho, true, false);
    EXPECT_EQ(Cabecalho("0305", 2), "[2] COD_CTA_DEPR");
    // EXPECT failures do not return, so the file is removed on every run.
    std::filesystem::remove(caminho);
}

TEST_F(CargaSped, DepoisDo9999NadaEntraNasAbas) {
    struct Caso {
        const char* arquivo;
        std::size_t bytes;
        const char* nota;
    };
    // The signed file has 320 bytes after 9999; the other ends with 3 bytes of blank lines.
    const Caso casos[] = {
        {"fiscal_assinado.txt", 320,
         "O arquivo traz assinatura digital após o registro 9999 (320 bytes)."},
        {"fiscal_fim_branco.txt", 3,
         "O arquivo traz 3 bytes após o registro 9999 (linhas em branco ou fim de arquivo)."},
    };
    for (const Caso& c : casos) {
        // comLayout is passed as spedFiscal too, so the check covers loads with and without any
        // layout.
        for (const bool comLayout : {false, true}) {
            SCOPED_TRACE(std::string(c.arquivo) + (comLayout ? " com layout" : " sem layout"));
            const ResultadoCarga r = Carrega(kPasta + c.arquivo, comLayout, comLayout);
            EXPECT_EQ(r.fim, FimCarga::Concluida);
            EXPECT_TRUE(r.mensagem.empty()) << r.mensagem;
            // Only the 31 lines up to 9999 are counted and loaded; the trailing bytes are reported
            // apart.
            EXPECT_EQ(r.linhas, 31u);
            EXPECT_EQ(r.bytesAposDados, c.bytes);
            EXPECT_EQ(r.avisoSped.find(c.nota) != std::string::npos, true) << r.avisoSped;
            EXPECT_TRUE(Contem(r.status, "Lendo linha 31/31"));
            EXPECT_TRUE(Contem(r.status, c.nota));
            // Only a load with the SPED layouts names the version in the status.
            EXPECT_EQ(Contem(r.status, "Leiaute 017."), comLayout);
            // 9999 is the sixteenth and last tab; its column 2, after the code in column 1, holds
            // the line count 31.
            ASSERT_EQ(abas->ListBox1.size(), 16u);
            EXPECT_EQ(Legenda(15), "9999 [1]");
            EXPECT_EQ(abas->Grade(15).Cells(2, 1), "31");
        }
    }
}

// Without a 0000 line the file is not taken as SPED, so the line after 9999 still gets its own tab
// and no trailing bytes are reported.
TEST_F(CargaSped, ArquivoQueNaoESpedFicaComoEra) {
    const std::string caminho = (std::filesystem::temp_directory_path() /
                                 ("tabulon_nao_sped_" + std::to_string(::getpid()) + ".txt"))
                                    .string();
    GravaArquivoAtomico(caminho, "|C100|1|\r\n|9999|2|\r\n|XX|a|\r\n");
    const ResultadoCarga r = Carrega(caminho, true, true);
    std::filesystem::remove(caminho);
    // ListBox1 keeps codes in order of first appearance.
    EXPECT_EQ(abas->ListBox1, (Textos{"C100", "9999", "XX"}));
    EXPECT_EQ(r.bytesAposDados, 0u);
    EXPECT_EQ(r.avisoSped, "");
}

// The load keeps the file's SPED type with the tabs.
TEST_F(CargaSped, TipoDoArquivoFicaComAsAbas) {
    struct Caso {
        const char* arquivo;
        TipoSped tipo;
        int versao;
    };
    const Caso casos[] = {
        {"fiscal_v017.txt", TipoSped::Fiscal, 17},
        {"contribuicoes_v006.txt", TipoSped::Contribuicoes, 6},
        {"ecd_v9.txt", TipoSped::Ecd, 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Carrega(kPasta + c.arquivo, true, true);
        EXPECT_EQ(abas->tipoSped, c.tipo);
        EXPECT_EQ(abas->versaoSped, c.versao);
        // Columns are titled by the layout of the file's type, so they are not numbered.
        EXPECT_FALSE(abas->colunasNumeradas);
        // Every sample file has a 0000 tab, and its layout record carries the file's type.
        const RegistroSped* registro = abas->Aba(Aba("0000")).registroSped;
        ASSERT_NE(registro, nullptr);
        EXPECT_EQ(registro->tipo, c.tipo);
    }
    ReiniciaVisao(*abas, *estado);
    // Resetting the view returns the type to NaoSped.
    EXPECT_EQ(abas->tipoSped, TipoSped::NaoSped);
}

// A SPED file of a kind whose layout the program lacks (an ECF) is not titled with the SPED
// Fiscal names: its columns are numbered, and the tabs say so for the export.
TEST_F(CargaSped, OutroTipoDeSpedFicaNumerado) {
    const std::string caminho = (std::filesystem::temp_directory_path() /
                                 ("tabulon_sped_ecf_" + std::to_string(::getpid()) + ".txt"))
                                    .string();
    // Field 2 of 0000, "LECF", marks the ECF kind, which has no layout here.
    GravaArquivoAtomico(caminho, "|0000|LECF|0010|11222333000181|EMPRESA|\r\n|C100|1|2|\r\n"
                                 "|9999|3|\r\n");
    const ResultadoCarga r = Carrega(caminho, true, true);
    std::filesystem::remove(caminho);
    EXPECT_NE(r.avisoSped.find("Arquivo SPED de outro tipo"), std::string::npos) << r.avisoSped;
    EXPECT_EQ(abas->tipoSped, TipoSped::Outro);
    EXPECT_EQ(abas->versaoSped, 0);
    // The numbered flag travels with the tabs; the C100 header at column 2 is the plain number
    // "2".
    EXPECT_TRUE(abas->colunasNumeradas);
    EXPECT_EQ(abas->Grade(Aba("C100")).Cells(2, 0), "2");
}

// The RTF document of a J800 fills one line of the J800 tab, its bytes whole; the lines after
// it keep counting records, and so does the total.
TEST_F(CargaSped, J800EmVariasLinhasEUmaLinhaDaAba) {
    // Cuts the J800 record out of the raw file, from "|J800|" to the end of "J800FIM|"; 8 is that
    // marker's length.
    const std::string texto = LeArquivo(kPasta + "ecd_j800.txt");
    const std::size_t inicio = texto.find("|J800|");
    const std::string j800 = texto.substr(inicio, texto.find("J800FIM|", inicio) + 8 - inicio);
    // The record must span several physical lines for the test to mean anything.
    ASSERT_NE(j800.find('\n'), std::string::npos);

    const ResultadoCarga r = Carrega(kPasta + "ecd_j800.txt", true, true);
    EXPECT_EQ(r.fim, FimCarga::Concluida);
    EXPECT_TRUE(r.mensagem.empty()) << r.mensagem;
    // The total and the "60/60" in the status use the same count.
    EXPECT_EQ(r.linhas, 60u);
    const int aba = Aba("J800");
    ASSERT_GE(aba, 0);
    const StringGrid& grade = abas->Grade(aba);
    EXPECT_EQ(grade.RowCount(), 3); // header, the record, the empty last row
    // Column 5 holds the RTF text from "{\rtf1" up to the "|J800FIM|" marker, line breaks
    // included.
    EXPECT_EQ(grade.Cells(5, 1),
              j800.substr(j800.find("{\\rtf1"), j800.find("|J800FIM|") - j800.find("{\\rtf1")));
    EXPECT_EQ(grade.Cells(6, 1), "J800FIM");
    EXPECT_EQ(grade.Cells(5, 0), "[5] ARQ_RTF");
    EXPECT_EQ(abas->Aba(Aba("9999")).legenda, "9999 [1]");
    EXPECT_NE(r.status.value_or("").find("60/60"), std::string::npos) << r.status.value_or("");

    // The same with one tab for the whole file, and with the J800 lines filtered.
    Carrega(kPasta + "ecd_j800.txt", true, true, 0);
    // 62 rows: header, 60 records, the empty last row, so the J800 is one row here as well.
    EXPECT_EQ(abas->Grade(0).RowCount(), 62);
    Carrega(kPasta + "ecd_j800.txt", true, true, 1, "J800");
    // Filtering by J800 leaves one data row between the header and the empty row.
    EXPECT_EQ(abas->Grade(0).RowCount(), 3);
    EXPECT_EQ(abas->Grade(0).Cells(6, 1), "J800FIM");
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/cli.h"
#include "export/le_planilha.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tabulon::cli {
namespace {

const std::string kPasta = std::string(TABULON_DADOS_TESTE) + "/sped/";

// "exportar --sped" titles the columns with the fields of the file's own layout version, and
// leaves out what follows the 9999 line.
class CliExportarSped : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = std::filesystem::temp_directory_path() /
                ("tabulon_cli_sped_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    // Exports `registro` of the fixture `arquivo`; returns its CSV, "" on failure.
    std::string Exporta(const std::string& arquivo, const std::string& registro,
                        std::vector<std::string> extras = {}) {
        std::vector<std::string> argumentos = {"exportar", "--sped", "--registros",
                                               registro,   "-o",     pasta.string()};
        argumentos.insert(argumentos.end(), extras.begin(), extras.end());
        argumentos.push_back(kPasta + arquivo);
        std::ostringstream saida;
        std::ostringstream erros;
        codigo = Executa(argumentos, saida, erros);
        mensagens = erros.str();
        // The file the command says it wrote: a name already taken by an earlier export in the
        // folder gets "_2", "_3"...
        escrito = saida.str().substr(0, saida.str().find('\n'));
        return codigo == kSucesso ? LeArquivo(escrito) : std::string();
    }

    std::filesystem::path pasta;
    std::string escrito; // the first file the last export wrote
    int codigo = -1;
    std::string mensagens;
};

// The heading line of an exported block: "#Reg.;" and the header of every column.
std::string Cabecalho(const std::string& csv) {
    const auto inicio = csv.find("#Reg.");
    return inicio == std::string::npos ? "" : csv.substr(inicio, csv.find("\r\n", inicio) - inicio);
}

TEST_F(CliExportarSped, CabecalhoComOsCamposDaVersao) {
    struct Caso {
        const char* arquivo;
        const char* registro;
        const char* inicio;  // the heading line starts so
        const char* seguido; // and holds this
        const char* ausente; // but not this
    };
    const Caso casos[] = {
        {"fiscal_v020.txt", "0200", "#Reg.;[1] REG;[2] COD_ITEM;[3] DESCR_ITEM;",
         ";[12] ALIQ_ICMS;[13] CEST;;", "[14]"},
        {"fiscal_v002.txt", "0200", "#Reg.;[1] REG;[2] COD_ITEM;", ";[12] ALIQ_ICMS;;", "CEST"},
        {"fiscal_v017.txt", "C170", "#Reg.;[1] REG;[2] NUM_ITEM;", ";[38] VL_ABAT_NT;;", "[39]"},
        {"fiscal_v002.txt", "C170", "#Reg.;[1] REG;[2] NUM_ITEM;", ";[37] COD_CTA;;", "[38]"},
        {"contribuicoes.txt", "0100", "#Reg.;[1] REG;[2] NOME;[3] CPF;", ";[14] COD_MUN;;", "[15]"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + " " + c.registro);
        const std::string cabecalho = Cabecalho(Exporta(c.arquivo, c.registro));
        EXPECT_EQ(codigo, kSucesso) << mensagens;
        EXPECT_TRUE(cabecalho.starts_with(c.inicio)) << cabecalho.substr(0, 80);
        EXPECT_NE(cabecalho.find(c.seguido), std::string::npos);
        EXPECT_EQ(cabecalho.find(c.ausente), std::string::npos);
    }
    // Another layout asked for by name titles the columns as it holds them.
    EXPECT_EQ(Cabecalho(Exporta("fiscal_v020.txt", "0200", {"--layout", "nao_existe"})), "");
    EXPECT_EQ(codigo, kUsoIncorreto);
}

TEST_F(CliExportarSped, ArquivoAssinadoExportaOsDados) {
    for (const char* arquivo : {"fiscal_assinado.txt", "fiscal_fim_branco.txt"}) {
        SCOPED_TRACE(arquivo);
        const std::string csv = Exporta(arquivo, "9999");
        ASSERT_EQ(codigo, kSucesso) << mensagens;
        EXPECT_EQ(csv, "Registro: 9999\r\n" + Cabecalho(csv) + "\r\n31;9999;31" +
                           std::string(497, ';') + "\r\n");
        EXPECT_TRUE(Cabecalho(csv).starts_with("#Reg.;[1] REG;[2] QTD_LIN;;"));
        // Said once, on the error output.
        EXPECT_EQ(mensagens.find("após o registro 9999"), mensagens.rfind("após o registro 9999"));
        EXPECT_NE(mensagens.find("após o registro 9999"), std::string::npos) << mensagens;
    }
    EXPECT_NE(mensagens.find("3 bytes"), std::string::npos) << mensagens;
}

// "exportar --sped --formato xlsx" names and types the cells by the file's own layout version:
// a 020 file (described by 019, the nearest) has CEST in 0200, values and quantities with the
// guide's decimals, dates, and codes typed "N" kept as text.
TEST_F(CliExportarSped, PlanilhaComOsCamposETiposDaVersao) {
    std::ostringstream saida;
    std::ostringstream erros;
    ASSERT_EQ(Executa({"exportar", "--sped", "--formato", "xlsx", "--registros",
                       "0000,0200,C100,K200", "-o", pasta.string(), kPasta + "fiscal_v020.txt"},
                      saida, erros),
              kSucesso)
        << erros.str();
    struct Esperado {
        const char* registro;
        int row, col;
        bool texto;
        std::string valor, formato;
    };
    const Esperado casos[] = {
        {"0000", 0, 7, true, "CNPJ", ""},
        {"0000", 1, 2, true, "020", "General"},            // COD_VER, type N
        {"0000", 1, 4, false, "46023", "dd/mm/yyyy"},      // DT_INI 01/01/2026
        {"0000", 1, 7, true, "11222333000181", "General"}, // CNPJ, type N
        {"0200", 0, 12, true, "ALIQ_ICMS", ""},
        {"0200", 0, 13, true, "CEST", ""},
        {"0200", 1, 7, true, "00", "General"},       // TIPO_ITEM, type N
        {"0200", 1, 8, true, "17019900", "General"}, // COD_NCM
        {"0200", 1, 12, false, "18", "#,##0.00"},
        {"0200", 1, 13, true, "1700100", "General"}, // CEST, type N
        {"C100", 0, 12, true, "VL_DOC", ""},
        {"C100", 1, 9, true, "33333333333333333333333333333333333333333333", "General"},
        {"C100", 1, 10, false, "46024", "dd/mm/yyyy"}, // DT_DOC 02/01/2026
        {"C100", 1, 12, false, "100", "#,##0.00"},     // VL_DOC
        {"C100", 1, 13, true, "0", "General"},         // IND_PGTO, type N
        {"C100", 1, 14, false, "0", "#,##0.00"},       // VL_DESC "0,00"
        {"K200", 0, 4, true, "QTD", ""},
        {"K200", 1, 4, false, "5", "#,##0.000"}, // three decimals in the guide
    };
    for (const Esperado& e : casos) {
        SCOPED_TRACE(std::string(e.registro) + " " + std::to_string(e.row) + "," +
                     std::to_string(e.col));
        const auto livro = teste::LePastaDeTrabalho(
            (pasta / ("orvane_export_registro_" + std::string(e.registro) + ".xlsx")).string());
        ASSERT_EQ(livro.size(), 1u);
        const teste::CelulaLida* c = livro[0].Celula(e.row, e.col);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->texto, e.texto);
        EXPECT_EQ(c->valor, e.valor);
        if (e.row > 0) {
            EXPECT_EQ(c->formato, e.formato);
        }
    }
}

// CSV and workbook name a column alike, by the file's own type and version: EFD Contribuições
// and ECD have their own fields under record codes that EFD ICMS/IPI also has (C500, 0000).
TEST_F(CliExportarSped, ColunasDoProprioTipoEmCsvEPlanilha) {
    struct Caso {
        const char* arquivo;
        const char* registro;
        int coluna;
        const char* nome; // "": the version has no such field, the export no such column
    };
    const Caso casos[] = {
        {"contribuicoes_v004.txt", "M210", 8, "VL_CONT_APUR"},
        {"contribuicoes_v006.txt", "M210", 8, "ALIQ_PIS"},
        {"contribuicoes_v006.txt", "C500", 2, "COD_PART"},
        {"contribuicoes_v006.txt", "C500", 15, "CHV_DOCe"},
        {"contribuicoes_v006.txt", "0000", 3, "TIPO_ESCRIT"},
        {"contribuicoes_v004.txt", "C500", 15, ""},
        {"ecd_v9.txt", "I155", 4, "VL_SLD_INI"},
        {"ecd_v9.txt", "0000", 2, "LECD"},
        {"ecd_v8.txt", "I010", 3, "COD_VER_LC"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.arquivo) + " " + c.registro + " " + std::to_string(c.coluna));
        const std::string nome = c.nome;
        const std::string celula = "[" + std::to_string(c.coluna) + "] " + nome;
        const std::string cabecalho = Cabecalho(Exporta(c.arquivo, c.registro));
        ASSERT_EQ(codigo, kSucesso) << mensagens;
        EXPECT_EQ(cabecalho.find(";" + celula + ";") != std::string::npos, !nome.empty())
            << cabecalho.substr(0, 200);
        EXPECT_EQ(cabecalho.find(celula) != std::string::npos, !nome.empty());
        Exporta(c.arquivo, c.registro, {"--formato", "xlsx"});
        ASSERT_EQ(codigo, kSucesso) << mensagens;
        const auto livro = teste::LePastaDeTrabalho(escrito);
        ASSERT_EQ(livro.size(), 1u);
        EXPECT_EQ(livro[0].Texto(0, c.coluna), nome);
    }
    // Typed by the layout: values with decimals, dates, access keys as text.
    Exporta("contribuicoes_v006.txt", "C500", {"--formato", "xlsx"});
    const auto livro = teste::LePastaDeTrabalho(escrito);
    ASSERT_EQ(livro.size(), 1u);
    const teste::CelulaLida* valor = livro[0].Celula(1, 10); // VL_DOC
    const teste::CelulaLida* data = livro[0].Celula(1, 8);   // DT_DOC 05/02/2024
    const teste::CelulaLida* chave = livro[0].Celula(1, 15); // CHV_DOCe
    ASSERT_TRUE(valor && data && chave);
    EXPECT_FALSE(valor->texto);
    EXPECT_EQ(valor->valor, "850");
    EXPECT_EQ(valor->formato, "#,##0.00");
    EXPECT_EQ(data->formato, "dd/mm/yyyy");
    EXPECT_TRUE(chave->texto);
    EXPECT_EQ(chave->valor.size(), 44u);
}

// A SPED file whose layout the program lacks (an ECF) has numbered columns in every format.
TEST_F(CliExportarSped, SpedSemLeiauteNumeradoEmTodosOsFormatos) {
    const std::string ecf = (pasta / "ecf.txt").string();
    GravaArquivoAtomico(ecf, "|0000|LECF|0010|11222333000181|EMPRESA|\r\n"
                             "|C100|1|2|3|\r\n|9999|3|\r\n");
    std::ostringstream saida;
    std::ostringstream erros;
    ASSERT_EQ(Executa({"exportar", "--sped", "--registros", "C100", "-o", pasta.string(), ecf},
                      saida, erros),
              kSucesso)
        << erros.str();
    EXPECT_TRUE(Cabecalho(LeArquivo(saida.str().substr(0, saida.str().find('\n'))))
                    .starts_with("#Reg.;1;2;3;4;"));
    saida.str("");
    ASSERT_EQ(Executa({"exportar", "--sped", "--formato", "xlsx", "--registros", "C100", "-o",
                       pasta.string(), ecf},
                      saida, erros),
              kSucesso)
        << erros.str();
    const auto livro = teste::LePastaDeTrabalho(saida.str().substr(0, saida.str().find('\n')));
    ASSERT_EQ(livro.size(), 1u);
    EXPECT_EQ(livro[0].Texto(0, 2), "2"); // EFD ICMS/IPI would say IND_OPER
    EXPECT_EQ(livro[0].Texto(1, 2), "1");
}

// The parent fields follow the record hierarchy of the file's own type: in EFD Contribuições
// M210 hangs below M200, a record EFD ICMS/IPI does not have.
TEST_F(CliExportarSped, CamposDoPaiPelaHierarquiaDoProprioTipo) {
    const std::string csv =
        Exporta("contribuicoes_v006.txt", "M210", {"--csv-padrao", "--com-pai", "M200:2"});
    ASSERT_EQ(codigo, kSucesso) << mensagens;
    const ListaTextos linhas = DivideLinhas(csv);
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_TRUE(linhas[0].starts_with("linha,M200_")) << linhas[0];
    EXPECT_TRUE(linhas[1].starts_with("27,165.00,M210,01,")) << linhas[1];
}

} // namespace
} // namespace tabulon::cli

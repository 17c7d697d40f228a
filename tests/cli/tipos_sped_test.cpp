// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on EFD Contribuições and ECD files: columns named by the file's own type and
// version in CSV and workbooks (numbered for a kind of SPED file without a layout), the check,
// the repair and the adjustment, an ECD whose J800 spans several lines, and the layout page of
// any type and version.
#include "base/arquivos.h"
#include "cli/roda_cli.h"
#include "export/le_planilha.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

const std::string kDados = std::string(TABULON_DADOS_TESTE) + "/sped/";

class CliTiposSped : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = std::filesystem::temp_directory_path() /
                ("tabulon_cli_tipos_" + std::to_string(::getpid()));
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta);
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    // A copy of the fixture in the test's folder (the commands write next to their input).
    std::string Copia(const std::string& arquivo) {
        const std::string copia = (pasta / arquivo).string();
        GravaArquivoAtomico(copia, LeArquivo(kDados + arquivo));
        return copia;
    }
    std::string Em(const std::string& nome) const { return (pasta / nome).string(); }

    std::filesystem::path pasta;
};

// The heading line of an exported CSV block.
std::string Cabecalho(const std::string& csv) {
    const auto inicio = csv.find("#Reg.");
    return inicio == std::string::npos ? "" : csv.substr(inicio, csv.find("\r\n", inicio) - inicio);
}

// CSV and workbook name a column alike: by the file's own type and version (issue of the
// workbook that took the EFD ICMS/IPI names where a record code exists in both types).
TEST_F(CliTiposSped, ColunasDoProprioTipoEmCsvEPlanilha) {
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
        for (const std::string formato : {"csv", "xlsx"}) {
            const std::filesystem::path saida = pasta / (formato + c.arquivo + c.registro);
            const Resultado r = Roda({"exportar", "--sped", "--formato", formato, "--registros",
                                      c.registro, "-o", saida.string(), kDados + c.arquivo});
            ASSERT_EQ(r.codigo, kSucesso) << r.erros;
            const std::string arquivo = r.saida.substr(0, r.saida.find('\n'));
            if (formato == "csv") {
                const std::string cabecalho = Cabecalho(LeArquivo(arquivo));
                const std::string celula = "[" + std::to_string(c.coluna) + "] " + nome;
                EXPECT_EQ(cabecalho.find(";" + celula + ";") != std::string::npos, !nome.empty())
                    << cabecalho.substr(0, 200);
                EXPECT_EQ(cabecalho.find(celula) != std::string::npos, !nome.empty());
            } else {
                const auto livro = tabulon::teste::LePastaDeTrabalho(arquivo);
                ASSERT_EQ(livro.size(), 1u);
                EXPECT_EQ(livro[0].Texto(0, c.coluna), nome);
            }
        }
    }
}

// Typed cells of a Contribuições file by its layout: values with decimals, dates, access keys
// as text.
TEST_F(CliTiposSped, PlanilhaTipadaPeloLeiauteDoArquivo) {
    const Resultado r = Roda({"exportar", "--sped", "--formato", "xlsx", "--registros", "C500",
                              "-o", pasta.string(), kDados + "contribuicoes_v006.txt"});
    ASSERT_EQ(r.codigo, kSucesso) << r.erros;
    const auto livro = tabulon::teste::LePastaDeTrabalho(r.saida.substr(0, r.saida.find('\n')));
    ASSERT_EQ(livro.size(), 1u);
    const tabulon::teste::CelulaLida* valor = livro[0].Celula(1, 10); // VL_DOC
    const tabulon::teste::CelulaLida* data = livro[0].Celula(1, 8);   // DT_DOC 05/02/2024
    const tabulon::teste::CelulaLida* chave = livro[0].Celula(1, 15); // CHV_DOCe
    ASSERT_TRUE(valor && data && chave);
    EXPECT_FALSE(valor->texto);
    EXPECT_EQ(valor->valor, "850");
    EXPECT_EQ(valor->formato, "#,##0.00");
    EXPECT_EQ(data->formato, "dd/mm/yyyy");
    EXPECT_TRUE(chave->texto);
    EXPECT_EQ(chave->valor.size(), 44u);
}

// A SPED file whose layout the program lacks has numbered columns in every format.
TEST_F(CliTiposSped, SpedSemLeiauteNumeradoEmTodosOsFormatos) {
    const std::string ecf = Em("ecf.txt");
    GravaArquivoAtomico(ecf, "|0000|LECF|0010|11222333000181|EMPRESA|\r\n"
                             "|C100|1|2|3|\r\n|9999|3|\r\n");
    const Resultado csv = Roda({"exportar", "--sped", "--registros", "C100", "-o", Em("csv"), ecf});
    ASSERT_EQ(csv.codigo, kSucesso) << csv.erros;
    EXPECT_TRUE(Cabecalho(LeArquivo(csv.saida.substr(0, csv.saida.find('\n'))))
                    .starts_with("#Reg.;1;2;3;4;"));
    const Resultado xlsx = Roda(
        {"exportar", "--sped", "--formato", "xlsx", "--registros", "C100", "-o", Em("xlsx"), ecf});
    ASSERT_EQ(xlsx.codigo, kSucesso) << xlsx.erros;
    const auto livro =
        tabulon::teste::LePastaDeTrabalho(xlsx.saida.substr(0, xlsx.saida.find('\n')));
    ASSERT_EQ(livro.size(), 1u);
    EXPECT_EQ(livro[0].Texto(0, 2), "2"); // EFD ICMS/IPI would say IND_OPER
    EXPECT_EQ(livro[0].Texto(1, 2), "1");
}

// Every command reads an ECD's J800 that spans three lines as one record, its bytes whole.
TEST_F(CliTiposSped, J800EmVariasLinhasEmCadaComando) {
    const std::string ecd = Copia("ecd_j800.txt");
    const std::string original = LeArquivo(ecd);
    const std::size_t inicio = original.find("|J800|");
    const std::string j800 =
        original.substr(inicio, original.find("|J800FIM|", inicio) + 9 - inicio);

    const Resultado verificar = Roda({"verificar", ecd});
    EXPECT_EQ(verificar.codigo, kSucesso) << verificar.saida;
    EXPECT_EQ(verificar.saida, "");

    const Resultado corrigir = Roda({"corrigir", ecd});
    EXPECT_EQ(corrigir.codigo, kSucesso) << corrigir.erros;
    EXPECT_EQ(LeArquivo(Em("acertado_ecd_j800.txt")), original);

    const Resultado exportar =
        Roda({"exportar", "--sped", "--registros", "J800", "-o", Em("csv"), ecd});
    ASSERT_EQ(exportar.codigo, kSucesso) << exportar.erros;
    const std::string csv = LeArquivo(exportar.saida.substr(0, exportar.saida.find('\n')));
    const std::string rtf =
        j800.substr(j800.find("{\\rtf1"), j800.find("|J800FIM|") - j800.find("{\\rtf1"));
    EXPECT_NE(csv.find(";\"" + rtf + "\";J800FIM;"), std::string::npos) << csv;

    std::filesystem::remove(Em("acertado_ecd_j800.txt"));
    const Resultado ajustar = Roda({"ajustar", "--sped", "--sugeridas", ecd});
    ASSERT_EQ(ajustar.codigo, kSucesso) << ajustar.erros;
    const std::string ajustado = LeArquivo(Em("acertado_ecd_j800.txt"));
    EXPECT_NE(ajustado.find(j800 + "\r\n"), std::string::npos);
    // The suggested actions count records.
    EXPECT_NE(ajustado.find("|J990|7|\r\n"), std::string::npos);
    EXPECT_NE(ajustado.find("|9999|60|\r\n"), std::string::npos);
    EXPECT_EQ(Roda({"verificar", Em("acertado_ecd_j800.txt")}).saida, "");
}

TEST_F(CliTiposSped, VerificarCadaTipoEVersao) {
    for (const char* arquivo : {"contribuicoes_v004.txt", "contribuicoes_v006.txt", "ecd_v9.txt",
                                "ecd_moeda_funcional.txt"}) {
        SCOPED_TRACE(arquivo);
        const Resultado r = Roda({"verificar", kDados + arquivo});
        EXPECT_EQ(r.codigo, kSucesso) << r.saida;
        EXPECT_EQ(r.saida, "");
    }
    const Resultado v004 = Roda({"verificar", kDados + "contribuicoes_v004.txt"});
    EXPECT_NE(v004.erros.find("nenhum problema em 75 linhas (leiaute 004)"), std::string::npos)
        << v004.erros;
}

TEST_F(CliTiposSped, PaginaDoLeiauteDeCadaTipoEVersao) {
    struct Caso {
        std::vector<std::string> argumentos;
        const char* titulo;
        const char* presente;
        const char* ausente;
    };
    const Caso casos[] = {
        {{"layout"}, "<h1>EFD ICMS/IPI – leiaute 019</h1>", "<b>K010</b>", "<b>M210</b>"},
        {{"layout", "--versao", "002"},
         "<h1>EFD ICMS/IPI – leiaute 002</h1>",
         "<b>C170</b>",
         "<b>K200</b>"},
        {{"layout", "--tipo", "contribuicoes", "--versao", "006"},
         "<h1>EFD Contribuições – leiaute 006</h1>",
         ">CHV_DOCe</td>",
         "<b>E110</b>"},
        {{"layout", "--tipo", "contribuicoes", "--versao", "4"},
         "<h1>EFD Contribuições – leiaute 004</h1>",
         "<b>M210</b>",
         ">CHV_DOCe</td>"},
        {{"layout", "--tipo", "ecd"}, "<h1>ECD – leiaute 9.00</h1>", "<b>J800</b>", "<b>C100</b>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        const Resultado r = Roda(c.argumentos);
        ASSERT_EQ(r.codigo, kSucesso) << r.erros;
        EXPECT_NE(r.saida.find(c.titulo), std::string::npos);
        EXPECT_NE(r.saida.find(c.presente), std::string::npos);
        EXPECT_EQ(r.saida.find(c.ausente), std::string::npos);
    }
    const Resultado fora = Roda({"layout", "--tipo", "contribuicoes", "--versao", "007"});
    EXPECT_EQ(fora.codigo, kUsoIncorreto);
    EXPECT_NE(fora.erros.find("O leiaute \"007\" não está na tabela de EFD Contribuições, que "
                              "tem os leiautes 002 a 006."),
              std::string::npos)
        << fora.erros;
    EXPECT_EQ(Roda({"layout", "sped_fiscal", "--tipo", "ecd"}).codigo, kUsoIncorreto);
    EXPECT_EQ(Roda({"layout", "--tipo", "ecf"}).codigo, kUsoIncorreto);
}

} // namespace
} // namespace tabulon::cli

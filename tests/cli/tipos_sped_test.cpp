// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on EFD Contribuições and ECD files: the check, the repair and the adjustment,
// an ECD whose J800 spans several lines, and the layout page of any type and version. (Their
// export is in exportar_sped_test.cpp.)
#include "base/arquivos.h"
#include "cli/roda_cli.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

// Fixtures are read from here; commands that write output are given copies in the test folder
// instead.
const std::string kDados = std::string(TABULON_DADOS_TESTE) + "/sped/";

// Each test gets a folder named with the process id, emptied before and removed after, so
// leftovers of an earlier run cannot make a test pass.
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
        // Copies the fixture by its bare name, so outputs such as acertado_ plus that name land in
        // the test folder and not among the fixtures.
        const std::string copia = (pasta / arquivo).string();
        GravaArquivoAtomico(copia, LeArquivo(kDados + arquivo));
        return copia;
    }
    // The path of a name in the test folder, used for the files the commands write there.
    std::string Em(const std::string& nome) const { return (pasta / nome).string(); }

    std::filesystem::path pasta;
};

// Every command reads an ECD's J800 that spans three lines as one record, its bytes whole.
TEST_F(CliTiposSped, J800EmVariasLinhasEmCadaComando) {
    const std::string ecd = Copia("ecd_j800.txt");
    const std::string original = LeArquivo(ecd);
    // The J800 text runs from "|J800|" through its closing "|J800FIM|"; adding 9, the length of
    // that marker, keeps the marker in the slice.
    const std::size_t inicio = original.find("|J800|");
    const std::string j800 =
        original.substr(inicio, original.find("|J800FIM|", inicio) + 9 - inicio);

    const Resultado verificar = Roda({"verificar", ecd});
    EXPECT_EQ(verificar.codigo, kSucesso) << verificar.saida;
    EXPECT_EQ(verificar.saida, "");

    const Resultado corrigir = Roda({"corrigir", ecd});
    EXPECT_EQ(corrigir.codigo, kSucesso) << corrigir.erros;
    // corrigir on this right file must write a copy equal to the input byte for byte, line breaks
    // inside the J800 included.
    EXPECT_EQ(LeArquivo(Em("acertado_ecd_j800.txt")), original);

    const Resultado exportar =
        Roda({"exportar", "--sped", "--registros", "J800", "-o", Em("csv"), ecd});
    ASSERT_EQ(exportar.codigo, kSucesso) << exportar.erros;
    // The first line of exportar's standard output is the path of the CSV it wrote.
    const std::string csv = LeArquivo(exportar.saida.substr(0, exportar.saida.find('\n')));
    // The RTF text starts at "{\rtf1" and stops just before the closing marker; finding it whole
    // in one quoted field, followed by the J800FIM field, shows the record was not split at its
    // line breaks.
    const std::string rtf =
        j800.substr(j800.find("{\\rtf1"), j800.find("|J800FIM|") - j800.find("{\\rtf1"));
    EXPECT_NE(csv.find(";\"" + rtf + "\";J800FIM;"), std::string::npos) << csv;

    // Removes corrigir's copy first, so the file read next can only be the one ajustar writes
    // under the same name.
    std::filesystem::remove(Em("acertado_ecd_j800.txt"));
    const Resultado ajustar = Roda({"ajustar", "--sped", "--sugeridas", ecd});
    ASSERT_EQ(ajustar.codigo, kSucesso) << ajustar.erros;
    const std::string ajustado = LeArquivo(Em("acertado_ecd_j800.txt"));
    // The J800 must come back intact, ended by CRLF.
    EXPECT_NE(ajustado.find(j800 + "\r\n"), std::string::npos);
    // The suggested actions count records.
    EXPECT_NE(ajustado.find("|J990|7|\r\n"), std::string::npos);
    EXPECT_NE(ajustado.find("|9999|60|\r\n"), std::string::npos);
    // The adjusted file then checks with nothing printed on standard output.
    EXPECT_EQ(Roda({"verificar", Em("acertado_ecd_j800.txt")}).saida, "");
}

// Each type and version must check with success and nothing on standard output.
TEST_F(CliTiposSped, VerificarCadaTipoEVersao) {
    for (const char* arquivo : {"contribuicoes_v004.txt", "contribuicoes_v006.txt", "ecd_v9.txt",
                                "ecd_moeda_funcional.txt"}) {
        SCOPED_TRACE(arquivo);
        const Resultado r = Roda({"verificar", kDados + arquivo});
        EXPECT_EQ(r.codigo, kSucesso) << r.saida;
        EXPECT_EQ(r.saida, "");
    }
    // Runs the v004 file again to read its summary on standard error, which the loop does not look
    // at: 75 lines and leiaute 004.
    const Resultado v004 = Roda({"verificar", kDados + "contribuicoes_v004.txt"});
    EXPECT_NE(v004.erros.find("nenhum problema em 75 linhas (leiaute 004)"), std::string::npos)
        << v004.erros;
}

// On right files of each type, corrigir and the suggested actions of ajustar change nothing.
TEST_F(CliTiposSped, CorrigirEAjustarDeixamArquivoCertoComoEra) {
    for (const char* arquivo : {"contribuicoes_v004.txt", "contribuicoes_v006.txt", "ecd_v9.txt",
                                "ecd_moeda_funcional.txt"}) {
        SCOPED_TRACE(arquivo);
        const std::string copia = Copia(arquivo);
        // The name both corrigir and ajustar give their output: acertado_ followed by the input's
        // name.
        const std::string acertado = Em(std::string("acertado_") + arquivo);
        const Resultado corrigir = Roda({"corrigir", copia});
        EXPECT_EQ(corrigir.codigo, kSucesso) << corrigir.erros;
        // corrigir reports that no line changed, and its copy must equal the input.
        EXPECT_NE(corrigir.saida.find("nenhuma linha mudou"), std::string::npos) << corrigir.saida;
        EXPECT_EQ(LeArquivo(acertado), LeArquivo(copia));
        // Removed between the two commands so a copy left by corrigir cannot pass for ajustar's.
        std::filesystem::remove(acertado);
        const Resultado ajustar = Roda({"ajustar", "--sped", "--sugeridas", copia});
        EXPECT_EQ(ajustar.codigo, kSucesso) << ajustar.erros;
        EXPECT_EQ(LeArquivo(acertado), LeArquivo(copia));
    }
}

// One wrong total per fixture of each type and version (ECD 8.00 read with leiaute 9.00's
// table): verificar names its line, corrigir and the suggested actions of ajustar give back the
// right file byte for byte.
TEST_F(CliTiposSped, TotalErradoApontadoECorrigido) {
    // Each case names a fixture, a right piece of text in it, the wrong text put in its place, and
    // the message expected for that line.
    struct Caso {
        const char* arquivo;
        const char* certo;
        const char* errado;
        const char* problema; // the line verificar prints, after "ARQUIVO:"
    };
    const Caso casos[] = {
        {"contribuicoes_v004.txt", "|M990|6|", "|M990|7|",
         "30: erro M990 QTD_LIN_M: informado 7, encontrado 6"},
        {"contribuicoes_v006.txt", "|9900|C170|1|", "|9900|C170|2|",
         "49: erro 9900 QTD_REG_BLC: C170: informado 2, encontrado 1"},
        {"ecd_v9.txt", "|I990|13|", "|I990|12|",
         "19: erro I990 QTD_LIN_I: informado 12, encontrado 13"},
        {"ecd_v8.txt", "|9999|58|", "|9999|57|",
         "58: erro 9999 QTD_LIN: informado 57, encontrado 58"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const std::string certo = LeArquivo(kDados + c.arquivo);
        std::string errado = certo;
        const std::size_t onde = errado.find(c.certo);
        ASSERT_NE(onde, std::string::npos);
        // Only the first occurrence of the right text is replaced, so exactly one total is wrong.
        errado.replace(onde, std::string(c.certo).size(), c.errado);
        const std::string arquivo = Em(c.arquivo);
        GravaArquivoAtomico(arquivo, errado);
        const std::string acertado = Em(std::string("acertado_") + c.arquivo);

        const Resultado verificar = Roda({"verificar", arquivo});
        EXPECT_EQ(verificar.codigo, kFalha);
        // Standard output must hold exactly this one line, so no other problem may be found in the
        // file.
        EXPECT_EQ(verificar.saida, arquivo + ":" + c.problema + "\n");

        const Resultado corrigir = Roda({"corrigir", arquivo});
        EXPECT_EQ(corrigir.codigo, kSucesso) << corrigir.erros;
        // corrigir counts one corrected total, and its copy must equal the fixture before the
        // change.
        EXPECT_NE(corrigir.saida.find("1 total corrigido"), std::string::npos) << corrigir.saida;
        EXPECT_EQ(LeArquivo(acertado), certo);
        // Removed so the file read after ajustar is ajustar's own output.
        std::filesystem::remove(acertado);

        const Resultado ajustar = Roda({"ajustar", "--sped", "--sugeridas", arquivo});
        EXPECT_EQ(ajustar.codigo, kSucesso) << ajustar.erros;
        EXPECT_EQ(LeArquivo(acertado), certo);
        EXPECT_EQ(LeArquivo(arquivo), errado); // the input is never changed
    }
}

// Each layout call must succeed, and its page must show the title, include one record and leave
// out another that its type or version lacks; with no options the page is EFD ICMS/IPI leiaute
// 019.
TEST_F(CliTiposSped, PaginaDoLeiauteDeCadaTipoEVersao) {
    struct Caso {
        std::vector<std::string> argumentos;
        const char* titulo;
        const char* presente;
        const char* ausente;
    };
    // "--versao 4" is titled leiaute 004, so a version given without its leading zeros is
    // accepted.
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
    // A version past the end of the table is a usage error, and the message names the range: 002
    // to 006 for EFD Contribuições.
    const Resultado fora = Roda({"layout", "--tipo", "contribuicoes", "--versao", "007"});
    EXPECT_EQ(fora.codigo, kUsoIncorreto);
    EXPECT_NE(fora.erros.find("O leiaute \"007\" não está na tabela de EFD Contribuições, que "
                              "tem os leiautes 002 a 006."),
              std::string::npos)
        << fora.erros;
    // A positional argument given along with --tipo, and an unknown type, are both usage errors.
    EXPECT_EQ(Roda({"layout", "sped_fiscal", "--tipo", "ecd"}).codigo, kUsoIncorreto);
    EXPECT_EQ(Roda({"layout", "--tipo", "ecf"}).codigo, kUsoIncorreto);
}

} // namespace
} // namespace tabulon::cli

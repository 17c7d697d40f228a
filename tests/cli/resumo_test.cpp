// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli resumo": the apuração of a return as text, or exported as record tabs are.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "verificacao/retorno_regras.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;
using teste::Resultado;
using teste::Roda;

// Writes the content-rules return into a folder named with the process id, then runs resumo as a
// text report, as an export with -o, and on a plain-text file and a missing file, both of which
// give exit code 2.
TEST(CliResumo, TextoEExportacao) {
    const fs::path pasta =
        fs::temp_directory_path() / ("tabulon_cli_resumo_" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    const std::string arquivo = (pasta / "sped.txt").string();
    GravaArquivoAtomico(arquivo, tabulon::teste::JuntaLinhas(tabulon::teste::RetornoRegras()));

    Resultado r = Roda({"resumo", arquivo});
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_NE(r.saida.find("Totais dos C190 por CST, CFOP e alíquota\n"), std::string::npos);
    const std::size_t saidas = r.saida.find("Total das saídas ");
    ASSERT_NE(saidas, std::string::npos) << r.saida;
    // Cuts out the "Total das saídas" line alone, so both amounts must sit on that one line; the
    // blanks around each amount keep it from matching inside a larger number.
    const std::string linha = r.saida.substr(saidas, r.saida.find('\n', saidas) - saidas);
    EXPECT_NE(linha.find(" 5150,00 "), std::string::npos) << linha;
    EXPECT_NE(linha.find(" 609,00 "), std::string::npos) << linha;
    // The field name, padded to its column by 14 blanks, then the declared value, the computed
    // one, the difference and the verdict.
    EXPECT_NE(r.saida.find("VL_ICMS_RECOLHER" + std::string(14, ' ') +
                           "250,00     250,00       0,00  confere\n"),
              std::string::npos)
        << r.saida;
    // The report goes to standard output; the verdict of the check goes to standard error.
    EXPECT_EQ(r.erros, arquivo + ": a verificação não achou problemas\n");

    const std::string saida = (pasta / "saida").string();
    r = Roda({"resumo", "-o", saida, arquivo});
    EXPECT_EQ(r.codigo, kSucesso);
    const std::string c190 = saida + "/orvane_export_registro_APURACAO_C190.csv";
    const std::string e110 = saida + "/orvane_export_registro_APURACAO_E110.csv";
    // The export prints the path of each CSV it wrote, one per line, with the C190 table first.
    EXPECT_EQ(r.saida, c190 + "\n" + e110 + "\n");
    const std::string csv = LeArquivo(e110);
    EXPECT_TRUE(csv.starts_with("Registro: APURACAO_E110\r\n#Reg.;Per\xEDodo;Campo;Declarado;"))
        << csv;
    EXPECT_NE(csv.find("\r\n45;01/03/2024 a 31/03/2024;VL_TOT_DEBITOS;609,00;609,00;0,00;confere"
                       "\r\n"),
              std::string::npos)
        << csv;

    const std::string texto = (pasta / "carta.txt").string();
    GravaArquivoAtomico(texto, "uma carta\r\n");
    EXPECT_EQ(Roda({"resumo", texto}).codigo, 2);
    EXPECT_EQ(Roda({"resumo", (pasta / "nao_existe.txt").string()}).codigo, 2);
    // Removed only at the end, so a failed ASSERT leaves the folder behind; the remove_all at the
    // start of the next run clears it.
    fs::remove_all(pasta);
}

} // namespace
} // namespace tabulon::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli comparar" as a user runs it: a signed original return against its rectifying
// one (text, CSV, JSON, the summary), the same data with other line ends, and files that cannot
// be read, with the exit codes of each.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

namespace fs = std::filesystem;

// Splits only at CR LF and always pushes the last piece, even when it is empty: "a\r\nb" gives
// {"a","b"} and "a\r\n" gives {"a",""}. Junta(Linhas(x), "\r\n") rebuilds x byte for byte.
std::vector<std::string> Linhas(const std::string& bytes) {
    std::vector<std::string> linhas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = bytes.find("\r\n", inicio)) != std::string::npos;
         inicio = fim + 2) {
        linhas.push_back(bytes.substr(inicio, fim - inicio));
    }
    linhas.push_back(bytes.substr(inicio)); // the signature after the 9999 line
    return linhas;
}

// Puts `fim` between items but never after the last one, so it undoes Linhas; a caller that wants
// a final line end appends it.
std::string Junta(const std::vector<std::string>& linhas, const std::string& fim) {
    std::string texto;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        texto += linhas[i] + (i + 1 < linhas.size() ? fim : "");
    }
    return texto;
}

// Replaces only the first occurrence of `de`. If it is absent, the assertion fails the test and
// leaves the line unchanged.
void Substitui(std::string& linha, const std::string& de, const std::string& para) {
    const std::size_t p = linha.find(de);
    ASSERT_NE(p, std::string::npos) << de;
    linha.replace(p, de.size(), para);
}

class CliComparar : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, so separate test processes never share it, and
        // remove_all clears anything left by an earlier run that had the same id.
        pasta_ = fs::temp_directory_path() / ("tabulon_cli_comparar_" + std::to_string(::getpid()));
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        original_ = (pasta_ / "original.txt").string();
        retificadora_ = (pasta_ / "retificadora.txt").string();
        // A signed EFD ICMS/IPI return of layout 018 in Windows-1252, with CR LF.
        const std::string bytes =
            LeArquivo(std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_completo_v018.txt");
        GravaArquivoAtomico(original_, bytes);

        // The rectifying return: COD_FIN 1, a participant's name without its accent, an item's
        // quantity, and one invoice (C100 with its C101 and C190) left out.
        std::vector<std::string> linhas = Linhas(bytes);
        ASSERT_EQ(linhas[37].substr(0, 16), "|C100|1|0|C003|5");
        Substitui(linhas[0], "|0000|018|0|", "|0000|018|1|");
        // The accented letter is written as a single escaped byte. The literal is split because
        // "\xCDBA" would read B and A as further hex digits of the escape.
        Substitui(linhas[6],
                  "PARA\xCD"
                  "BA",
                  "PARAIBA");
        Substitui(linhas[30], "|10000|KG|", "|10001|KG|");
        // Erasing comes after the edits at lower indexes, so those stay valid. Three lines leave
        // the file, 150 becomes 147, and the summary reports those counts.
        linhas.erase(linhas.begin() + 37, linhas.begin() + 40);
        GravaArquivoAtomico(retificadora_, Junta(linhas, "\r\n"));
        // The same data as the original with LF line ends and no signature.
        linhas = Linhas(bytes);
        linhas.pop_back();
        GravaArquivoAtomico((pasta_ / "copia_lf.txt").string(), Junta(linhas, "\n") + "\n");
    }
    void TearDown() override { fs::remove_all(pasta_); }

    fs::path pasta_;
    std::string original_;
    std::string retificadora_;
};

TEST_F(CliComparar, RetificadoraEmTextoCsvEJson) {
    const std::string& a = original_;
    const std::string& d = retificadora_;
    Resultado r = Roda({"comparar", a, d});
    // Any difference between the two files gives kFalha, even though the comparison itself
    // succeeded.
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida,
              a + ":1: 0000 [3] COD_FIN: 0 -> 1 (" + d + ":1)\n" + a +
                  ":7: 0150 [3] NOME: TRANSPORTADORA VALE DO PARAÍBA LTDA -> TRANSPORTADORA "
                  "VALE DO PARAIBA LTDA (" +
                  d + ":7)\n" + a + ":31: C170 [5] QTD: 10000 -> 10001 (" + d + ":31)\n" + a +
                  ":38: C100 removido (CHV_NFE=35240311222333000181550010000012351876543220)\n" +
                  a + ":39: C101 removido (posição 1)\n" + a +
                  ":40: C190 removido (CST_ICMS=000, CFOP=6108, ALIQ_ICMS=12,00)\n");
    // The summary goes to the error output, after both files and their notes.
    EXPECT_EQ(r.erros.rfind(a + ": EFD ICMS/IPI, leiaute 018, 150 linhas\n" + d +
                                ": EFD ICMS/IPI, leiaute 018, 147 linhas\n",
                            0),
              0u)
        << r.erros;
    for (const std::string& trecho :
         {std::string("original.txt: O arquivo traz assinatura digital"),
          std::string("C100: 1 removido, 3 iguais\n"), std::string("C170: 1 alterado\n"),
          std::string("ICMS a recolher (E110 VL_ICMS_RECOLHER): 4248,03 -> 4248,03 (0,00)\n"),
          std::string("C190 CST_ICMS=000 CFOP=6108 VL_ICMS: 10,20 -> (ausente) (-10,20)\n")}) {
        EXPECT_NE(r.erros.find(trecho), std::string::npos) << trecho << "\n" << r.erros;
    }
    // The totals match the six text lines above: three changed fields and three removed records.
    EXPECT_TRUE(r.erros.ends_with("Resultado: 3 registros alterados, 3 registros removidos\n"))
        << r.erros;

    r = Roda({"comparar", "--formato", "csv", a, d});
    EXPECT_EQ(r.codigo, kFalha);
    // Cuts the output after its second newline, keeping the header and the first row. 0000 has no
    // key field, so it is keyed by position.
    EXPECT_EQ(r.saida.substr(0, r.saida.find('\n', r.saida.find('\n') + 1) + 1),
              "Diferença;Registro;Linha antes;Linha depois;Chave;Campo;Antes;Depois\n"
              "alterado;0000;1;1;posição 1;[3] COD_FIN;0;1\n");
    EXPECT_NE(r.saida.find("alterado;0150;7;7;COD_PART=F002;[3] NOME;TRANSPORTADORA VALE DO "
                           "PARAÍBA LTDA;TRANSPORTADORA VALE DO PARAIBA LTDA\n"),
              std::string::npos)
        << r.saida;
    // Seven newlines: the header plus one row for each of the six differences.
    EXPECT_EQ(std::count(r.saida.begin(), r.saida.end(), '\n'), 7);

    r = Roda({"comparar", "--formato", "json", a, d});
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida.front(), '{');
    EXPECT_TRUE(r.saida.ends_with("\n  ]\n}\n")) << r.saida;
    for (const std::string& trecho :
         {std::string("\"iguais\": false"),
          std::string("{\"tipo\": \"removido\", \"registro\": \"C101\", \"linhaAntes\": 39, "
                      "\"linhaDepois\": null, \"chave\": \"posição 1\"}"),
          std::string("{\"nome\": \"NOME\", \"numeroAntes\": 3, \"numeroDepois\": 3, \"antes\": "
                      "\"TRANSPORTADORA VALE DO PARAÍBA LTDA\", \"depois\": \"TRANSPORTADORA "
                      "VALE DO PARAIBA LTDA\"}")}) {
        EXPECT_NE(r.saida.find(trecho), std::string::npos) << trecho << "\n" << r.saida;
    }
}

TEST_F(CliComparar, MesmosDadosComOutrasQuebrasSemAssinatura) {
    const Resultado r = Roda({"comparar", original_, (pasta_ / "copia_lf.txt").string()});
    // Only the line ends and the missing signature differ. These are reported on the error output
    // and do not count as differences, so the exit code is success and nothing is printed.
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_EQ(r.saida, "");
    EXPECT_NE(r.erros.find("As quebras de linha diferem (CR LF em " + original_ + ", LF em "),
              std::string::npos)
        << r.erros;
    EXPECT_TRUE(r.erros.ends_with("Resultado: nenhuma diferença\n")) << r.erros;
    // Nothing was written next to the files, and the inputs are untouched.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta_), fs::directory_iterator()), 3);
}

// Each case is refused before any comparison, with an empty standard output and the offending name
// on the error output. The cases are a missing file on either side, a folder, a missing second
// path (reported as DEPOIS) and an unknown format.
TEST_F(CliComparar, ArquivoQueNaoSeLeSaiComDois) {
    const std::string ausente = (pasta_ / "nao_existe.txt").string();
    struct {
        std::vector<std::string> argumentos;
        std::string motivo; // in the error output
    } casos[] = {
        {{"comparar", original_, ausente}, "nao_existe.txt"},
        {{"comparar", ausente, original_}, "nao_existe.txt"},
        {{"comparar", original_, pasta_.string()}, pasta_.string()},
        {{"comparar", original_}, "DEPOIS"},
        {{"comparar", "--formato", "xml", original_, retificadora_}, "xml"},
    };
    for (const auto& c : casos) {
        const Resultado r = Roda(c.argumentos);
        EXPECT_EQ(r.codigo, kUsoIncorreto) << c.motivo;
        EXPECT_EQ(r.saida, "") << c.motivo;
        EXPECT_NE(r.erros.find(c.motivo), std::string::npos) << r.erros;
    }
}

} // namespace
} // namespace tabulon::cli

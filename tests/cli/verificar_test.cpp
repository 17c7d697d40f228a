// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli verificar" and "tabulon-cli corrigir" as a user runs them.
#include "base/arquivos.h"
#include "base/codificacao.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "verificacao/retorno_regras.h"
#include "verificacao/sped_exemplo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

namespace fs = std::filesystem;

class CliVerificar : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_cli_verificar_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    // The small return of the content rules, with `de` replaced by `para` in the first line
    // that starts with `inicio` (nothing changed when `inicio` is empty).
    std::string Grava(const std::string& nome, const std::string& inicio = {},
                      const std::string& de = {}, const std::string& para = {}) {
        auto linhas = tabulon::teste::RetornoRegras();
        for (std::string& l : linhas) {
            if (!inicio.empty() && l.starts_with(inicio)) {
                l.replace(l.find(de), de.size(), para);
                break;
            }
        }
        const std::string caminho = (pasta / nome).string();
        GravaArquivoAtomico(caminho, tabulon::teste::JuntaLinhas(linhas));
        return caminho;
    }

    fs::path pasta;
};

TEST_F(CliVerificar, TextoCsvJsonEGravidade) {
    const std::string certo = Grava("certo.txt");
    // An error (the ICMS of a note) and, elsewhere, a warning (the value of the same note).
    const std::string errado =
        Grava("errado.txt", "|C100|0|1|F001|55|", "|1500,00|270,00|", "|1500,00|280,00|");
    const std::string aviso =
        Grava("aviso.txt", "|C100|0|1|F001|55|", "|1500,00|0|", "|1510,00|0|");

    Resultado r = Roda({"verificar", certo});
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(r.erros, certo + ": nenhum problema em 131 linhas (leiaute 018)\n");

    // Record and field once, then the two sides of the sum and the difference.
    r = Roda({"verificar", certo, errado});
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida, errado + ":24: erro C100 VL_ICMS: 280,00; soma dos C190 270,00 (diferença "
                                "10,00)\n");
    EXPECT_NE(r.erros.find(errado + ": 1 problema (1 de conteúdo) em 131 linhas"),
              std::string::npos);

    // A warning alone does not fail the file, unless --estrito says so.
    r = Roda({"verificar", aviso});
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_EQ(r.saida, aviso + ":24: aviso C100 VL_DOC: 1510,00; soma dos VL_OPR dos C190 "
                               "1500,00 (diferença 10,00)\n");
    EXPECT_NE(r.erros.find("1 problema, 0 erros e 1 aviso"), std::string::npos) << r.erros;
    EXPECT_EQ(Roda({"verificar", "--estrito", aviso}).codigo, kFalha);
    EXPECT_EQ(Roda({"verificar", "--estrito", certo}).codigo, kSucesso);

    r = Roda({"verificar", "--formato", "csv", errado, aviso});
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida, "Arquivo;Linha;Gravidade;Regra;Registro;Campo;Tipo;Mensagem\n" + errado +
                           ";24;erro;C100_SOMA_C190;C100;[22] VL_ICMS;Conteúdo;\"280,00; soma dos "
                           "C190 270,00 (diferença 10,00)\"\n" +
                           aviso +
                           ";24;aviso;C100_VL_DOC_C190;C100;[12] VL_DOC;Conteúdo;\"1510,00; soma "
                           "dos VL_OPR dos C190 1500,00 (diferença 10,00)\"\n");

    r = Roda({"verificar", "--formato", "json", errado});
    EXPECT_EQ(r.codigo, kFalha);
    std::string erradoJson; // a Windows path's "\" escaped in JSON
    for (const char c : errado) {
        erradoJson += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    EXPECT_EQ(r.saida, "{\"arquivo\":\"" + erradoJson +
                           "\",\"linha\":24,\"gravidade\":\"erro\",\"regra\":\"C100_SOMA_C190\","
                           "\"registro\":\"C100\",\"campo\":22,\"nome_campo\":\"VL_ICMS\","
                           "\"tipo\":\"Conteúdo\",\"mensagem\":\"280,00; soma dos C190 270,00 "
                           "(diferença 10,00)\"}\n");

    EXPECT_EQ(Roda({"verificar", "--formato", "xml", errado}).codigo, kUsoIncorreto);
    EXPECT_EQ(Roda({"verificar"}).codigo, kUsoIncorreto);
}

// A file that cannot be read, or that is not a SPED file, gives 2, and the other files of the
// list are still checked.
TEST_F(CliVerificar, ArquivoIlegivelNaoParaOsOutros) {
    const std::string certo = Grava("certo.txt");
    const std::string errado =
        Grava("errado.txt", "|C100|0|1|F001|55|", "|1500,00|270,00|", "|1500,00|280,00|");
    const std::string ausente = (pasta / "nao_existe.txt").string();
    const std::string texto = (pasta / "texto.txt").string();
    GravaArquivoAtomico(texto, "uma carta qualquer\r\n");

    Resultado r = Roda({"verificar", ausente, errado, certo});
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.erros.find("nao_existe.txt"), std::string::npos) << r.erros;
    EXPECT_NE(r.saida.find(errado + ":24: erro"), std::string::npos) << r.saida;
    EXPECT_NE(r.erros.find(certo + ": nenhum problema"), std::string::npos) << r.erros;

    r = Roda({"verificar", texto, certo});
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.saida.find(texto + ":1: erro: o arquivo não começa pelo registro 0000"),
              std::string::npos)
        << r.saida;
    EXPECT_NE(r.erros.find(certo + ": nenhum problema"), std::string::npos);
}

// Values from the file are quoted short, in UTF-8 and with control characters escaped,
// whatever the file holds: a Latin-1 word, an escape sequence, a field of 10 MB.
TEST_F(CliVerificar, ValoresCitadosComSeguranca) {
    const std::string latin = Grava("latin.txt", "|C170|1|I001|", "|KG|", "|M\xC1X|");
    const std::string escape = Grava("escape.txt", "|C170|1|I001|", "|KG|", "|\x1B[31mX|");
    const std::string enorme =
        Grava("enorme.txt", "|C110|", "|000001|", "|" + std::string(10u << 20, '7') + "|");

    Resultado r = Roda({"verificar", latin});
    EXPECT_NE(r.saida.find("erro C170 UNID: unidade \"MÁX\" não está no registro 0190"),
              std::string::npos)
        << r.saida;
    EXPECT_TRUE(EhUtf8Valido(r.saida));

    r = Roda({"verificar", escape});
    EXPECT_EQ(r.saida.find('\x1B'), std::string::npos);
    EXPECT_NE(r.saida.find("\"\\x1B[31mX\""), std::string::npos) << r.saida;

    r = Roda({"verificar", enorme});
    EXPECT_LT(r.saida.size(), 2000u);
    EXPECT_NE(r.saida.find("\"" + std::string(60, '7') + "…\""), std::string::npos) << r.saida;
}

TEST_F(CliVerificar, CorrigirDeixaOsTotaisCertos) {
    const std::string errado = (pasta / "errado.txt").string();
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    GravaArquivoAtomico(errado, Junta(linhas));

    Resultado r = Roda({"verificar", "--formato", "csv", errado});
    EXPECT_NE(r.saida.find(errado + ";31;erro;;9900;[3] QTD_REG_BLC;Totais;C100: informado 5, "
                                    "encontrado 2\n"),
              std::string::npos)
        << r.saida;

    r = Roda({"corrigir", errado});
    EXPECT_EQ(r.codigo, kSucesso);
    const std::string copia = (pasta / "acertado_errado.txt").string();
    EXPECT_EQ(r.saida, errado + " -> " + copia + ": 1 total corrigido\n");
    EXPECT_EQ(LeArquivo(copia), Junta(SpedCerto()));
    r = Roda({"verificar", "--formato", "csv", copia});
    EXPECT_EQ(r.saida.find(";Totais;"), std::string::npos) << r.saida;
}

// On a terminal (stdout and stderr share the screen: one stream stands for both) the bar is
// drawn up to 100% and wiped before the result line: carriage return, blanks over the whole
// bar, carriage return, then the result.
void ConfereBarraApagada(const std::string& texto, const std::string& nome,
                         const std::string& resultado) {
    const std::size_t onde = texto.find(resultado);
    ASSERT_NE(onde, std::string::npos) << texto;
    const std::size_t barra = texto.rfind("] 100% " + nome);
    ASSERT_NE(barra, std::string::npos) << texto;
    EXPECT_LT(barra, onde);
    const std::size_t inicioBarra = texto.rfind('\r', barra);
    ASSERT_NE(inicioBarra, std::string::npos) << texto;
    const std::size_t largura = texto.find('\r', barra) - inicioBarra - 1;
    EXPECT_EQ(texto.substr(inicioBarra + 1 + largura),
              "\r" + std::string(largura, ' ') + "\r" + texto.substr(onde));
}

TEST_F(CliVerificar, BarraDeProgressoApagadaAntesDoResumo) {
    const std::string arquivo = (pasta / "sped.txt").string();
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    GravaArquivoAtomico(arquivo, Junta(linhas));

    std::ostringstream tela;
    EXPECT_EQ(Executa({"verificar", arquivo}, tela, tela, true), kFalha);
    ConfereBarraApagada(tela.str(), "sped.txt", arquivo + ": ");

    std::ostringstream tela2;
    EXPECT_EQ(Executa({"corrigir", arquivo}, tela2, tela2, true), kSucesso);
    ConfereBarraApagada(tela2.str(), "sped.txt", arquivo + " -> ");

    // Not on a terminal: no bar at all.
    const Resultado r = Roda({"corrigir", arquivo});
    EXPECT_EQ(r.saida.find('\r'), std::string::npos);
    EXPECT_EQ(r.erros, "");
}

} // namespace
} // namespace tabulon::cli

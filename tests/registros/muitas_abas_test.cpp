// SPDX-License-Identifier: GPL-3.0-or-later
// A file with more record types than the tabs the program once had: every record gets its tab,
// and the tabs a load made serve the next loads.
#include "base/arquivos.h"
#include "registros/carga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <vector>

namespace tabulon {
namespace {

const std::string kMuitos = std::string(TABULON_DADOS_TESTE) + "/sped/muitos_registros.txt";

// The record codes of a SPED file in order of first appearance, with their line counts.
std::vector<std::pair<std::string, int>> CodigosDoArquivo(const std::string& conteudo) {
    std::vector<std::pair<std::string, int>> codigos;
    std::map<std::string, std::size_t> posicao;
    std::size_t inicio = 0;
    while (inicio < conteudo.size()) {
        const std::size_t fim = conteudo.find('\n', inicio);
        const std::string linha = conteudo.substr(inicio, fim - inicio);
        const std::string codigo = linha.substr(1, linha.find('|', 1) - 1);
        const auto [p, novo] = posicao.try_emplace(codigo, codigos.size());
        if (novo) {
            codigos.emplace_back(codigo, 0);
        }
        ++codigos[p->second].second;
        inicio = fim == std::string::npos ? conteudo.size() : fim + 1;
    }
    return codigos;
}

class MuitasAbas : public ::testing::Test {
protected:
    void SetUp() override { abas.PreparaGrades(); }

    ResultadoCarga Carrega(const std::string& arquivo, int coluna = 1) {
        ConfiguracaoCarga config;
        config.arquivo = arquivo;
        config.delimitador = '|';
        config.colunaRegistros = coluna;
        config.inicioCampos = 1;
        ObservadorCarga observador;
        ReiniciaVisao(abas, estado);
        return CarregaRegistros(abas, estado, config, observador);
    }
    std::vector<std::string> Legendas() const {
        std::vector<std::string> legendas;
        for (int i = 0; i < abas.Quantidade(); ++i) {
            if (abas.Aba(i).visivel) {
                legendas.push_back(abas.Aba(i).legenda);
            }
        }
        return legendas;
    }

    EstadoPrograma estado;
    AbasRegistro abas;
};

TEST_F(MuitasAbas, UmaAbaPorRegistroDoArquivo) {
    const auto codigos = CodigosDoArquivo(LeArquivo(kMuitos));
    ASSERT_EQ(codigos.size(), 120u);
    std::vector<std::string> esperadas;
    for (const auto& [codigo, linhas] : codigos) {
        esperadas.push_back(codigo + " [" + std::to_string(linhas) + "]");
    }

    EXPECT_EQ(abas.Quantidade(), 1);
    const ResultadoCarga r = Carrega(kMuitos);
    EXPECT_EQ(r.fim, FimCarga::Concluida) << r.mensagem;
    EXPECT_EQ(abas.Quantidade(), 120);
    EXPECT_EQ(Legendas(), esperadas);
    EXPECT_EQ(abas.ListBox1.size(), 120u);
    // The last tabs are made as the first ones, and hold their lines.
    const StringGrid& ultima = abas.Grade(119);
    EXPECT_EQ(ultima.ColCount(), NUM_COLUNAS);
    EXPECT_EQ(ultima.Cells(499, 0), "499");
    EXPECT_EQ(ultima.Cells(1, 1), "9999");
    EXPECT_EQ(ultima.Cells(0, 1), "239");
    const int i9900 = static_cast<int>(
        std::find(abas.ListBox1.begin(), abas.ListBox1.end(), std::string("9900")) -
        abas.ListBox1.begin());
    EXPECT_EQ(estado.REGS_BLOCOS[static_cast<std::size_t>(i9900)], 120);
    EXPECT_EQ(abas.Grade(i9900).Cells(2, 120), "9999");

    // A smaller file next: the tabs it does not use are hidden and empty, none is lost.
    const std::string pequeno = (std::filesystem::temp_directory_path() /
                                 ("tabulon_muitas_abas_" + std::to_string(::getpid()) + ".txt"))
                                    .string();
    GravaArquivoAtomico(pequeno, "|0000|x|\r\n|C100|a|\r\n|9999|3|\r\n");
    Carrega(pequeno);
    EXPECT_EQ(Legendas(), (std::vector<std::string>{"0000 [1]", "C100 [1]", "9999 [1]"}));
    EXPECT_EQ(abas.Quantidade(), 120);
    EXPECT_EQ(abas.Grade(119).RowCount(), 2);
    EXPECT_EQ(abas.Grade(1).Cells(1, 1), "C100");
    // And the big one again, into the same tabs.
    Carrega(kMuitos);
    EXPECT_EQ(Legendas(), esperadas);
    EXPECT_EQ(abas.Quantidade(), 120);
    EXPECT_EQ(abas.Grade(119).RowCount(), 3);
    std::filesystem::remove(pequeno);
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/carga.h"
#include "registros/vinculos.h"

#include "base/arquivos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace tabulon {
namespace {

// A small hierarchy of the test's own, shaped like the SPED one.
bool Hierarquia(std::string_view codigo, int& nivel, std::string_view& pai) {
    static const std::map<std::string, std::pair<int, std::string>, std::less<>> tabela = {
        {"0000", {0, ""}},     {"C001", {1, "0000"}}, {"C100", {2, "C001"}},
        {"C170", {3, "C100"}}, {"C190", {3, "C100"}}, {"C990", {1, "0000"}},
        {"D001", {1, "0000"}}, {"D100", {2, "D001"}}, {"9999", {0, ""}},
    };
    const auto it = tabela.find(codigo);
    if (it == tabela.end()) {
        return false;
    }
    nivel = it->second.first;
    pai = it->second.second;
    return true;
}

class Vinculos : public ::testing::Test {
protected:
    void Carrega(const std::string& conteudo) {
        // One file per test: CTest runs the tests of this suite side by side.
        const auto caminho =
            (std::filesystem::temp_directory_path() /
             (std::string("tabulon_vinculos_") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                .string();
        GravaArquivoAtomico(caminho, conteudo);
        abas.PreparaGrades();
        ReiniciaVisao(abas, estado);
        ConfiguracaoCarga config;
        config.arquivo = caminho;
        config.delimitador = '|';
        config.colunaRegistros = 1;
        config.inicioCampos = 1;
        ObservadorCarga observador;
        CarregaRegistros(abas, estado, config, observador);
        std::remove(caminho.c_str());
        vinculos.Constroi(abas, Hierarquia);
    }
    int Aba(const std::string& codigo) const {
        for (std::size_t i = 0; i < abas.ListBox1.size(); ++i) {
            if (abas.ListBox1[i] == codigo) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // "C100:3" for the tab and file line of a line, "-" for none.
    std::string Nome(LinhaAba l) const {
        if (!l.Valida()) {
            return "-";
        }
        return abas.ListBox1[static_cast<std::size_t>(l.aba)] + ":" +
               std::to_string(abas.Grade(l.aba).NumeroLinhaArquivo(l.row));
    }
    std::string Filhos(int aba, int row) const {
        std::string s;
        for (const FilhosNaAba& f : vinculos.Filhos(abas, {aba, row})) {
            s += abas.ListBox1[static_cast<std::size_t>(f.aba)] + "@" +
                 std::to_string(abas.Grade(f.aba).NumeroLinhaArquivo(f.primeira)) + "x" +
                 std::to_string(f.Quantidade()) + " ";
        }
        return s;
    }

    EstadoPrograma estado;
    AbasRegistro abas;
    VinculosRegistro vinculos;
};

TEST_F(Vinculos, PaiEFilhosDeCadaLinha) {
    Carrega("|0000|x|\r\n"    // 1
            "|C001|0|\r\n"    // 2
            "|C100|a|\r\n"    // 3
            "|C170|1|\r\n"    // 4
            "|C170|2|\r\n"    // 5
            "|C190|t|\r\n"    // 6
            "|C100|b|\r\n"    // 7
            "|C190|u|\r\n"    // 8
            "|C100|c|\r\n"    // 9
            "|C170|3|\r\n"    // 10
            "|ZZZZ|?|\r\n"    // 11: a code the hierarchy does not know
            "|C170|4|\r\n"    // 12
            "|C990|9|\r\n"    // 13
            "|D001|0|\r\n"    // 14
            "|C170|orfa|\r\n" // 15: its C100 was closed by the C990
            "|D100|d|\r\n"    // 16
            "|9999|16|\r\n"); // 17
    const int c100 = Aba("C100");
    const int c170 = Aba("C170");
    const int c190 = Aba("C190");
    // Parents, for every C170 and C190 and a few others.
    const std::vector<std::pair<int, std::string>> c170Pais = {
        {1, "C100:3"}, {2, "C100:3"}, {3, "C100:9"}, {4, "C100:9"}, {5, "-"}};
    for (const auto& [row, pai] : c170Pais) {
        EXPECT_EQ(Nome(vinculos.Pai(abas, {c170, row})), pai) << "C170 row " << row;
    }
    EXPECT_EQ(Nome(vinculos.Pai(abas, {c190, 2})), "C100:7");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {c100, 1})), "C001:2");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {Aba("D100"), 1})), "D001:14");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {Aba("0000"), 1})), "-");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {Aba("ZZZZ"), 1})), "-");

    // Children, each tab's in one run of rows.
    EXPECT_EQ(Filhos(c100, 1), "C170@4x2 C190@6x1 ");
    EXPECT_EQ(Filhos(c100, 2), "C190@8x1 ");
    EXPECT_EQ(Filhos(c100, 3), "C170@10x2 ");
    EXPECT_EQ(Filhos(Aba("C001"), 1), "C100@3x3 ");
    EXPECT_EQ(Filhos(Aba("0000"), 1), "C001@2x1 C990@13x1 D001@14x1 ");
    EXPECT_EQ(Filhos(c170, 1), "");

    // A new load without links forgets them.
    vinculos.Limpa();
    EXPECT_TRUE(vinculos.Vazio());
    EXPECT_EQ(Nome(vinculos.Pai(abas, {c170, 1})), "-");
}

TEST_F(Vinculos, RegistrosEmAbasAlemDaCentesima) {
    // 300 codes the hierarchy does not know come first, so the known records sit in tabs 300
    // and on (past what one byte can number).
    std::string conteudo;
    for (int i = 0; i < 300; ++i) {
        conteudo += "|Z" + std::to_string(i) + "|?|\r\n";
    }
    conteudo += "|0000|x|\r\n"  // 301
                "|C001|0|\r\n"  // 302
                "|C100|a|\r\n"  // 303
                "|C170|1|\r\n"  // 304
                "|Z44|?|\r\n"   // 305: in tab 44, which 300 would wrap to in one byte
                "|C100|b|\r\n"  // 306
                "|C170|2|\r\n"  // 307
                "|C170|3|\r\n"; // 308
    Carrega(conteudo);
    ASSERT_EQ(abas.Quantidade(), 304);
    const int c100 = Aba("C100");
    const int c170 = Aba("C170");
    ASSERT_EQ(c170, 303);
    EXPECT_EQ(Nome(vinculos.Pai(abas, {c170, 1})), "C100:303");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {c170, 3})), "C100:306");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {c100, 2})), "C001:302");
    EXPECT_EQ(Nome(vinculos.Pai(abas, {Aba("Z44"), 2})), "-");
    EXPECT_EQ(Filhos(c100, 2), "C170@307x2 ");
    EXPECT_EQ(Filhos(Aba("0000"), 1), "C001@302x1 ");
    EXPECT_EQ(Nome(LocalizaLinhaArquivo(abas, 307)), "C170:307");
}

TEST_F(Vinculos, LocalizaLinhaDoArquivo) {
    Carrega("|0000|x|\r\n|C100|a|\r\n|C170|1|\r\n|C170|2|\r\n|C100|b|\r\n|9999|5|\r\n");
    const std::vector<std::pair<std::uint32_t, std::string>> casos = {
        {1, "0000:1"}, {4, "C170:4"}, {5, "C100:5"}, {6, "9999:6"}, {7, "-"}, {0, "-"}};
    for (const auto& [linha, esperado] : casos) {
        EXPECT_EQ(Nome(LocalizaLinhaArquivo(abas, linha)), esperado) << linha;
    }
}

// An edited row is no longer backed by the file but still stands for its line: parents below
// it and the row itself must still be found.
TEST_F(Vinculos, LinhaEditadaContinuaNaHierarquia) {
    const std::string arquivo = "|0000|x|\r\n|C001|0|\r\n|C100|a|\r\n|C190|1|\r\n|C100|b|\r\n"
                                "|C190|2|\r\n|C100|c|\r\n|C190|3|\r\n|9999|9|\r\n";
    Carrega(arquivo);
    const int c100 = Aba("C100");
    const int c190 = Aba("C190");
    for (const int editada : {1, 2, 3}) {
        Carrega(arquivo);
        abas.Grade(c100).SetCells(2, editada, "mudado");
        ASSERT_FALSE(abas.Grade(c100).EhLinhaArquivo(editada));
        for (int row = 1; row <= 3; ++row) {
            const LinhaAba pai = vinculos.Pai(abas, {c190, row});
            EXPECT_EQ(pai.aba, c100) << editada << " " << row;
            EXPECT_EQ(pai.row, row) << editada << " " << row;
        }
        const LinhaAba propria = LocalizaLinhaArquivo(abas, 3 + 2 * (editada - 1));
        EXPECT_EQ(propria.aba, c100) << editada;
        EXPECT_EQ(propria.row, editada) << editada;
    }
}

} // namespace
} // namespace tabulon

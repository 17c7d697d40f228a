// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/cargadados.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace tabulon {
namespace {

// Each test gets its own TabelasLayout, filled by CarregaLayout before the test body runs, so no
// test sees changes another test made to the tables.
class LayoutEmbutido : public ::testing::Test {
protected:
    void SetUp() override {
        t = std::make_unique<TabelasLayout>();
        CarregaLayout(*t);
    }
    std::unique_ptr<TabelasLayout> t;
};

// kNbsp is the two-byte sequence that several loaded names and descriptions keep at their start or
// end. The checks compare it against the first or last two bytes.
const char* const kNbsp = "\xC2\xA0";

TEST_F(LayoutEmbutido, RegistrosEContagemDeCampos) {
    // Every record in file order with its field count.
    const std::string lista =
        "0000 15 0001 2 0005 10 0015 3 0100 14 0150 13 0190 3 0200 12 0205 5 0206 2 0220 3 "
        "0300 7 0305 5 0400 3 0450 3 0500 7 0600 4 0990 2 C001 2 C100 29 C111 3 C112 8 C113 9 "
        "C114 6 C115 10 C120 6 C130 8 C140 7 C141 4 C160 7 C170 37 C171 3 C172 4 C173 8 C174 4 "
        "C175 5 C176 9 C177 3 C178 4 C179 6 C190 12 C195 3 C197 8 C300 11 C310 2 C320 9 C321 10 "
        "C350 12 C370 7 C390 9 C400 5 C405 7 C410 3 C420 5 C425 7 C460 10 C470 11 C490 8 C495 15 "
        "C500 27 C510 21 C590 11 C600 22 C601 2 C610 17 C690 11 C700 9 C790 11 C791 4 C990 2 "
        "D001 2 D100 23 D110 5 D120 5 D130 14 D140 14 D150 11 D160 8 D161 8 D162 10 D170 14 "
        "D180 17 D190 9 D300 20 D301 2 D310 5 D350 5 D355 7 D360 3 D365 5 D370 6 D390 11 D400 16 "
        "D410 15 D411 2 D420 5 D500 24 D510 20 D530 7 D590 11 D600 18 D610 18 D690 11 D695 9 "
        "D696 11 D697 4 D990 2 E001 2 E100 3 E110 15 E111 4 E112 6 E113 9 E115 4 E116 9 E200 4 "
        "E210 15 E220 4 E230 6 E240 9 E250 9 E500 4 E510 6 E520 8 E530 7 E990 2 G001 2 G110 11 "
        "G125 11 G990 2 H001 2 H005 3 H010 10 H990 2 1001 2 1100 12 1105 7 1110 10 1200 7 "
        "1210 4 1300 11 1310 10 1320 11 1350 5 1360 3 1370 4 1400 4 1500 27 1510 21 1600 4 "
        "1700 8 1710 3 1800 10 1990 2 9001 2 9900 3 9990 2 9999 2";
    // The list is read as code and count pairs. r counts pairs from 1, so the first pair, 0000
    // with 15 fields, must sit in slot 1, and slot 0 is never checked.
    std::istringstream entrada(lista);
    std::string codigo;
    int campos = 0;
    int r = 0;
    int total = 0;
    while (entrada >> codigo >> campos) {
        ++r;
        EXPECT_EQ(t->SPED_REG_C[r], codigo) << r;
        EXPECT_FALSE(t->SPED_REG_D[r].empty()) << codigo;
        for (int f = 1; f <= campos; ++f) {
            EXPECT_FALSE(t->SPED_CMP_C[r][f].empty()) << codigo << " " << f;
            EXPECT_FALSE(t->SPED_CMP_D[r][f].empty()) << codigo << " " << f;
        }
        // The slot right after the last field must hold an empty name, which is how the end of a
        // record's fields shows. The guard keeps the index in range when a record fills all
        // MAX_CAMPOS slots.
        if (campos < MAX_CAMPOS) {
            EXPECT_EQ(t->SPED_CMP_C[r][campos + 1], "") << codigo;
        }
        for (int f = 1; f <= MAX_CAMPOS; ++f) {
            // Joining the three strings checks in one step that the N, T and B columns stay empty
            // in every field slot of the embedded layout.
            EXPECT_EQ(t->SPED_CMP_N[r][f] + t->SPED_CMP_T[r][f] + t->SPED_CMP_B[r][f], "");
        }
        total += campos;
    }
    // 158 pairs and 1306 fields in all. The documentation test finds the same totals in the
    // generated page.
    EXPECT_EQ(r, 158);
    EXPECT_EQ(total, 1306);
    // Slot 159, just past the last record, stays empty in every table.
    EXPECT_EQ(t->SPED_REG_C[159], "");
    EXPECT_EQ(t->SPED_REG_D[159], "");
    EXPECT_EQ(t->SPED_CMP_C[159][1], "");
    // LocalizaRegistroSped returns the 1-based slot: C170 is the 31st pair of the list above.
    EXPECT_EQ(LocalizaRegistroSped(*t, "C170"), 31);
    // An unknown code gives 0, which is never a record slot, since records start at 1.
    EXPECT_EQ(LocalizaRegistroSped(*t, "Z999"), 0);
    // An empty code matches the first unused slot, 159, so the search reaches that slot and
    // compares its empty code as well.
    EXPECT_EQ(LocalizaRegistroSped(*t, ""), 159);
}

TEST_F(LayoutEmbutido, DescricoesDeRegistros) {
    // Slot numbers follow the list order: 18 is 0990, 19 is C001, 20 is C100, 31 is C170, 70 is
    // C990, and 155 to 158 are the four records of block 9.
    const std::vector<std::pair<int, std::string>> casos = {
        {1, "ABERTURA DO ARQUIVO DIGITAL E IDENTIFICAÇÃO DA ENTIDADE"},
        {2, "ABERTURA DO BLOCO 0"},
        {18, "ENCERRAMENTO DO BLOCO 0"},
        {19, "ABERTURA DO BLOCO C"},
        {20, "NOTA FISCAL (CÓDIGO 01), NOTA FISCAL AVULSA (CÓDIGO 1B), NOTA FISCAL DE PRODUTOR "
             "(CÓDIGO 04) E NF"},
        {31, "ITENS DO DOCUMENTO (CÓDIGO 01, 1B, 04 e 55)"},
        {70, "ENCERRAMENTO DO BLOCO C"},
        {155, "ABERTURA DO BLOCO 9"},
        {156, "REGISTROS DO ARQUIVO"},
        {157, "ENCERRAMENTO DO BLOCO 9"},
        {158, "ENCERRAMENTO DO ARQUIVO DIGITAL"},
    };
    for (const auto& [r, descricao] : casos) {
        EXPECT_EQ(t->SPED_REG_D[r], descricao) << r;
    }
    // The C100 text stays within 100 bytes.
    EXPECT_LE(t->SPED_REG_D[20].size(), 100u);
    // Descriptions are kept byte for byte, with no trimming. 0205 starts with kNbsp, 0220 with a
    // lowercase word, C400 with a three-byte dash and a space (hence four bytes), and 1700 with a
    // hyphen and a space. C140 ends with kNbsp and C600 with a space.
    EXPECT_EQ(t->SPED_REG_D[LocalizaRegistroSped(*t, "0205")].substr(0, 2), kNbsp);
    EXPECT_EQ(t->SPED_REG_D[LocalizaRegistroSped(*t, "0220")].substr(0, 7), "fatores");
    EXPECT_EQ(t->SPED_REG_D[LocalizaRegistroSped(*t, "C400")].substr(0, 4), "– ");
    EXPECT_EQ(t->SPED_REG_D[LocalizaRegistroSped(*t, "1700")].substr(0, 2), "- ");
    const std::string& c140 = t->SPED_REG_D[LocalizaRegistroSped(*t, "C140")];
    EXPECT_EQ(c140.substr(c140.size() - 2), kNbsp);
    const std::string& c600 = t->SPED_REG_D[LocalizaRegistroSped(*t, "C600")];
    EXPECT_EQ(c600.back(), ' ');
}

TEST_F(LayoutEmbutido, CamposNotaveis) {
    // Each case is a record slot, a field number, a name and a description; an empty description
    // means only the name is checked. In slot 31, C170, fields 27 and 29 share the name ALIQ_PIS,
    // and 33 and 35 share ALIQ_COFINS, so names are not unique within a record and only the
    // description tells them apart.
    const std::vector<std::tuple<int, int, std::string, std::string>> casos = {
        {1, 1, "REG", "Texto fixo contendo “0000”."},
        {1, 2, "COD_VER", "Código da versão do leiaute conforme a tabela indicada no Ato Cotepe ."},
        {1, 3, "COD_FIN", "Código da finalidade do arquivo:"},
        {1, 14, "IND_PERFIL", std::string(kNbsp) + "Perfil de apresentação do arquivo fiscal"},
        {1, 15, "IND_ATIV", "Indicador de tipo de atividade:"},
        {31, 27, "ALIQ_PIS", "Alíquota do PIS (em percentual)"},
        {31, 29, "ALIQ_PIS", "Alíquota do PIS (em reais)"},
        {31, 33, "ALIQ_COFINS", "Alíquota do COFINS (em percentual)"},
        {31, 35, "ALIQ_COFINS", "Alíquota da COFINS (em reais)"},
        {31, 37, "COD_CTA", ""},
    };
    for (const auto& [r, f, nome, descricao] : casos) {
        EXPECT_EQ(t->SPED_CMP_C[r][f], nome) << r << " " << f;
        if (!descricao.empty()) {
            EXPECT_EQ(t->SPED_CMP_D[r][f], descricao) << r << " " << f;
        }
    }
    // C170 has 37 fields, so field 38 is the empty end marker.
    EXPECT_EQ(t->SPED_CMP_C[31][38], "");
    // Field names keep whatever precedes them in the source, here a section number and kNbsp ahead
    // of REG.
    EXPECT_EQ(t->SPED_CMP_C[LocalizaRegistroSped(*t, "0300")][1],
              std::string("1.1.1.1.2") + kNbsp + "REG");
    EXPECT_EQ(t->SPED_CMP_C[LocalizaRegistroSped(*t, "0305")][1],
              std::string("1.1.1.2.") + kNbsp + "REG");
    EXPECT_EQ(t->SPED_CMP_C[LocalizaRegistroSped(*t, "H010")][9], std::string(kNbsp) + "TXT_COMPL");
    // The REG description of 0990 has no quotes and that of C176 has only a closing one, unlike
    // the pair in 0000's, so quotes are not normalised on load.
    EXPECT_EQ(t->SPED_CMP_D[LocalizaRegistroSped(*t, "0990")][1], "Texto fixo contendo 0990");
    EXPECT_EQ(t->SPED_CMP_D[LocalizaRegistroSped(*t, "C176")][1], "Texto fixo contendo C176”");
}

} // namespace
} // namespace tabulon

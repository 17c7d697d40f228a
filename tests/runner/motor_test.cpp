// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/regras.h"
#include "runner/motor.h"

#include <gtest/gtest.h>
#include <memory>

namespace tabulon {
namespace {

// A rule string as the editor writes it, from its conditions and actions.
struct Cond {
    // Counted from 1, as the tests count columns; Regra writes it one lower, so column 1 becomes
    // position 0 of the rule string.
    int coluna;
    int operador;
    std::string valor;
    // How this condition joins the result so far. Per the cases in Motor.Condicoes, 2 joins with
    // "or", 1 with "and", and 0 leaves the condition without effect, evaluated left to right.
    int conector = 0;
};
struct Acao {
    int tipo;
    std::string valor;
    // Target column, counted from 1 and written one lower, like Cond::coluna.
    int coluna;
};

// Lays out at most five conditions and five actions in fixed slots: columns 0-4, operators 5-9,
// values 10-14, connectors 15-18, action kinds 20-24, action values 25-29, action columns 30-34,
// zeros 35-38 and decimals 39. Any further conditions or actions are dropped.
std::string Regra(const std::vector<Cond>& conds, const std::vector<Acao>& acoes,
                  std::string decimais = "2") {
    // Slots 19 and 40 are never assigned, so they stay empty in the output.
    std::vector<std::string> p(41);
    for (int k = 0; k < 5; ++k) {
        const bool c = k < static_cast<int>(conds.size());
        const bool a = k < static_cast<int>(acoes.size());
        p[k] = c ? std::to_string(conds[k].coluna - 1) : "-1";
        p[5 + k] = c ? std::to_string(conds[k].operador) : "-1";
        p[10 + k] = c ? conds[k].valor : "";
        if (k < 4) {
            const bool proxima = k + 1 < static_cast<int>(conds.size());
            // A connector is stored in the slot of the condition before it. With three conditions,
            // slot 15 gets conds[1].conector and slot 16 conds[2].conector. A rule with one
            // condition gets "0" in slot 15, and every slot with no following condition gets "-1".
            p[15 + k] = proxima ? std::to_string(conds[k + 1].conector) : (k == 0 ? "0" : "-1");
            p[35 + k] = "0";
        }
        p[20 + k] = a ? std::to_string(acoes[k].tipo) : "-1";
        p[25 + k] = a ? acoes[k].valor : "";
        p[30 + k] = a ? std::to_string(acoes[k].coluna - 1) : "-1";
    }
    // An empty string is passed through; Acoes.TiposDeAcao shows it formatting with 2 decimals.
    p[39] = decimais;
    std::string s;
    for (const auto& x : p) {
        // Every slot, the last included, is followed by ';', so the string holds 41 separators.
        s += x + ";";
    }
    return s;
}

TEST(Motor, Condicoes) {
    struct Caso {
        ListaTextos campos;
        std::string regra;
        bool vale;
    };
    // Holds for a 9900 line whose column 2 is neither 9990 nor 9999, as the first three cases
    // show.
    const std::string registros =
        Regra({{1, 0, "9900"}, {2, 1, "9990", 1}, {2, 1, "9999", 1}}, {{7, "2", 3}});
    // Matches a block-closing code such as C990 but not 9990. Its action, kind 9 into column 2, is
    // not run by TrataLinha.
    const std::string bloco = Regra({{1, 0, "?990"}, {1, 1, "9990", 1}}, {{9, "", 2}});
    const std::vector<Caso> casos = {
        {{"", "9900", "C100", "0"}, registros, true},
        {{"", "9900", "9990", "1"}, registros, false},
        {{"", "9999", "5000"}, registros, false},
        {{"", "10"}, Regra({{1, 2, "9"}}, {}), false}, // texts, not numbers
        {{"", "A"}, Regra({{1, 2, "9"}}, {}), true},
        {{"", "0100"}, Regra({{1, 3, "100"}}, {}), true},
        {{"", "AB"}, Regra({{1, 3, "ABC"}}, {}), true},
        {{"", "Z"}, Regra({{1, 3, "a"}}, {}), true},
        {{"", "abc"}, Regra({{1, 4, ""}}, {}), false},
        {{"", "abc"}, Regra({{1, 5, ""}}, {}), true},
        {{"", "abc"}, Regra({{1, 4, "B"}}, {}), false},                          // case matters
        {{"", "0000", "X"}, Regra({{4, 0, "X"}, {1, 0, "0000", 2}}, {}), false}, // no column 4
        // (true or false) and false, left to right.
        {{"", "a", "b", "c"}, Regra({{1, 0, "a"}, {2, 0, "x", 2}, {3, 0, "x", 1}}, {}), false},
        {{"", "a", "b", "c"}, Regra({{1, 0, "x"}, {2, 0, "b", 2}, {3, 0, "c", 1}}, {}), true},
        // A connector 0 leaves the next condition without effect.
        {{"", "a", "b"}, Regra({{1, 0, "a"}, {2, 0, "x", 0}}, {}), true},
        // "?" stands for any one character in "for igual a" and "for diferente de".
        {{"", "C990", "12"}, bloco, true},
        {{"", "0990", "12"}, bloco, true},
        {{"", "9990", "12"}, bloco, false},
        {{"", "C100", "12"}, bloco, false},
        {{"", "C9900", "12"}, bloco, false},
        {{"", "?990"}, Regra({{1, 4, "?"}}, {}), true}, // other operators take "?" literally
        {{"", "C990"}, Regra({{1, 4, "?"}}, {}), false},
        {{"", "ÇÃO"}, Regra({{1, 0, "Ç?O"}}, {}), true},
    };
    for (const auto& c : casos) {
        // Field 0 is an empty placeholder, so column 1 is campos[1].
        EXPECT_EQ(TrataLinha(c.campos, c.regra), c.vale) << c.regra << " / " << c.campos[1];
    }
    // A rule without conditions holds for no line.
    const std::string semCondicoes = "-1;-1;-1;-1;-1;-1;-1;-1;-1;-1;;;;;;-1;-1;-1;-1;;2;-1;-1;-1;-"
                                     "1;;;;;;0;-1;-1;-1;-1;0;0;0;0;2;;";
    // Every condition slot holds -1, though an action is present in slots 20 and 30.
    EXPECT_FALSE(TrataLinha(ListaTextos{"", "x"}, semCondicoes));
    // A rule whose conditions cannot be read is an error.
    EXPECT_THROW(TrataLinha(ListaTextos{"", "x"}, "a;b;c"), ErroRegra);
}

TEST(Motor, AcentosNaCodificacaoDoArquivo) {
    // The same rules on a field in UTF-8 and in Latin-1: values and "?" follow the file.
    struct Caso {
        std::string regra;
        bool vale;
    };
    const std::vector<Caso> casos = {
        {Regra({{1, 4, "AÇÚCAR"}}, {}), true},
        {Regra({{1, 0, "AÇ?CAR"}}, {}), true}, // "?" right after an accented letter
        {Regra({{1, 0, "A??CAR"}}, {}), true},
        {Regra({{1, 0, "A???CAR"}}, {}), false},
        {Regra({{1, 1, "AÇ?CAR"}}, {}), false},
        {Regra({{1, 2, "AÇÚ"}}, {}), true},
        {Regra({{1, 4, "açúcar"}}, {}), false},
    };
    const std::string utf8 = "AÇÚCAR";
    // The literal is split so "CAR" is not read as more hex digits of the \xDA escape.
    const std::string latin1 = "A\xC7\xDA"
                               "CAR";
    for (const auto& c : casos) {
        const RegraCompilada regra(c.regra);
        // The converted copy carries its values in Windows-1252, for matching Latin-1 fields.
        const RegraCompilada regraLatin1 = regra.ParaWindows1252();
        EXPECT_TRUE(regra.DependeDaCodificacao());
        CamposLinha campos;
        const ListaTextos emUtf8 = {"", utf8};
        // One CamposLinha is reused, and Define replaces its fields for each encoding.
        campos.Define(emUtf8);
        EXPECT_EQ(TrataLinha(campos, regra), c.vale) << c.regra;
        const ListaTextos emLatin1 = {"", latin1};
        campos.Define(emLatin1);
        EXPECT_EQ(TrataLinha(campos, regraLatin1), c.vale) << c.regra;
    }
    EXPECT_FALSE(RegraCompilada(Regra({{1, 0, "9900"}}, {})).DependeDaCodificacao());
    // UTF-8 values miss Latin-1 bytes: what the runner's conversion is for.
    EXPECT_FALSE(TrataLinha(ListaTextos{"", latin1}, casos[0].regra));

    // A written value goes in the file's encoding.
    auto contadores = std::make_unique<ContadoresArquivo>();
    // Kind 1 writes the text "CAFÉ" into column 2 when column 1 passes the operator-5 test against
    // an empty value.
    const RegraCompilada escreve(Regra({{1, 5, ""}}, {{1, "CAFÉ", 2}}));
    ListaTextos campos = {"", "x", "y"};
    AcertaLinha(campos, escreve, *contadores, "");
    EXPECT_EQ(campos[2], "CAFÉ");
    campos = {"", "x", "y"};
    AcertaLinha(campos, escreve.ParaWindows1252(), *contadores, "");
    // É is the single byte 0xC9 in Windows-1252.
    EXPECT_EQ(campos[2], "CAF\xC9");

    // A value Windows-1252 cannot hold makes the rule fail, naming the value.
    try {
        RegraCompilada(Regra({{1, 0, "x"}}, {{1, "ŐRÜLT", 2}})).ParaWindows1252();
        // Reached only when ParaWindows1252 did not throw.
        ADD_FAILURE();
    } catch (const ErroRegra& e) {
        EXPECT_NE(std::string(e.what()).find("\"ŐRÜLT\""), std::string::npos) << e.what();
    }
}

class Acoes : public ::testing::Test {
protected:
    // Record C100 has been seen 37 times and 9900 four times, block C has 41 lines and the file
    // 5000. The Usados counts mark how many table slots are filled.
    void SetUp() override {
        contadores = std::make_unique<ContadoresArquivo>();
        contadores->REGIDENT[0] = "C100";
        contadores->REGCONTA[0] = 37;
        contadores->REGIDENT[1] = "9900";
        contadores->REGCONTA[1] = 4;
        contadores->registrosUsados = 2;
        contadores->BLOCOIDENT[0] = "C";
        contadores->BLOCOCONTA[0] = 41;
        contadores->blocosUsados = 1;
        contadores->QTD_LINHAS_ARQ = 5000;
    }
    ListaTextos Aplica(ListaTextos campos, const std::vector<Acao>& acoes,
                       const std::string& decimais = "2", std::string_view codigo = "C990") {
        // Every case runs under one condition that held throughout, even with an empty column 1;
        // codigo is the record code passed to AcertaLinha.
        AcertaLinha(campos, Regra({{1, 5, ""}}, acoes, decimais), *contadores, codigo);
        return campos;
    }
    std::unique_ptr<ContadoresArquivo> contadores;
};

TEST_F(Acoes, TiposDeAcao) {
    using L = ListaTextos;
    struct Caso {
        L campos;
        std::vector<Acao> acoes;
        std::string decimais;
        L esperado;
    };
    // Traced from the cases below. Kind 4 subtracts (10,5 - 2 = 8,50), kind 3 adds, kind 6 divides
    // (10 / 4 = 2,5 with 1 decimal), kind 0 copies a column, kind 1 writes trimmed text and kind 2
    // empties the target. Kind 5 multiplies by a percentage whose fraction is rounded to decimals
    // + 1 places: 12,345% becomes 0,123, and 200 × 0,123 = 24,60.
    const std::vector<Caso> casos = {
        {{"", "9900", "C100", "0"}, {{7, "2", 3}}, "2", {"", "9900", "C100", "37"}},
        {{"", "9900", "D500", "7"}, {{7, "2", 3}}, "2", {"", "9900", "D500", "0"}}, // absent
        {{"", "9999", "0"}, {{8, "", 2}}, "2", {"", "9999", "5000"}},
        {{"", "C990", "3"}, {{9, "", 2}}, "2", {"", "C990", "41"}},
        {{"", "10,5", "2", ""}, {{4, "1,2", 3}}, "2", {"", "10,5", "2", "8,50"}},
        {{"", "10,5", "2", ""}, {{3, "1,2", 3}}, "2", {"", "10,5", "2", "12,50"}},
        {{"", "10", "4", ""}, {{6, "1,2", 3}}, "1", {"", "10", "4", "2,5"}},
        {{"", " 7 ", "x"}, {{3, "1", 2}}, "2", {"", " 7 ", "7,00"}},
        {{"", "1234,7", "x"}, {{3, "1", 2}}, "0", {"", "1234,7", "1235"}},
        {{"", "-12", "x"}, {{3, "1,", 2}}, "2", {"", "-12", "-12,00"}}, // a final "," adds nothing
        {{"", "2,345", "x"}, {{3, "1", 2}}, "2", {"", "2,345", "2,35"}},
        {{"", "-2,345", "x"}, {{3, "1", 2}}, "2", {"", "-2,345", "-2,35"}},
        {{"", "2,5", "x"}, {{3, "1", 2}}, "", {"", "2,5", "2,50"}}, // no decimals: 2
        {{"", "x", "y"}, {{1, "  ABC  ", 2}}, "2", {"", "x", "ABC"}},
        {{"", "x", "y"}, {{2, "ignorado", 1}}, "2", {"", "", "y"}},
        {{"", "x", "y"}, {{0, "1", 2}}, "2", {"", "x", "x"}},
        // A later action reads what an earlier one wrote.
        {{"", "", "4", "5,5", ""},
         {{0, "2", 1}, {3, "1,3", 4}},
         "2",
         {"", "4", "4", "5,5", "9,50"}},
        // Percentages enter rounded to one decimal more than the results.
        {{"", "200,00", "12,5"}, {{5, "1,2%", 1}}, "2", {"", "25,00", "12,5"}},
        {{"", "200,00", "12,345"}, {{5, "1,2%", 1}}, "2", {"", "24,60", "12,345"}},
        // Kinds beyond the vocabulary have no effect.
        {{"", "x"}, {{12, "", 1}, {1, "y", 1}}, "2", {"", "y"}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Aplica(c.campos, c.acoes, c.decimais), c.esperado)
            << "tipo " << c.acoes[0].tipo << " valor '" << c.acoes[0].valor << "'";
    }
}

// A failing action throws ErroAcao. Writes made by earlier actions stay, the failing action's
// target is left as it was, and later actions never run.
TEST_F(Acoes, FalhasNaoMudamNadaEPulamORestoDaRegra) {
    struct Caso {
        ListaTextos campos;
        std::vector<Acao> acoes;
        ListaTextos depois; // what the field list holds after the failure
    };
    const std::vector<Caso> casos = {
        // The first action stays, the failing one changes nothing, the third is skipped.
        {{"", "10", "0", "x", "y"},
         {{1, "ok", 3}, {6, "1,2", 4}, {1, "nunca", 3}},
         {"", "10", "0", "ok", "y"}},
        {{"", "1.234,56", "x"}, {{3, "1", 2}}, {"", "1.234,56", "x"}},
        {{"", "abc", "x"}, {{3, "1", 2}}, {"", "abc", "x"}},
        {{"", "5", "x"}, {{3, "1%", 2}}, {"", "5", "x"}}, // % only in products
        {{"", "5", "x"}, {{1, "y", 9}}, {"", "5", "x"}},  // target beyond the line
        {{"", "5", "x"}, {{0, "9", 2}}, {"", "5", "x"}},  // source beyond the line
        {{"", "5", "x"}, {{0, "um", 2}}, {"", "5", "x"}}, // not a column number
        {{"", "5", "x"}, {{4, "", 2}}, {"", "5", "x"}},   // nothing to subtract from
    };
    for (const auto& c : casos) {
        // A copy is made so the state after the throw can be compared.
        ListaTextos campos = c.campos;
        EXPECT_THROW(AcertaLinha(campos, Regra({{1, 5, ""}}, c.acoes), *contadores, "C990"),
                     ErroAcao);
        EXPECT_EQ(campos, c.depois);
    }
}

// LeNumero takes only a comma as the decimal mark. It allows surrounding spaces, a sign and a bare
// leading comma, and rejects thousands dots, exponents, "inf" and inner spaces.
TEST(Numeros, LeituraEFormato) {
    const std::vector<std::pair<std::string, std::optional<double>>> leituras = {
        {"1234,56", 1234.56},
        {" 7 ", 7.0},
        {"-2,5", -2.5},
        {"+3", 3.0},
        {",5", 0.5},
        {"1.234,56", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1,2,3", std::nullopt},
        {"inf", std::nullopt},
        {"1e3", std::nullopt},
        {"12 3", std::nullopt},
    };
    for (const auto& [texto, valor] : leituras) {
        EXPECT_EQ(LeNumero(texto), valor) << texto;
    }
    // Rounding goes half away from zero on the printed decimals, so 2.345 gives 2,35 and -2.345
    // gives -2,35. A result that rounds to zero loses its minus sign.
    const std::vector<std::tuple<double, int, std::string>> formatos = {
        {1234.5, 2, "1234,50"},
        {-12, 2, "-12,00"},
        {1234.7, 0, "1235"},
        {2.345, 2, "2,35"},
        {-2.345, 2, "-2,35"},
        {9.995, 2, "10,00"},
        {0.005, 2, "0,01"},
        {-0.001, 2, "0,00"},
        {0.125, 3, "0,125"},
        {1e15, 2, "1000000000000000,00"},
        {0, 0, "0"},
    };
    for (const auto& [valor, d, texto] : formatos) {
        EXPECT_EQ(FormataNumero(valor, d), texto) << valor << " com " << d;
    }
}

// AScan compares exactly and is case-sensitive, returning the first match or -1. ANext returned 1,
// the slot holding a single space, and 0 for an array without one.
TEST(Motor, AScanEANext) {
    std::array<std::string, 4> t{"C100", " ", "C100", "D100"};
    EXPECT_EQ(AScan(t, "C100"), 0);
    EXPECT_EQ(AScan(t, "D100"), 3);
    EXPECT_EQ(AScan(t, "c100"), -1);
    EXPECT_EQ(ANext(t), 1);
    std::array<std::string, 2> cheia{"a", "b"};
    EXPECT_EQ(ANext(cheia), 0);
}

} // namespace
} // namespace tabulon

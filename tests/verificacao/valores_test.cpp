// SPDX-License-Identifier: GPL-3.0-or-later
// What the content rules read values with: check digits of CNPJ, CPF and access keys, amounts
// and dates as SPED files write them, and values quoted in messages.
#include "verificacao/identificadores.h"
#include "verificacao/numeros_sped.h"
#include "verificacao/problema.h"

#include "base/codificacao.h"

#include <gtest/gtest.h>
#include <string>

namespace tabulon {
namespace {

TEST(Identificadores, DigitosVerificadores) {
    struct Caso {
        bool (*confere)(std::string_view) noexcept;
        const char* valor;
        bool certo;
    };
    const Caso casos[] = {
        {CnpjValido, "11222333000181", true},
        {CnpjValido, "11222333000182", false},
        {CnpjValido, "11222333000191", false},
        {CnpjValido, "1122233300018", false},  // 13 digits
        {CnpjValido, "1122233300018A", false}, // a letter
        {CnpjValido, "00000000000000", true},  // the guide only asks for the digits
        {CpfValido, "12345678909", true},
        {CpfValido, "12345678900", false},
        {CpfValido, "11122233396", true},
        {CpfValido, "1112223339", false},
        // A real-shaped NF-e key, and the same with its check digit or another digit changed.
        {ChaveAcessoValida, "35240333444555000181550010000458711123456784", false},
        {ChaveAcessoValida, "35240311222333000181550010000012341876543215", true},
        {ChaveAcessoValida, "35240311222333000181550010000012341876543216", false},
        {ChaveAcessoValida, "35240311222333000181550010000012351876543215", false},
        {ChaveAcessoValida, "3524031122233300018155001000001234187654321", false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.confere(c.valor), c.certo) << c.valor;
    }
    EXPECT_EQ(CodigoUf("SP"), 35);
    EXPECT_EQ(CodigoUf("DF"), 53);
    EXPECT_EQ(CodigoUf("EX"), 0);
    EXPECT_EQ(SiglaUf(31), "MG");
    EXPECT_EQ(SiglaUf(99), "");
}

TEST(NumerosSped, ValoresEDatas) {
    Milionesimos v = 0;
    EXPECT_TRUE(LeValorSped("1234,56", v));
    EXPECT_EQ(v, 1234560000);
    EXPECT_TRUE(LeValorSped("-0,5", v));
    EXPECT_EQ(v, -500000);
    EXPECT_TRUE(LeValorSped("7", v));
    EXPECT_EQ(v, 7000000);
    EXPECT_TRUE(LeValorSped("1,123456", v));
    for (const char* ruim : {"", ",5", "1.234,56", "1,2,3", "1,1234567", "12a", "1,", "-"}) {
        EXPECT_FALSE(LeValorSped(ruim, v)) << ruim;
    }
    // Equal at the guide's rounding, in cents.
    Milionesimos a = 0, b = 0;
    LeValorSped("10,004", a);
    LeValorSped("10,00", b);
    EXPECT_TRUE(IguaisNoCentavo(a, b));
    LeValorSped("10,005", a);
    EXPECT_FALSE(IguaisNoCentavo(a, b));
    EXPECT_EQ(TextoValor(a), "10,01");
    EXPECT_EQ(TextoValor(-1500000), "-1,50");
    EXPECT_EQ(TextoNumero(18000000), "18,00");
    EXPECT_EQ(TextoNumero(7654300), "7,6543");

    EXPECT_EQ(LeDataSped("29022024"), 20240229);
    EXPECT_EQ(LeDataSped("29022023"), 0);
    EXPECT_EQ(LeDataSped("3103202"), 0);
    EXPECT_EQ(LeMesSped("032024"), 202403);
    EXPECT_EQ(LeMesSped("15032024"), 202403);
    EXPECT_EQ(LeMesSped("132024"), 0);
    EXPECT_EQ(FimDoMes(20240205), 20240229);
    EXPECT_EQ(DiaSeguinte(20231231), 20240101);
    EXPECT_EQ(TextoData(20240301), "01/03/2024");
}

// Issue of hostile files: a value quoted in a message is short, valid UTF-8 and shows control
// characters escaped, whatever the bytes.
TEST(TextoDoArquivo, CitacaoSegura) {
    EXPECT_EQ(CitaValor("abc"), "\"abc\"");
    EXPECT_EQ(CitaValor("M\xC1XIMO"), "\"MÁXIMO\""); // Windows-1252
    EXPECT_EQ(CitaValor("MÁXIMO"), "\"MÁXIMO\"");    // already UTF-8
    EXPECT_EQ(CitaValor("\x1B[2J\x1B]0;x\x07"), "\"\\x1B[2J\\x1B]0;x\\x07\"");
    EXPECT_EQ(CitaValor("a\tb\r\n"), "\"a\\x09b\\x0D\\x0A\"");
    EXPECT_EQ(CitaValor("\xC2\x9B"
                        "1m"),
              "\"\\x9B1m\""); // a C1 control in UTF-8

    const std::string enorme(10u << 20, 'x');
    EXPECT_EQ(CitaValor(enorme), "\"" + std::string(60, 'x') + "…\"");
    // Cut inside a UTF-8 letter: the letter is not split, the text stays UTF-8.
    std::string acentos;
    for (int i = 0; i < 100; ++i) {
        acentos += "ção";
    }
    const std::string citado = CitaValor(acentos);
    EXPECT_TRUE(EhUtf8Valido(citado));
    EXPECT_TRUE(citado.ends_with("…\""));
    EXPECT_EQ(TextoDoArquivo(acentos, 4), "çãoç…");

    // The last guard of a message: bytes that are not UTF-8 read as Windows-1252.
    std::string mensagem = "unidade \xC1 e \x1B";
    GaranteTextoSeguro(mensagem);
    EXPECT_EQ(mensagem, "unidade Á e \\x1B");
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// The apuração recomputed from the documents: which documents count where (CFOP 1605/5605,
// late documents, adjustments of documents, periods of several E100, ICMS ST by state), and the
// tables of the "Apuração" view and of `tabulon-cli resumo`.
#include "verificacao/resumo_apuracao.h"
#include "verificacao/retorno_regras.h"
#include "verificacao/verificacao.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using teste::ComTotais;
using teste::JuntaLinhas;
using teste::LinhaSped;
using teste::RetornoSemTotais;
using Linhas = std::vector<std::string>;

struct Apurado {
    ResultadoVerificacao resultado;
    ResumoApuracao resumo;
};

Apurado Apura(const Linhas& semTotais) {
    Apurado a;
    ObservadorVerificacao observador;
    OpcoesVerificacao opcoes;
    opcoes.resumo = &a.resumo;
    a.resultado = VerificaSped(JuntaLinhas(ComTotais(semTotais)), observador, opcoes);
    return a;
}

void InsereDepois(Linhas& l, const std::string& inicio, const Linhas& novas) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i].starts_with(inicio)) {
            l.insert(l.begin() + static_cast<std::ptrdiff_t>(i) + 1, novas.begin(), novas.end());
            return;
        }
    }
    FAIL() << inicio;
}

std::string C100(const std::string& operacao, const std::string& emitente,
                 const std::string& situacao, const std::string& numero, const std::string& data) {
    return LinhaSped("C100", {{"IND_OPER", operacao},
                              {"IND_EMIT", emitente},
                              {"COD_PART", "F001"},
                              {"COD_MOD", "01"},
                              {"COD_SIT", situacao},
                              {"SER", "1"},
                              {"NUM_DOC", numero},
                              {"DT_DOC", data},
                              {"DT_E_S", data}});
}
std::string C190(const std::string& cst, const std::string& cfop, const std::string& icms,
                 const std::string& st = "0,00") {
    return LinhaSped("C190", {{"CST_ICMS", cst},
                              {"CFOP", cfop},
                              {"ALIQ_ICMS", "18,00"},
                              {"VL_OPR", "0,00"},
                              {"VL_ICMS", icms},
                              {"VL_ICMS_ST", st}});
}

// A recomputed field, in cents.
std::int64_t Calculado(const ApuracaoE110& e, int campo) {
    const auto& v = e.calculado[static_cast<std::size_t>(campo)];
    return v ? Centavos(*v) : -1;
}

// The base return's E110 (609,00 of débitos, 360,00 of créditos) moved by the documents that
// the guide counts in its own way.
TEST(Apuracao, DocumentosQueOGuiaContaASeuModo) {
    Linhas l = RetornoSemTotais();
    InsereDepois(l, "|C190|000|1102|18|",
                 {// CFOP 1605 is a débito, 5605 a crédito.
                  C100("0", "1", "00", "501", "20032024"), C190("090", "1605", "7,00"),
                  C100("1", "1", "00", "502", "20032024"), C190("090", "5605", "3,00"),
                  // A late purchase of February: a crédito of the first period, never a débito.
                  C100("0", "1", "01", "503", "20022024"), C190("000", "1102", "50,00"),
                  C100("1", "1", "07", "504", "20022024"), C190("000", "5102", "40,00"),
                  // Adjustments of a document: crédito, débito, dedução.
                  C100("0", "1", "00", "505", "21032024"),
                  LinhaSped("C195", {{"COD_OBS", "000001"}}),
                  LinhaSped("C197", {{"COD_AJ", "SP10000001"}, {"VL_ICMS", "11,00"}}),
                  LinhaSped("C197", {{"COD_AJ", "SP50000001"}, {"VL_ICMS", "13,00"}}),
                  LinhaSped("C197", {{"COD_AJ", "SP60000001"}, {"VL_ICMS", "17,00"}}),
                  // A document of next month counts nowhere.
                  C100("0", "1", "00", "506", "01042024"), C190("000", "1102", "1000,00")});
    const Apurado a = Apura(l);
    ASSERT_EQ(a.resumo.e110.size(), 1u);
    const ApuracaoE110& e = a.resumo.e110[0];
    EXPECT_EQ(Calculado(e, kTotDebitos), 60900 + 700);
    EXPECT_EQ(Calculado(e, kTotCreditos), 36000 + 300 + 5000);
    EXPECT_EQ(Calculado(e, kAjCreditos), 1100);
    EXPECT_EQ(Calculado(e, kAjDebitos), 1300);
    EXPECT_EQ(Calculado(e, kTotDed), 900 + 1700);
    EXPECT_EQ(Calculado(e, kEstornosCred), 1000);
    // The expressions over the recomputed fields: 616,00 + 13,00 + 10,00 - 364,00 - 11,00 (the
    // credits here include 50,00 of the late purchase).
    const Milionesimos debitos = 60900 + 700 + 1300 + 1000;
    const Milionesimos creditos = 36000 + 300 + 5000 + 1100;
    EXPECT_EQ(Calculado(e, kSldApurado), debitos - creditos);
    EXPECT_EQ(Calculado(e, kIcmsRecolher), debitos - creditos - 2600);
    EXPECT_EQ(*e.declarado[kTotDebitos], 609 * kUmInteiro);
}

// Two E100 periods in one month: each E110 takes the documents of its own days, and the late
// documents only the first one.
TEST(Apuracao, CadaPeriodoComSeusDias) {
    Linhas l = RetornoSemTotais();
    InsereDepois(l, "|C190|000|1102|18|",
                 {C100("0", "1", "01", "503", "20022024"), C190("000", "1102", "50,00")});
    for (std::string& linha : l) {
        if (linha.starts_with("|E100|")) {
            linha = "|E100|01032024|09032024|";
        }
    }
    // The first period has the purchases of 06/03 and 08/03 and the freight of 09/03 (and the
    // late purchase); the second the energy bill of 11/03, the sale to MG (10/03) and the
    // NFC-e (12/03).
    InsereDepois(l, "|E116|",
                 {"|E100|10032024|31032024|",
                  LinhaSped("E110", {{"VL_TOT_DEBITOS", "609,00"}, {"VL_TOT_CREDITOS", "0,00"}})});
    const Apurado a = Apura(l);
    ASSERT_EQ(a.resumo.e110.size(), 2u);
    EXPECT_EQ(Calculado(a.resumo.e110[0], kTotDebitos), 0);
    EXPECT_EQ(Calculado(a.resumo.e110[0], kTotCreditos), 27000 + 3600 + 3600 + 5000);
    EXPECT_EQ(Calculado(a.resumo.e110[1], kTotDebitos), 60900);
    EXPECT_EQ(Calculado(a.resumo.e110[1], kTotCreditos), 1800);
    EXPECT_EQ(a.resumo.e110[1].dtIni, 20240310);
}

// ICMS ST: a return of goods from Minas Gerais (CFOP 2410) is a devolução of the E210 of MG,
// the state taken from C105 when the note has one.
TEST(Apuracao, StPorEstado) {
    Linhas l = RetornoSemTotais();
    InsereDepois(l, "|C190|000|1102|18|",
                 {LinhaSped("C100", {{"IND_OPER", "0"},
                                     {"IND_EMIT", "1"},
                                     {"COD_PART", "F001"},
                                     {"COD_MOD", "01"},
                                     {"COD_SIT", "00"},
                                     {"SER", "1"},
                                     {"NUM_DOC", "601"},
                                     {"DT_DOC", "15032024"},
                                     {"DT_E_S", "15032024"}}),
                  "|C105|0|MG|", C190("010", "2410", "0,00", "4,00")});
    const Apurado a = Apura(l);
    std::string achados;
    for (const Problema& p : a.resultado.problemas) {
        achados += p.regra + ": " + p.mensagem + "\n";
    }
    ASSERT_EQ(a.resultado.problemas.size(), 1u) << achados;
    EXPECT_EQ(a.resultado.problemas[0].regra, "E210_VL_DEVOL_ST");
    EXPECT_EQ(a.resultado.problemas[0].mensagem,
              "0,00; soma do ICMS ST das devoluções da UF (MG) 4,00 (diferença 4,00)");
}

TEST(Apuracao, TabelasDoResumo) {
    const Apurado a = Apura(RetornoSemTotais());
    const std::vector<TabelaApuracao> tabelas = TabelasApuracao(a.resumo);
    ASSERT_EQ(tabelas.size(), 2u);
    const TabelaApuracao& c190 = tabelas[0];
    // Entradas (one CST/CFOP/rate: 18 and 18,00 are the same rate), their total, saídas, total.
    ASSERT_EQ(c190.linhas.size(), 5u);
    EXPECT_EQ(c190.linhas[0],
              (std::vector<std::string>{"Entrada", "000", "1102", "18,00", "2", "1700,00",
                                        "1700,00", "306,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(c190.linhas[1][0], "Total das entradas");
    EXPECT_EQ(c190.linhas[4][0], "Total das saídas");
    EXPECT_EQ(c190.linhas[4][7], "609,00");

    const TabelaApuracao& e110 = tabelas[1];
    ASSERT_EQ(e110.linhas.size(), 14u);
    EXPECT_EQ(e110.linhas[0], (std::vector<std::string>{"01/03/2024 a 31/03/2024", "VL_TOT_DEBITOS",
                                                        "609,00", "609,00", "0,00", "confere"}));
    EXPECT_TRUE(std::none_of(e110.difere.begin(), e110.difere.end(), [](bool b) { return b; }));

    // A declared total that the documents do not give is marked, in the text too.
    Linhas l = RetornoSemTotais();
    for (std::string& linha : l) {
        if (linha.starts_with("|E110|")) {
            linha.replace(linha.find("|609,00|"), 8, "|610,00|");
        }
    }
    const std::vector<TabelaApuracao> outra = TabelasApuracao(Apura(l).resumo);
    EXPECT_TRUE(outra[1].difere[0]);
    EXPECT_EQ(outra[1].linhas[0][4], "1,00");
    EXPECT_EQ(outra[1].linhas[0][5], "difere");
    const std::string texto = TextoApuracao(outra);
    EXPECT_NE(texto.find("VL_TOT_DEBITOS" + std::string(16, ' ') +
                         "610,00     609,00       1,00  difere  *\n"),
              std::string::npos)
        << texto;
}

} // namespace
} // namespace tabulon

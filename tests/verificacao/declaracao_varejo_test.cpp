// SPDX-License-Identifier: GPL-3.0-or-later
// The check on a supermarket's month (layout 020): NFC-e with only their C190 lines and the
// fields the guide leaves empty for model 65, NF-e purchases with items, an ECF (C400 to C490)
// and SAT coupons (C800/C850) whose tax goes into the apuração. Nothing to report on the return
// as written; and faults put into copies of it, each reported by its rule at its own line.
#include "verificacao/declaracao_arquivo.h"
#include "verificacao/verificacao.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using teste::Declaracao;
using teste::Indice;
using teste::Junta;

const std::string kArquivo = std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_varejo_v020.txt";

std::size_t Conta(const Declaracao& d, const std::string& inicio) {
    std::size_t n = 0;
    for (const std::string& l : d.linhas) {
        n += l.starts_with(inicio) ? 1 : 0;
    }
    return n;
}

TEST(DeclaracaoVarejo, NadaARelatar) {
    const Declaracao d = teste::LeDeclaracao(kArquivo);
    // What the return is made of: Windows-1252 accents, many NFC-e and none of their items,
    // purchases with items, the ECF and SAT records.
    EXPECT_NE(d.linhas[0].find("BOM PRE\xC7O DO CAMBUCI"), std::string::npos);
    EXPECT_GT(Conta(d, "|C100|1|0||65|00|"), 100u);
    EXPECT_EQ(Conta(d, "|C170|"), 8u); // the purchases' only
    for (const char* r : {"|C400|", "|C405|", "|C410|", "|C420|", "|C425|", "|C460|", "|C470|",
                          "|C490|", "|C800|", "|C850|", "|H010|"}) {
        EXPECT_GT(Conta(d, r), 0u) << r;
    }

    const ResultadoVerificacao r = VerificaTextoSped(Junta(d));
    EXPECT_EQ(r.totalProblemas, 0u) << ListaProblemas(r);
    EXPECT_EQ(r.tipoArquivo, "EFD ICMS/IPI");
    EXPECT_EQ(r.linhas, d.linhas.size());
}

// Each fault changes one field of one line: exactly one problem, of the expected rule, at the
// line that declares what is wrong.
TEST(DeclaracaoVarejo, FalhasPostasNumaCopia) {
    struct Caso {
        const char* nome;
        std::string inicio; // the line changed: the first that starts so
        std::string de, para;
        std::string linhaDoProblema; // the line reported ("" = the changed one)
        std::string regra;
        std::string registro, campo;
        std::string mensagem; // "" = not compared
    };
    const std::vector<Caso> casos = {
        {"ICMS de um C490 a mais", "|C490|000|5102|18,00|", "|19,17|", "|20,17|", "|E110|",
         "E110_VL_TOT_DEBITOS", "E110", "VL_TOT_DEBITOS",
         "3355,29; soma do ICMS das sa\xC3\xAD"
         "das do per\xC3\xAD"
         "odo 3356,29 (diferen\xC3\xA7"
         "a 1,00)"},
        {"ICMS de um C850 a menos", "|C850|000|5102|18,00|", "|19,17||", "|18,17||", "|E110|",
         "E110_VL_TOT_DEBITOS", "E110", "VL_TOT_DEBITOS", ""},
        {"base de um C190 de NFC-e", "|C190|000|5102|18,00|94,50|", "|94,50|94,50|",
         "|94,50|95,50|", "|C100|1|0||65|00|1|15821|", "C100_SOMA_C190", "C100", "VL_BC_ICMS",
         "94,50; soma dos C190 95,50 (diferen\xC3\xA7"
         "a 1,00)"},
        {"dígito da chave de uma NFC-e", "|C100|1|0||65|00|1|15822|", "1301107548|", "1301107549|",
         "", "C100_CHV_NFE_DV", "C100", "CHV_NFE", ""},
        {"NFC-e com CFOP interestadual", "|C190|000|5102|18,00|94,50|", "|5102|", "|6102|", "",
         "C190_CFOP_NFCE", "C190", "CFOP", ""},
        {"item de compra sem 0200", "|C170|1|5001|", "|5001|", "|5002|", "", "C170_COD_ITEM_0200",
         "C170", "COD_ITEM", "item \"5002\" n\xC3\xA3o est\xC3\xA1 no registro 0200"},
        {"item de cupom de ECF sem 0200", "|C470|1002|", "|1002|", "|1009|", "",
         "C470_COD_ITEM_0200", "C470", "COD_ITEM", ""},
        {"item do resumo diário sem 0200", "|C425|1002|", "|1002|", "|1009|", "",
         "C425_COD_ITEM_0200", "C425", "COD_ITEM", ""},
        {"unidade de cupom de ECF sem 0190", "|C470|1002|", "|UN|", "|PC|", "", "C470_UNID_0190",
         "C470", "UNID", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Declaracao d = teste::LeDeclaracao(kArquivo);
        const std::size_t i = Indice(d.linhas, caso.inicio);
        const std::size_t onde = d.linhas[i].find(caso.de);
        ASSERT_NE(onde, std::string::npos) << d.linhas[i];
        d.linhas[i].replace(onde, caso.de.size(), caso.para);
        const std::size_t linha =
            (caso.linhaDoProblema.empty() ? i : Indice(d.linhas, caso.linhaDoProblema)) + 1;

        const ResultadoVerificacao r = VerificaTextoSped(Junta(d));
        ASSERT_EQ(r.problemas.size(), 1u) << ListaProblemas(r);
        const Problema& p = r.problemas[0];
        EXPECT_EQ(p.regra, caso.regra);
        EXPECT_EQ(p.linha, linha);
        EXPECT_EQ(p.gravidade, Gravidade::Erro);
        EXPECT_EQ(p.registro, caso.registro);
        EXPECT_EQ(p.nomeCampo, caso.campo);
        if (!caso.mensagem.empty()) {
            EXPECT_EQ(p.mensagem, caso.mensagem);
        }
    }
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// The content rules of the check, one case per rule of the table: the small made-up return of
// retorno_regras.h passes, and a copy with one fault reports that rule, at the expected line,
// with the rule's severity.
#include "verificacao/regras_conteudo.h"
#include "verificacao/retorno_regras.h"
#include "verificacao/verificacao.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tabulon {
namespace {

using teste::Chave;
using teste::Cnpj;
using teste::ComTotais;
using teste::JuntaLinhas;
using teste::LinhaSped;
using teste::RetornoSemTotais;

using Linhas = std::vector<std::string>;
using Mudanca = std::function<void(Linhas&)>;

// Runs the whole check on the lines joined into one text, with a fresh observer and the given
// summary pointer as the only option set here; the cases below pass no summary, so it stays null.
ResultadoVerificacao Verifica(const Linhas& linhas, ResumoApuracao* resumo = nullptr) {
    ObservadorVerificacao observador;
    OpcoesVerificacao opcoes;
    opcoes.resumo = resumo;
    return VerificaSped(JuntaLinhas(linhas), observador, opcoes);
}

// Builds the failure text printed beside each expectation: one line per problem with its line
// number, severity name, rule, register and field, and message, so a failing case shows everything
// the check reported.
std::string Lista(const ResultadoVerificacao& r) {
    std::string texto;
    for (const Problema& p : r.problemas) {
        texto += std::to_string(p.linha) + " " + std::string(NomeGravidade(p.gravidade)) + " " +
                 p.regra + " " + RegistroECampo(p) + ": " + p.mensagem + "\n";
    }
    return texto;
}

// Index of the `ocorrencia`-th line that starts with `inicio`, counting from 1; the counter is
// decremented only on matching lines and the loop returns when it reaches zero. For example, after
// Duplica("|0150|F001|") the call with 2 finds the copy right after the original. An `ocorrencia`
// of 0 or less never reaches zero, so it throws like a missing prefix.
std::size_t Indice(const Linhas& linhas, const std::string& inicio, int ocorrencia = 1) {
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (linhas[i].starts_with(inicio) && --ocorrencia == 0) {
            return i;
        }
    }
    // Throwing makes a case whose prefix matches no line fail loudly instead of checking the wrong
    // line; GoogleTest reports an exception escaping a test as a failure of that test.
    throw std::invalid_argument("nenhuma linha começa com " + inicio);
}

// --- Changes ----------------------------------------------------------------------------------

Mudanca Troca(std::string inicio, std::string de, std::string para) {
    // Each helper returns a change to apply later to a fresh copy of the return; the arguments are
    // captured by value so the change outlives the call that built it.
    return [=](Linhas& l) {
        std::string& linha = l[Indice(l, inicio)];
        // Only the first occurrence of `de` in the first matching line is changed, so `de` must be
        // written to pick out the intended field, such as "|1500,00|0|" rather than just the
        // value.
        const std::size_t p = linha.find(de);
        // A text that is not there throws, so a case can never pass on a return that was left
        // unchanged.
        if (p == std::string::npos) {
            throw std::invalid_argument(linha + " não tem " + de);
        }
        linha.replace(p, de.size(), para);
    };
}
// Replaces every occurrence in every line, such as one date in the header and in all documents
// alike. After each replacement the search resumes past the inserted text, so a replacement that
// contains `de` is not replaced again.
Mudanca TrocaTodas(std::string de, std::string para) {
    return [=](Linhas& l) {
        for (std::string& linha : l) {
            for (std::size_t p = linha.find(de); p != std::string::npos;
                 p = linha.find(de, p + para.size())) {
                linha.replace(p, de.size(), para);
            }
        }
    };
}
// Inserts `novas` right after the chosen occurrence, keeping their order; the position is looked
// up when the change runs, so it reflects earlier changes made by Varias.
Mudanca InsereDepois(std::string inicio, std::vector<std::string> novas, int ocorrencia = 1) {
    return [=](Linhas& l) {
        const auto i = static_cast<std::ptrdiff_t>(Indice(l, inicio, ocorrencia));
        // The index is cast to the iterator's signed difference type before being added to
        // begin().
        l.insert(l.begin() + i + 1, novas.begin(), novas.end());
    };
}
Mudanca Remove(std::string inicio) {
    // Only the first line with the prefix is removed; a missing prefix throws through Indice.
    return [=](Linhas& l) { l.erase(l.begin() + static_cast<std::ptrdiff_t>(Indice(l, inicio))); };
}
// Applies the changes in the order given, each on the lines the previous one left, so a later
// Troca must search for text that the earlier ones did not alter.
Mudanca Varias(std::vector<Mudanca> mudancas) {
    return [=](Linhas& l) {
        for (const Mudanca& m : mudancas) {
            m(l);
        }
    };
}
// The copy of the first line starting with `inicio`, changed, put right after it.
Mudanca Duplica(std::string inicio, std::string de = {}, std::string para = {}) {
    return [=](Linhas& l) {
        // Without `de` the copy is exact, which is what the "repeated code" cases need. With it, a
        // `de` that is not in the line gives npos to replace, which throws std::out_of_range.
        const std::size_t i = Indice(l, inicio);
        std::string copia = l[i];
        if (!de.empty()) {
            copia.replace(copia.find(de), de.size(), para);
        }
        // Inserting the copy right after the original makes it the second occurrence of the
        // prefix, which is why the duplicate cases expect their problem at occurrence 2.
        l.insert(l.begin() + static_cast<std::ptrdiff_t>(i) + 1, copia);
    };
}

// A line of `registro` with the fields of `base`, those of `campos` replacing or added.
std::string LinhaComCampos(const char* registro,
                           std::vector<std::pair<std::string, std::string>> base,
                           const std::vector<std::pair<std::string, std::string>>& campos) {
    // `base` is taken by value, so each call starts from the caller's defaults untouched; each
    // pair in `campos` either overwrites the value of a field of the same name or is appended.
    for (const auto& [nome, valor] : campos) {
        // Linear search by name; only the first entry with that name is replaced.
        auto it = std::find_if(base.begin(), base.end(), [&](auto& p) { return p.first == nome; });
        if (it != base.end()) {
            it->second = valor;
        } else {
            // A field missing from the defaults goes after all of them, e.g.
            // C100Vazio({{"CHV_NFE", propria}}) puts CHV_NFE after NUM_DOC, and
            // C100Vazio({{"DT_DOC", ...}}) puts DT_DOC there too.
            base.emplace_back(nome, valor);
        }
    }
    return LinhaSped(registro, base);
}

// A document without values (cancelled, or an empty one), for rules on its identification.
std::string C100Vazio(const std::vector<std::pair<std::string, std::string>>& campos) {
    // Defaults: an outgoing document (IND_OPER 1) of own issue (IND_EMIT 0), model 55, COD_SIT 02,
    // series 1, number 9001, which matches the number in the `propria` key built in the tests.
    // Cases flip IND_EMIT to 1 to get a third-party outgoing note, or COD_SIT to 08 for the
    // warning-only date case.
    return LinhaComCampos("C100",
                          {{"IND_OPER", "1"},
                           {"IND_EMIT", "0"},
                           {"COD_MOD", "55"},
                           {"COD_SIT", "02"},
                           {"SER", "1"},
                           {"NUM_DOC", "9001"}},
                          campos);
}
// Defaults: an incoming (IND_OPER 0) third-party (IND_EMIT 1) document from participant T001,
// model 57, COD_SIT 02, series 1, number 9301. Giving the same line twice yields the repeated-CT-e
// case, and overriding COD_PART or IND_OPER yields the unknown-participant and outgoing-freight
// cases.
std::string D100Vazio(const std::vector<std::pair<std::string, std::string>>& campos) {
    return LinhaComCampos("D100",
                          {{"IND_OPER", "0"},
                           {"IND_EMIT", "1"},
                           {"COD_PART", "T001"},
                           {"COD_MOD", "57"},
                           {"COD_SIT", "02"},
                           {"SER", "1"},
                           {"NUM_DOC", "9301"}},
                          campos);
}

// The E110 of the return with the débitos, créditos, saldo and E116 moved by `delta` reais
// (a consistent apuração whose one field then disagrees with the documents).
Mudanca ApuracaoMais(const std::string& de, const std::string& para, int delta) {
    // Worked numbers: with the return's balance 259,00 and amount due 250,00, delta 1 gives 260,00
    // and 251,00, delta -1 gives 258,00 and 249,00. Only whole reais are produced, written with
    // ",00" appended.
    const int saldo = 259 + delta, recolher = 250 + delta;
    // Moving the balance, the amount due and the E116 along with the changed field keeps the E110
    // consistent within itself and with E116. The only difference left is then between that field
    // and the documents, so only the case's rule should fire. The second Troca looks for the
    // original balance triple, which the first change must not touch.
    return Varias(
        {Troca("|E110|", "|" + de + "|", "|" + para + "|"),
         Troca("|E110|", "|259,00|9,00|250,00|",
               "|" + std::to_string(saldo) + ",00|9,00|" + std::to_string(recolher) + ",00|"),
         Troca("|E116|", "|250,00|", "|" + std::to_string(recolher) + ",00|")});
}

// The E210 with a field changed and its balance and E250 following.
Mudanca SaldoStMais(const std::string& antes, const std::string& depois, int saldo) {
    // `saldo` becomes the new balance and the E250 amount, e.g. 104 gives "104,00". The cases use
    // 104 when a credit field rises by 1 from 105 and 106 when the retention rises by 1, so the
    // E210 totals and E250 stay in step with the changed field.
    const std::string s = std::to_string(saldo) + ",00";
    // The E210 field change runs first; the balance triple "|105,00|0,00|105,00|" is searched in
    // the line it leaves.
    return Varias({Troca("|E210|", antes, depois),
                   Troca("|E210|", "|105,00|0,00|105,00|", "|" + s + "|0,00|" + s + "|"),
                   Troca("|E250|", "|105,00|", "|" + s + "|")});
}

// One fault put into the return and the report expected for it.
struct Caso {
    // Rule id expected on every problem reported; also collected to check that the table covers
    // all rules.
    std::string regra;
    // Added to the trace so repeated rules can be told apart.
    const char* descricao;
    // Applied to a fresh copy of the return without totals, before they are added.
    Mudanca muda;
    std::string linha;  // the line expected: the first one starting with this text...
    int ocorrencia = 1; // ...or this later one
    // Most rules are errors; the cases that expect a warning say so.
    Gravidade gravidade = Gravidade::Erro;
};

// The baseline every case relies on: unchanged, the return reports no problem, so anything
// reported after a single change comes from that change. It also pins layout "018" and no
// warnings.
TEST(RegrasConteudo, RetornoCertoNaoTemProblemas) {
    const Linhas linhas = ComTotais(RetornoSemTotais());
    const ResultadoVerificacao r = Verifica(linhas);
    EXPECT_EQ(r.totalProblemas, 0u) << Lista(r);
    EXPECT_EQ(r.leiaute, "018");
    EXPECT_TRUE(r.avisos.empty());
}

// Each key below differs from one the return uses in one part only: `vendaOutroCnpj` in the
// issuer, `vendaOutraUf` in the first argument ("31" for "35") and `vendaSerie2` in the series.
// That lets each key case trip a single rule. `energiaPropria` and `fretePropria` carry the
// company's own CNPJ for the own-issue variants of C500 and D100.
TEST(RegrasConteudo, CadaRegraNaSuaLinha) {
    const std::string cnpjOutro = Cnpj("998887770001");
    const std::string vendaOutroCnpj = Chave("35", "2403", cnpjOutro, "55", 1, 2001);
    const std::string vendaOutraUf = Chave("31", "2403", teste::kCnpjEmpresa, "55", 1, 2001);
    const std::string vendaSerie2 = Chave("35", "2403", teste::kCnpjEmpresa, "55", 2, 2001);
    const std::string energiaPropria = Chave("31", "2403", teste::kCnpjEmpresa, "66", 1, 5001);
    const std::string fretePropria = Chave("33", "2403", teste::kCnpjEmpresa, "57", 1, 301);
    // `compra` is the supplier's note 1001 already in the return; `compraVazia` (1002) is the key
    // of the zero-value purchase added in the C190_CFOP_IND_OPER case; `propria` is the company's
    // note 9001.
    const std::string compra = Chave("35", "2403", teste::kCnpjFornecedor, "55", 1, 1001);
    const std::string compraVazia = Chave("35", "2403", teste::kCnpjFornecedor, "55", 1, 1002);
    const std::string propria = Chave("35", "2403", teste::kCnpjEmpresa, "55", 1, 9001);
    // Changes the last character to the next digit, wrapping 9 to 0, e.g. "...7" becomes "...8".
    // The result always differs from the original in its last digit, which is a check digit in
    // both the access keys and the CNPJ here.
    auto ultimoDigito = [](const std::string& chave) {
        std::string c = chave;
        c.back() = c.back() == '9' ? '0' : static_cast<char>(c.back() + 1);
        return c;
    };
    // E210: VL_SLD_CRED_ANT_ST, VL_DEVOL_ST, VL_RESSARC_ST, VL_OUT_CRED_ST, VL_AJ_CREDITOS_ST,
    // VL_RETENÇAO_ST.
    const std::string kCreditosSt = "|0,00|0,00|0,00|0,00|0,00|100,00|";
    // The day of an ECF (items under ST: no tax for the apuração) before the energy bill, and a
    // SAT coupon with its item after it, each naming the item and unit given.
    auto ecf = [](std::string item425, std::string unid425, std::string item470,
                  std::string unid470) -> Mudanca {
        // Every value of the ECF day is 20,00 with CST 060 and zero ICMS, so the inserted records
        // add nothing to the apuração. Only the item and unit arguments can introduce a fault, and
        // each ECF case changes one of them from the valid "I002"/"UN".
        const std::vector<std::string> novas = {
            LinhaSped("C400", {{"COD_MOD", "2D"},
                               {"ECF_MOD", "MP-4200 TH FI II"},
                               {"ECF_FAB", "BE091710100011223344"},
                               {"ECF_CX", "1"}}),
            LinhaSped("C405", {{"DT_DOC", "15032024"},
                               {"CRO", "3"},
                               {"CRZ", "1201"},
                               {"NUM_COO_FIN", "4821"},
                               {"GT_FIN", "1000,00"},
                               {"VL_BRT", "20,00"}}),
            LinhaSped("C420", {{"COD_TOT_PAR", "F1"}, {"VLR_ACUM_TOT", "20,00"}}),
            LinhaSped("C425", {{"COD_ITEM", item425},
                               {"QTD", "2"},
                               {"UNID", unid425},
                               {"VL_ITEM", "20,00"},
                               {"VL_PIS", "0,00"},
                               {"VL_COFINS", "0,00"}}),
            LinhaSped("C460", {{"COD_MOD", "2D"},
                               {"COD_SIT", "00"},
                               {"NUM_DOC", "4821"},
                               {"DT_DOC", "15032024"},
                               {"VL_DOC", "20,00"},
                               {"VL_PIS", "0,00"},
                               {"VL_COFINS", "0,00"}}),
            LinhaSped("C470", {{"COD_ITEM", item470},
                               {"QTD", "2"},
                               {"QTD_CANC", "0"},
                               {"UNID", unid470},
                               {"VL_ITEM", "20,00"},
                               {"CST_ICMS", "060"},
                               {"CFOP", "5405"},
                               {"ALIQ_ICMS", "0"},
                               {"VL_PIS", "0,00"},
                               {"VL_COFINS", "0,00"}}),
            LinhaSped("C490", {{"CST_ICMS", "060"},
                               {"CFOP", "5405"},
                               {"ALIQ_ICMS", "0"},
                               {"VL_OPR", "20,00"},
                               {"VL_BC_ICMS", "0,00"},
                               {"VL_ICMS", "0,00"}}),
        };
        // Inserted before the first C500 line, found when the change runs, so the ECF records come
        // ahead of the energy bill in the order the return uses.
        return [=](Linhas& l) {
            l.insert(l.begin() + static_cast<std::ptrdiff_t>(Indice(l, "|C500|")), novas.begin(),
                     novas.end());
        };
    };
    // The coupon's key, model 59 and series 900, with number 3001, matching NUM_CFE in the C800
    // below.
    const std::string cupom = Chave("35", "2403", teste::kCnpjEmpresa, "59", 900, 3001);
    // The captured key lives for the whole test, and the lines are built when `sat` is called,
    // with C800, C810 and C850 inserted after the first C590. As in the ECF day, all values are
    // 20,00 with zero ICMS, so only the item or unit passed in makes the fault.
    auto sat = [&](std::string item, std::string unid) {
        return InsereDepois("|C590|", {LinhaSped("C800", {{"COD_MOD", "59"},
                                                          {"COD_SIT", "00"},
                                                          {"NUM_CFE", "3001"},
                                                          {"DT_DOC", "16032024"},
                                                          {"VL_CFE", "20,00"},
                                                          {"VL_PIS", "0,00"},
                                                          {"VL_COFINS", "0,00"},
                                                          {"NR_SAT", "900012345"},
                                                          {"CHV_CFE", cupom},
                                                          {"VL_DESC", "0,00"},
                                                          {"VL_MERC", "20,00"},
                                                          {"VL_OUT_DA", "0,00"},
                                                          {"VL_ICMS", "0,00"},
                                                          {"VL_PIS_ST", "0,00"},
                                                          {"VL_COFINS_ST", "0,00"}}),
                                       LinhaSped("C810", {{"NUM_ITEM", "1"},
                                                          {"COD_ITEM", item},
                                                          {"QTD", "2"},
                                                          {"UNID", unid},
                                                          {"VL_ITEM", "20,00"},
                                                          {"CST_ICMS", "060"},
                                                          {"CFOP", "5405"}}),
                                       LinhaSped("C850", {{"CST_ICMS", "060"},
                                                          {"CFOP", "5405"},
                                                          {"ALIQ_ICMS", "0"},
                                                          {"VL_OPR", "20,00"},
                                                          {"VL_BC_ICMS", "0,00"},
                                                          {"VL_ICMS", "0,00"}})});
    };

    // The expected line is not always the changed one. C190_SOMA_C170 edits a C170 but points at
    // its C190, and the E111 cases point at the E110. REGISTRO_OBRIGATORIO removes the 1010 and
    // expects the 1990, H005_FEVEREIRO expects the 0000, and K200_TIPO_ITEM edits the 0200 but
    // expects the K200. A rule may have several cases with different faults; coverage counts
    // rules, not cases.
    const std::vector<Caso> casos = {
        // 0000 and 0100
        {"0000_CNPJ_DV", "CNPJ da empresa", Troca("|0000|", "000181|", "000182|"), "|0000|"},
        {"0000_CPF_DV", "CPF da empresa",
         Troca("|0000|", "|" + teste::kCnpjEmpresa + "||", "||12345678900|"), "|0000|"},
        {"0000_CNPJ_XOR_CPF", "nem CNPJ nem CPF", Troca("|0000|", teste::kCnpjEmpresa, ""),
         "|0000|"},
        {"0000_CNPJ_XOR_CPF", "CNPJ e CPF",
         Troca("|0000|", teste::kCnpjEmpresa + "||", teste::kCnpjEmpresa + "|12345678909|"),
         "|0000|"},
        {"0000_DT_FIN_MES", "período de dois meses", TrocaTodas("31032024", "30042024"), "|0000|"},
        {"0000_COD_VER", "versão 000", Troca("|0000|", "|018|", "|000|"), "|0000|"},
        {"0000_COD_VER_PERIODO", "versão de outro ano", Troca("|0000|", "|018|", "|017|"),
         "|0000|"},
        {"0000_MES_INTEIRO", "um mês sem o último dia", TrocaTodas("31032024", "30032024"),
         "|0000|", 1, Gravidade::Aviso},
        {"0100_CPF_DV", "CPF do contador", Troca("|0100|", "12345678909", "12345678900"), "|0100|"},
        {"0100_CNPJ_DV", "CNPJ da contabilidade",
         Troca("|0100|", teste::kCnpjContabilidade, "22333444000199"), "|0100|"},
        // 0150, 0175, 0190, 0200, 0205, 0220
        {"0150_COD_PART_UNICO", "participante repetido", Duplica("|0150|F001|"), "|0150|F001|", 2},
        {"0150_CNPJ_DV", "CNPJ do participante",
         Troca("|0150|C001|", teste::kCnpjCliente, ultimoDigito(teste::kCnpjCliente)),
         "|0150|C001|"},
        {"0150_CPF_DV", "CPF do participante", Troca("|0150|P001|", "11122233396", "11122233390"),
         "|0150|P001|"},
        {"0150_CNPJ_CPF_PAIS", "do Brasil sem CNPJ nem CPF",
         Troca("|0150|T001|", teste::kCnpjTransportadora, ""), "|0150|T001|"},
        {"0150_CNPJ_CPF_PAIS", "CNPJ e CPF",
         Troca("|0150|P001|", "||11122233396|", "|" + Cnpj("123123123000") + "|11122233396|"),
         "|0150|P001|"},
        {"0150_CNPJ_CPF_PAIS", "do exterior com CNPJ", Troca("|0150|C001|", "|1058|", "|249|"),
         "|0150|C001|"},
        {"0150_COD_PART_USADO", "participante sem uso",
         InsereDepois("|0150|P001|", {LinhaSped("0150", {{"COD_PART", "Z999"},
                                                         {"NOME", "SEM USO"},
                                                         {"COD_PAIS", "1058"},
                                                         {"CNPJ", Cnpj("777666555000")},
                                                         {"COD_MUN", "3550308"}})}),
         "|0150|Z999|"},
        {"0175_DT_ALT", "alteração fora do mês", Troca("|0175|", "15032024", "15022024"), "|0175|"},
        {"0190_UNID_UNICO", "unidade repetida", Duplica("|0190|KG|"), "|0190|KG|", 2},
        {"0190_UNID_USADO", "unidade sem uso", InsereDepois("|0190|CX|", {"|0190|LT|LITRO|"}),
         "|0190|LT|"},
        {"0200_COD_ITEM_UNICO", "item repetido",
         InsereDepois("|0220|", {LinhaSped("0200", {{"COD_ITEM", "I002"},
                                                    {"DESCR_ITEM", "DOCE DE NOVO"},
                                                    {"UNID_INV", "UN"},
                                                    {"TIPO_ITEM", "04"}})}),
         "|0200|I002|", 2},
        {"0200_UNID_INV_0190", "unidade do item sem 0190",
         InsereDepois("|0220|", {LinhaSped("0200", {{"COD_ITEM", "I003"},
                                                    {"DESCR_ITEM", "SUCO"},
                                                    {"UNID_INV", "LT"},
                                                    {"TIPO_ITEM", "00"}}),
                                 LinhaSped("0220", {{"UNID_CONV", "UN"}, {"FAT_CONV", "1"}})}),
         "|0200|I003|"},
        {"0200_COD_ITEM_USADO", "item sem uso",
         InsereDepois("|0220|", {LinhaSped("0200", {{"COD_ITEM", "I003"},
                                                    {"DESCR_ITEM", "SUCO"},
                                                    {"UNID_INV", "UN"},
                                                    {"TIPO_ITEM", "00"}})}),
         "|0200|I003|"},
        {"0205_DT_FIM", "fim da descrição antiga no mês", Troca("|0205|", "31122023", "31032024"),
         "|0205|"},
        {"0220_UNID_CONV_0190", "conversão para unidade sem 0190",
         InsereDepois("|0220|", {"|0220|PC|6||"}), "|0220|PC|"},
        // Codes that must exist
        {"C100_COD_PART_0150", "participante da nota",
         Troca("|C100|0|1|F001|55|", "|F001|", "|F009|"), "|C100|0|1|F009|"},
        {"C110_COD_INF_0450", "informação complementar", Troca("|C110|", "000001", "000002"),
         "|C110|"},
        {"C170_COD_ITEM_0200", "item da nota", Troca("|C170|2|", "|I002|", "|I009|"), "|C170|2|"},
        {"C170_UNID_0190", "unidade da nota",
         Varias({Troca("|0200|I002|", "|UN|04|", "|UN|07|"), Troca("|C170|2|", "|CX|", "|PC|")}),
         "|C170|2|"},
        {"C170_UNID_0220", "unidade sem conversão", Troca("|C170|1|I001|", "|KG|", "|UN|"),
         "|C170|1|I001|"},
        {"C425_COD_ITEM_0200", "item do resumo diário do ECF", ecf("I009", "UN", "I002", "UN"),
         "|C425|"},
        {"C425_UNID_0190", "unidade do resumo diário do ECF", ecf("I002", "PC", "I002", "UN"),
         "|C425|"},
        {"C470_COD_ITEM_0200", "item do cupom do ECF", ecf("I002", "UN", "I009", "UN"), "|C470|"},
        {"C470_UNID_0190", "unidade do cupom do ECF", ecf("I002", "UN", "I002", "PC"), "|C470|"},
        {"C810_COD_ITEM_0200", "item do CF-e SAT", sat("I009", "UN"), "|C810|"},
        {"C810_UNID_0190", "unidade do CF-e SAT", sat("I002", "PC"), "|C810|"},
        {"C170_COD_NAT_0400", "natureza da operação",
         Troca("|C170|1|I001|", "|1102|1102|", "|1102|9999|"), "|C170|1|I001|"},
        {"C190_COD_OBS_0460", "observação",
         Troca("|C190|000|1102|18,00|1500", "|000001|", "|000002|"), "|C190|000|1102|18,00|1500"},
        {"C500_COD_PART_0150", "participante da conta", Troca("|C500|", "|F001|", "|F009|"),
         "|C500|"},
        {"D100_COD_PART_0150", "participante do frete",
         InsereDepois("|D190|", {D100Vazio({{"COD_PART", "T009"}})}), "|D100|0|1|T009|"},
        {"D500_COD_PART_0150", "participante da comunicação",
         InsereDepois("|D190|", {LinhaSped("D500", {{"IND_OPER", "0"},
                                                    {"IND_EMIT", "1"},
                                                    {"COD_PART", "X999"},
                                                    {"COD_MOD", "22"},
                                                    {"COD_SIT", "02"},
                                                    {"SER", "1"},
                                                    {"NUM_DOC", "44"}})}),
         "|D500|"},
        {"E113_COD_PART_0150", "participante do ajuste", Troca("|E113|", "|F001|", "|F009|"),
         "|E113|"},
        {"E113_COD_ITEM_0200", "item do ajuste", Troca("|E113|", "|I001|", "|I009|"), "|E113|"},
        {"E240_COD_PART_0150", "participante do ajuste de ST", Troca("|E240|", "|C001|", "|C009|"),
         "|E240|"},
        {"H010_COD_ITEM_0200", "item do inventário", Troca("|H010|I002|", "|I002|", "|I009|"),
         "|H010|I009|"},
        {"H010_UNID_0200", "unidade do inventário", Troca("|H010|I002|", "|UN|", "|KG|"),
         "|H010|I002|"},
        {"H010_COD_PART_0150", "possuidor do estoque",
         Troca("|H010|I001|", "|1000,00|0|||", "|1000,00|1|X999||"), "|H010|I001|"},
        {"K200_COD_ITEM_0200", "item do estoque", Troca("|K200|", "|I001|", "|I009|"), "|K200|"},
        {"K200_TIPO_ITEM", "item de uso e consumo no estoque",
         Troca("|0200|I001|", "|KG|01|", "|KG|07|"), "|K200|"},
        {"K200_COD_PART_0150", "estoque com terceiros", Troca("|K200|", "|0||", "|1|X999|"),
         "|K200|"},
        // C100
        {"C100_CHAVE_UNICA", "nota cancelada duas vezes",
         InsereDepois("|C190|000|5102|",
                      {C100Vazio({{"CHV_NFE", propria}}), C100Vazio({{"CHV_NFE", propria}})}),
         "|C100|1|0||55|02|", 2},
        {"C100_DUPLICIDADE", "nota de produtor repetida como modelo 01",
         InsereDepois("|C190|000|1102|18|", {C100Vazio({{"IND_OPER", "0"},
                                                        {"IND_EMIT", "1"},
                                                        {"COD_PART", "P001"},
                                                        {"COD_MOD", "01"},
                                                        {"COD_SIT", "00"},
                                                        {"NUM_DOC", "77"}})}),
         "|C100|0|1|P001|01|", 1, Gravidade::Aviso},
        {"C100_IND_EMIT_OPER", "nota de terceiros de saída",
         InsereDepois("|C190|000|5102|", {C100Vazio({{"IND_EMIT", "1"}, {"COD_PART", "F001"}})}),
         "|C100|1|1|"},
        {"C100_DT_DOC", "emitida depois do mês",
         InsereDepois("|C190|000|5102|", {C100Vazio({{"DT_DOC", "02042024"}})}),
         "|C100|1|0||55|02|"},
        {"C100_DT_E_S", "saída depois do mês",
         InsereDepois("|C190|000|5102|",
                      {C100Vazio({{"DT_DOC", "30032024"}, {"DT_E_S", "02042024"}})}),
         "|C100|1|0||55|02|"},
        {"C100_DT_E_S", "entrada antes da emissão",
         Troca("|C100|0|1|F001|55|", "|06032024|", "|04032024|"), "|C100|0|1|F001|55|"},
        {"C100_DT_E_S", "regime especial (COD_SIT 08): só aviso",
         InsereDepois(
             "|C190|000|5102|",
             {C100Vazio({{"COD_SIT", "08"}, {"DT_DOC", "05032024"}, {"DT_E_S", "04032024"}})}),
         "|C100|1|0||55|08|", 1, Gravidade::Aviso},
        {"C100_CHV_NFE_DV", "dígito da chave",
         Troca("|C100|0|1|F001|55|", compra, ultimoDigito(compra)), "|C100|0|1|F001|55|"},
        {"C100_CHV_NFE_CNPJ", "chave de outro emitente",
         TrocaTodas(Chave("35", "2403", teste::kCnpjEmpresa, "55", 1, 2001), vendaOutroCnpj),
         "|C100|1|0|C001|"},
        {"C100_CHV_NFE_NUM_SER", "número", Troca("|C100|0|1|F001|55|", "|1001|", "|1002|"),
         "|C100|0|1|F001|55|"},
        {"C100_CHV_NFE_NUM_SER", "série",
         TrocaTodas(Chave("35", "2403", teste::kCnpjEmpresa, "55", 1, 2001), vendaSerie2),
         "|C100|1|0|C001|"},
        {"C100_CHV_NFE_UF", "chave de outra UF",
         TrocaTodas(Chave("35", "2403", teste::kCnpjEmpresa, "55", 1, 2001), vendaOutraUf),
         "|C100|1|0|C001|"},
        {"C100_SOMA_C190", "ICMS da nota",
         Troca("|C100|0|1|F001|55|", "|1500,00|270,00|", "|1500,00|280,00|"), "|C100|0|1|F001|55|"},
        {"C100_VL_DOC_C190", "valor da nota",
         Troca("|C100|0|1|F001|55|", "|1500,00|0|", "|1510,00|0|"), "|C100|0|1|F001|55|", 1,
         Gravidade::Aviso},
        {"C100_VL_MERC_C170", "mercadorias da nota de produtor",
         Troca("|C100|0|1|P001|04|", "|200,00|9|", "|210,00|9|"), "|C100|0|1|P001|04|"},
        // C170 and C190
        {"C170_NUM_ITEM_UNICO", "item repetido", Troca("|C170|2|", "|C170|2|", "|C170|1|"),
         "|C170|1|I002|"},
        {"C170_CFOP_IND_OPER", "CFOP de saída numa entrada",
         InsereDepois("|C170|2|", {LinhaSped("C170", {{"NUM_ITEM", "3"},
                                                      {"COD_ITEM", "I001"},
                                                      {"QTD", "1"},
                                                      {"UNID", "KG"},
                                                      {"VL_ITEM", "0,00"},
                                                      {"IND_MOV", "0"},
                                                      {"CST_ICMS", "090"},
                                                      {"CFOP", "5949"},
                                                      {"VL_BC_ICMS", "0,00"},
                                                      {"VL_ICMS", "0,00"}})}),
         "|C170|3|"},
        {"C190_CHAVE_UNICA", "analítico repetido",
         Varias({Troca("|C190|000|5102|", "|50,00|50,00|9,00|", "|30,00|30,00|5,40|"),
                 InsereDepois("|C190|000|5102|",
                              {"|C190|000|5102|18|20,00|20,00|3,60|0,00|0,00|0,00|0,00||"})}),
         "|C190|000|5102|", 2},
        {"C190_COMB_C170", "analítico sem item",
         Troca("|C190|000|1102|18,00|1500", "|000|", "|020|"), "|C190|020|1102|"},
        {"C190_SOMA_C170", "ICMS do item", Troca("|C170|2|", "|90,00|", "|95,00|"),
         "|C190|000|1102|18,00|1500"},
        {"C190_CFOP_IND_OPER", "CFOP de saída numa entrada",
         InsereDepois("|C190|000|1102|18|",
                      {LinhaSped("C100", {{"IND_OPER", "0"},
                                          {"IND_EMIT", "1"},
                                          {"COD_PART", "F001"},
                                          {"COD_MOD", "55"},
                                          {"COD_SIT", "00"},
                                          {"SER", "1"},
                                          {"NUM_DOC", "1002"},
                                          {"CHV_NFE", compraVazia},
                                          {"DT_DOC", "05032024"},
                                          {"DT_E_S", "06032024"},
                                          {"VL_DOC", "0,00"},
                                          {"VL_BC_ICMS", "0,00"},
                                          {"VL_ICMS", "0,00"}}),
                       "|C190|090|5949|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00||"}),
         "|C190|090|5949|"},
        {"C190_CFOP_NFCE", "NFC-e para outro estado", Troca("|C190|000|5102|", "|5102|", "|6102|"),
         "|C190|000|6102|"},
        // C500
        {"C500_SOMA_C590", "ICMS da conta", Troca("|C500|", "|100,00|18,00|", "|100,00|19,00|"),
         "|C500|"},
        {"C500_CHV_DOCE_DV", "dígito da chave",
         Troca("|C500|", Chave("35", "2403", teste::kCnpjFornecedor, "66", 1, 5001),
               ultimoDigito(Chave("35", "2403", teste::kCnpjFornecedor, "66", 1, 5001))),
         "|C500|"},
        {"C500_CHV_DOCE_MOD", "modelo", Troca("|C500|", "|66|", "|06|"), "|C500|"},
        {"C500_CHV_DOCE_NUM_SER", "número", Troca("|C500|", "|5001|", "|5002|"), "|C500|"},
        {"C500_CHV_DOCE_CNPJ", "emissão própria com chave de outro",
         Troca("|C500|0|1|", "|C500|0|1|", "|C500|0|0|"), "|C500|"},
        {"C500_CHV_DOCE_UF", "emissão própria com chave de outra UF",
         Varias({Troca("|C500|0|1|", "|C500|0|1|", "|C500|0|0|"),
                 Troca("|C500|", Chave("35", "2403", teste::kCnpjFornecedor, "66", 1, 5001),
                       energiaPropria)}),
         "|C500|"},
        // D100 and D190
        {"D100_CHAVE_UNICA", "CT-e cancelado duas vezes",
         InsereDepois("|D190|", {D100Vazio({}), D100Vazio({})}), "|D100|0|1|T001|57|02|", 2},
        {"D100_IND_EMIT_OPER", "frete de terceiros de saída",
         InsereDepois("|D190|", {D100Vazio({{"IND_OPER", "1"}})}), "|D100|1|1|"},
        {"D100_DT_DOC", "emitido depois do mês",
         InsereDepois("|D190|", {D100Vazio({{"DT_DOC", "02042024"}})}), "|D100|0|1|T001|57|02|"},
        {"D100_DT_A_P", "aquisição antes da emissão", Troca("|D100|", "|09032024|", "|07032024|"),
         "|D100|"},
        {"D100_CHV_CTE_DV", "dígito da chave",
         Troca("|D100|", Chave("35", "2403", teste::kCnpjTransportadora, "57", 1, 301),
               ultimoDigito(Chave("35", "2403", teste::kCnpjTransportadora, "57", 1, 301))),
         "|D100|"},
        {"D100_CHV_CTE_CNPJ", "emissão própria com chave de outro",
         Troca("|D100|0|1|", "|D100|0|1|", "|D100|0|0|"), "|D100|"},
        {"D100_CHV_CTE_NUM_SER", "número", Troca("|D100|", "|301|", "|302|"), "|D100|"},
        {"D100_CHV_CTE_UF", "emissão própria com chave de outra UF",
         Varias({Troca("|D100|0|1|", "|D100|0|1|", "|D100|0|0|"),
                 Troca("|D100|", Chave("35", "2403", teste::kCnpjTransportadora, "57", 1, 301),
                       fretePropria)}),
         "|D100|"},
        {"D100_SOMA_D190", "ICMS do frete", Troca("|D100|", "|300,00|36,00|", "|300,00|40,00|"),
         "|D100|"},
        {"D190_CFOP_IND_OPER", "CFOP de saída num frete tomado",
         InsereDepois("|D190|", {"|D190|090|5353|0,00|0,00|0,00|0,00|0,00||"}), "|D190|090|5353|"},
        // E100, E110, E116
        {"E100_PERIODO", "um dia sem apuração", Troca("|E100|", "|31032024|", "|30032024|"),
         "|E100|"},
        {"E110_VL_TOT_DEBITOS", "débitos", ApuracaoMais("609,00", "610,00", 1), "|E110|"},
        {"E110_VL_AJ_DEBITOS", "ajustes a débito", ApuracaoMais("609,00|0,00", "609,00|5,00", 5),
         "|E110|"},
        {"E110_VL_TOT_AJ_DEBITOS", "outros débitos do E111",
         InsereDepois("|E111|SP040099|", {"|E111|SP000001|OUTRO DEBITO|5,00|"}), "|E110|"},
        {"E110_VL_ESTORNOS_CRED", "estorno de crédito",
         Troca("|E111|SP010099|", "|10,00|", "|11,00|"), "|E110|"},
        {"E110_VL_TOT_CREDITOS", "créditos", ApuracaoMais("360,00", "361,00", -1), "|E110|"},
        {"E110_VL_AJ_CREDITOS", "ajustes a crédito", ApuracaoMais("360,00|0,00", "360,00|1,00", -1),
         "|E110|"},
        {"E110_VL_TOT_AJ_CREDITOS", "outros créditos do E111",
         InsereDepois("|E111|SP040099|", {"|E111|SP020001|OUTRO CREDITO|5,00|"}), "|E110|"},
        {"E110_VL_ESTORNOS_DEB", "estorno de débito",
         InsereDepois("|E111|SP040099|", {"|E111|SP030001|ESTORNO DE DEBITO|5,00|"}), "|E110|"},
        {"E110_VL_TOT_DED", "deduções", Troca("|E111|SP040099|", "|9,00|", "|8,00|"), "|E110|"},
        {"E110_VL_SLD_APURADO", "saldo apurado",
         Varias({Troca("|E110|", "|259,00|9,00|250,00|", "|260,00|9,00|251,00|"),
                 Troca("|E116|", "|250,00|", "|251,00|")}),
         "|E110|"},
        {"E110_VL_ICMS_RECOLHER", "ICMS a recolher",
         Varias({Troca("|E110|", "|9,00|250,00|", "|9,00|251,00|"),
                 Troca("|E116|", "|250,00|", "|251,00|")}),
         "|E110|"},
        {"E110_VL_SLD_CREDOR_TRANSPORTAR", "saldo credor",
         Troca("|E110|", "|250,00|0,00|0,00|", "|250,00|1,00|0,00|"), "|E110|"},
        {"E110_E116", "obrigação a recolher", Troca("|E116|", "|250,00|", "|240,00|"), "|E110|"},
        {"E116_MES_REF", "mês de referência futuro", Troca("|E116|", "|032024|", "|042024|"),
         "|E116|"},
        // E200, E210, E250
        {"E200_PERIODO", "período além do mês", Troca("|E200|", "|31032024|", "|01042024|"),
         "|E200|"},
        {"E210_VL_DEVOL_ST", "devoluções",
         SaldoStMais(kCreditosSt, "|0,00|1,00|0,00|0,00|0,00|100,00|", 104), "|E210|"},
        {"E210_VL_RESSARC_ST", "ressarcimentos",
         SaldoStMais(kCreditosSt, "|0,00|0,00|1,00|0,00|0,00|100,00|", 104), "|E210|"},
        {"E210_VL_OUT_CRED_ST", "outros créditos",
         SaldoStMais(kCreditosSt, "|0,00|0,00|0,00|1,00|0,00|100,00|", 104), "|E210|"},
        {"E210_VL_RETENCAO_ST", "retenção", SaldoStMais("|100,00|5,00|", "|101,00|5,00|", 106),
         "|E210|"},
        {"E210_VL_OUT_DEB_ST", "outros débitos do E220", Troca("|E220|", "|5,00|", "|6,00|"),
         "|E210|"},
        {"E210_VL_SLD_DEV_ANT_ST", "saldo devedor",
         Varias({Troca("|E210|", "|105,00|0,00|105,00|", "|106,00|0,00|106,00|"),
                 Troca("|E250|", "|105,00|", "|106,00|")}),
         "|E210|"},
        {"E210_VL_ICMS_RECOL_ST", "ICMS ST a recolher",
         Varias({Troca("|E210|", "|105,00|0,00|105,00|", "|105,00|0,00|104,00|"),
                 Troca("|E250|", "|105,00|", "|104,00|")}),
         "|E210|"},
        {"E210_VL_SLD_CRED_ST_TRANSPORTAR", "saldo credor de ST",
         Troca("|E210|", "|105,00|0,00|0,00|", "|105,00|1,00|0,00|"), "|E210|"},
        {"E210_E250", "obrigação de ST", Troca("|E250|", "|105,00|", "|100,00|"), "|E210|"},
        {"E113_CHV_DOCE_DV", "dígito da chave", Troca("|E113|", compra, ultimoDigito(compra)),
         "|E113|"},
        {"E113_CHV_DOCE_NUM_SER", "número", Troca("|E113|", "|1001|", "|1002|"), "|E113|"},
        // H and K
        {"H005_VL_INV_H010", "valor do inventário", Troca("|H005|", "|1500,00|", "|1600,00|"),
         "|H005|"},
        {"H005_DT_INV", "inventário futuro", Troca("|H005|", "|31122023|", "|01042024|"), "|H005|"},
        {"H005_FEVEREIRO", "fevereiro sem o inventário de dezembro",
         Varias({TrocaTodas("31032024", "29022024"), TrocaTodas("032024", "022024"),
                 Troca("|H005|", "|01|", "|02|")}),
         "|0000|", 1, Gravidade::Aviso},
        {"K100_PERIODO", "período antes do mês", Troca("|K100|", "|01032024|", "|29022024|"),
         "|K100|"},
        {"K200_DT_EST_K100", "data do estoque", Troca("|K200|", "|31032024|", "|30032024|"),
         "|K200|"},
        // The file as a whole
        {"REGISTRO_OBRIGATORIO", "sem o 1010", Remove("|1010|"), "|1990|"},
        {"ORDEM_FILHOS", "C110 depois dos itens",
         Varias({Remove("|C110|"), InsereDepois("|C170|2|", {"|C110|000001|PEDIDO 12|"})}),
         "|C110|"},
        {"VALOR_VALIDO", "indicador de pagamento",
         Troca("|C100|0|1|F001|55|", "|1500,00|0|", "|1500,00|5|"), "|C100|0|1|F001|55|"},
    };

    // Rule ids that had a case, collected for the coverage check after the loop.
    std::set<std::string> testadas;
    for (const Caso& caso : casos) {
        // The rule and description appear in every failure of this iteration, since the
        // expectations alone do not say which case ran.
        SCOPED_TRACE(caso.regra + ": " + caso.descricao);
        // A fresh copy per case, so no change carries over to the next case.
        Linhas linhas = RetornoSemTotais();
        // The change is applied before ComTotais runs on the lines. Every problem must also be of
        // type Conteudo, so a totals problem caused by the change would fail the case.
        caso.muda(linhas);
        linhas = ComTotais(linhas);
        const ResultadoVerificacao r = Verifica(linhas);
        // 1-based line number, looked up in the lines after ComTotais, so it counts every line
        // added before it; e.g. with occurrence 2 after Duplica it is the copy's index plus 1.
        const std::size_t esperada = Indice(linhas, caso.linha, caso.ocorrencia) + 1;
        // An ASSERT leaves the whole test function, so a case that reports nothing stops the
        // remaining cases from running.
        ASSERT_GE(r.problemas.size(), 1u) << "nada relatado";
        // Every problem reported must match the case, so a problem from any other rule, line or
        // severity fails it; several problems of the same rule at the same line still pass.
        for (const Problema& p : r.problemas) {
            EXPECT_EQ(p.regra, caso.regra) << Lista(r);
            EXPECT_EQ(p.linha, esperada) << Lista(r);
            EXPECT_EQ(p.gravidade, caso.gravidade) << Lista(r);
            EXPECT_EQ(p.tipo, TipoProblema::Conteudo) << Lista(r);
            EXPECT_FALSE(p.mensagem.empty());
        }
        // Recorded even when the expectations above failed, so the coverage check only asks that a
        // case exists.
        testadas.insert(caso.regra);
    }
    // Every rule of the table has its case.
    for (const DescricaoRegra& regra : RegrasDeConteudo()) {
        // Each rule listed by RegrasDeConteudo must have at least one case; a set holds each id
        // once, so the count is 0 or 1. An id used in the table but absent from that list is not
        // caught here.
        EXPECT_TRUE(testadas.count(std::string(regra.id)) == 1) << regra.id << " sem caso";
    }
}

// A document given three times: the second and the third are reported, each at its own line
// and naming the first, in the order of the lines.
TEST(RegrasConteudo, DocumentoRepetidoTresVezes) {
    // The same own key as in the table, with number 9001 like C100Vazio's default number.
    const std::string propria = Chave("35", "2403", teste::kCnpjEmpresa, "55", 1, 9001);
    Linhas linhas = RetornoSemTotais();
    // The change is built and applied at once, inserting three identical cancelled notes after the
    // first C190 of the sale.
    InsereDepois("|C190|000|5102|",
                 {C100Vazio({{"CHV_NFE", propria}}), C100Vazio({{"CHV_NFE", propria}}),
                  C100Vazio({{"CHV_NFE", propria}})})(linhas);
    linhas = ComTotais(linhas);
    // Line of the first inserted note, 1-based, taken after the totals so the numbering matches
    // the check's.
    const std::size_t primeira = Indice(linhas, "|C100|1|0||55|02|") + 1;
    const ResultadoVerificacao r = Verifica(linhas);
    // Only the repeats are reported: three notes with one key give two problems, and the first
    // note gives none.
    ASSERT_EQ(r.problemas.size(), 2u) << Lista(r);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(r.problemas[i].regra, "C100_CHAVE_UNICA");
        // Problems come in line order: the second note at `primeira + 1`, the third at `primeira +
        // 2`.
        EXPECT_EQ(r.problemas[i].linha, primeira + 1 + i);
        // Both messages name the first note, not the nearest earlier repeat; e.g. with `primeira`
        // 40 both end in "40".
        EXPECT_EQ(r.problemas[i].mensagem,
                  "documento repetido: o mesmo C100 j\xC3\xA1 est\xC3\xA1 na linha " +
                      std::to_string(primeira));
    }
}

} // namespace
} // namespace tabulon

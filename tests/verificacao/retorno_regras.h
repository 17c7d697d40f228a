// SPDX-License-Identifier: GPL-3.0-or-later
// A small made-up EFD ICMS/IPI return (layout 018, March 2024) in which every content rule of
// the check has something to look at and nothing to find: participants with CNPJ and CPF, units,
// items with a conversion and an old description, purchases with items, a sale with ICMS ST to
// another state, an NFC-e, a producer's note, an NF3e energy bill, a CT-e, the apuração of ICMS
// and ICMS ST with adjustments, the stock, the production block and the 1010 answers. Lines are
// built from the layout (fields by name), keys and check digits are computed, and the block
// totals and the 9900 list are made by ComTotais, so that a test may change, add or remove lines
// and still have right totals.
#pragma once

#include "layouts/leiautes_sped.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::teste {

// A line of `codigo` in layout `versao` with the fields named in `valores` (the others empty).
inline std::string LinhaSped(const std::string& codigo,
                             const std::vector<std::pair<std::string, std::string>>& valores,
                             int versao = 18) {
    // Looks up the field list of `codigo` in layout `versao`; an empty list means that version has
    // no such record, and the call throws rather than build a line with no fields.
    const CamposSped campos = CamposSpedNaVersao(codigo, versao);
    if (campos.empty()) {
        throw std::invalid_argument("o leiaute não tem o registro " + codigo);
    }
    // There is one slot per layout field, all empty, so any field not named in `valores` comes out
    // as "||". Slot 0 holds the record code, which is why the name search below starts at 1.
    std::vector<std::string> v(campos.size());
    v[0] = codigo;
    for (const auto& [nome, valor] : valores) {
        // Each name is matched to the first layout field with that name by a linear search. A name
        // given twice keeps the later value. A name the layout lacks reaches the end of the list
        // and throws, so a misspelt field fails loudly instead of vanishing.
        std::size_t i = 1;
        while (i < campos.size() && campos[i].nome != nome) {
            ++i;
        }
        if (i == campos.size()) {
            throw std::invalid_argument(codigo + " não tem o campo " + nome);
        }
        v[i] = valor;
    }
    // The line opens and closes with a pipe, with one pipe between fields. For example, a record
    // with two fields where only the second is named gives "|CODE||value|".
    std::string linha = "|";
    for (const std::string& c : v) {
        linha += c + "|";
    }
    return linha;
}

// The check digits of a CNPJ root of 12 digits.
inline std::string Cnpj(const std::string& doze) {
    // This is a modulo-11 digit: weights run 2, 3, … up to `maximo` and then restart at 2, applied
    // from the rightmost digit leftwards. A remainder below 2 gives 0, otherwise the digit is 11
    // minus the remainder.
    auto digito = [](const std::string& base, int maximo) {
        int soma = 0, peso = 2;
        for (std::size_t i = base.size(); i-- > 0;) {
            soma += (base[i] - '0') * peso;
            peso = peso == maximo ? 2 : peso + 1;
        }
        const int r = soma % 11;
        return static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    };
    // The second digit is computed over the 12 digits plus the first digit, so the two calls must
    // run in this order and the result has 14 characters. For "334445550001" the weighted sum is
    // 190 and 190 % 11 = 3, so the first digit is 8. Over "3344455500018" the sum is 208 with
    // remainder 10, so the second digit is 1, giving "33444555000181".
    std::string c = doze;
    c += digito(c, 9);
    c += digito(c, 9);
    return c;
}

// An access key (UF, AAMM, issuer CNPJ, model, series, number) with its check digit.
inline std::string Chave(const std::string& uf, const std::string& aamm, const std::string& cnpj,
                         const std::string& modelo, int serie, int numero) {
    char meio[32];
    // The middle part is the series in 3 digits, the number in 9, a literal 1, then number × 7
    // modulo 10^8 in 8 digits: 21 characters, which fit in `meio` for a series below 1000 and a
    // non-negative number below 10^9. For series 1 and number 1001 it is "001000001001100007007".
    std::snprintf(meio, sizeof meio, "%03d%09d1%08d", serie, numero, numero * 7 % 100000000);
    // With a 2-digit UF, a 4-digit AAMM, a 14-digit CNPJ and a 2-digit model, the base has 43
    // digits and the returned key has 44.
    std::string base = uf + aamm + cnpj + modelo + meio;
    // This uses the same modulo-11 rule as Cnpj, with weights 2 to 9 from the right. Every
    // character of the base must be a digit, because each one is read as its offset from '0'.
    int soma = 0, peso = 2;
    for (std::size_t i = base.size(); i-- > 0;) {
        soma += (base[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return base + static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
}

// Recomputes the X990 lines (kept in place) and rebuilds block 9 after the last line of the
// other blocks: 9001, one 9900 per record in order of appearance, 9990 and 9999.
inline std::vector<std::string> ComTotais(const std::vector<std::string>& linhas) {
    std::vector<std::string> saida;
    // Counts lines per block, keyed by the first character of the record code ('0', 'B', 'C', …
    // '1').
    std::map<char, std::size_t> porBloco;
    // The first pass copies every line outside block 9, so input that already carries a block 9
    // gets it rebuilt rather than duplicated.
    for (const std::string& l : linhas) {
        // The record code is the text between the leading pipe and the next pipe, so every line
        // must begin with "|".
        const std::string reg = l.substr(1, l.find('|', 1) - 1);
        if (reg[0] == '9') {
            continue; // block 9 is made below
        }
        // The count runs in line order, so when a block's X990 line is reached it already includes
        // X001, the records before it and the X990 itself. For example, "|B001|1|" followed by
        // "|B990|0|" turns the second line into "|B990|2|".
        ++porBloco[reg[0]];
        // Only four-character codes ending in 990 are rewritten, as a bare "|X990|n|". 9990 never
        // gets here because block 9 was skipped above.
        if (reg.size() == 4 && reg.substr(1) == "990") {
            saida.push_back("|" + reg + "|" + std::to_string(porBloco[reg[0]]) + "|");
        } else {
            saida.push_back(l);
        }
    }
    std::vector<std::string> ordem;
    // Maps each record code to how many lines carry it; the post-increment test is true only on a
    // code's first sighting, which fixes its place in `ordem`.
    std::map<std::string, std::size_t> contagem;
    for (const std::string& l : saida) {
        const std::string reg = l.substr(1, l.find('|', 1) - 1);
        if (contagem[reg]++ == 0) {
            ordem.push_back(reg);
        }
    }
    saida.push_back("|9001|0|");
    // Emits one 9900 line per distinct code of blocks 0 to 1, with its line count, before the four
    // 9900 lines for block 9's own records.
    for (const std::string& reg : ordem) {
        saida.push_back("|9900|" + reg + "|" + std::to_string(contagem[reg]) + "|");
    }
    // The 9900 total covers one line per distinct record code of the other blocks plus the four
    // fixed 9900 lines that follow.
    const std::size_t registros9900 = ordem.size() + 4; // 9001, 9900, 9990, 9999
    saida.push_back("|9900|9001|1|");
    saida.push_back("|9900|9900|" + std::to_string(registros9900) + "|");
    saida.push_back("|9900|9990|1|");
    saida.push_back("|9900|9999|1|");
    // Block 9 holds 9001, the 9900 lines, 9990 and 9999, hence registros9900 + 3.
    saida.push_back("|9990|" + std::to_string(registros9900 + 3) + "|");
    // 9999 counts every line of the file including itself, which is not pushed yet, hence the + 1.
    // For input of just 0000, 0001 and 0990, the 0990 becomes 3, there are seven 9900 lines, 9990
    // is 10 and 9999 is 13.
    saida.push_back("|9999|" + std::to_string(saida.size() + 1) + "|");
    return saida;
}

// The company CNPJ is written out with its check digits, while the other parties' CNPJs are
// completed by Cnpj from 12-digit roots.
inline const std::string kCnpjEmpresa = "11222333000181";
inline const std::string kCnpjFornecedor = Cnpj("334445550001");
inline const std::string kCnpjCliente = Cnpj("556667770001");
inline const std::string kCnpjTransportadora = Cnpj("445556660001");
inline const std::string kCnpjContabilidade = Cnpj("223334440001");

// The return, without block 9 (ComTotais adds it).
inline std::vector<std::string> RetornoSemTotais() {
    // The purchase key is issued under the supplier's CNPJ, matching participant F001. It appears
    // in the purchase C100 and again in E113, which ties the credit reversal item to that note.
    const std::string compra = Chave("35", "2403", kCnpjFornecedor, "55", 1, 1001);
    // The sale key is issued under the company's own CNPJ. It appears in the sale C100 and again
    // in E240, which ties the ST adjustment item to that note.
    const std::string venda = Chave("35", "2403", kCnpjEmpresa, "55", 1, 2001);
    // The NFC-e is model 65 under the company's CNPJ, and its C100 carries no COD_PART.
    const std::string nfce = Chave("35", "2403", kCnpjEmpresa, "65", 1, 3001);
    // The energy bill is model 66 under the supplier's CNPJ and goes into C500's CHV_DOCe, whose
    // COD_PART is likewise F001.
    const std::string energia = Chave("35", "2403", kCnpjFornecedor, "66", 1, 5001);
    // The CT-e is model 57 under the carrier's CNPJ and goes into D100's CHV_CTE. D100's origin
    // municipality equals T001's COD_MUN, and its destination equals the company's municipality in
    // 0000.
    const std::string frete = Chave("35", "2403", kCnpjTransportadora, "57", 1, 301);
    // Builds a purchase item with fixed quantity, CST 000, CFOP 1102 and rate 18,00. `valor` is
    // both the item value and the ICMS base, so callers pass `icms` as 18% of it (1000,00 →
    // 180,00, 500,00 → 90,00, 200,00 → 36,00).
    auto c170 = [](const std::string& n, const std::string& item, const std::string& unid,
                   const std::string& valor, const std::string& icms) {
        // COD_NAT 1102 is the code declared in 0400. The two items of the first purchase add up to
        // its C100: 1000,00 + 500,00 = 1500,00 and 180,00 + 90,00 = 270,00. The second item's unit
        // CX is the one I002 converts in its 0220, with factor 12.
        return LinhaSped("C170", {{"NUM_ITEM", n},
                                  {"COD_ITEM", item},
                                  {"QTD", "10"},
                                  {"UNID", unid},
                                  {"VL_ITEM", valor},
                                  {"VL_DESC", "0,00"},
                                  {"IND_MOV", "0"},
                                  {"CST_ICMS", "000"},
                                  {"CFOP", "1102"},
                                  {"COD_NAT", "1102"},
                                  {"VL_BC_ICMS", valor},
                                  {"ALIQ_ICMS", "18,00"},
                                  {"VL_ICMS", icms},
                                  {"VL_BC_ICMS_ST", "0,00"},
                                  {"ALIQ_ST", "0,00"},
                                  {"VL_ICMS_ST", "0,00"},
                                  {"IND_APUR", "0"}});
    };
    // The figures agree across records. E110's balance is 609,00 − 360,00 + 10,00 = 259,00, which
    // less the 9,00 deduction leaves 250,00 paid in E116, and the two E111 lines carry 10,00 and
    // 9,00. E210 adds the sale's 100,00 ST to E220's 5,00 for 105,00 in E250. H005's 1500,00 is
    // 100 × 10 + 50 × 10 from H010. Lines written as literal text (0000, E100, E200, K010, K100,
    // 1010) are positional, and ComTotais replaces every X990.
    return {
        "|0000|018|0|01032024|31032024|EMPRESA MODELO LTDA|" + kCnpjEmpresa +
            "||SP|110042490114|3550308|||A|0|",
        "|0001|0|",
        LinhaSped("0005", {{"FANTASIA", "MODELO"},
                           {"CEP", "01001000"},
                           {"END", "RUA A"},
                           {"NUM", "10"},
                           {"BAIRRO", "CENTRO"}}),
        LinhaSped("0100", {{"NOME", "CONTADOR"},
                           {"CPF", "12345678909"},
                           {"CRC", "1SP123456"},
                           {"CNPJ", kCnpjContabilidade},
                           {"CEP", "01001000"},
                           {"END", "RUA B"},
                           {"NUM", "20"},
                           {"BAIRRO", "CENTRO"},
                           {"COD_MUN", "3550308"}}),
        LinhaSped("0150", {{"COD_PART", "F001"},
                           {"NOME", "FORNECEDOR UM LTDA"},
                           {"COD_PAIS", "1058"},
                           {"CNPJ", kCnpjFornecedor},
                           {"COD_MUN", "3550308"},
                           {"END", "RUA C"}}),
        LinhaSped("0150", {{"COD_PART", "C001"},
                           {"NOME", "CLIENTE DE MINAS LTDA"},
                           {"COD_PAIS", "1058"},
                           {"CNPJ", kCnpjCliente},
                           {"COD_MUN", "3106200"},
                           {"END", "RUA D"}}),
        LinhaSped("0150", {{"COD_PART", "T001"},
                           {"NOME", "TRANSPORTADORA LTDA"},
                           {"COD_PAIS", "1058"},
                           {"CNPJ", kCnpjTransportadora},
                           {"COD_MUN", "3549904"},
                           {"END", "RUA E"}}),
        LinhaSped("0150", {{"COD_PART", "P001"},
                           {"NOME", "JOSE DA SILVA"},
                           {"COD_PAIS", "1058"},
                           {"CPF", "11122233396"},
                           {"COD_MUN", "3550308"},
                           {"END", "SITIO F"}}),
        LinhaSped("0175", {{"DT_ALT", "15032024"}, {"NR_CAMPO", "03"}, {"CONT_ANT", "JOSE SILVA"}}),
        LinhaSped("0190", {{"UNID", "UN"}, {"DESCR", "UNIDADE"}}),
        LinhaSped("0190", {{"UNID", "KG"}, {"DESCR", "QUILOGRAMA"}}),
        LinhaSped("0190", {{"UNID", "CX"}, {"DESCR", "CAIXA"}}),
        LinhaSped("0200", {{"COD_ITEM", "I001"},
                           {"DESCR_ITEM", "ACUCAR"},
                           {"UNID_INV", "KG"},
                           {"TIPO_ITEM", "01"},
                           {"COD_NCM", "17019900"},
                           {"ALIQ_ICMS", "18,00"}}),
        LinhaSped(
            "0205",
            {{"DESCR_ANT_ITEM", "ACUCAR CRISTAL"}, {"DT_INI", "01012023"}, {"DT_FIM", "31122023"}}),
        LinhaSped("0200", {{"COD_ITEM", "I002"},
                           {"DESCR_ITEM", "DOCE"},
                           {"UNID_INV", "UN"},
                           {"TIPO_ITEM", "04"},
                           {"COD_NCM", "04029900"},
                           {"ALIQ_ICMS", "18,00"}}),
        LinhaSped("0220", {{"UNID_CONV", "CX"}, {"FAT_CONV", "12"}}),
        LinhaSped("0400", {{"COD_NAT", "1102"}, {"DESCR_NAT", "COMPRA PARA COMERCIALIZACAO"}}),
        LinhaSped("0450", {{"COD_INF", "000001"}, {"TXT", "PEDIDO ANTECIPADO"}}),
        LinhaSped("0460", {{"COD_OBS", "000001"}, {"TXT", "OBSERVACAO DO LANCAMENTO"}}),
        "|0990|0|",
        "|B001|1|",
        "|B990|0|",
        "|C001|0|",
        // A purchase with items, one of them in boxes of its 0220.
        LinhaSped("C100",
                  {{"IND_OPER", "0"},         {"IND_EMIT", "1"},         {"COD_PART", "F001"},
                   {"COD_MOD", "55"},         {"COD_SIT", "00"},         {"SER", "1"},
                   {"NUM_DOC", "1001"},       {"CHV_NFE", compra},       {"DT_DOC", "05032024"},
                   {"DT_E_S", "06032024"},    {"VL_DOC", "1500,00"},     {"IND_PGTO", "0"},
                   {"VL_DESC", "0,00"},       {"VL_ABAT_NT", "0,00"},    {"VL_MERC", "1500,00"},
                   {"IND_FRT", "0"},          {"VL_FRT", "0,00"},        {"VL_SEG", "0,00"},
                   {"VL_OUT_DA", "0,00"},     {"VL_BC_ICMS", "1500,00"}, {"VL_ICMS", "270,00"},
                   {"VL_BC_ICMS_ST", "0,00"}, {"VL_ICMS_ST", "0,00"},    {"VL_IPI", "0,00"},
                   {"VL_PIS", "0,00"},        {"VL_COFINS", "0,00"},     {"VL_PIS_ST", "0,00"},
                   {"VL_COFINS_ST", "0,00"}}),
        LinhaSped("C110", {{"COD_INF", "000001"}, {"TXT_COMPL", "PEDIDO 12"}}),
        c170("1", "I001", "KG", "1000,00", "180,00"),
        c170("2", "I002", "CX", "500,00", "90,00"),
        LinhaSped("C190", {{"CST_ICMS", "000"},
                           {"CFOP", "1102"},
                           {"ALIQ_ICMS", "18,00"},
                           {"VL_OPR", "1500,00"},
                           {"VL_BC_ICMS", "1500,00"},
                           {"VL_ICMS", "270,00"},
                           {"VL_BC_ICMS_ST", "0,00"},
                           {"VL_ICMS_ST", "0,00"},
                           {"VL_RED_BC", "0,00"},
                           {"VL_IPI", "0,00"},
                           {"COD_OBS", "000001"}}),
        // A sale to Minas Gerais with ICMS ST retained.
        LinhaSped("C100", {{"IND_OPER", "1"},        {"IND_EMIT", "0"},
                           {"COD_PART", "C001"},     {"COD_MOD", "55"},
                           {"COD_SIT", "00"},        {"SER", "1"},
                           {"NUM_DOC", "2001"},      {"CHV_NFE", venda},
                           {"DT_DOC", "10032024"},   {"DT_E_S", "10032024"},
                           {"VL_DOC", "5100,00"},    {"IND_PGTO", "0"},
                           {"VL_DESC", "0,00"},      {"VL_ABAT_NT", "0,00"},
                           {"VL_MERC", "5000,00"},   {"IND_FRT", "0"},
                           {"VL_FRT", "0,00"},       {"VL_SEG", "0,00"},
                           {"VL_OUT_DA", "0,00"},    {"VL_BC_ICMS", "5000,00"},
                           {"VL_ICMS", "600,00"},    {"VL_BC_ICMS_ST", "1000,00"},
                           {"VL_ICMS_ST", "100,00"}, {"VL_IPI", "0,00"},
                           {"VL_PIS", "0,00"},       {"VL_COFINS", "0,00"},
                           {"VL_PIS_ST", "0,00"},    {"VL_COFINS_ST", "0,00"}}),
        LinhaSped("C190", {{"CST_ICMS", "010"},
                           {"CFOP", "6403"},
                           {"ALIQ_ICMS", "12,00"},
                           {"VL_OPR", "5100,00"},
                           {"VL_BC_ICMS", "5000,00"},
                           {"VL_ICMS", "600,00"},
                           {"VL_BC_ICMS_ST", "1000,00"},
                           {"VL_ICMS_ST", "100,00"},
                           {"VL_RED_BC", "0,00"},
                           {"VL_IPI", "0,00"}}),
        // An NFC-e: no participant.
        LinhaSped("C100", {{"IND_OPER", "1"},
                           {"IND_EMIT", "0"},
                           {"COD_MOD", "65"},
                           {"COD_SIT", "00"},
                           {"SER", "1"},
                           {"NUM_DOC", "3001"},
                           {"CHV_NFE", nfce},
                           {"DT_DOC", "12032024"},
                           {"DT_E_S", "12032024"},
                           {"VL_DOC", "50,00"},
                           {"IND_PGTO", "0"},
                           {"VL_DESC", "0,00"},
                           {"VL_MERC", "50,00"},
                           {"IND_FRT", "9"},
                           {"VL_BC_ICMS", "50,00"},
                           {"VL_ICMS", "9,00"},
                           {"VL_BC_ICMS_ST", "0,00"},
                           {"VL_ICMS_ST", "0,00"},
                           {"VL_IPI", "0,00"},
                           {"VL_PIS", "0,00"},
                           {"VL_COFINS", "0,00"}}),
        LinhaSped("C190", {{"CST_ICMS", "000"},
                           {"CFOP", "5102"},
                           {"ALIQ_ICMS", "18,00"},
                           {"VL_OPR", "50,00"},
                           {"VL_BC_ICMS", "50,00"},
                           {"VL_ICMS", "9,00"},
                           {"VL_BC_ICMS_ST", "0,00"},
                           {"VL_ICMS_ST", "0,00"},
                           {"VL_RED_BC", "0,00"},
                           {"VL_IPI", "0,00"}}),
        // A producer's note (model 04), whose goods total is its items'.
        LinhaSped("C100",
                  {{"IND_OPER", "0"},        {"IND_EMIT", "1"},      {"COD_PART", "P001"},
                   {"COD_MOD", "04"},        {"COD_SIT", "00"},      {"SER", "1"},
                   {"NUM_DOC", "77"},        {"DT_DOC", "07032024"}, {"DT_E_S", "08032024"},
                   {"VL_DOC", "200,00"},     {"IND_PGTO", "0"},      {"VL_DESC", "0,00"},
                   {"VL_ABAT_NT", "0,00"},   {"VL_MERC", "200,00"},  {"IND_FRT", "9"},
                   {"VL_FRT", "0,00"},       {"VL_SEG", "0,00"},     {"VL_OUT_DA", "0,00"},
                   {"VL_BC_ICMS", "200,00"}, {"VL_ICMS", "36,00"},   {"VL_BC_ICMS_ST", "0,00"},
                   {"VL_ICMS_ST", "0,00"},   {"VL_IPI", "0,00"},     {"VL_PIS", "0,00"},
                   {"VL_COFINS", "0,00"},    {"VL_PIS_ST", "0,00"},  {"VL_COFINS_ST", "0,00"}}),
        c170("1", "I001", "KG", "200,00", "36,00"),
        LinhaSped("C190", {{"CST_ICMS", "000"},
                           {"CFOP", "1102"},
                           {"ALIQ_ICMS", "18"},
                           {"VL_OPR", "200,00"},
                           {"VL_BC_ICMS", "200,00"},
                           {"VL_ICMS", "36,00"},
                           {"VL_BC_ICMS_ST", "0,00"},
                           {"VL_ICMS_ST", "0,00"},
                           {"VL_RED_BC", "0,00"},
                           {"VL_IPI", "0,00"}}),
        // The energy bill, an NF3e.
        LinhaSped("C500",
                  {{"IND_OPER", "0"},        {"IND_EMIT", "1"},      {"COD_PART", "F001"},
                   {"COD_MOD", "66"},        {"COD_SIT", "00"},      {"SER", "1"},
                   {"NUM_DOC", "5001"},      {"DT_DOC", "10032024"}, {"DT_E_S", "11032024"},
                   {"VL_DOC", "100,00"},     {"VL_DESC", "0,00"},    {"VL_FORN", "100,00"},
                   {"VL_SERV_NT", "0,00"},   {"VL_TERC", "0,00"},    {"VL_DA", "0,00"},
                   {"VL_BC_ICMS", "100,00"}, {"VL_ICMS", "18,00"},   {"VL_BC_ICMS_ST", "0,00"},
                   {"VL_ICMS_ST", "0,00"},   {"VL_PIS", "0,00"},     {"VL_COFINS", "0,00"},
                   {"CHV_DOCe", energia}}),
        LinhaSped("C590", {{"CST_ICMS", "000"},
                           {"CFOP", "1253"},
                           {"ALIQ_ICMS", "18,00"},
                           {"VL_OPR", "100,00"},
                           {"VL_BC_ICMS", "100,00"},
                           {"VL_ICMS", "18,00"},
                           {"VL_BC_ICMS_ST", "0,00"},
                           {"VL_ICMS_ST", "0,00"},
                           {"VL_RED_BC", "0,00"}}),
        "|C990|0|",
        "|D001|0|",
        LinhaSped("D100",
                  {{"IND_OPER", "0"},           {"IND_EMIT", "1"},          {"COD_PART", "T001"},
                   {"COD_MOD", "57"},           {"COD_SIT", "00"},          {"SER", "1"},
                   {"NUM_DOC", "301"},          {"CHV_CTE", frete},         {"DT_DOC", "08032024"},
                   {"DT_A_P", "09032024"},      {"TP_CT-e", "0"},           {"VL_DOC", "300,00"},
                   {"VL_DESC", "0,00"},         {"IND_FRT", "1"},           {"VL_SERV", "300,00"},
                   {"VL_BC_ICMS", "300,00"},    {"VL_ICMS", "36,00"},       {"VL_NT", "0,00"},
                   {"COD_MUN_ORIG", "3549904"}, {"COD_MUN_DEST", "3550308"}}),
        LinhaSped("D190", {{"CST_ICMS", "000"},
                           {"CFOP", "1353"},
                           {"ALIQ_ICMS", "12,00"},
                           {"VL_OPR", "300,00"},
                           {"VL_BC_ICMS", "300,00"},
                           {"VL_ICMS", "36,00"},
                           {"VL_RED_BC", "0,00"}}),
        "|D990|0|",
        "|E001|0|",
        "|E100|01032024|31032024|",
        // Débitos 609,00 (600,00 + 9,00); créditos 360,00 (270,00 + 36,00 + 18,00 + 36,00);
        // estorno de crédito 10,00; dedução 9,00.
        LinhaSped("E110", {{"VL_TOT_DEBITOS", "609,00"},
                           {"VL_AJ_DEBITOS", "0,00"},
                           {"VL_TOT_AJ_DEBITOS", "0,00"},
                           {"VL_ESTORNOS_CRED", "10,00"},
                           {"VL_TOT_CREDITOS", "360,00"},
                           {"VL_AJ_CREDITOS", "0,00"},
                           {"VL_TOT_AJ_CREDITOS", "0,00"},
                           {"VL_ESTORNOS_DEB", "0,00"},
                           {"VL_SLD_CREDOR_ANT", "0,00"},
                           {"VL_SLD_APURADO", "259,00"},
                           {"VL_TOT_DED", "9,00"},
                           {"VL_ICMS_RECOLHER", "250,00"},
                           {"VL_SLD_CREDOR_TRANSPORTAR", "0,00"},
                           {"DEB_ESP", "0,00"}}),
        LinhaSped(
            "E111",
            {{"COD_AJ_APUR", "SP010099"}, {"DESCR_COMPL_AJ", "ESTORNO"}, {"VL_AJ_APUR", "10,00"}}),
        LinhaSped("E113", {{"COD_PART", "F001"},
                           {"COD_MOD", "55"},
                           {"SER", "1"},
                           {"NUM_DOC", "1001"},
                           {"DT_DOC", "05032024"},
                           {"COD_ITEM", "I001"},
                           {"VL_AJ_ITEM", "10,00"},
                           {"CHV_DOCe", compra}}),
        LinhaSped(
            "E111",
            {{"COD_AJ_APUR", "SP040099"}, {"DESCR_COMPL_AJ", "DEDUCAO"}, {"VL_AJ_APUR", "9,00"}}),
        LinhaSped("E116", {{"COD_OR", "000"},
                           {"VL_OR", "250,00"},
                           {"DT_VCTO", "20042024"},
                           {"COD_REC", "046-2"},
                           {"MES_REF", "032024"}}),
        "|E200|MG|01032024|31032024|",
        LinhaSped("E210", {{"IND_MOV_ST", "1"},
                           {"VL_SLD_CRED_ANT_ST", "0,00"},
                           {"VL_DEVOL_ST", "0,00"},
                           {"VL_RESSARC_ST", "0,00"},
                           {"VL_OUT_CRED_ST", "0,00"},
                           {"VL_AJ_CREDITOS_ST", "0,00"},
                           {"VL_RETENÇAO_ST", "100,00"},
                           {"VL_OUT_DEB_ST", "5,00"},
                           {"VL_AJ_DEBITOS_ST", "0,00"},
                           {"VL_SLD_DEV_ANT_ST", "105,00"},
                           {"VL_DEDUÇÕES_ST", "0,00"},
                           {"VL_ICMS_RECOL_ST", "105,00"},
                           {"VL_SLD_CRED_ST_TRANSPORTAR", "0,00"},
                           {"DEB_ESP_ST", "0,00"}}),
        LinhaSped("E220", {{"COD_AJ_APUR", "MG100001"},
                           {"DESCR_COMPL_AJ", "OUTRO DEBITO ST"},
                           {"VL_AJ_APUR", "5,00"}}),
        LinhaSped("E240", {{"COD_PART", "C001"},
                           {"COD_MOD", "55"},
                           {"SER", "1"},
                           {"NUM_DOC", "2001"},
                           {"DT_DOC", "10032024"},
                           {"COD_ITEM", "I002"},
                           {"VL_AJ_ITEM", "5,00"},
                           {"CHV_DOCe", venda}}),
        LinhaSped("E250", {{"COD_OR", "999"},
                           {"VL_OR", "105,00"},
                           {"DT_VCTO", "09042024"},
                           {"COD_REC", "100099"},
                           {"MES_REF", "032024"}}),
        "|E990|0|",
        "|G001|1|",
        "|G990|0|",
        "|H001|0|",
        LinhaSped("H005", {{"DT_INV", "31122023"}, {"VL_INV", "1500,00"}, {"MOT_INV", "01"}}),
        LinhaSped("H010", {{"COD_ITEM", "I001"},
                           {"UNID", "KG"},
                           {"QTD", "100,000"},
                           {"VL_UNIT", "10,000000"},
                           {"VL_ITEM", "1000,00"},
                           {"IND_PROP", "0"}}),
        LinhaSped("H010", {{"COD_ITEM", "I002"},
                           {"UNID", "UN"},
                           {"QTD", "50,000"},
                           {"VL_UNIT", "10,000000"},
                           {"VL_ITEM", "500,00"},
                           {"IND_PROP", "0"}}),
        "|H990|0|",
        "|K001|0|",
        "|K010|2|",
        "|K100|01032024|31032024|",
        LinhaSped(
            "K200",
            {{"DT_EST", "31032024"}, {"COD_ITEM", "I001"}, {"QTD", "10,000"}, {"IND_EST", "0"}}),
        "|K990|0|",
        "|1001|0|",
        "|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|",
        "|1990|0|",
    };
}

// Returns blocks 0 to 1 exactly as RetornoSemTotais builds them, plus every X990 count and all of
// block 9 as computed by ComTotais.
inline std::vector<std::string> RetornoRegras() {
    return ComTotais(RetornoSemTotais());
}

// Ends every line, including the last one, with CR LF; an empty list gives an empty string.
inline std::string JuntaLinhas(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const std::string& l : linhas) {
        texto += l + "\r\n";
    }
    return texto;
}

} // namespace tabulon::teste

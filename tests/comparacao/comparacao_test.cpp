// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of two returns: pairs of small returns, each differing in one way from an
// original (a field, a record added or removed, records moved, a child under an unchanged
// parent, the same data in another order, line ends and signature only), and exactly what the
// comparison reports for each; the totals; the key table against the built-in layouts.
#include "base/arquivo_dados.h"
#include "base/erros.h"
#include "base/texto.h"
#include "comparacao/chaves.h"
#include "comparacao/comparacao.h"
#include "comparacao/exportacao.h"
#include "comparacao/leiaute.h"
#include "comparacao/relatorio.h"
#include "comparacao/totais.h"
#include "export/apoio_exportacao.h"
#include "export/le_planilha.h"
#include "verificacao/sped_exemplo.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace tabulon {
namespace {

// A C170 of layout 013 onwards (38 fields, VL_ABAT_NT last).
std::string C170(const std::string& item, const std::string& qtd, const std::string& valor,
                 bool comAbatimento = true) {
    // The item number lands in field 2 and the quantity in field 5, and `valor` is written twice,
    // as VL_ITEM (field 7) and VL_BC_ICMS (field 13); FilhoAlteradoSobPaiIgual relies on this to
    // get three field differences from one changed value. With `comAbatimento` the line ends with
    // one more empty field, VL_ABAT_NT; without it that field is absent, as in layout 012.
    return "|C170|" + item + "|ITEM1|ACUCAR CRISTAL 50KG|" + qtd + "|KG|" + valor +
           "|0,00|0|000|1102|001|" + valor +
           "|18,00|90,00|0,00|0,00|0,00|0||||0,00|0,00|50|0,00|0,00|0|0,00|0,00|50|0,00|0,00|0|"
           "0,00|0,00||" +
           (comAbatimento ? "|" : "");
}

// An original EFD ICMS/IPI return of layout 017: participants, units, items, an electronic
// invoice (C100 with its key) with two items, a model 01 invoice (no key: matched by its
// issuer, model, series and number), the ICMS assessment, and block 9.
std::vector<std::string> Original() {
    std::vector<std::string> linhas = {
        "|0000|017|0|01012023|31012023|EMPRESA TESTE LTDA|11222333000181||SP|123456789|3550308|"
        "||A|1|",
        "|0001|0|",
        "|0150|F001|FORNECEDOR UM LTDA|1058|33444555000172||567890123456|3509502||RUA A|10||"
        "CENTRO|",
        "|0150|F002|FORNECEDOR DOIS LTDA|1058|44555666000183||234567890112|3549904||RUA B|20||"
        "CENTRO|",
        "|0150|C001|CLIENTE UM LTDA|1058|55666777000194||86123456|3304557||RUA C|30||CENTRO|",
        "|0190|UN|UNIDADE|",
        "|0190|KG|QUILOGRAMA|",
        "|0200|ITEM1|ACUCAR CRISTAL|||KG|01|17019900||17||18,00||",
        "|0200|ITEM2|DOCE DE LEITE|||UN|04|04029900||04||18,00||",
        "|0990|10|",
        "|C001|0|",
        "|C100|0|1|F001|55|00|1|123|35230133444555000172550010000001231000001234|05012023|"
        "05012023|1000,00|0|0,00|0,00|1000,00|9|0,00|0,00|0,00|1000,00|180,00|0,00|0,00|0,00|"
        "0,00|0,00|0,00|0,00|",
        C170("1", "500", "500,00"),
        C170("2", "500", "500,00"),
        "|C190|000|1102|18,00|1000,00|1000,00|180,00|0,00|0,00|0,00|0,00||",
        "|C100|1|0|C001|01|00|1|77||10012023|10012023|200,00|0|0,00|0,00|200,00|9|0,00|0,00|"
        "0,00|200,00|24,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|",
        "|C190|000|6102|12,00|200,00|200,00|24,00|0,00|0,00|0,00|0,00||",
        "|C990|8|",
        "|E001|0|",
        "|E100|01012023|31012023|",
        "|E110|24,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|6,00|0,00|6,00|0,00|0,00|",
        "|E116|000|6,00|09022023|046-2|||||012023|",
        "|E990|5|",
        "|9001|0|",
    };
    // Block 9 as a validator wants it: one 9900 per code, then 9990 and 9999.
    std::vector<std::string> codigos;
    // Collects each distinct record code once, in order of first appearance; substr(1, 4) takes
    // the four characters after the leading pipe.
    for (const std::string& l : linhas) {
        const std::string codigo = l.substr(1, 4);
        if (std::find(codigos.begin(), codigos.end(), codigo) == codigos.end()) {
            codigos.push_back(codigo);
        }
    }
    // One 9900 per code, in the same first-appearance order, counting the lines of that code among
    // the data lines only, because block 9 is not yet appended.
    for (const std::string& codigo : codigos) {
        const auto n = std::count_if(linhas.begin(), linhas.end(), [&](const std::string& l) {
            return l.compare(1, 4, codigo) == 0;
        });
        linhas.push_back("|9900|" + codigo + "|" + std::to_string(n) + "|");
    }
    // The 9900 entries for 9900, 9990 and 9999 themselves. The 9900 count covers every code found
    // plus these three: 17 codes + 3 = 20.
    for (const char* codigo : {"9900", "9990", "9999"}) {
        const std::size_t n = std::string(codigo) == "9900" ? codigos.size() + 3 : 1;
        linhas.push_back("|9900|" + std::string(codigo) + "|" + std::to_string(n) + "|");
    }
    // Block 9 holds the 9001 (already among the codes), the 9900 lines (codes + 3), 9990 and 9999,
    // so the count is codes + 6 = 23.
    linhas.push_back("|9990|" + std::to_string(codigos.size() + 3 + 3) + "|");
    // The +1 counts the 9999 line itself: 24 data lines + 20 9900 + 1 9990 = 45, then 46.
    // EscreveResumo reports these 46 lines for antes.txt.
    linhas.push_back("|9999|" + std::to_string(linhas.size() + 1) + "|");
    return linhas;
}

// This copy and the three constants below must stay character-for-character equal to their lines
// in Original(); the cases pass them to Troca and Remove to choose those lines.
const std::string kNfe =
    "|C100|0|1|F001|55|00|1|123|35230133444555000172550010000001231000001234|05012023|"
    "05012023|1000,00|0|0,00|0,00|1000,00|9|0,00|0,00|0,00|1000,00|180,00|0,00|0,00|0,00|"
    "0,00|0,00|0,00|0,00|";
const std::string kNf01 =
    "|C100|1|0|C001|01|00|1|77||10012023|10012023|200,00|0|0,00|0,00|200,00|9|0,00|0,00|"
    "0,00|200,00|24,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
const std::string kC190Nf01 = "|C190|000|6102|12,00|200,00|200,00|24,00|0,00|0,00|0,00|0,00||";
const std::string kE110 =
    "|E110|24,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|6,00|0,00|6,00|0,00|0,00|";

// Moves lines [de, de + n) (numbers from 1) to before line `para` of the original numbering.
void Move(std::vector<std::string>& linhas, std::size_t de, std::size_t n, std::size_t para) {
    // The block is copied before inserting, because the insertion shifts or invalidates the
    // positions it would otherwise be read from.
    const std::vector<std::string> bloco(linhas.begin() + static_cast<std::ptrdiff_t>(de - 1),
                                         linhas.begin() + static_cast<std::ptrdiff_t>(de - 1 + n));
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(para - 1), bloco.begin(),
                  bloco.end());
    const std::size_t inicio = para < de ? de + n : de;
    linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(inicio - 1),
                 linhas.begin() + static_cast<std::ptrdiff_t>(inicio - 1 + n));
}

using Muda = std::function<void(std::vector<std::string>&)>;

// One comparison scenario. Both files start from Original(), and the expected strings are checked
// verbatim, so any change to the writers' wording or line numbering shows up here.
struct Caso {
    const char* nome;
    Muda antes;             // applied to the original to make ANTES (may be empty)
    Muda depois;            // applied to the original to make DEPOIS
    const char* fimDepois;  // line end of DEPOIS
    std::string assinatura; // bytes after the 9999 line of DEPOIS
    std::string texto;      // what EscreveTexto writes, exactly
    std::string resumo;     // ResumoComparacao
    std::vector<std::string> avisos;
};

// Parameterised fixture; each Caso from the instantiation below runs the single test body once.
class ComparacaoCasos : public ::testing::TestWithParam<Caso> {};

// Beyond the exact output, the test checks that the per-code summary accounts for every data
// record of both files.
TEST_P(ComparacaoCasos, RelataExatamenteOQueDifere) {
    const Caso& caso = GetParam();
    std::vector<std::string> antes = Original();
    std::vector<std::string> depois = Original();
    // `antes` is applied to both files, so it sets a common base (such as an older layout) and
    // `depois` then makes the only difference.
    if (caso.antes) {
        caso.antes(antes);
        caso.antes(depois);
    }
    caso.depois(depois);
    // Only DEPOIS takes the case's line end and has the signature bytes appended after its last
    // line; antes.txt keeps Junta's default line end, which the line-end warning reports as CR LF.
    const auto a = ArquivoDados::DeTexto(Junta(antes), "antes.txt");
    const auto d = ArquivoDados::DeTexto(
        Junta(depois, std::string(caso.fimDepois)) + caso.assinatura, "depois.txt");
    ObservadorComparacao observador;
    const ResultadoComparacao r = Compara(a, d, observador);

    std::ostringstream texto;
    EscreveTexto(r, texto);
    EXPECT_EQ(texto.str(), caso.texto);
    EXPECT_EQ(ResumoComparacao(r), caso.resumo);
    // Equality depends on the differences alone: warnings about line ends, signatures or layouts
    // leave Iguais true when the text is empty.
    EXPECT_EQ(r.Iguais(), caso.texto.empty());
    EXPECT_EQ(r.Avisos(), caso.avisos);
    EXPECT_FALSE(r.Interrompida());

    // The summary per record code accounts for every data record of both files once.
    std::size_t emAntes = 0;
    std::size_t emDepois = 0;
    // Every ANTES record ends up removed, altered or equal, and every DEPOIS record ends up
    // included, altered or equal, so these sums must equal each file's data record count.
    for (const ResumoRegistro& resumo : r.Resumo()) {
        emAntes += resumo.removidos + resumo.alterados + resumo.iguais;
        emDepois += resumo.incluidos + resumo.alterados + resumo.iguais;
    }
    // Counts data records: 9900 and 9999 lines and every block-closing xx990 line are excluded
    // (compare(2, 4, "990|") catches 0990, C990, E990 and 9990), while opening records such as
    // 0000, 0001 and 9001 are counted.
    const auto dados = [](const std::vector<std::string>& linhas) {
        return std::count_if(linhas.begin(), linhas.end(), [](const std::string& l) {
            return l.compare(0, 6, "|9900|") != 0 && l.compare(0, 6, "|9999|") != 0 &&
                   l.compare(2, 4, "990|") != 0;
        });
    };
    EXPECT_EQ(emAntes, static_cast<std::size_t>(dados(antes)));
    EXPECT_EQ(emDepois, static_cast<std::size_t>(dados(depois)));
}

// The last argument names each instance after Caso::nome, so a failure shows the scenario's name.
INSTANTIATE_TEST_SUITE_P(
    Pares, ComparacaoCasos,
    ::testing::Values(
        Caso{"MesmoArquivo", {}, [](auto&) {}, "\r\n", "", "", "nenhuma diferença", {}},
        Caso{"SoQuebrasAssinaturaETotais",
             {},
             [](auto& l) {
                 // Another line end, a signature, and totals that no longer add up.
                 Troca(l, "|C990|8|", "|C990|9|");
                 // The line before last is 9990 (9999 is last); its count now no longer matches.
                 // Together with the changed C990, the expected empty text shows that
                 // block-control counts are not compared.
                 l[l.size() - 2] = "|9990|99|";
             },
             "\n",
             "SBRCAAEPDR\x01\x02\x03 assinatura digital\r\n",
             "",
             "nenhuma diferença",
             {"As quebras de linha diferem (CR LF em antes.txt, LF em depois.txt); elas não "
              "entram na comparação.",
              "depois.txt: O arquivo traz assinatura digital após o registro 9999 (34 bytes). "
              "Não entra na comparação."}},
        Caso{"RetificadoraCampoDoDocumento",
             {},
             [](auto& l) {
                 // Original()[0] is the 0000 line; the third field, COD_FIN, goes from 0 to 1.
                 Troca(l, Original()[0],
                       "|0000|017|1|01012023|31012023|EMPRESA TESTE LTDA|"
                       "11222333000181||SP|123456789|3550308|||A|1|");
                 std::string c100 = kNfe;
                 // The trailing "|0|" (IND_PGTO) singles out VL_DOC, because VL_MERC and
                 // VL_BC_ICMS also hold 1000,00. The pattern is 11 characters long, so only that
                 // one value is replaced.
                 c100.replace(c100.find("|1000,00|0|"), 11, "|1100,00|0|");
                 Troca(l, kNfe, c100);
             },
             "\r\n",
             "",
             "antes.txt:1: 0000 [3] COD_FIN: 0 -> 1 (depois.txt:1)\n"
             "antes.txt:12: C100 [12] VL_DOC: 1000,00 -> 1100,00 (depois.txt:12)\n",
             "2 registros alterados",
             {}},
        Caso{"RegistroIncluido",
             {},
             [](auto& l) {
                 InsereAntes(l, "|0190|UN|UNIDADE|",
                             "|0150|F003|FORNECEDOR TRES LTDA|1058|66777888000105||"
                             "456789012345|3550308||RUA D|40||CENTRO|");
                 InsereAntes(l,
                             "|C190|000|1102|18,00|1000,00|1000,00|180,00|0,00|0,00|0,00|"
                             "0,00||",
                             C170("3", "10", "10,00"));
             },
             "\r\n",
             "",
             "depois.txt:6: 0150 incluído (COD_PART=F003)\n"
             "depois.txt:16: C170 incluído (NUM_ITEM=3)\n",
             "2 registros incluídos",
             {}},
        Caso{"DocumentoRemovidoComFilhos",
             {},
             [](auto& l) {
                 // Both lines of the model 01 invoice go. Removed records are reported with
                 // ANTES's line numbers and their key fields; this C100 has no access key, so its
                 // key is the issuer, model, series and number.
                 Remove(l, kNf01);
                 Remove(l, kC190Nf01);
             },
             "\r\n",
             "",
             "antes.txt:16: C100 removido (IND_OPER=1, IND_EMIT=0, COD_PART=C001, COD_MOD=01, "
             "SER=1, NUM_DOC=77)\n"
             "antes.txt:17: C190 removido (CST_ICMS=000, CFOP=6102, ALIQ_ICMS=12,00)\n",
             "2 registros removidos",
             {}},
        // Two records of the same key under one parent: the first pairs with ANTES's one, the
        // second is the new one.
        Caso{"ChaveRepetidaNoMesmoPai",
             {},
             [](auto& l) { InsereAntes(l, "|C990|8|", kC190Nf01); },
             "\r\n",
             "",
             "depois.txt:18: C190 incluído (CST_ICMS=000, CFOP=6102, ALIQ_ICMS=12,00)\n",
             "1 registro incluído",
             {}},
        Caso{"RegistrosMovidos",
             {},
             [](auto& l) {
                 Move(l, 16, 2, 12); // the model 01 invoice before the electronic one
                 Move(l, 3, 1, 6);   // F001 after C001
             },
             "\r\n",
             "",
             "",
             "nenhuma diferença",
             {}},
        Caso{"MovidoEAlteradoNoFilho",
             {},
             [](auto& l) {
                 Move(l, 12, 4, 18); // the electronic invoice after the model 01 one
                 Troca(l, C170("1", "500", "500,00"), C170("1", "450", "500,00"));
             },
             "\r\n",
             "",
             "antes.txt:13: C170 [5] QTD: 500 -> 450 (depois.txt:15)\n",
             "1 registro alterado",
             {}},
        Caso{"FilhoAlteradoSobPaiIgual",
             {},
             [](auto& l) { Troca(l, C170("2", "500", "500,00"), C170("2", "400", "400,00")); },
             "\r\n",
             "",
             "antes.txt:14: C170 [5] QTD: 500 -> 400 (depois.txt:14)\n"
             "antes.txt:14: C170 [7] VL_ITEM: 500,00 -> 400,00 (depois.txt:14)\n"
             "antes.txt:14: C170 [13] VL_BC_ICMS: 500,00 -> 400,00 (depois.txt:14)\n",
             "1 registro alterado",
             {}},
        Caso{"MesmosDadosEmOutraOrdem",
             {},
             [](auto& l) {
                 // Each move puts one line just before the line above it, so the two lines swap
                 // places.
                 Move(l, 9, 1, 8);   // ITEM2 before ITEM1
                 Move(l, 14, 1, 13); // item 2 before item 1
                 Move(l, 7, 1, 6);   // KG before UN
             },
             "\r\n",
             "",
             "",
             "nenhuma diferença",
             {}},
        Caso{"ChaveDoDocumentoCorrigida",
             {},
             [](auto& l) {
                 // The invoice number fixed: another document for the comparison.
                 std::string c100 = kNf01;
                 // "|77|" occurs only once in kNf01, at NUM_DOC. Because the number is part of the
                 // key, the document and its C190 no longer pair and are reported as included and
                 // removed.
                 c100.replace(c100.find("|77|"), 4, "|78|");
                 Troca(l, kNf01, c100);
             },
             "\r\n",
             "",
             // Added records come after the record that precedes them in DEPOIS.
             "depois.txt:16: C100 incluído (IND_OPER=1, IND_EMIT=0, COD_PART=C001, "
             "COD_MOD=01, SER=1, NUM_DOC=78)\n"
             "depois.txt:17: C190 incluído (CST_ICMS=000, CFOP=6102, ALIQ_ICMS=12,00)\n"
             "antes.txt:16: C100 removido (IND_OPER=1, IND_EMIT=0, COD_PART=C001, COD_MOD=01, "
             "SER=1, NUM_DOC=77)\n"
             "antes.txt:17: C190 removido (CST_ICMS=000, CFOP=6102, ALIQ_ICMS=12,00)\n",
             "2 registros incluídos, 2 registros removidos",
             {}},
        Caso{"ApuracaoPorPosicao",
             {},
             [](auto& l) {
                 // E110 has no key: it is matched by its place under E100.
                 Troca(l, kE110,
                       "|E110|24,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|6,00|0,00|7,00|"
                       "0,00|0,00|");
             },
             "\r\n",
             "",
             "antes.txt:21: E110 [13] VL_ICMS_RECOLHER: 6,00 -> 7,00 (depois.txt:21)\n",
             "1 registro alterado",
             {}},
        Caso{"LeiautesDiferentesPeloNome",
             [](auto& l) {
                 // Layout 012: C170 without VL_ABAT_NT.
                 l[0].replace(6, 3, "012");
                 // ANTES and DEPOIS both start with layout 012 C170 lines that lack VL_ABAT_NT.
                 Troca(l, C170("1", "500", "500,00"), C170("1", "500", "500,00", false));
                 Troca(l, C170("2", "500", "500,00"), C170("2", "500", "500,00", false));
             },
             [](auto& l) {
                 // Item 1 gets an empty VL_ABAT_NT and item 2 gets 0,00. Only item 2 is expected
                 // as a difference, so an empty field in 013 compares equal to a field the 012
                 // layout does not have.
                 l[0].replace(6, 3, "013");
                 Troca(l, C170("1", "500", "500,00", false), C170("1", "500", "500,00"));
                 Troca(l, C170("2", "500", "500,00", false),
                       C170("2", "500", "500,00", false) + "0,00|");
             },
             "\r\n",
             "",
             "antes.txt:1: 0000 [2] COD_VER: 012 -> 013 (depois.txt:1)\n"
             "antes.txt:14: C170 [38] VL_ABAT_NT: (vazio) -> 0,00 (depois.txt:14)\n",
             "2 registros alterados",
             {"Os arquivos têm leiautes diferentes (012 e 013): os campos foram comparados "
              "pelo nome."}}),
    [](const ::testing::TestParamInfo<Caso>& info) { return std::string(info.param.nome); });

// Compares with default line ends and a plain observer, so no line-end or signature warning
// arises.
ResultadoComparacao ComparaLinhas(const std::vector<std::string>& antes,
                                  const std::vector<std::string>& depois) {
    ObservadorComparacao observador;
    return Compara(ArquivoDados::DeTexto(Junta(antes), "antes.txt"),
                   ArquivoDados::DeTexto(Junta(depois), "depois.txt"), observador);
}

// The model 01 invoice's C190 and the E110 are raised by the same ICMS amount. The expected list
// puts the amount to pay first and then only the totals that changed; the electronic invoice's
// C190, which is unchanged, does not appear.
TEST(Comparacao, TotaisMudadosEAValorARecolher) {
    auto depois = Original();
    Troca(depois, kC190Nf01, "|C190|000|6102|12,00|250,00|250,00|30,00|0,00|0,00|0,00|0,00||");
    Troca(depois, kE110,
          "|E110|30,00|0,00|0,00|0,00|18,00|0,00|0,00|0,00|0,00|12,00|0,00|12,00|0,00|0,00|");
    const ResultadoComparacao r = ComparaLinhas(Original(), depois);
    std::vector<std::string> totais;
    for (const TotalComparado& t : r.Totais()) {
        totais.push_back(DescreveTotal(t));
    }
    EXPECT_EQ(totais, (std::vector<std::string>{
                          "ICMS a recolher (E110 VL_ICMS_RECOLHER): 6,00 -> 12,00 (+6,00)",
                          "C190 CST_ICMS=000 CFOP=6102 VL_OPR: 200,00 -> 250,00 (+50,00)",
                          "C190 CST_ICMS=000 CFOP=6102 VL_BC_ICMS: 200,00 -> 250,00 (+50,00)",
                          "C190 CST_ICMS=000 CFOP=6102 VL_ICMS: 24,00 -> 30,00 (+6,00)",
                          "E110 VL_TOT_DEBITOS: 24,00 -> 30,00 (+6,00)",
                          "E110 VL_SLD_APURADO: 6,00 -> 12,00 (+6,00)",
                      }));
    // An unchanged return still shows the amount to pay, and nothing else.
    const ResultadoComparacao igual = ComparaLinhas(Original(), Original());
    // The amount to pay is listed even when it is unchanged, with a difference of 0,00 written
    // without a sign.
    ASSERT_EQ(igual.Totais().size(), 1u);
    EXPECT_EQ(DescreveTotal(igual.Totais()[0]),
              "ICMS a recolher (E110 VL_ICMS_RECOLHER): 6,00 -> 6,00 (0,00)");
}

// A corrected return in which one item's quantity changes and the model 01 invoice is removed with
// its child; the CSV, JSON and text summary writers must all report the same three differences.
TEST(Comparacao, CsvJsonEResumoDeUmaRetificadora) {
    auto depois = Original();
    Troca(depois, C170("2", "500", "500,00"), C170("2", "400", "500,00"));
    Remove(depois, kNf01);
    Remove(depois, kC190Nf01);
    const ResultadoComparacao r = ComparaLinhas(Original(), depois);

    std::ostringstream csv;
    EscreveCsv(r, csv);
    // The separator is a semicolon, so keys such as "ALIQ_ICMS=12,00" stay unquoted. A removed
    // record leaves its after line, field and both value columns empty, and an altered record
    // takes one row per changed field.
    EXPECT_EQ(csv.str(), "Diferença;Registro;Linha antes;Linha depois;Chave;Campo;Antes;Depois\n"
                         "alterado;C170;14;14;NUM_ITEM=2;[5] QTD;500;400\n"
                         "removido;C100;16;;IND_OPER=1, IND_EMIT=0, COD_PART=C001, COD_MOD=01, "
                         "SER=1, NUM_DOC=77;;;\n"
                         "removido;C190;17;;CST_ICMS=000, CFOP=6102, ALIQ_ICMS=12,00;;;\n");

    std::ostringstream json;
    EscreveJson(r, json);
    const std::string j = json.str();
    EXPECT_NE(j.find("\"iguais\": false"), std::string::npos);
    EXPECT_NE(j.find("{\"tipo\": \"alterado\", \"registro\": \"C170\", \"linhaAntes\": 14, "
                     "\"linhaDepois\": 14, \"chave\": \"NUM_ITEM=2\", \"campos\": [{\"nome\": "
                     "\"QTD\", \"numeroAntes\": 5, \"numeroDepois\": 5, \"antes\": \"500\", "
                     "\"depois\": \"400\"}]}"),
              std::string::npos)
        << j;
    // A removed record has no line in DEPOIS, so linhaDepois is written as JSON null.
    EXPECT_NE(j.find("{\"tipo\": \"removido\", \"registro\": \"C100\", \"linhaAntes\": 16, "
                     "\"linhaDepois\": null"),
              std::string::npos)
        << j;
    EXPECT_NE(j.find("{\"registro\": \"C100\", \"incluidos\": 0, \"removidos\": 1, "
                     "\"alterados\": 0, \"iguais\": 1}"),
              std::string::npos)
        << j;

    std::ostringstream resumo;
    EscreveResumo(r, resumo);
    // DEPOIS is two lines shorter because the two lines were removed and block 9 was not
    // recomputed. Only record codes with a difference get a line. A C190 missing on one side lists
    // every value total, including those whose difference is 0,00.
    EXPECT_EQ(resumo.str(), "antes.txt: EFD ICMS/IPI, leiaute 017, 46 linhas\n"
                            "depois.txt: EFD ICMS/IPI, leiaute 017, 44 linhas\n"
                            "C100: 1 removido, 1 igual\n"
                            "C170: 1 alterado, 1 igual\n"
                            "C190: 1 removido, 1 igual\n"
                            "ICMS a recolher (E110 VL_ICMS_RECOLHER): 6,00 -> 6,00 (0,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_OPR: 200,00 -> (ausente) (-200,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_BC_ICMS: 200,00 -> (ausente) "
                            "(-200,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_ICMS: 24,00 -> (ausente) (-24,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_BC_ICMS_ST: 0,00 -> (ausente) "
                            "(0,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_ICMS_ST: 0,00 -> (ausente) (0,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_RED_BC: 0,00 -> (ausente) (0,00)\n"
                            "C190 CST_ICMS=000 CFOP=6102 VL_IPI: 0,00 -> (ausente) (0,00)\n"
                            "Resultado: 1 registro alterado, 2 registros removidos\n");
}

// The view's tables through the export loop, read back: the standard CSV (one file per table,
// columns named) and one workbook of three sheets (line numbers and counts as numbers).
class ExportacaoDaComparacao : public teste::PastaDeExportacao {};

// The same corrected return is exported through the export loop, first as standard CSV files and
// then as a single workbook.
TEST_F(ExportacaoDaComparacao, TabelasLidasDeVolta) {
    auto depois = Original();
    Troca(depois, C170("2", "500", "500,00"), C170("2", "400", "500,00"));
    Remove(depois, kNf01);
    Remove(depois, kC190Nf01);
    const ResultadoComparacao r = ComparaLinhas(Original(), depois);
    ObservadorExportacao observador;

    OpcoesExportacao opcoes;
    opcoes.quando = quando;
    opcoes.formato = FormatoExportacao::CsvPadrao;
    // Standard CSV yields three files, in this order: differences, summary and totals.
    const ResultadoExportacao csv = ExportaComparacao(r, prefixo, opcoes, observador);
    ASSERT_EQ(csv.arquivos.size(), 3u);
    // Unlike EscreveCsv, this adds a leading row-number column, uses commas, and therefore quotes
    // keys that contain commas.
    EXPECT_EQ(LeArquivo(prefixo + csv.arquivos[0]),
              "linha,Diferença,Registro,Linha antes,Linha depois,Chave,Campo,Antes,Depois\n"
              "1,alterado,C170,14,14,NUM_ITEM=2,[5] QTD,500,400\n"
              "2,removido,C100,16,,\"IND_OPER=1, IND_EMIT=0, COD_PART=C001, COD_MOD=01, SER=1, "
              "NUM_DOC=77\",,,\n"
              "3,removido,C190,17,,\"CST_ICMS=000, CFOP=6102, ALIQ_ICMS=12,00\",,,\n");
    const std::string resumo = LeArquivo(prefixo + csv.arquivos[1]);
    EXPECT_EQ(resumo.substr(0, resumo.find('\n')),
              "linha,Registro,Incluídos,Removidos,Alterados,Iguais");
    EXPECT_NE(resumo.find("\n7,C100,0,1,0,1\n"), std::string::npos) << resumo;
    const std::string totais = LeArquivo(prefixo + csv.arquivos[2]);
    // Totals here use a dot as the decimal mark, and an absent value leaves its cell empty.
    EXPECT_NE(totais.find(",C190 CST_ICMS=000 CFOP=6102 VL_ICMS,24.00,,-24.00\n"),
              std::string::npos)
        << totais;

    opcoes.formato = FormatoExportacao::Xlsx;
    opcoes.unicoArquivo = true;
    // With unicoArquivo the three tables are written into one workbook, whose path comes back in
    // caminhoUnico.
    const auto livro =
        teste::LePastaDeTrabalho(ExportaComparacao(r, prefixo, opcoes, observador).caminhoUnico);
    ASSERT_EQ(livro.size(), 3u);
    EXPECT_EQ(livro[0].nome, "Diferenças");
    EXPECT_EQ(livro[1].nome, "Resumo");
    EXPECT_EQ(livro[2].nome, "Totais");
    EXPECT_EQ(livro[0].Linhas(), 4); // the header and three differences
    // Cells are addressed as (row, column) from zero, with row 0 as the header and column 0 as the
    // row number, so "Campo" is column 6 and "Depois" is column 8.
    EXPECT_EQ(livro[0].Texto(0, 6), "Campo");
    EXPECT_EQ(livro[0].Texto(1, 8), "400");
    ASSERT_NE(livro[0].Celula(3, 3), nullptr);
    // Row 3 is the removed C190 and column 3 is "Linha antes". It must be stored as a number, not
    // as text.
    EXPECT_FALSE(livro[0].Celula(3, 3)->texto); // "Linha antes" 17, a number
    EXPECT_EQ(livro[0].Texto(3, 3), "17");
}

TEST(Comparacao, CelulasDoCsv) {
    // A cell is quoted only when it holds the separator, a quote, LF or CR, and inner quotes are
    // doubled; empty and accented values pass through unchanged.
    const std::pair<const char*, const char*> casos[] = {
        {"", ""},
        {"CAFÉ TORRADO", "CAFÉ TORRADO"},
        {"A;B", "\"A;B\""},
        {"DIZ \"OI\"", "\"DIZ \"\"OI\"\"\""},
        {"DUAS\nLINHAS", "\"DUAS\nLINHAS\""},
        {"CR\r", "\"CR\r\""},
    };
    for (const auto& [valor, celula] : casos) {
        EXPECT_EQ(CelulaCsv(valor), celula) << valor;
    }
}

// Without a SPED 0000, each line is keyed by its first field plus its position among lines with
// that first field: the second A pairs with the second A, and B, with no counterpart, is reported
// by its position.
TEST(Comparacao, ArquivosQueNaoSaoSpedPelaPosicao) {
    // Plain delimited text: lines matched by their place among those of their first field.
    ObservadorComparacao observador;
    const ResultadoComparacao r =
        Compara(ArquivoDados::DeTexto("|A|1|\n|A|2|\n|B|x|\n", "antes.txt"),
                ArquivoDados::DeTexto("|A|1|\n|A|3|\n", "depois.txt"), observador);
    std::ostringstream texto;
    EscreveTexto(r, texto);
    // Fields of a non-SPED file have no names, so only the field number appears.
    EXPECT_EQ(texto.str(), "antes.txt:2: A [2]: 2 -> 3 (depois.txt:2)\n"
                           "antes.txt:3: B removido (posição 1)\n");
    EXPECT_EQ(r.Avisos(), (std::vector<std::string>{
                              "antes.txt não é um arquivo SPED: os registros foram comparados "
                              "pela posição.",
                              "depois.txt não é um arquivo SPED: os registros foram comparados "
                              "pela posição."}));
}

// An observer whose Pulso returns false stops the comparison. The result is then neither equal nor
// carries partial differences, even though DEPOIS does differ.
TEST(Comparacao, InterrompidaPeloObservador) {
    struct Para : ObservadorComparacao {
        bool Pulso(std::uint64_t, std::uint64_t) override { return false; }
    } para;
    auto depois = Original();
    Remove(depois, kNf01);
    const ResultadoComparacao r = Compara(ArquivoDados::DeTexto(Junta(Original()), "antes.txt"),
                                          ArquivoDados::DeTexto(Junta(depois), "depois.txt"), para);
    EXPECT_TRUE(r.Interrompida());
    EXPECT_FALSE(r.Iguais());
    EXPECT_TRUE(r.Diferencas().empty());
    EXPECT_EQ(ResumoComparacao(r), "comparação interrompida");
}

// ComparaArquivos must throw ErroArquivo, and the message must carry the path that failed, here
// the first one given. Any other exception type fails the test as an error rather than being
// caught.
TEST(Comparacao, ArquivoQueNaoSeLeDizPorque) {
    ObservadorComparacao observador;
    try {
        // If no exception is thrown, FAIL() marks the test as failed.
        ComparaArquivos("/nao/existe/antes.txt", "/nao/existe/depois.txt", observador);
        FAIL() << "leu um arquivo que não existe";
    } catch (const ErroArquivo& e) {
        EXPECT_NE(std::string(e.what()).find("/nao/existe/antes.txt"), std::string::npos)
            << e.what();
    }
}

// Decimal::Le accepts an optional minus and digits, with a comma followed by at least one digit.
// It rejects an empty string, a missing integer or fraction part, thousands dots, exponents, a
// doubled sign and a 19-digit integer.
TEST(Decimais, LeituraSomaETexto) {
    struct {
        const char* texto;
        bool valido;
        const char* lido;
    } casos[] = {
        {"0", true, "0,00"},        {"1234,5", true, "1234,50"},
        {"-0,125", true, "-0,125"}, {"", false, ""},
        {",5", false, ""},          {"5,", false, ""},
        {"1.234,50", false, ""},    {"1e3", false, ""},
        {"--1", false, ""},         {"1234567890123456789", false, ""},
    };
    for (const auto& c : casos) {
        Decimal d;
        EXPECT_EQ(Decimal::Le(c.texto, d), c.valido) << c.texto;
        if (c.valido) {
            // Texto() pads to at least two decimals but keeps more when the value has them:
            // "1234,5" becomes "1234,50" and "-0,125" stays as it is.
            EXPECT_EQ(d.Texto(), c.lido) << c.texto;
        }
    }
    Decimal soma;
    for (const char* v : {"0,1", "0,2", "-0,05", "10"}) {
        Decimal d;
        ASSERT_TRUE(Decimal::Le(v, d));
        soma += d;
    }
    // 0,1 + 0,2 − 0,05 + 10 = 10,25 exactly, so equality with the parsed "10,25" must hold.
    EXPECT_EQ(soma.Texto(), "10,25");
    Decimal dez;
    ASSERT_TRUE(Decimal::Le("10,25", dez));
    EXPECT_TRUE(soma == dez);
    // Texto(2, true) writes two decimals with an explicit sign, "+" for a positive difference and
    // "-" for a negative one; zero gets no sign.
    EXPECT_EQ((dez - soma).Texto(2, true), "0,00");
    Decimal um;
    ASSERT_TRUE(Decimal::Le("1", um));
    EXPECT_EQ((um - dez).Texto(2, true), "-9,25");
    EXPECT_EQ((dez - um).Texto(2, true), "+9,25");

    // Eighteen nines is still accepted by Le, one digit fewer than the rejected case above.
    Decimal grande;
    ASSERT_TRUE(Decimal::Le("999999999999999999", grande));
    Decimal total = grande;
    // The total is 21 copies of about 10^18, roughly 2.1 × 10^19. The sum must set `estouro`
    // rather than wrap around silently.
    for (int i = 0; i < 20; ++i) {
        total += grande;
    }
    EXPECT_TRUE(total.estouro);
}

// Every key in the table names fields that the layout of its type has: the last alternative
// (the one that always holds) in every layout version that has the record, the others in at
// least one. A misspelt name would silently match records by their position.
TEST(TabelaDeChaves, CamposExistemNoLeiaute) {
    // Checks every entry of the key table against the comparison layouts of its return type.
    for (const ChaveDoRegistro& chave : TabelaDeChaves()) {
        ASSERT_TRUE(TemLeiautesSped(chave.tipo)) << chave.registro;
        const auto alternativas = AlternativasDaChave(chave);
        std::vector<bool> vista(alternativas.size(), false);
        bool algumaVersao = false;
        // Only versions where the record exists and that fall within the key's versaoInicial and
        // versaoFinal are checked; a bound of 0 leaves that side open.
        for (int v = PrimeiraVersaoSped(chave.tipo); v <= UltimaVersaoSped(chave.tipo); ++v) {
            if (!RegistroSpedExiste(chave.tipo, chave.registro, v) ||
                (chave.versaoInicial != 0 && v < chave.versaoInicial) ||
                (chave.versaoFinal != 0 && v > chave.versaoFinal)) {
                continue;
            }
            algumaVersao = true;
            IdentificacaoSped id;
            id.tipo = chave.tipo;
            // The layout is built for exactly version v, with both codVer and versao set to it.
            id.codVer = v;
            id.versao = v;
            const LeiauteComparacao leiaute(id);
            const auto nomes = leiaute.Campos(chave.registro);
            for (std::size_t a = 0; a < alternativas.size(); ++a) {
                // An alternative fits a version only when all of its fields appear in that
                // version's field names.
                const bool todos = std::all_of(
                    alternativas[a].begin(), alternativas[a].end(), [&](std::string_view campo) {
                        return std::find(nomes.begin(), nomes.end(), campo) != nomes.end();
                    });
                vista[a] = vista[a] || todos;
                // The last alternative must fit every checked version; the others only need to fit
                // one, which is tracked in `vista`.
                if (a + 1 == alternativas.size()) {
                    EXPECT_TRUE(todos)
                        << chave.registro << " " << chave.campos << ", leiaute " << v;
                }
            }
        }
        // A key whose record exists in no version within its range would check nothing, so that
        // also fails.
        EXPECT_TRUE(algumaVersao) << chave.registro;
        for (std::size_t a = 0; a < alternativas.size(); ++a) {
            EXPECT_TRUE(vista[a]) << chave.registro << " " << chave.campos;
        }
    }
}

} // namespace
} // namespace tabulon

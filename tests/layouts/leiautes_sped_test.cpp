// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/arquivo_sped.h"
#include "layouts/leiautes_sped.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// Without a type, the version functions cover the table from 2 to 19, and names are zero-padded to
// three digits, so 17 gives "017".
TEST(LeiautesSped, TabelaVaiDe002A019) {
    EXPECT_EQ(PrimeiraVersaoSped(), 2);
    EXPECT_EQ(UltimaVersaoSped(), 19);
    EXPECT_EQ(NomeDaVersaoSped(17), "017");
}

// Field counts and telling fields of records whose layout changed over the versions.
TEST(LeiautesSped, CamposDependemDaVersao) {
    struct Caso {
        const char* codigo;
        int versao;
        std::size_t campos; // 0: the record does not exist in that version
        std::size_t numero; // field number checked (1-based)
        const char* nome;
    };
    // The cases mark layout changes. C170 grows from 37 to 38 fields at 13, with VL_ABAT_NT last.
    // 0200 gains CEST at 11, 0305 first exists at 4 and K200 at 10. C177 drops a field at 13, so
    // its second field changes name. Versions 1 and 20 lie outside the table and give no fields.
    const Caso casos[] = {
        {"C170", 2, 37, 37, "COD_CTA"},
        {"C170", 12, 37, 37, "COD_CTA"},
        {"C170", 13, 38, 38, "VL_ABAT_NT"},
        {"C170", 19, 38, 38, "VL_ABAT_NT"},
        {"0200", 10, 12, 12, "ALIQ_ICMS"},
        {"0200", 11, 13, 13, "CEST"},
        {"0200", 19, 13, 13, "CEST"},
        {"0305", 2, 0, 0, ""},
        {"0305", 4, 4, 2, "COD_CCUS"},
        {"0305", 19, 4, 3, "FUNC"},
        {"K200", 9, 0, 0, ""},
        {"K200", 10, 6, 1, "REG"},
        {"K200", 19, 6, 1, "REG"},
        {"C177", 12, 3, 2, "COD_SELO_IPI"},
        {"C177", 13, 2, 2, "COD_INF_ITEM"},
        {"0000", 2, 15, 2, "COD_VER"},
        {"XXXX", 19, 0, 0, ""},
        {"C170", 1, 0, 0, ""},
        {"C170", 20, 0, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " v" + std::to_string(c.versao));
        const CamposSped campos = CamposSpedNaVersao(c.codigo, c.versao);
        // ASSERT ends the case on a size mismatch, so campos[c.numero - 1] below is only indexed
        // within the list.
        ASSERT_EQ(campos.size(), c.campos);
        // For each case here, RegistroSpedExiste holds exactly when the field list is non-empty.
        EXPECT_EQ(RegistroSpedExiste(c.codigo, c.versao), c.campos > 0);
        if (c.campos > 0) {
            // Field lists are 0-based, so the first entry is REG and field number n sits at index
            // n - 1.
            EXPECT_EQ(campos[0].nome, "REG");
            EXPECT_EQ(campos[c.numero - 1].nome, c.nome);
        }
    }
}

TEST(LeiautesSped, TipoTamanhoEDecimaisDoGuia) {
    const CamposSped c170 = CamposSpedNaVersao("C170", 19);
    // Index 4 is field 5. Numeric fields carry their decimal count.
    const CampoSped& qtd = c170[4]; // QTD
    EXPECT_EQ(qtd.nome, "QTD");
    EXPECT_EQ(qtd.tipo, 'N');
    EXPECT_EQ(qtd.decimais, 5);
    // Index 10 is field 11, CFOP, whose size of 4 must be met exactly.
    const CampoSped& cfop = c170[10];
    EXPECT_EQ(cfop.nome, "CFOP");
    EXPECT_EQ(cfop.tamanho, 4);
    EXPECT_TRUE(cfop.tamanhoExato);
    // 20 - 1 is the last version, 19. Index 12 is field 13, whose versaoInicial of 11 matches 0200
    // growing to 13 fields at version 11 in the test above.
    const CampoSped& cest = CamposSpedNaVersao("0200", 20 - 1)[12];
    EXPECT_EQ(cest.descricao, "Código Especificador da Substituição Tributária");
    EXPECT_EQ(cest.versaoInicial, 11);
    // A field with no size in the guide has tamanho 0 and tamanhoExato false.
    const CampoSped& descr = c170[3]; // DESCR_COMPL: no size in the guide
    EXPECT_EQ(descr.tipo, 'C');
    EXPECT_EQ(descr.tamanho, 0);
    EXPECT_FALSE(descr.tamanhoExato);
}

TEST(LeiautesSped, RegistrosDeCadaVersaoNaOrdemDoArquivo) {
    // Record counts of the guide's table of versions.
    const std::pair<int, std::size_t> contagens[] = {{2, 151}, {10, 204}, {13, 236}, {19, 268}};
    for (const auto& [versao, quantidade] : contagens) {
        SCOPED_TRACE(versao);
        // RegistrosDaVersao lists one version's records in file order, opening with 0000 and
        // closing with 9999.
        const RegistrosDaVersao registros(versao);
        ASSERT_EQ(registros.size(), quantidade);
        EXPECT_EQ(registros[0].codigo, "0000");
        EXPECT_EQ(registros[registros.size() - 1].codigo, "9999");
        std::set<std::string_view> vistos;
        for (std::size_t i = 0; i < registros.size(); ++i) {
            const RegistroSped& r = registros[i];
            // No code repeats within a version.
            EXPECT_TRUE(vistos.insert(r.codigo).second) << r.codigo;
            // Comparing addresses shows that RegistroSpedNaVersao returns the very element held in
            // the version's list.
            EXPECT_EQ(RegistroSpedNaVersao(r.codigo, versao), &r);
        }
    }
    const RegistrosDaVersao v19(19);
    std::vector<std::string_view> blocos;
    for (std::size_t i = 0; i < v19.size(); ++i) {
        // Block opening records end in 001, so their order gives the order of the blocks in a
        // version 19 file.
        if (v19[i].codigo.ends_with("001")) {
            blocos.push_back(v19[i].codigo);
        }
    }
    EXPECT_EQ(blocos, (std::vector<std::string_view>{"0001", "B001", "C001", "D001", "E001", "G001",
                                                     "H001", "K001", "1001", "9001"}));
    // Versions outside 2 to 19 give an empty list.
    EXPECT_EQ(RegistrosDaVersao(1).size(), 0u);
    EXPECT_EQ(RegistrosDaVersao(20).size(), 0u);
}

// When the record does not exist in the version asked for, the nearest definition is returned.
// 0305 asked at 2 gives the one starting at 4, and 0210 asked at 19 gives the one ending at 15.
TEST(LeiautesSped, RegistroMaisProximo) {
    ASSERT_NE(RegistroSpedMaisProximo("0305", 2), nullptr);
    EXPECT_EQ(RegistroSpedMaisProximo("0305", 2)->versaoInicial, 4);
    EXPECT_EQ(RegistroSpedMaisProximo("0210", 19)->versaoFinal, 15); // ended after 015
    // When the record does exist, the nearest is the same pointer as the exact lookup.
    EXPECT_EQ(RegistroSpedMaisProximo("C170", 14), RegistroSpedNaVersao("C170", 14));
    EXPECT_EQ(RegistroSpedMaisProximo("ZZZZ", 14), nullptr);
}

TEST(LeiautesSped, Hierarquia) {
    struct Caso {
        const char* codigo;
        int nivel;
        const char* pai;
    };
    // 0000 and 9999 are roots at level 0 with no parent. Block openers sit at level 1 under 0000,
    // and the other records sit below the records of their block.
    const Caso casos[] = {{"0000", 0, ""},     {"0001", 1, "0000"}, {"C001", 1, "0000"},
                          {"C100", 2, "C001"}, {"C170", 3, "C100"}, {"C190", 3, "C100"},
                          {"K200", 3, "K100"}, {"9900", 2, "9001"}, {"9999", 0, ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        const HierarquiaSped* h = HierarquiaDoRegistro(c.codigo);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->nivel, c.nivel);
        EXPECT_EQ(h->pai, c.pai);
    }
    EXPECT_EQ(HierarquiaDoRegistro("C999"), nullptr);
    // BlocoDoRegistro returns the first character of the code, or '\0' for an empty code.
    EXPECT_EQ(BlocoDoRegistro("K200"), 'K');
    EXPECT_EQ(BlocoDoRegistro(""), '\0');
    // Every record of every version has a place in the tree, its parent one level up.
    for (int v = PrimeiraVersaoSped(); v <= UltimaVersaoSped(); ++v) {
        const RegistrosDaVersao registros(v);
        for (std::size_t i = 0; i < registros.size(); ++i) {
            const HierarquiaSped* h = HierarquiaDoRegistro(registros[i].codigo);
            ASSERT_NE(h, nullptr) << registros[i].codigo;
            if (!h->pai.empty()) {
                EXPECT_EQ(HierarquiaDoRegistro(h->pai)->nivel, h->nivel - 1) << h->codigo;
            }
        }
    }
}

TEST(ArquivoSped, IdentificaPelaLinha0000) {
    struct Caso {
        const char* linha;
        TipoSped tipo;
        int codVer;
        int versao;
        bool aproximada;
    };
    // codVer is the number read after 0000. versao is the table version used, clamped to the
    // nearest end with aproximada set, so 020 maps to 19 and 001 to 2. LECD counts as ECD and LECF
    // as Outro. A 0000 line too short to tell its type is Desconhecido, though its number is still
    // read. A line that does not start with |0000| is NaoSped.
    const Caso casos[] = {
        {"|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|",
         TipoSped::Fiscal, 17, 17, false},
        {"|0000|002|0|01012009|31012009|EMPRESA|", TipoSped::Fiscal, 2, 2, false},
        {"|0000|020|0|01012026|31012026|EMPRESA|", TipoSped::Fiscal, 20, 19, true},
        {"|0000|001|0|01012008|31012008|EMPRESA|", TipoSped::Fiscal, 1, 2, true},
        {"|0000|006|0|||01012024|31012024|EMPRESA|", TipoSped::Contribuicoes, 6, 6, false},
        {"|0000|LECD|01012024|31122024|EMPRESA|", TipoSped::Ecd, 9, 9, false},
        {"|0000|LECF|0010|", TipoSped::Outro, 0, 0, false},
        {"|0000|017|0|", TipoSped::Desconhecido, 17, 0, false},
        {"|0000|a|", TipoSped::Desconhecido, 0, 0, false},
        {"|C100|0|", TipoSped::NaoSped, 0, 0, false},
        {"", TipoSped::NaoSped, 0, 0, false},
        {"0000|017|0|01012023|", TipoSped::NaoSped, 0, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        const IdentificacaoSped id = IdentificaSped(c.linha);
        EXPECT_EQ(id.tipo, c.tipo);
        EXPECT_EQ(id.codVer, c.codVer);
        EXPECT_EQ(id.versao, c.versao);
        EXPECT_EQ(id.versaoAproximada, c.aproximada);
    }
    // IdentificaArquivoSped takes a whole file and reads its first line, up to the CR LF.
    const IdentificacaoSped doArquivo =
        IdentificaArquivoSped("|0000|014|0|01012020|31012020|E|\r\n|0001|0|\r\n");
    EXPECT_EQ(doArquivo.tipo, TipoSped::Fiscal);
    EXPECT_EQ(doArquivo.versao, 14);
    EXPECT_EQ(NomeDoTipoSped(TipoSped::Contribuicoes), "EFD Contribuições");
    EXPECT_EQ(NomeDoTipoSped(TipoSped::Ecd), "ECD");
}

TEST(ArquivoSped, FimDosDadosNoRegistro9999) {
    // The data ends right after the line break closing the first 9999 line found at a line start;
    // whatever follows is a trailer.
    const std::string dados = "|0000|017|0|01012023|\r\n|0001|0|\r\n|9999|3|\r\n";
    struct Caso {
        std::string arquivo;
        std::size_t fim;
    };
    // The second case gives its length of 10 because the bytes hold a zero byte, which would end a
    // C string. Its own |9999| is ignored, since the first one already closed the data. A lone CR
    // ends a line just as CR LF does, and only one line break is kept, so in the fourth case the
    // 20 bytes keep the \n after 9999 but not the blank line.
    const Caso casos[] = {
        {dados, dados.size()},
        {dados + std::string("\x30\x82\x05\x00|9999|\x01\xff", 10), dados.size()},
        {dados + "\r\n\x1A", dados.size()},
        {"|0000|017|\n|9999|2|\n\n", 20},
        {"|0000|017|\r|9999|2|", 19},
        {"|0000|017|\r\n|9999|2|\r", 21},
        {"|0000|017|\r\n|0001|0|\r\n", 22},            // no 9999: all data
        {"|C100|1|\r\n|9999|2|\r\nXX", 22},            // not SPED: all data
        {"|0000|1|\r\nx|9999|2|\r\n|0990|2|\r\n", 31}, // 9999 only at a line start
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        EXPECT_EQ(FimDosDadosSped(c.arquivo), c.fim);
    }
}

TEST(ArquivoSped, AvisoDoTrailer) {
    // An empty trailer gives an empty text.
    EXPECT_EQ(TextoTrailerSped(""), "");
    // A trailer holding bytes other than line breaks is reported as a digital signature, with its
    // size written using a dot as the thousands separator, so 1234 becomes 1.234.
    EXPECT_EQ(TextoTrailerSped(std::string(1234, '\x01')),
              "O arquivo traz assinatura digital após o registro 9999 (1.234 bytes).");
    // A trailer of only CR, LF and the \x1A byte is reported as blank lines or end of file, with
    // its byte count.
    EXPECT_EQ(TextoTrailerSped("\r\n\x1A"),
              "O arquivo traz 3 bytes após o registro 9999 (linhas em branco ou fim de arquivo).");
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts of EFD Contribuições and ECD next to those of EFD ICMS/IPI: versions, fields that
// move between versions, blocks, hierarchy; how a file tells its type and version; where a
// record that spans several lines ends.
#include "layouts/arquivo_sped.h"
#include "layouts/leiautes_sped.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// Each type has its own version range, its block letters in file order and its own form of version
// name: three digits for the EFD types and "9.00" for ECD.
TEST(LeiautesTipos, VersoesEBlocosDeCadaTipo) {
    struct Caso {
        TipoSped tipo;
        int primeira, ultima;
        const char* blocos;
        const char* nomeUltima;
    };
    // Outro and NaoSped carry no layouts, so their ranges are 0 and their block lists are empty.
    const Caso casos[] = {
        {TipoSped::Fiscal, 2, 19, "0BCDEGHK19", "019"},
        {TipoSped::Contribuicoes, 2, 6, "0ACDFIMP19", "006"},
        {TipoSped::Ecd, 9, 9, "0CIJK9", "9.00"},
        {TipoSped::Outro, 0, 0, "", ""},
        {TipoSped::NaoSped, 0, 0, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.tipo));
        // TemLeiautesSped is true exactly for the types whose last version is above 0.
        EXPECT_EQ(TemLeiautesSped(c.tipo), c.ultima > 0);
        EXPECT_EQ(PrimeiraVersaoSped(c.tipo), c.primeira);
        EXPECT_EQ(UltimaVersaoSped(c.tipo), c.ultima);
        EXPECT_EQ(BlocosSped(c.tipo), c.blocos);
        if (c.ultima > 0) {
            EXPECT_EQ(NomeDaVersaoSped(c.tipo, c.ultima), c.nomeUltima);
            // LeVersaoSped reads back the name that NomeDaVersaoSped gives.
            EXPECT_EQ(LeVersaoSped(c.tipo, c.nomeUltima), c.ultima);
        }
    }
    // OrdemDoBlocoSped is the 0-based position in the type's block string. In "0ACDFIMP19", M is
    // at 6, and E is not there, hence -1. In "0CIJK9", J is at 3.
    EXPECT_EQ(OrdemDoBlocoSped(TipoSped::Contribuicoes, 'M'), 6);
    EXPECT_EQ(OrdemDoBlocoSped(TipoSped::Contribuicoes, 'E'), -1);
    EXPECT_EQ(OrdemDoBlocoSped(TipoSped::Ecd, 'J'), 3);
    // Only the exact name of a version is read, so "9", "9.5" and "6a" give 0.
    EXPECT_EQ(LeVersaoSped(TipoSped::Ecd, "9"), 0);
    EXPECT_EQ(LeVersaoSped(TipoSped::Ecd, "9.5"), 0);
    EXPECT_EQ(LeVersaoSped(TipoSped::Contribuicoes, "6a"), 0);
    // Versions out of range go to the nearest end: Contribuições 7 goes to 6, and ECD 8 goes to 9,
    // its only version.
    EXPECT_EQ(VersaoSpedMaisProxima(TipoSped::Contribuicoes, 7), 6);
    EXPECT_EQ(VersaoSpedMaisProxima(TipoSped::Ecd, 8), 9);
    // Codes of the type's blocks by block, then the rest, an empty code last.
    EXPECT_TRUE(AntesNoGuiaSped(TipoSped::Contribuicoes, "A100", "C100"));
    EXPECT_TRUE(AntesNoGuiaSped(TipoSped::Contribuicoes, "P001", "1001"));
    // 9900 comes before E100 because E is not a block of Contribuições, so E100 falls among the
    // rest, after every block.
    EXPECT_TRUE(AntesNoGuiaSped(TipoSped::Contribuicoes, "9900", "E100"));
    EXPECT_TRUE(AntesNoGuiaSped(TipoSped::Ecd, "J800", "K001"));
    // For Fiscal, A is not a block, so A100 sorts after C100.
    EXPECT_FALSE(AntesNoGuiaSped(TipoSped::Fiscal, "A100", "C100"));
}

// Each type has its own records: the same code means other fields in each.
TEST(LeiautesTipos, CamposDoTipoEDaVersao) {
    // Same fields as in the single-type test, with the type added to each lookup.
    struct Caso {
        TipoSped tipo;
        const char* codigo;
        int versao;
        std::size_t campos; // 0: no such record in that version
        std::size_t numero;
        const char* nome;
    };
    // Besides the changes noted: I001 exists from 003 and M215 from 005, and E100 never exists in
    // Contribuições. C500 has 15 fields in Contribuições 006 but 40 in Fiscal 019.
    const Caso casos[] = {
        // M210/M610: 13 fields up to 004, 16 from 005 (2019); C500 gets CHV_DOCe in 006 (2020).
        {TipoSped::Contribuicoes, "M210", 4, 13, 8, "VL_CONT_APUR"},
        {TipoSped::Contribuicoes, "M210", 5, 16, 8, "ALIQ_PIS"},
        {TipoSped::Contribuicoes, "M610", 6, 16, 16, "VL_CONT_PER"},
        {TipoSped::Contribuicoes, "C500", 5, 14, 14, "VL_COFINS"},
        {TipoSped::Contribuicoes, "C500", 6, 15, 15, "CHV_DOCe"},
        {TipoSped::Contribuicoes, "0110", 2, 4, 4, "COD_TIPO_CONT"},
        {TipoSped::Contribuicoes, "0110", 3, 5, 5, "IND_REG_CUM"},
        {TipoSped::Contribuicoes, "0000", 6, 14, 2, "COD_VER"},
        {TipoSped::Contribuicoes, "I001", 2, 0, 0, ""},
        {TipoSped::Contribuicoes, "I001", 3, 2, 2, "IND_MOV"},
        {TipoSped::Contribuicoes, "M215", 4, 0, 0, ""},
        {TipoSped::Contribuicoes, "E100", 6, 0, 0, ""},
        {TipoSped::Ecd, "0000", 9, 23, 19, "IDENT_MF"},
        {TipoSped::Ecd, "I010", 9, 3, 3, "COD_VER_LC"},
        {TipoSped::Ecd, "I155", 9, 15, 10, "VL_SLD_INI_MF"},
        {TipoSped::Ecd, "J800", 9, 6, 6, "IND_FIM_RTF"},
        {TipoSped::Ecd, "C500", 9, 0, 0, ""},
        {TipoSped::Fiscal, "C500", 19, 40, 2, "IND_OPER"},
        {TipoSped::Fiscal, "0000", 19, 15, 2, "COD_VER"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " v" + std::to_string(c.versao));
        const CamposSped campos = CamposSpedNaVersao(c.tipo, c.codigo, c.versao);
        ASSERT_EQ(campos.size(), c.campos);
        // The record found carries the type asked for, so the same code from another type is never
        // returned.
        const RegistroSped* registro = RegistroSpedNaVersao(c.tipo, c.codigo, c.versao);
        EXPECT_EQ(registro != nullptr, c.campos > 0);
        if (c.campos > 0) {
            EXPECT_EQ(registro->tipo, c.tipo);
            EXPECT_EQ(campos[0].nome, "REG");
            EXPECT_EQ(campos[c.numero - 1].nome, c.nome);
        }
    }
    // The type, size and decimals that the older guide of a version printed.
    const CampoSped& fone002 = CamposSpedNaVersao(TipoSped::Contribuicoes, "0100", 2)[10];
    const CampoSped& fone006 = CamposSpedNaVersao(TipoSped::Contribuicoes, "0100", 6)[10];
    EXPECT_EQ(fone002.nome, "FONE");
    EXPECT_EQ(fone002.tamanho, 10);
    EXPECT_TRUE(fone002.tamanhoExato);
    EXPECT_EQ(fone006.tamanho, 11);
    EXPECT_FALSE(fone006.tamanhoExato);
    // Index 4 is field 5 of F500, with 4 decimals in 002 and 2 from 003.
    EXPECT_EQ(CamposSpedNaVersao(TipoSped::Contribuicoes, "F500", 2)[4].decimais, 4);
    EXPECT_EQ(CamposSpedNaVersao(TipoSped::Contribuicoes, "F500", 3)[4].decimais, 2);
    // The ECD's fields that are not always there.
    const CamposSped i155 = CamposSpedNaVersao(TipoSped::Ecd, "I155", 9);
    // In I155, field 9 is always present, while field 10, VL_SLD_INI_MF, is present only under a
    // functional currency. The second field of I550 is marked Repetido.
    EXPECT_EQ(i155[8].condicao, CondicaoCampo::Sempre);
    EXPECT_EQ(i155[9].condicao, CondicaoCampo::MoedaFuncional);
    EXPECT_EQ(CamposSpedNaVersao(TipoSped::Ecd, "I550", 9)[1].condicao, CondicaoCampo::Repetido);
    // The nearest version of a record, within its own type.
    EXPECT_EQ(RegistroSpedMaisProximo(TipoSped::Contribuicoes, "M215", 2)->versaoInicial, 5);
    EXPECT_EQ(RegistroSpedMaisProximo(TipoSped::Ecd, "E100", 9), nullptr);
}

TEST(LeiautesTipos, RegistrosEHierarquiaDeCadaVersao) {
    struct Caso {
        TipoSped tipo;
        int versao;
        std::size_t registros;
    };
    // Counts per version. ECD 8 lies outside its table, so it has no records.
    const Caso casos[] = {
        {TipoSped::Contribuicoes, 2, 173},
        {TipoSped::Contribuicoes, 3, 198},
        {TipoSped::Contribuicoes, 5, 201},
        {TipoSped::Contribuicoes, 6, 203},
        {TipoSped::Ecd, 9, 72},
        {TipoSped::Ecd, 8, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.tipo)) + " v" + std::to_string(c.versao));
        const RegistrosDaVersao registros(c.tipo, c.versao);
        ASSERT_EQ(registros.size(), c.registros);
        for (std::size_t i = 0; i < registros.size(); ++i) {
            // As for Fiscal, the lookup returns the list's own element, and every record has a
            // hierarchy entry whose parent is one level up.
            EXPECT_EQ(RegistroSpedNaVersao(c.tipo, registros[i].codigo, c.versao), &registros[i]);
            const HierarquiaSped* h = HierarquiaDoRegistro(c.tipo, registros[i].codigo);
            ASSERT_NE(h, nullptr) << registros[i].codigo;
            if (!h->pai.empty()) {
                EXPECT_EQ(HierarquiaDoRegistro(c.tipo, h->pai)->nivel, h->nivel - 1);
            }
        }
        if (c.registros > 0) {
            EXPECT_EQ(registros[0].codigo, "0000");
            EXPECT_EQ(registros[registros.size() - 1].codigo, "9999");
        }
    }
    // The same code, another parent in each type.
    EXPECT_EQ(HierarquiaDoRegistro(TipoSped::Contribuicoes, "0150")->pai, "0140");
    EXPECT_EQ(HierarquiaDoRegistro(TipoSped::Fiscal, "0150")->pai, "0001");
    EXPECT_EQ(HierarquiaDoRegistro("0150")->pai, "0001");
    EXPECT_EQ(HierarquiaDoRegistro(TipoSped::Ecd, "J800")->pai, "J005");
    // Types without layouts have no hierarchy at all.
    EXPECT_EQ(HierarquiaDoRegistro(TipoSped::Outro, "0000"), nullptr);
    // Block P may be absent from a 002 file, block I from a 003 file.
    EXPECT_FALSE(BlocoObrigatorioSped(TipoSped::Contribuicoes, 2, 'P'));
    EXPECT_FALSE(BlocoObrigatorioSped(TipoSped::Contribuicoes, 3, 'I'));
    EXPECT_TRUE(BlocoObrigatorioSped(TipoSped::Contribuicoes, 4, 'I'));
    EXPECT_TRUE(BlocoObrigatorioSped(TipoSped::Fiscal, 2, 'H'));
}

TEST(ArquivoSped, TipoEVersaoDeContribuicoesEEcd) {
    struct Caso {
        std::string arquivo;
        TipoSped tipo;
        int codVer;
        int versao;
        bool aproximada;
        bool peloAno;
        bool moedaFuncional;
        const char* nota;
    };
    // Both ECD lines have 23 fields and differ only in field 19, IDENT_MF. It is N here and S in
    // ecdMf, which is what sets moedaFuncional.
    const std::string ecd2024 = "|0000|LECD|01012024|31122024|E|1|SP||1||0|0|1|0||0|0||N|N|0|0|1|";
    const std::string ecdMf = "|0000|LECD|01012024|31122024|E|1|SP||1||0|0|1|0||0|0||S|N|0|0|1|";
    // Contribuições takes its version from the number in 0000. ECD takes COD_VER_LC from the first
    // I010 line at a line start, here 8.00 before 9.00. When no I010 holds a usable version, it
    // falls back on the year of the 0000 dates. 2024 gives 9.00, while 2019 gives 8.00, which is
    // then moved to 9.00 with aproximada set. With no dates, codVer stays 0 and the only ECD
    // version is used.
    const Caso casos[] = {
        {"|0000|006|0|||01012024|31012024|E|", TipoSped::Contribuicoes, 6, 6, false, false, false,
         "EFD Contribuições, leiaute 006."},
        {"|0000|004|0|||01062018|30062018|E|", TipoSped::Contribuicoes, 4, 4, false, false, false,
         "EFD Contribuições, leiaute 004."},
        {"|0000|007|0|||01012026|31012026|E|", TipoSped::Contribuicoes, 7, 6, true, false, false,
         "EFD Contribuições, leiaute 007 fora da tabela de leiautes: usado o leiaute 006, o mais "
         "próximo."},
        {"|0000|001|0|||01042011|30042011|E|", TipoSped::Contribuicoes, 1, 2, true, false, false,
         "EFD Contribuições, leiaute 001 fora da tabela de leiautes: usado o leiaute 002, o mais "
         "próximo."},
        {ecd2024 + "\r\n|0001|0|\r\n|I001|0|\r\n|I010|G|9.00|\r\n", TipoSped::Ecd, 9, 9, false,
         false, false, "ECD, leiaute 9.00."},
        {ecd2024 + "\n|I001|0|\n|I010|G|8.00|\n|I010|G|9.00|\n", TipoSped::Ecd, 8, 9, true, false,
         false,
         "ECD, leiaute 8.00 fora da tabela de leiautes: usado o leiaute 9.00, o mais próximo."},
        {ecd2024 + "\r\n|0001|0|\r\n", TipoSped::Ecd, 9, 9, false, true, false,
         "ECD, leiaute 9.00 (pelo ano do arquivo, que não tem o registro I010)."},
        {"|0000|LECD|01012019|31122019|E|\r\n|I001|0|\r\n", TipoSped::Ecd, 8, 9, true, true, false,
         "ECD, leiaute 8.00 (pelo ano do arquivo, que não tem o registro I010) fora da tabela de "
         "leiautes: usado o leiaute 9.00, o mais próximo."},
        {"|0000|LECD|||E|\r\n", TipoSped::Ecd, 0, 9, true, true, false,
         "ECD, leiaute não informado: usado o leiaute 9.00."},
        // An I010 only in a line's text is no I010 line; a COD_VER_LC that is not one, neither.
        {ecd2024 + "\r\n|0007|X|I010|G|8.00|\r\n|I010|G|x|\r\n", TipoSped::Ecd, 9, 9, false, true,
         false, "ECD, leiaute 9.00 (pelo ano do arquivo, que não tem o registro I010)."},
        {ecdMf + "\r\n|I010|G|9.00|\r\n", TipoSped::Ecd, 9, 9, false, false, true,
         "ECD, leiaute 9.00."},
        {"|0000|017|0|01012023|31012023|E|", TipoSped::Fiscal, 17, 17, false, false, false,
         "Leiaute 017."},
        {"|0000|LECF|0010|", TipoSped::Outro, 0, 0, false, false, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        // Unlike IdentificaSped, this looks past the first line, since the ECD version sits in
        // I010.
        const IdentificacaoSped id = IdentificaArquivoSped(c.arquivo);
        EXPECT_EQ(id.tipo, c.tipo);
        EXPECT_EQ(id.codVer, c.codVer);
        EXPECT_EQ(id.versao, c.versao);
        EXPECT_EQ(id.versaoAproximada, c.aproximada);
        EXPECT_EQ(id.versaoPeloAno, c.peloAno);
        EXPECT_EQ(id.moedaFuncional, c.moedaFuncional);
        // NotaLeiauteSped builds the note from the identification. It gives the type and version,
        // then says when the version came from the year, then says when it fell outside the table.
        // The Fiscal note is just the version, and Outro gets an empty note.
        EXPECT_EQ(NotaLeiauteSped(id), c.nota);
    }
}

// Where each record of a file ends, as every reader of SPED files learns it.
TEST(ArquivoSped, RegistrosQueOcupamVariasLinhas) {
    // completo tells whether the bytes reach the end of the file. registros and linhas give each
    // record's text and the number of lines it took.
    struct Caso {
        const char* nome;
        std::string bytes;
        bool variasLinhas;
        bool completo;
        std::vector<std::string> registros;
        std::vector<std::size_t> linhas;
        std::size_t pendente; // npos: none
    };
    const auto npos = std::string_view::npos;
    // A J800 whose document carries CR LF and LF breaks of its own. The record ends only at
    // |J800FIM|, so it takes three lines.
    const std::string j800 = "|J800|001|NOTAS||{\\rtf1\r\n{\\f0 A;}\nTexto.}|J800FIM|";
    // Without its own closing mark before the next record or the end, each line becomes a record
    // of its own. With completo false, an open J800 at the end is held back, and Pendente gives
    // its start, 10, the length of the J100 line with its CR LF.
    const Caso casos[] = {
        {"um documento em três linhas, com as quebras de linha dele",
         "|J005|1|\r\n" + j800 + "\r\n|J900|X|\r\n",
         true,
         true,
         {"|J005|1|", j800, "|J900|X|"},
         {1, 3, 1},
         npos},
        {"o J801 fecha no J801FIM",
         "|J801|1|X||H|{a\nb}|J801FIM|\n|J990|4|\n",
         true,
         true,
         {"|J801|1|X||H|{a\nb}|J801FIM|", "|J990|4|"},
         {2, 1},
         npos},
        {"documento numa linha só",
         "|J800|1|X|H|{a}|J800FIM|\r\n|J900|X|\r\n",
         true,
         true,
         {"|J800|1|X|H|{a}|J800FIM|", "|J900|X|"},
         {1, 1},
         npos},
        {"sem o fecho antes do próximo registro: só a primeira linha",
         "|J800|1|X|H|{a\nb}\n|J900|X|\n",
         true,
         true,
         {"|J800|1|X|H|{a", "b}", "|J900|X|"},
         {1, 1, 1},
         npos},
        {"sem o fecho até o fim",
         "|J800|1|X|H|{a\nb}",
         true,
         true,
         {"|J800|1|X|H|{a", "b}"},
         {1, 1},
         npos},
        {"o fecho de outro registro não fecha",
         "|J800|1|{a\nb}|J801FIM|\n",
         true,
         true,
         {"|J800|1|{a", "b}|J801FIM|"},
         {1, 1},
         npos},
        {"num bloco que não chega ao fim do arquivo, fica pendente",
         "|J100|1|\r\n|J800|1|X|H|{a\r\nb",
         true,
         false,
         {"|J100|1|"},
         {1},
         10},
        {"pendente não, quando outro registro começa",
         "|J800|1|{a\n|J900|X|\n",
         true,
         false,
         {"|J800|1|{a", "|J900|X|"},
         {1, 1},
         npos},
        {"outros tipos: uma linha, um registro",
         "|J800|1|{a\nb}|J800FIM|\n",
         false,
         true,
         {"|J800|1|{a", "b}|J800FIM|"},
         {1, 1},
         npos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // variasLinhas turns on the closing-mark rule; with it off, every line is one record.
        LeitorRegistrosSped leitor(c.bytes, c.variasLinhas, 0, c.completo);
        std::vector<std::string> registros;
        std::vector<std::size_t> linhas;
        std::string_view registro;
        std::size_t inicio = 0;
        // Proxima yields each record without its final line break, with its byte offset in inicio,
        // until no record is left.
        while (leitor.Proxima(registro, inicio)) {
            EXPECT_EQ(c.bytes.substr(inicio, registro.size()), registro);
            registros.emplace_back(registro);
            // Linhas() counts the lines of the record just returned.
            linhas.push_back(leitor.Linhas());
        }
        EXPECT_EQ(registros, c.registros);
        EXPECT_EQ(linhas, c.linhas);
        // Pendente is npos unless an unfinished record was held back.
        EXPECT_EQ(leitor.Pendente(), c.pendente);
        if (c.completo) {
            // When the data is complete, the reader ends at the last byte, and ContaRegistrosSped
            // counts the same records as the loop.
            EXPECT_EQ(leitor.Posicao(), c.bytes.size());
            EXPECT_EQ(ContaRegistrosSped(c.bytes, c.variasLinhas), c.registros.size());
        }
    }
    // Only ECD files have records spanning several lines.
    EXPECT_TRUE(RegistrosEmVariasLinhas(TipoSped::Ecd));
    EXPECT_FALSE(RegistrosEmVariasLinhas(TipoSped::Fiscal));
    EXPECT_FALSE(RegistrosEmVariasLinhas(TipoSped::Contribuicoes));
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// The manual (doc/manual) says what the program does: its example rule files are rules that the
// program reads, renders and applies as the text says, and its pages link to pages that exist.
#include "base/arquivos.h"
#include "rules/regras.h"
#include "runner/motor.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace tabulon {
namespace {

const std::string kManual = std::string(TABULON_DADOS_TESTE) + "/../../doc/manual/";

// The text of every <pre class="aud"> block of a page.
std::vector<std::string> BlocosAud(const std::string& pagina) {
    std::vector<std::string> blocos;
    const std::regex bloco(R"(<pre class="aud">([^<]*)</pre>)");
    for (auto i = std::sregex_iterator(pagina.begin(), pagina.end(), bloco);
         i != std::sregex_iterator(); ++i) {
        blocos.push_back((*i)[1]);
    }
    return blocos;
}

// The field list of a SPED line, as the runner splits it.
ListaTextos Campos(std::string_view linha) {
    return Explode(linha, "|");
}

TEST(Manual, ExemplosDeArquivosDeAjustesSaoRegras) {
    const std::string pagina = LeArquivo(kManual + "ajustes.html");
    const std::vector<std::string> blocos = BlocosAud(pagina);
    ASSERT_EQ(blocos.size(), 5u);
    Vocabularios v;
    PreencheVocabularios(v);
    std::vector<std::string> regras;
    for (const std::string& bloco : blocos) {
        const ArquivoRegras lido = LeArquivoRegras(bloco, "ajustes.html", v);
        EXPECT_TRUE(lido.erros.empty()) << bloco;
        for (const RegraDoArquivo& r : lido.regras) {
            regras.push_back(r.regra);
        }
    }
    ASSERT_EQ(regras.size(), 7u);
    // The SPED totals are the suggested rules, and the page shows their sentences.
    EXPECT_EQ(ListaTextos(regras.begin(), regras.begin() + 3), RegrasSugeridasSped());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(pagina.find(Traduz(v, regras[i])), std::string::npos) << Traduz(v, regras[i]);
    }

    // Each other example does to a line what its paragraph says.
    ContadoresArquivo contadores;
    contadores.Limpa();
    struct Caso {
        std::string linha;
        std::string resultado;
    };
    const Caso casos[] = {
        {"|0200|P1|PRODUTO|7891234567895|||00|84713012|||||",
         "|0200|P1|PRODUTO||||00|84713012|||||"},
        {"|C170|1|P1||1|UN|1000,00|0|0|010|5102||1000,00|18,00|0,00|",
         "|C170|1|P1||1|UN|1000,00|0|0|000|5102||1000,00|18,00|0,00|"},
        {"|C170|1|P1||1|UN|1000,00|0|0|000|5102||1000,00|18,00|0,00|",
         "|C170|1|P1||1|UN|1000,00|0|0|000|5102||1000,00|18,00|180,00|"},
        {"|C190|000|5102|18,00|0|1000,00|180,00|50,50|9,09|0|0||",
         "|C190|000|5102|18,00|1050,50|1000,00|180,00|50,50|9,09|0|0||"},
    };
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const std::string& regra = regras[3 + i];
        ListaTextos campos = Campos(casos[i].linha);
        ASSERT_TRUE(TrataLinha(campos, regra)) << regra;
        AcertaLinha(campos, regra, contadores, campos[1]);
        EXPECT_EQ(Junta(campos, "|") + "|", casos[i].resultado) << Traduz(v, regra);
    }
    // The two conditions hold together only.
    EXPECT_FALSE(TrataLinha(Campos("|C170|1|P1||1|UN|1|0|0|010|6102||1|18|0|"), regras[4]));
    EXPECT_FALSE(TrataLinha(Campos("|C100|1|P1||1|UN|1|0|0|010|5102||1|18|0|"), regras[4]));
}

TEST(Manual, LinksEntrePaginasExistem) {
    namespace fs = std::filesystem;
    const std::regex link(R"(href="([^"#:]+)(#[^"]*)?")");
    int paginas = 0;
    for (const auto& entrada : fs::directory_iterator(kManual)) {
        if (entrada.path().extension() != ".html") {
            continue;
        }
        ++paginas;
        const std::string pagina = LeArquivo(entrada.path().string());
        EXPECT_NE(pagina.find("<meta charset=\"utf-8\">"), std::string::npos) << entrada.path();
        for (auto i = std::sregex_iterator(pagina.begin(), pagina.end(), link);
             i != std::sregex_iterator(); ++i) {
            EXPECT_TRUE(fs::exists(fs::path(kManual) / (*i)[1].str()))
                << entrada.path().filename() << " -> " << (*i)[1];
        }
    }
    EXPECT_EQ(paginas, 5);
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "layouts/instalacao.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// An installation tree: prefix/bin for the program, prefix/share/tabulon for the data.
struct CasoInstalacao {
    const char* nome;
    bool listaAoLadoDoPrograma;
    bool listaEmShare;
    const char* esperado; // relative to the prefix
};

TEST(PastaDosLayouts, ProgramaDepoisShareDepoisPrograma) {
    const CasoInstalacao casos[] = {
        {"pasta de compilação", true, false, "bin/"},
        {"instalado", false, true, "bin/../share/tabulon/"},
        {"os dois: o do programa vale", true, true, "bin/"},
        {"nenhum: a pasta do programa", false, false, "bin/"},
    };
    const fs::path raiz = fs::temp_directory_path() / "tabulon_pasta_layouts";
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        fs::remove_all(raiz);
        fs::create_directories(raiz / "bin");
        fs::create_directories(raiz / "share" / "tabulon");
        if (caso.listaAoLadoDoPrograma) {
            GravaArquivoAtomico((raiz / "bin" / "layouts_disponiveis.txt").string(), "sped_x");
        }
        if (caso.listaEmShare) {
            GravaArquivoAtomico((raiz / "share/tabulon/layouts_disponiveis.txt").string(),
                                "sped_x");
        }
        // Layout files alone do not make a layout folder: the list does.
        GravaArquivoAtomico((raiz / "bin" / "orvane_layout_-_x_campos.csv").string(), "x");
        const std::string prefixo = raiz.string() + "/";
        EXPECT_EQ(PastaDosLayoutsDistribuidos(prefixo + "bin/"), prefixo + caso.esperado);
    }
    fs::remove_all(raiz);
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// Adjusting an ECD whose J800 carries an RTF document longer than the blocks the file is read
// in: the record is one line, crossing the block boundary, its bytes whole, in both ways of
// writing the copy.
#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "rules/regras.h"
#include "runner/lote.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// An ECD whose J800 starts early in the file and whose document (LF inside) ends past 4 MB, so
// that the first block of the file ends in its middle. Its totals count records, but for J990
// and 9999, which are wrong.
std::string EcdComDocumentoGrande(std::string& j800) {
    std::string rtf = "{\\rtf1\\ansi\n";
    for (int i = 0; i < 110000; ++i) {
        rtf += "Linha " + std::to_string(i) + " das notas explicativas do exercicio.\\par\n";
    }
    rtf += "}";
    j800 = "|J800|001|NOTAS||" + rtf + "|J800FIM|";
    return "|0000|LECD|01012024|31122024|EMPRESA|\r\n"
           "|I001|0|\r\n|I010|G|9.00|\r\n|I990|3|\r\n"
           "|J001|0|\r\n|J005|01012024|31122024|1|BP|\r\n" +
           j800 +
           "\r\n|J900|TERMO|\r\n|J990|1|\r\n"
           "|9001|0|\r\n|9900|0000|1|\r\n|9900|I001|1|\r\n|9900|I010|1|\r\n|9900|I990|1|\r\n"
           "|9900|J001|1|\r\n|9900|J005|1|\r\n|9900|J800|1|\r\n|9900|J900|1|\r\n"
           "|9900|J990|1|\r\n|9900|9001|1|\r\n|9900|9900|13|\r\n|9900|9990|1|\r\n"
           "|9900|9999|1|\r\n|9990|16|\r\n|9999|1|\r\n";
}

class LoteTipos : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_lote_tipos_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    fs::path pasta;
};

TEST_F(LoteTipos, DocumentoDoJ800AtravessaOsBlocos) {
    std::string j800;
    const std::string ecd = EcdComDocumentoGrande(j800);
    ASSERT_GT(j800.size(), std::size_t{5} << 20);
    const std::string caminho = (pasta / "ecd.txt").string();
    GravaArquivoAtomico(caminho, ecd);
    std::string esperado = ecd;
    esperado.replace(esperado.find("\n|J990|1|") + 1, 8, "|J990|5|");
    esperado.replace(esperado.find("\n|9999|1|") + 1, 8, "|9999|25|");
    for (const SegundaPassada segunda :
         {SegundaPassada::CopiaTrechos, SegundaPassada::RelendoBlocos}) {
        SCOPED_TRACE(static_cast<int>(segunda));
        ConfiguracaoLote config;
        config.colunaRegistro = 1;
        config.segunda = segunda;
        ObservadorLote observador;
        const ResultadoLote r =
            ProcessaArquivo(caminho, CompilaRegras(RegrasSugeridasSped()), config, observador);
        EXPECT_EQ(r.linhas, 25u);
        EXPECT_EQ(r.alteradas, 2u);
        EXPECT_TRUE(LeArquivo(r.saida) == esperado);
        fs::remove(r.saida);
    }
}

// A block reader that is given back the end of each block (its last line, or the whole block
// when it is one line) starts the next block with it and still reaches the end of the file,
// growing where that end fills it.
TEST(LeitorEmBlocosDevolve, ProximoBlocoComecaNoQueVoltou) {
    const fs::path caminho =
        fs::temp_directory_path() / ("tabulon_blocos_" + std::to_string(::getpid()));
    const std::string texto = "aa\nbb\ncccccccccccccccccccccccccc\ndd\r\nee\nf";
    GravaArquivoAtomico(caminho.string(), texto);
    LeitorEmBlocos arquivo(caminho.string(), 8);
    std::string lido;
    std::string devolvido;
    std::string_view bloco;
    int voltas = 0;
    while (arquivo.Proximo(bloco)) {
        ASSERT_LT(++voltas, 50);
        EXPECT_TRUE(bloco.starts_with(devolvido));
        if (arquivo.UltimoBloco()) {
            lido += bloco;
            devolvido.clear();
            continue;
        }
        const auto quebra = bloco.substr(0, bloco.size() - 1).find_last_of('\n');
        const std::size_t fica = quebra == std::string_view::npos ? 0 : quebra + 1;
        lido += bloco.substr(0, fica);
        devolvido = bloco.substr(fica);
        arquivo.Devolve(bloco.size() - fica);
    }
    EXPECT_EQ(lido, texto);
    fs::remove(caminho);
}

} // namespace
} // namespace tabulon

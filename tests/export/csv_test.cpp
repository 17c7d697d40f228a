#include "base/arquivos.h"
#include "export/csv.h"
#include "registros/abas.h"
#include "registros/carga.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

class Exportacao : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_export_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        prefixo = pasta.string() + "/";
        quando.tm_year = 2024 - 1900;
        quando.tm_mon = 0;
        quando.tm_mday = 31;
        quando.tm_hour = 14;
        quando.tm_min = 5;
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Record tabs as a load of `conteudo` leaves them (SPED settings).
    std::unique_ptr<AbasRegistro> Carrega(const std::string& conteudo) {
        auto abas = std::make_unique<AbasRegistro>();
        abas->PreparaGrades();
        auto estado = std::make_unique<EstadoPrograma>();
        GravaArquivoAtomico(prefixo + "dados.txt", conteudo);
        ConfiguracaoCarga config;
        config.arquivo = prefixo + "dados.txt";
        config.delimitador = '|';
        config.colunaRegistros = 1;
        config.inicioCampos = 1;
        ObservadorCarga observador;
        ReiniciaVisao(*abas, *estado);
        CarregaRegistros(*abas, *estado, config, observador);
        fs::remove(prefixo + "dados.txt");
        return abas;
    }

    fs::path pasta;
    std::string prefixo;
    std::tm quando{};
};

TEST_F(Exportacao, UmArquivoPorRegistro) {
    const auto abas = Carrega("|0000|a|\r\n|C100|1|x|\r\n|C100|2|y|\r\n|C100|3|\r\n");
    const auto r = ExportaXLS({{&abas->Grade(1), abas->Aba(1).legenda}}, prefixo, false, quando);
    EXPECT_EQ(abas->Aba(1).legenda, "C100 [3]");
    ASSERT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registro_C100.csv"});
    const ListaTextos linhas = Explode(LeArquivo(prefixo + r.arquivos[0]), "\r\n");
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0], "Registro: C100");
    EXPECT_EQ(linhas[1].substr(0, 12), "#Reg.;1;2;3;");
    EXPECT_EQ(linhas[2].substr(0, 12), "2;C100;1;x;;");
    EXPECT_EQ(linhas[4].substr(0, 10), "4;C100;3;;");
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        EXPECT_EQ(Explode(linhas[i] + ";", ";").size(), 500u) << i; // every column of the grid
    }
    EXPECT_EQ(MensagemFimExportacao(r, pasta.string(), false),
              "Fim da exportação. Foram criados na pasta \"" + pasta.string() +
                  "\" os arquivos:\r\n\r\norvane_export_registro_C100.csv\r\n");
}

TEST_F(Exportacao, ArquivoUnico) {
    const auto abas = Carrega("|0000|a|\r\n|C100|1|\r\n|C100|2|\r\n|C100|3|\r\n");
    const auto r = ExportaXLS(
        {{&abas->Grade(0), abas->Aba(0).legenda}, {&abas->Grade(1), abas->Aba(1).legenda}}, prefixo,
        true, quando);
    EXPECT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registros_20240131_1405.csv"});
    EXPECT_EQ(r.caminhoUnico, prefixo + "orvane_export_registros_20240131_1405.csv");
    const ListaTextos linhas = Explode(LeArquivo(r.caminhoUnico), "\r\n");
    ASSERT_EQ(linhas.size(), 8u);
    EXPECT_EQ(linhas[0], "Registro: 0000");
    EXPECT_EQ(linhas[3], "Registro: C100");
    EXPECT_EQ(MensagemFimExportacao(r, pasta.string(), true),
              "Fim da exportação. Foi criado o arquivo \"" + r.caminhoUnico + "\".");
}

TEST_F(Exportacao, BlocosDeGradesComCelulas) {
    struct Caso {
        std::string nome;
        std::vector<std::vector<std::string>> linhas; // row 0 = headings
        std::string legenda;
        std::string bloco;
    };
    const std::vector<Caso> casos = {
        {"ponto e vírgula no valor",
         {{"", "A", "B"}, {"1", "x;y", "z"}},
         "C100 [1]",
         "Registro: C100\r\n#Reg.;A;B\r\n1;x;y;z\r\n"},
        {"coluna 1 em branco encerra",
         {{"", "A", "B"}, {"1", "x", ""}, {"2", " ", "w"}, {"3", "v", ""}},
         "C100 [3]",
         "Registro: C100\r\n#Reg.;A;B\r\n1;x;\r\n"},
        {"cabeçalho em branco", {{"", "", "B"}, {"1", "x", ""}}, "X [1]", "Registro: X\r\n"},
        {"sem código",
         {{"", "A"}, {"1", "x"}},
         "/dados/sped.txt",
         "Registro: \r\n#Reg.;A\r\n1;x\r\n"},
        {"acentos para Windows-1252",
         {{"", "DESCRIÇÃO"}, {"1", "AÇÚCAR ✓"}, {"2", "A\xC7\xDA"}},
         "0200 [2]",
         "Registro: 0200\r\n#Reg.;DESCRI\xC7\xC3O\r\n1;A\xC7\xDA"
         "CAR ?\r\n2;A\xC7\xDA\r\n"},
    };
    for (const auto& c : casos) {
        StringGrid g(static_cast<int>(c.linhas[0].size()), static_cast<int>(c.linhas.size()));
        for (std::size_t r = 0; r < c.linhas.size(); ++r) {
            for (std::size_t col = 0; col < c.linhas[r].size(); ++col) {
                g.SetCells(static_cast<int>(col), static_cast<int>(r), c.linhas[r][col]);
            }
        }
        std::string bloco;
        AcrescentaBloco(g, CodigoParaExportacao(c.legenda), bloco);
        EXPECT_EQ(bloco, c.bloco) << c.nome;
    }
}

TEST_F(Exportacao, NomesDeArquivo) {
    EXPECT_EQ(CodigoParaExportacao("C100 [12]"), "C100");
    EXPECT_EQ(CodigoParaExportacao("C100[12]"), "");
    EXPECT_EQ(NomeExportacaoRegistro(""), "orvane_export_registro_.csv");
    // A code from the data cannot lead the file out of the chosen folder.
    EXPECT_EQ(NomeExportacaoRegistro("../../x"), "orvane_export_registro_.._.._x.csv");
    EXPECT_EQ(NomeExportacaoRegistro("A\xC7"), "orvane_export_registro_AÇ.csv");
}

TEST_F(Exportacao, FalhaNomeiaOArquivoEMantemOsAnteriores) {
    StringGrid g(2, 2);
    g.SetCells(1, 0, "A");
    fs::create_directory(pasta / "orvane_export_registro_B.csv");
    try {
        ExportaXLS({{&g, "A [1]"}, {&g, "B [1]"}, {&g, "C [1]"}}, prefixo, false, quando);
        FAIL();
    } catch (const ErroArquivo& e) {
        EXPECT_NE(std::string(e.what()).find("orvane_export_registro_B.csv"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_regular_file(pasta / "orvane_export_registro_A.csv"));
    EXPECT_FALSE(fs::exists(pasta / "orvane_export_registro_C.csv"));
}

} // namespace
} // namespace tabulon

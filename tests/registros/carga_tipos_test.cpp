// SPDX-License-Identifier: GPL-3.0-or-later
// Loading EFD Contribuições and ECD files into the record tabs: the load keeps the file's type
// with the tabs, an ECD's J800 spanning several lines is one line of its tab, and a kind of SPED
// file without a layout gets numbered columns.
#include "base/arquivos.h"
#include "layouts/cargadados.h"
#include "registros/carga.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace tabulon {
namespace {

const std::string kPasta = std::string(TABULON_DADOS_TESTE) + "/sped/";

class CargaTipos : public ::testing::Test {
protected:
    void SetUp() override {
        estado = std::make_unique<EstadoPrograma>();
        CarregaLayout(estado->tabelas);
        abas = std::make_unique<AbasRegistro>();
        abas->PreparaGrades();
    }

    ResultadoCarga Carrega(const std::string& arquivo, int colunaRegistros = 1,
                           const std::string& filtro = {}) {
        ConfiguracaoCarga config;
        config.arquivo = arquivo;
        config.delimitador = '|';
        config.colunaRegistros = colunaRegistros;
        config.inicioCampos = 1;
        config.filtro = filtro;
        config.comLayout = true;
        config.leiauteSpedFiscal = true;
        ReiniciaVisao(*abas, *estado);
        ObservadorCarga observador;
        return CarregaRegistros(*abas, *estado, config, observador);
    }

    int Aba(const std::string& codigo) const {
        for (std::size_t i = 0; i < abas->ListBox1.size(); ++i) {
            if (abas->ListBox1[i] == codigo) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    std::unique_ptr<EstadoPrograma> estado;
    std::unique_ptr<AbasRegistro> abas;
};

TEST_F(CargaTipos, TipoDoArquivoFicaComAsAbas) {
    struct Caso {
        const char* arquivo;
        TipoSped tipo;
        int versao;
    };
    const Caso casos[] = {
        {"fiscal_v017.txt", TipoSped::Fiscal, 17},
        {"contribuicoes_v006.txt", TipoSped::Contribuicoes, 6},
        {"ecd_v9.txt", TipoSped::Ecd, 9},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        Carrega(kPasta + c.arquivo);
        EXPECT_EQ(abas->tipoSped, c.tipo);
        EXPECT_EQ(abas->versaoSped, c.versao);
        EXPECT_FALSE(abas->colunasNumeradas);
        const RegistroSped* registro = abas->Aba(Aba("0000")).registroSped;
        ASSERT_NE(registro, nullptr);
        EXPECT_EQ(registro->tipo, c.tipo);
    }
    ReiniciaVisao(*abas, *estado);
    EXPECT_EQ(abas->tipoSped, TipoSped::NaoSped);
}

// A SPED file of a kind whose layout the program lacks (an ECF) is not titled with the SPED
// Fiscal names: its columns are numbered, and the tabs say so for the export.
TEST_F(CargaTipos, OutroTipoDeSpedFicaNumerado) {
    const std::string caminho = (std::filesystem::temp_directory_path() /
                                 ("tabulon_ecf_" + std::to_string(::getpid()) + ".txt"))
                                    .string();
    GravaArquivoAtomico(caminho, "|0000|LECF|0010|11222333000181|EMPRESA|\r\n|C100|1|2|\r\n"
                                 "|9999|3|\r\n");
    const ResultadoCarga r = Carrega(caminho);
    std::filesystem::remove(caminho);
    EXPECT_NE(r.avisoSped.find("Arquivo SPED de outro tipo"), std::string::npos) << r.avisoSped;
    EXPECT_EQ(abas->tipoSped, TipoSped::Outro);
    EXPECT_EQ(abas->versaoSped, 0);
    EXPECT_TRUE(abas->colunasNumeradas);
    EXPECT_EQ(abas->Grade(Aba("C100")).Cells(2, 0), "2");
}

// The RTF document of a J800 fills one line of the J800 tab, its bytes whole; the lines after
// it keep counting records, and so does the total.
TEST_F(CargaTipos, J800EmVariasLinhasEUmaLinhaDaAba) {
    const std::string texto = LeArquivo(kPasta + "ecd_j800.txt");
    const std::size_t inicio = texto.find("|J800|");
    const std::string j800 = texto.substr(inicio, texto.find("J800FIM|", inicio) + 8 - inicio);
    ASSERT_NE(j800.find('\n'), std::string::npos);

    const ResultadoCarga r = Carrega(kPasta + "ecd_j800.txt");
    EXPECT_EQ(r.fim, FimCarga::Concluida);
    EXPECT_TRUE(r.mensagem.empty()) << r.mensagem;
    EXPECT_EQ(r.linhas, 60u);
    const int aba = Aba("J800");
    ASSERT_GE(aba, 0);
    const StringGrid& grade = abas->Grade(aba);
    EXPECT_EQ(grade.RowCount(), 3); // header, the record, the empty last row
    EXPECT_EQ(grade.Cells(5, 1),
              j800.substr(j800.find("{\\rtf1"), j800.find("|J800FIM|") - j800.find("{\\rtf1")));
    EXPECT_EQ(grade.Cells(6, 1), "J800FIM");
    EXPECT_EQ(grade.Cells(5, 0), "[5] ARQ_RTF");
    EXPECT_EQ(abas->Aba(Aba("9999")).legenda, "9999 [1]");
    EXPECT_NE(r.status.value_or("").find("60/60"), std::string::npos) << r.status.value_or("");

    // The same with one tab for the whole file, and with the J800 lines filtered.
    Carrega(kPasta + "ecd_j800.txt", 0);
    EXPECT_EQ(abas->Grade(0).RowCount(), 62);
    Carrega(kPasta + "ecd_j800.txt", 1, "J800");
    EXPECT_EQ(abas->Grade(0).RowCount(), 3);
    EXPECT_EQ(abas->Grade(0).Cells(6, 1), "J800FIM");
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "base/erros.h"
#include "verificacao/correcao.h"
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

class CorrecaoSped : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_correcao_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    std::string Grava(const std::string& conteudo) {
        const std::string caminho = (pasta / "sped.txt").string();
        GravaArquivoAtomico(caminho, conteudo);
        return caminho;
    }
    ResultadoCorrecao Corrige(const std::string& caminho) {
        ObservadorCorrecao observador;
        return CorrigeTotaisSped(caminho, observador);
    }

    fs::path pasta;
};

// Missing, stale, repeated and wrong 9900 lines and wrong X990, 9990 and 9999 all come out
// right; the other lines are the same bytes, and the missing 9900 line goes before the 9900 of
// 9900.
TEST_F(CorrecaoSped, AcertaListaDe9900ETotais) {
    auto linhas = SpedCerto();
    Remove(linhas, "|9900|C190|2|");
    InsereAntes(linhas, "|9900|C990|1|", "|9900|C170|3|");
    InsereAntes(linhas, "|9900|C990|1|", "|9900|C100|2|");
    Troca(linhas, "|9900|C100|2|", "|9900|C100|7|");
    Troca(linhas, "|9900|9900|25|", "|9900|9900|30|");
    Troca(linhas, "|C990|6|", "|C990|9|");
    Troca(linhas, "|9990|28|", "|9990|1|");
    Troca(linhas, "|9999|51|", "|9999|0|");
    const std::string original = Junta(linhas) + "\x1A\x30\x82\x01\x02"
                                                 "ASSINATURA";
    const std::string caminho = Grava(original);

    const ResultadoCorrecao r = Corrige(caminho);

    auto esperadas = SpedCerto();
    Remove(esperadas, "|9900|C190|2|");
    InsereAntes(esperadas, "|9900|9900|25|", "|9900|C190|2|");
    EXPECT_EQ(LeArquivo(r.saida), Junta(esperadas));
    EXPECT_EQ(r.saida, (pasta / "acertado_sped.txt").string());
    EXPECT_EQ(LeArquivo(caminho), original); // the file itself is never written
    EXPECT_EQ(r.acrescentadas, (std::vector<std::string>{"C190"}));
    EXPECT_EQ(r.removidas, (std::vector<std::string>{"C170", "C100"}));
    EXPECT_EQ(r.corrigidas.size(), 5u);
    EXPECT_EQ(ResumoCorrecao(r),
              "1 linha 9900 acrescentada (C190), 2 linhas 9900 removidas (C170, C100) e 5 totais "
              "corrigidos. A assinatura digital (15 bytes depois do 9999) foi removida porque o "
              "conteúdo mudou: o arquivo precisa ser assinado de novo");

    ObservadorVerificacao observador;
    OpcoesVerificacao soForma; // the small file is right in its form, not a whole return
    soForma.conteudo = false;
    const auto verificado = VerificaArquivoSped(r.saida, observador, soForma);
    EXPECT_EQ(verificado.totalProblemas, 0u);
}

// Lines whose totals are right stay as they are, whatever their line ends; a changed total
// line keeps its own line end; with nothing to change the copy is the same bytes, signature
// included.
TEST_F(CorrecaoSped, SoAsLinhasDeTotaisMudam) {
    std::string lf = Junta(SpedCerto(), "\n");
    const std::string assinado = Junta(SpedCerto()) + "\r\n\x1A\x30\x82";
    for (const std::string& original : {lf, assinado}) {
        const auto r = Corrige(Grava(original));
        EXPECT_FALSE(r.AlgumaMudanca());
        EXPECT_EQ(LeArquivo(r.saida), original);
        EXPECT_EQ(ResumoCorrecao(r), "nenhuma linha mudou: os totais já estavam certos");
    }

    // Mixed line ends and a last line without one; a 9900 line cut short is completed.
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100");
    Troca(linhas, "|C990|6|", "|C990|6|x|");
    std::string texto = Junta(linhas, "\n");
    texto.insert(texto.find("|9900|C100") + 10, "\r");
    texto.pop_back(); // "|9999|51|" without a line end
    const auto r = Corrige(Grava(texto));
    std::string esperado = Junta(SpedCerto(), "\n");
    esperado.replace(esperado.find("|C990|6|"), 8, "|C990|6|x|");
    esperado.insert(esperado.find("|9900|C100|2|") + 13, "\r");
    esperado.pop_back();
    EXPECT_EQ(LeArquivo(r.saida), esperado);
    EXPECT_EQ(r.corrigidas, (std::vector<std::size_t>{31}));
}

// Without any 9900 line, the whole list is written before 9990, in the guide's order.
TEST_F(CorrecaoSped, ListaInteiraQuandoNaoHaNenhuma9900) {
    auto linhas = SpedCerto();
    std::vector<std::string> sem;
    for (const auto& l : linhas) {
        if (!l.starts_with("|9900|")) {
            sem.push_back(l);
        }
    }
    const auto r = Corrige(Grava(Junta(sem)));
    EXPECT_EQ(LeArquivo(r.saida), Junta(SpedCerto()));
    EXPECT_EQ(r.acrescentadas.size(), 25u);
}

TEST_F(CorrecaoSped, ArquivoQueNaoESpedNaoGeraCopia) {
    const std::string caminho = Grava("A;B;C\r\n1;2;3\r\n");
    EXPECT_THROW(Corrige(caminho), Erro);
    EXPECT_FALSE(fs::exists(pasta / "acertado_sped.txt"));
    EXPECT_THROW(Corrige((pasta / "nao_existe.txt").string()), ErroArquivo);
}

// A file that changes while it is corrected (the same size with another count in a line that
// the repair replaces, or a longer file) gives an error and no copy.
TEST_F(CorrecaoSped, ArquivoQueMudaNoMeioNaoGeraCopia) {
    auto linhas = SpedCerto();
    // Enough lines for the progress to be told while the file is read.
    for (int i = 0; i < 5000; ++i) {
        InsereAntes(linhas, "|C990|6|",
                    "|C190|000|5102|18,00|1,00|1,00|0,18|0,00|0,00|0,00|0,00||");
    }
    const std::string original = Junta(linhas);
    class Muda : public ObservadorCorrecao {
    public:
        Muda(std::string caminho, std::string novo)
            : caminho_(std::move(caminho)), novo_(std::move(novo)) {}
        void Pulso(std::size_t feitos, std::size_t total) override {
            if (!mudou_ && feitos < total) {
                GravaArquivoAtomico(caminho_, novo_);
                mudou_ = true;
            }
        }
        bool mudou_ = false;

    private:
        std::string caminho_;
        std::string novo_;
    };
    auto outraContagem = linhas;
    Troca(outraContagem, "|9900|C190|2|", "|9900|C190|3|");
    for (const std::string& novo : {Junta(outraContagem), original + "|9999|1|\r\n"}) {
        const std::string caminho = Grava(original);
        Muda observador(caminho, novo);
        EXPECT_THROW(CorrigeTotaisSped(caminho, observador), ErroArquivo);
        EXPECT_TRUE(observador.mudou_);
        // Only the file itself in the folder: no copy, no temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);
    }
    // Left alone, the same file is corrected: 9900 of C190, C990 and 9999.
    EXPECT_EQ(Corrige(Grava(original)).corrigidas.size(), 3u);
}

} // namespace
} // namespace tabulon

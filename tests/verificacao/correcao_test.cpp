// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "base/erros.h"
#include "verificacao/contagem.h"
#include "verificacao/correcao.h"
#include "verificacao/propriedade_correcao.h"
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

bool EhFimDeLinhaTeste(char c) {
    return c == '\r' || c == '\n';
}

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
// right; the other lines are the same bytes, and the missing 9900 line goes to its place in the
// guide's order.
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

    EXPECT_EQ(LeArquivo(r.saida), Junta(SpedCerto()));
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
    const auto verificado = VerificaArquivoSped(r.saida, observador);
    EXPECT_EQ(verificado.totalProblemas, 0u);
}

// Lines whose totals are right stay as they are, whatever their line ends; a changed total
// line keeps its own line end; with nothing to change the copy is the same bytes, signature
// included.
TEST_F(CorrecaoSped, SoAsLinhasDeTotaisMudam) {
    std::string lf = Junta(SpedCerto(), std::string("\n"));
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
    std::string texto = Junta(linhas, std::string("\n"));
    texto.insert(texto.find("|9900|C100") + 10, "\r");
    texto.pop_back(); // "|9999|51|" without a line end
    const auto r = Corrige(Grava(texto));
    std::string esperado = Junta(SpedCerto(), std::string("\n"));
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
    for (const std::string texto : {"A;B;C\r\n1;2;3\r\n", "\xEF\xBB\xBF|0000|017|\r\n", ""}) {
        const std::string caminho = Grava(texto);
        try {
            Corrige(caminho);
            ADD_FAILURE() << texto;
        } catch (const ErroNaoSped& e) {
            EXPECT_NE(std::string(e.what()).find("não é um arquivo SPED"), std::string::npos);
            EXPECT_EQ(std::string(e.what()).find("BOM") != std::string::npos,
                      texto.starts_with("\xEF"))
                << e.what();
        }
        EXPECT_FALSE(fs::exists(pasta / "acertado_sped.txt"));
    }
    EXPECT_THROW(Corrige((pasta / "nao_existe.txt").string()), ErroArquivo);
    EXPECT_THROW(Corrige(pasta.string()), ErroArquivo); // a folder
}

// A return cut off anywhere from the end of block 1 on (the last line with or without its line
// end, in CR LF or LF), or lacking one of 9001, 9990 and 9999: the copy is the whole right return,
// block 9 built in the guide's place and order.
TEST_F(CorrecaoSped, MontaOBloco9QueFalta) {
    const auto certo = SpedCerto();
    const std::size_t inicioBloco9 = Linha(certo, "|9001|0|") - 1;
    for (const std::string fim : {"\r\n", "\n"}) {
        std::vector<std::string> entradas;
        for (std::size_t corte = inicioBloco9; corte < certo.size(); ++corte) {
            const std::string texto =
                Junta(std::vector<std::string>(certo.begin(),
                                               certo.begin() + static_cast<std::ptrdiff_t>(corte)),
                      fim);
            entradas.push_back(texto);
            entradas.push_back(texto.substr(0, texto.size() - fim.size()));
        }
        for (const std::string linha : {"|9001|0|", "|9990|28|"}) {
            auto sem = certo;
            Remove(sem, linha);
            entradas.push_back(Junta(sem, fim));
        }
        for (const std::string& entrada : entradas) {
            std::string copia;
            const auto r = CorrigeTotaisSpedEmMemoria(entrada, copia);
            EXPECT_EQ(copia, Junta(certo, fim))
                << "termina em: " << entrada.substr(entrada.size() - 20);
            EXPECT_FALSE(r.bloco9.empty() && r.acrescentadas.empty()) << entrada;
        }
    }

    // Cut before 9001: the summary says that the block was built.
    const std::string antes9001 = Junta(std::vector<std::string>(
        certo.begin(), certo.begin() + static_cast<std::ptrdiff_t>(inicioBloco9)));
    const auto r = Corrige(Grava(antes9001));
    EXPECT_EQ(r.bloco9, (std::vector<std::string>{"9001", "9990", "9999"}));
    EXPECT_EQ(ResumoCorrecao(r),
              "bloco 9 montado: registros 9001, 9990 e 9999 acrescentados e 25 linhas 9900 "
              "acrescentadas (0000, 0001, 0990, B001, B990, C001, C100, C190, C990, D001, … e "
              "mais 15)");
    ObservadorVerificacao observador;
    EXPECT_EQ(VerificaArquivoSped(r.saida, observador).totalProblemas, 0u);

    // Without 9999 only: one record added.
    auto sem9999 = certo;
    Remove(sem9999, "|9999|51|");
    EXPECT_EQ(ResumoCorrecao(Corrige(Grava(Junta(sem9999)))), "registro 9999 acrescentado");
}

// The inputs fuzzing found: a 9999 line cut before its count ends the data where it stands (what
// follows it is the trailer, dropped once lines change), and new lines after a last line without
// a line end start on a line of their own.
TEST_F(CorrecaoSped, NoveMilNoveCentosENoventaENoveSemContagem) {
    auto linhas = SpedCerto();
    Troca(linhas, "|9999|51|", "|9999");
    const std::string dados = Junta(linhas);
    struct Caso {
        std::string trailer;
        std::string nota;
    };
    const std::vector<Caso> casos = {
        {"", ""},
        {"\r\n\x1A", ". Os 3 bytes depois do 9999 (linhas em branco ou fim de arquivo) foram "
                     "retirados porque o conteúdo mudou"},
        {"0\x82\x05\xA1\r\n|9900|X|1|\r\n",
         ". A assinatura digital (18 bytes depois do 9999) foi removida porque o conteúdo mudou: "
         "o arquivo precisa ser assinado de novo"},
    };
    for (const auto& c : casos) {
        const auto r = Corrige(Grava(dados + c.trailer));
        EXPECT_EQ(LeArquivo(r.saida), Junta(SpedCerto()));
        EXPECT_EQ(ResumoCorrecao(r), "1 total corrigido" + c.nota);
    }
    // At the very end of the file, without a line end.
    const auto r = Corrige(Grava(dados.substr(0, dados.size() - 2)));
    std::string esperado = Junta(SpedCerto());
    EXPECT_EQ(LeArquivo(r.saida), esperado.substr(0, esperado.size() - 2));
}

// A broken variant of the right return: lines removed, repeated, swapped, cut, counts emptied
// or spoiled, stale 9900 lines, other line ends, stray bytes, a trailer.
std::string Estraga(std::mt19937& sorte) {
    auto numero = [&](std::size_t n) { return static_cast<std::size_t>(sorte() % n); };
    struct LinhaComFim {
        std::string texto;
        std::string fim;
    };
    std::vector<LinhaComFim> linhas;
    const std::string fimBase = numero(3) == 0 ? "\n" : "\r\n";
    for (const auto& l : SpedCerto()) {
        linhas.push_back({l, fimBase});
    }
    const std::vector<std::string> valores = {"", "abc", "-3", "0", "999999999999999999999", "51"};
    const std::vector<std::string> fins = {"\r\n", "\n", "\r"};
    const std::size_t mutacoes = 1 + numero(5);
    for (std::size_t m = 0; m < mutacoes && linhas.size() > 1; ++m) {
        const std::size_t i = 1 + numero(linhas.size() - 1); // the 0000 line stays
        switch (numero(11)) {
        case 0:
            linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        case 1:
            linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i), linhas[i]);
            break;
        case 2: { // the count of a total line, spoiled or cut away
            std::string& t = linhas[i].texto;
            const std::size_t ultima = t.find_last_of('|', t.size() - 2);
            if (teste::LinhaDeTotal(t) && ultima != std::string::npos) {
                t = numero(4) == 0 ? t.substr(0, ultima)
                                   : t.substr(0, ultima + 1) + valores[numero(valores.size())] +
                                         (numero(2) ? "|" : "");
            }
            break;
        }
        case 3:
            linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i),
                          {"|9900|" + std::string(numero(2) ? "M200" : "Z9") + "|" +
                               std::to_string(numero(3)) + "|",
                           fimBase});
            break;
        case 4:
            linhas[i].fim = fins[numero(fins.size())];
            break;
        case 5:
            std::swap(linhas[i], linhas[1 + numero(linhas.size() - 1)]);
            break;
        case 6:
            linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i),
                          {numero(2) ? "" : "sem barra", fimBase});
            break;
        case 7: { // stray bytes inside a line, a line end among them maybe
            const std::string lixo[] = {"|", "\r", "\n", "x", std::string(1, '\0'), "\xC3"};
            std::string& t = linhas[i].texto;
            t.insert(numero(t.size() + 1), lixo[numero(6)]);
            break;
        }
        case 8:
            linhas.resize(i);
            break;
        case 9:
            linhas.back().fim.clear();
            break;
        default: // a record the 9900 list misses
            linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(i),
                          {"|C195|" + std::to_string(numero(9)) + "|", fimBase});
            break;
        }
    }
    std::string texto;
    for (const auto& l : linhas) {
        texto += l.texto + l.fim;
    }
    if (numero(4) == 0) {
        texto.resize(numero(texto.size() + 1)); // cut anywhere
    }
    if (numero(4) == 0) {
        const std::string trailers[] = {"\r\n", "\x1A", "0\x82\x01\r\n\xA0|9900|X|1|"};
        if (!texto.empty() && !EhFimDeLinhaTeste(texto.back())) {
            texto += fimBase;
        }
        texto += trailers[numero(3)];
    }
    return texto;
}

// Whatever the input, the copy differs from it only in total lines (9900, X990, 9990, 9999), the
// block 9 lines the repair adds and, once something changed, the trailer after the 9999 line;
// its totals are right; or the file is no SPED file, and no copy is written. Every 50th input
// also goes through a file: the same copy.
TEST_F(CorrecaoSped, SoLinhasDeTotaisMudamEmQualquerEntrada) {
    std::mt19937 sorte(271828);
    std::size_t mudaram = 0;
    for (int caso = 0; caso < 1500; ++caso) {
        const std::string entrada = Estraga(sorte);
        std::string copia;
        ResultadoCorrecao r;
        try {
            r = CorrigeTotaisSpedEmMemoria(entrada, copia);
        } catch (const ErroNaoSped&) {
            EXPECT_FALSE(entrada.starts_with("|0000|")) << caso;
            continue;
        }
        EXPECT_EQ(teste::ConfereCorrecao(entrada, copia, r), "") << "caso " << caso << "\n"
                                                                 << entrada << "\n--\n"
                                                                 << copia;
        mudaram += r.AlgumaMudanca() ? 1 : 0;
        if (caso % 50 == 0) {
            const std::string caminho = Grava(entrada);
            const ResultadoCorrecao noArquivo = Corrige(caminho);
            EXPECT_EQ(LeArquivo(noArquivo.saida), copia) << caso;
            EXPECT_EQ(LeArquivo(caminho), entrada) << caso;
            EXPECT_EQ(ResumoCorrecao(noArquivo), ResumoCorrecao(r)) << caso;
        }
    }
    EXPECT_GT(mudaram, 1000u); // the inputs were broken enough to be repaired
}

// A 9900 list of 200,000 codes that the file does not have: the check names each one and the
// repair removes them all, each in a linear pass (a search per code took minutes). The check
// still asks its observer whether to go on while it compares the totals.
TEST_F(CorrecaoSped, ListaDe9900ComDuzentosMilCodigos) {
    constexpr std::size_t kCodigos = 200000;
    std::string lista;
    const char* const digitos = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = 0; i < kCodigos; ++i) {
        // Four characters, as the layout asks, starting with a letter no block has.
        std::string codigo(1, "QWXYZ"[i / (36 * 36 * 36)]);
        for (std::size_t n = i, k = 0; k < 3; ++k, n /= 36) {
            codigo += digitos[n % 36];
        }
        lista += "|9900|" + codigo + "|1|\r\n";
    }
    std::string texto = Junta(SpedCerto());
    texto.insert(texto.find("\r\n|9990|") + 2, lista);
    const std::string caminho = Grava(texto);

    ObservadorVerificacao observador;
    const auto verificado = VerificaArquivoSped(caminho, observador);
    EXPECT_EQ(verificado.totalProblemas, kCodigos + 3); // and 9900 of 9900, 9990, 9999
    EXPECT_FALSE(verificado.interrompida);

    const auto r = Corrige(caminho);
    EXPECT_EQ(LeArquivo(r.saida), Junta(SpedCerto()));
    EXPECT_EQ(r.removidas.size(), kCodigos);
    EXPECT_LT(ResumoCorrecao(r).size(), 300u) << ResumoCorrecao(r);

    // Stopped while the totals are compared (the whole file read): the list is incomplete.
    class ParaNosTotais : public ObservadorVerificacao {
    public:
        bool Pulso(std::size_t, std::size_t feitos, std::size_t total) override {
            if (feitos < total) {
                // Slow reading near the end, so that the totals ask at their first chance.
                if (feitos > total / 2) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(31));
                }
                return true;
            }
            ++perguntas;
            return false;
        }
        int perguntas = 0;
    } paraNosTotais;
    const auto parada = VerificaArquivoSped(caminho, paraNosTotais);
    EXPECT_TRUE(parada.interrompida);
    EXPECT_EQ(paraNosTotais.perguntas, 1);
    EXPECT_LT(parada.totalProblemas, kCodigos);
}

// A file that changes while it is corrected gives an error and no copy: replaced by another
// file, longer, or written in place with the same size (in a line the repair replaces, or in one
// it copies as it is), as the rule runner checks it.
TEST_F(CorrecaoSped, ArquivoQueMudaNoMeioNaoGeraCopia) {
    auto linhas = SpedCerto();
    // Enough lines for the progress to be told while the file is read.
    for (int i = 0; i < 5000; ++i) {
        InsereAntes(linhas, "|C990|6|",
                    "|C190|000|5102|18,00|1,00|1,00|0,18|0,00|0,00|0,00|0,00||");
    }
    const std::string original = Junta(linhas);
    using Mudanca = std::function<void(const std::string&)>;
    class Muda : public ObservadorCorrecao {
    public:
        Muda(std::string caminho, Mudanca muda)
            : caminho_(std::move(caminho)), muda_(std::move(muda)) {}
        void Pulso(std::size_t feitos, std::size_t total) override {
            if (!mudou_ && feitos < total) {
                muda_(caminho_);
                mudou_ = true;
            }
        }
        bool mudou_ = false;

    private:
        std::string caminho_;
        Mudanca muda_;
    };
    // Writes `de` as `para` in place (the same file, the same size), a second later.
    auto noLugar = [](std::string de, std::string para) -> Mudanca {
        return [de, para](const std::string& c) {
            const auto quando = fs::last_write_time(c);
            const std::string texto = LeArquivo(c);
            std::fstream arquivo(c, std::ios::in | std::ios::out | std::ios::binary);
            arquivo.seekp(static_cast<std::streamoff>(texto.find(de)));
            arquivo.write(para.data(), static_cast<std::streamsize>(para.size()));
            arquivo.close();
            fs::last_write_time(c, quando + std::chrono::seconds(1));
        };
    };
    auto outraContagem = linhas;
    Troca(outraContagem, "|9900|C190|2|", "|9900|C190|3|");
    const std::vector<std::pair<std::string, Mudanca>> mudancas = {
        {"outro arquivo",
         [&](const std::string& c) { GravaArquivoAtomico(c, Junta(outraContagem)); }},
        {"mais longo",
         [&](const std::string& c) { GravaArquivoAtomico(c, original + "|9999|1|\r\n"); }},
        {"total trocado no lugar", noLugar("|9900|C190|2|", "|9900|C190|3|")},
        {"linha copiada trocada no lugar", noLugar("|0001|0|", "|0001|1|")},
    };
    for (const auto& [nome, muda] : mudancas) {
        const std::string caminho = Grava(original);
        Muda observador(caminho, muda);
        try {
            CorrigeTotaisSped(caminho, observador);
            ADD_FAILURE() << nome;
        } catch (const ErroArquivo& e) {
            EXPECT_NE(std::string(e.what()).find("mudou enquanto era corrigido"), std::string::npos)
                << nome << ": " << e.what();
        }
        EXPECT_TRUE(observador.mudou_) << nome;
        // Only the file itself in the folder: no copy, no temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1)
            << nome;
    }
    // Left alone, the same file is corrected: 9900 of C190, C990 and 9999.
    EXPECT_EQ(Corrige(Grava(original)).corrigidas.size(), 3u);
}

// The window stops the repair by throwing from the progress: nothing is left behind.
TEST_F(CorrecaoSped, InterrompidaNaoDeixaNada) {
    auto linhas = SpedCerto();
    for (int i = 0; i < 5000; ++i) {
        InsereAntes(linhas, "|C990|6|",
                    "|C190|000|5102|18,00|1,00|1,00|0,18|0,00|0,00|0,00|0,00||");
    }
    const std::string caminho = Grava(Junta(linhas));
    struct Para {};
    class Interrompe : public ObservadorCorrecao {
    public:
        void Pulso(std::size_t feitos, std::size_t total) override {
            if (feitos < total) {
                throw Para{};
            }
        }
    } observador;
    EXPECT_THROW(CorrigeTotaisSped(caminho, observador), Para);
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 1);
}

// Another name for the copy; never the file itself, under its own name or another path to it.
TEST_F(CorrecaoSped, CopiaComOutroNomeNuncaSobreOArquivo) {
    auto linhas = SpedCerto();
    Troca(linhas, "|9999|51|", "|9999|5|");
    const std::string original = Junta(linhas);
    const std::string caminho = Grava(original);
    ObservadorCorrecao observador;
    const std::string outro = (pasta / "corrigido.txt").string();
    const auto r = CorrigeTotaisSped(caminho, observador, outro);
    EXPECT_EQ(r.saida, outro);
    EXPECT_TRUE(r.AlgumaMudanca());
    EXPECT_FALSE(fs::exists(pasta / "acertado_sped.txt"));
    fs::remove(outro);

    std::vector<std::string> mesmos = {caminho, (pasta / "." / "sped.txt").string()};
#ifndef _WIN32 // links need rights a Windows user may not have
    fs::create_hard_link(caminho, pasta / "link_fisico.txt");
    fs::create_symlink(caminho, pasta / "link.txt");
    mesmos.push_back((pasta / "link_fisico.txt").string());
    mesmos.push_back((pasta / "link.txt").string());
#endif
    for (const std::string& mesmo : mesmos) {
        try {
            CorrigeTotaisSped(caminho, observador, mesmo);
            ADD_FAILURE() << mesmo;
        } catch (const ErroArquivo& e) {
            EXPECT_NE(std::string(e.what()).find("é o próprio arquivo"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(LeArquivo(caminho), original);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(mesmos.size()) - 1);
}

TEST_F(CorrecaoSped, CopiaTemAsPermissoesDoArquivo) {
#ifdef _WIN32
    GTEST_SKIP() << "sem bits de permissão no Windows";
#endif
    auto linhas = SpedCerto();
    Troca(linhas, "|9999|51|", "|9999|5|");
    const std::string caminho = Grava(Junta(linhas));
    fs::permissions(caminho, fs::perms::owner_read | fs::perms::owner_write);
    const auto r = Corrige(caminho);
    EXPECT_EQ(fs::status(r.saida).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace tabulon

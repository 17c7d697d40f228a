// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "rules/regras.h"
#include "runner/lote.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// The three suggested SPED rules, as the rule editor stores them.
const ListaTextos kTotaisSped = RegrasSugeridasSped();

// A small SPED file whose 9900, X990 and 9999 totals are wrong, 9990 and the 9900 lines of 9990
// and 9999 included.
const std::string kSpedErrado = "|0000|017|0|01012024|31012024|EMPRESA LTDA|\r\n"
                                "|0001|0|\r\n"
                                "|0200|I1|A\xC7\xDA"
                                "CAR|\r\n"
                                "|0990|99|\r\n"
                                "|C001|0|\r\n"
                                "|C100|0|1|10,00|\r\n"
                                "|C170|1|I1|10,00|\r\n"
                                "|C170|2|I1|5,00|\r\n"
                                "|C100|0|1|7,00|\r\n"
                                "|C170|1|I1|7,00|\r\n"
                                "|C990|1|\r\n"
                                "|9001|0|\r\n"
                                "|9900|0000|7|\r\n"
                                "|9900|0001|1|\r\n"
                                "|9900|0200|1|\r\n"
                                "|9900|0990|1|\r\n"
                                "|9900|C001|1|\r\n"
                                "|9900|C100|1|\r\n"
                                "|9900|C170|1|\r\n"
                                "|9900|C990|1|\r\n"
                                "|9900|9001|1|\r\n"
                                "|9900|9900|1|\r\n"
                                "|9900|9990|0|\r\n"
                                "|9900|9999|5|\r\n"
                                "|9990|16|\r\n"
                                "|9999|0|\r\n";

// Each test works in its own folder under the temp directory, named with the process id. SetUp
// empties the folder before use and TearDown removes it, so leftovers from an earlier run are gone
// and Arquivos sees only what the test and the code under test produced.
class Lote : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_lote_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Writes a test input with GravaArquivoAtomico and returns the full path. That path is what
    // ProcessaArquivo takes and what its error messages are checked to contain.
    std::string Grava(const std::string& nome, const std::string& conteudo) {
        const std::string caminho = (pasta / nome).string();
        GravaArquivoAtomico(caminho, conteudo);
        return caminho;
    }
    // Directory order is unspecified, so the names are sorted before tests compare the exact set
    // of files left after a run.
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta)) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
    // Runs the common configuration: fields split on '|', record column 1 unless told otherwise,
    // and an observer that does nothing between the passes. Passing -1 runs with no record column.
    ResultadoLote Processa(const std::string& caminho, const ListaTextos& regras, int coluna = 1) {
        ObservadorLote observador;
        return ProcessaArquivo(caminho, CompilaRegras(regras), {'|', coluna}, observador);
    }

    fs::path pasta;
};

// Compares the suggested SPED rules against totals counted here from the same lines. Every line
// must come out either as it was or with the recomputed total, and r.linhas counts all 26 lines of
// kSpedErrado.
TEST_F(Lote, TotaisSpedCorretosEDemaisBytesIntactos) {
    const std::string entrada = Grava("sped.txt", kSpedErrado);
    const ResultadoLote r = Processa(entrada, kTotaisSped);
    EXPECT_EQ(r.saida, (pasta / "acertado_sped.txt").string());
    EXPECT_EQ(r.linhas, 26u);

    const ListaTextos antes = DivideLinhas(kSpedErrado);
    const std::string conteudo = LeArquivo(r.saida);
    const ListaTextos depois = DivideLinhas(conteudo);
    ASSERT_EQ(depois.size(), antes.size());
    EXPECT_EQ(conteudo.size() - conteudo.find_last_not_of("\r\n"), 3u); // ends in one CR LF

    // Totals counted here, independently: lines per code and per block, and the file.
    std::map<std::string, int> porRegistro;
    // Blocks are keyed by the code's first character, so C001, C100, C170 and C990 all count
    // toward block C, giving 7 lines.
    std::map<char, int> porBloco;
    for (const auto& l : antes) {
        // Each line starts with the delimiter, so position 0 of the split is empty and the code is
        // at position 1.
        const std::string codigo = Explode(l, "|")[1];
        ++porRegistro[codigo];
        ++porBloco[codigo[0]];
    }
    std::size_t mudadas = 0;
    for (std::size_t i = 0; i < antes.size(); ++i) {
        const ListaTextos campos = Explode(antes[i], "|");
        std::string esperado = antes[i];
        // Trace for kSpedErrado: its 0990 line says 99, but four lines start with 0 (0000, 0001,
        // 0200, 0990), so 4 is expected. The 9990 check also falls in the X990 branch: fifteen
        // lines start with 9, so 16 becomes 15. The 9999 line gets 26.
        if (campos[1] == "9900") {
            esperado = "|9900|" + campos[2] + "|" + std::to_string(porRegistro[campos[2]]) + "|";
        } else if (campos[1].size() == 4 && campos[1].substr(1) == "990") {
            esperado = "|" + campos[1] + "|" + std::to_string(porBloco[campos[1][0]]) + "|";
        } else if (campos[1] == "9999") {
            esperado = "|9999|" + std::to_string(antes.size()) + "|";
        }
        EXPECT_EQ(depois[i], esperado) << "linha " << i + 1;
        // The comparison adds 1 for each line whose text differs after the run.
        mudadas += depois[i] != antes[i];
    }
    EXPECT_EQ(mudadas, 10u);                    // 0990, C990, 9990, 9999 and six 9900 lines
    // The 16 are the twelve 9900 lines, the 0990, C990 and 9990 lines, and the 9999 line.
    EXPECT_EQ(r.acertos, 16u);                  // lines the rules matched, changed or not
    EXPECT_EQ(LeArquivo(entrada), kSpedErrado); // the data file is never written
}

// Lines no rule changes keep their bytes and their own line ends (none for a last line without
// one); a changed line ends in the delimiter and CR LF. With no line changed, the copy is the
// file byte for byte. Both ways of writing the copy give the same bytes.
TEST_F(Lote, FinsDeLinhaDeCadaLinhaEDelimitadorFinal) {
    // The only rule: when the first column is A, write X in the second column.
    const std::string regra = "0;-1;-1;-1;-1;0;-1;-1;-1;-1;A;;;;;0;-1;-1;-1;;1;-1;-1;-1;-1;X;;;;;1;"
                              "-1;-1;-1;-1;0;0;0;0;2;;";
    struct Caso {
        std::string entrada;
        std::string saida;
        std::size_t alteradas;
    };
    // In the first case the A lines changed, so the lone LF and the missing final line end both
    // become CR LF, while the untouched B line keeps its lone CR. The cases with 0 match the rule
    // but already hold X, so their bytes, lone CRs included, stay as they are.
    const std::vector<Caso> casos = {
        {"|A|1|\n|B|2\r|A|3", "|A|X|\r\n|B|2\r|A|X|\r\n", 2},
        {"|A|1|\r\n|B|2|", "|A|X|\r\n|B|2|", 1},     // the last line untouched
        {"|B|1|\r\n|A|2|", "|B|1|\r\n|A|X|\r\n", 1}, // the last line changed
        {"|B|1|\n|A|2|\n|C|3|\n", "|B|1|\n|A|X|\r\n|C|3|\n", 1},
        {"|B|1|\r|A|X|\r|C|3|\r", "|B|1|\r|A|X|\r|C|3|\r", 0}, // matched, the same
        {"|B|1|\n|A|X|\r|C|3", "|B|1|\n|A|X|\r|C|3", 0},
        {"|A|X|", "|A|X|", 0},
        {"", "", 0},
    };
    // Both SegundaPassada modes run every case and must give the same bytes and counts.
    for (const auto modo : {SegundaPassada::CopiaTrechos, SegundaPassada::RelendoBlocos}) {
        for (const auto& c : casos) {
            ObservadorLote observador;
            const ResultadoLote r = ProcessaArquivo(
                Grava("d.txt", c.entrada), CompilaRegras({regra}), {'|', 1, modo}, observador);
            EXPECT_EQ(LeArquivo(r.saida), c.saida) << c.entrada;
            EXPECT_EQ(r.alteradas, c.alteradas) << c.entrada;
        }
    }
}

// The rule's summing action fails on this line. The match still counts in acertos and the line is
// still rebuilt with its values unchanged, a closing ';' and CR LF.
TEST_F(Lote, AcaoQueFalhaAindaContaEReconstroiALinha) {
    const std::string entrada = Grava("d.txt", "A;B;abc\r\n");
    ObservadorLote observador;
    const ResultadoLote r = ProcessaArquivo(
        entrada,
        CompilaRegras({"0;-1;-1;-1;-1;0;-1;-1;-1;-1;B;;;;;0;-1;-1;-1;;3;-1;-1;-1;-1;2;;;;;0;-1;-1;-"
                       "1;-1;0;0;0;0;2;;"}),
        {';', 0}, observador);
    EXPECT_EQ(LeArquivo(r.saida), "A;B;abc;\r\n");
    EXPECT_EQ(r.acertos, 1u);
}

// With record column -1 every line's code is empty, so none of the SPED rules match. The copy
// equals the input, blank line included, and short lines raise no error as they do with column 1.
// ColunaRegistro gives -1 for 0 whatever the flag, and for 1 gives 1 with the flag and 0 without.
TEST_F(Lote, SemColunaDeRegistroTodosOsCodigosSaoVazios) {
    const std::string entrada = Grava("d.txt", "x\r\n\r\ny\r\n");
    const ResultadoLote r = Processa(entrada, kTotaisSped, -1);
    EXPECT_EQ(LeArquivo(r.saida), "x\r\n\r\ny\r\n");
    EXPECT_EQ(ColunaRegistro(0, true), -1);
    EXPECT_EQ(ColunaRegistro(0, false), -1);
    EXPECT_EQ(ColunaRegistro(1, true), 1);
    EXPECT_EQ(ColunaRegistro(1, false), 0);
}

TEST_F(Lote, FalhasNaoDeixamArquivoPelaMetade) {
    std::string muitos;
    // 1002 distinct codes, R0 to R1001, one more than the limit the error message states.
    for (int i = 0; i < 1002; ++i) {
        muitos += "|R" + std::to_string(i) + "|\r\n";
    }
    struct Caso {
        std::string nome;
        std::string conteudo;
        std::string trecho; // part of the message
    };
    // Each bad input must raise ErroLote naming both the input path and the reason: a line with
    // fewer columns than the record column, a blank line between records, and too many distinct
    // codes.
    const std::vector<Caso> casos = {
        {"curta.txt", "|0000|x|\r\nsem\r\n|9999|3|\r\n",
         "linha 2: a linha não tem a coluna 1, que deveria conter o registro."},
        {"branca.txt", "|0000|x|\r\n\r\n|9999|3|\r\n", "linha 2:"},
        {"muitos.txt", muitos, "tem mais de 1001 registros diferentes"},
    };
    for (const auto& c : casos) {
        const std::string entrada = Grava(c.nome, c.conteudo);
        try {
            Processa(entrada, kTotaisSped);
            ADD_FAILURE() << c.nome;
        } catch (const ErroLote& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(entrada), std::string::npos) << e.what();
        }
        // The input must keep its bytes after a failed run.
        EXPECT_EQ(LeArquivo(entrada), c.conteudo);
    }
    // Only the three inputs remain, so no copy and no temporary file was left by the failures.
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"branca.txt", "curta.txt", "muitos.txt"}));

    // A missing file, and a copy that cannot be written: no file is left behind.
    EXPECT_THROW(Processa((pasta / "nao_existe.txt").string(), kTotaisSped), ErroArquivo);
    // The copy of bom.txt defaults to acertado_bom.txt. When that cannot be written, ErroArquivo
    // names it, and afterwards the folder is still in place and no other file has appeared.
    const std::string entrada = Grava("bom.txt", kSpedErrado);
    fs::create_directory(pasta / "acertado_bom.txt"); // the name is taken by a folder
    try {
        Processa(entrada, kTotaisSped);
        ADD_FAILURE();
    } catch (const ErroArquivo& e) {
        EXPECT_NE(std::string(e.what()).find("acertado_bom.txt"), std::string::npos);
    }
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"acertado_bom.txt", "bom.txt", "branca.txt",
                                                    "curta.txt", "muitos.txt"}));
    EXPECT_TRUE(fs::is_directory(pasta / "acertado_bom.txt"));
}

// A correct SPED file: the suggested rules match its totals and change no line.
const std::string kSpedCerto = "|0000|017|0|01012024|31012024|EMPRESA LTDA|\r\n"
                               "|0001|0|\r\n"
                               "|0990|3|\r\n"
                               "|9001|0|\r\n"
                               "|9900|0000|1|\r\n"
                               "|9900|0001|1|\r\n"
                               "|9900|0990|1|\r\n"
                               "|9900|9001|1|\r\n"
                               "|9900|9900|7|\r\n"
                               "|9900|9990|1|\r\n"
                               "|9900|9999|1|\r\n"
                               "|9990|10|\r\n"
                               "|9999|13|\r\n";

// Removes every CR, turning a CR LF file into an LF-only one for the "lf" cases.
std::string SemCr(std::string texto) {
    std::erase(texto, '\r');
    return texto;
}

// Bytes after the last line that starts with 9999 form a trailer. r.bytesApos9999 counts them, and
// they are copied only when no line changed; otherwise the copy ends with the 9999 line. The
// length 26 is passed explicitly because the bytes contain a zero byte that would end a C string
// early.
TEST_F(Lote, SpedAssinadoOuComBytesAposO9999) {
    // Binary bytes, line ends and a "|9999|" that does not start a line among them.
    const std::string assinatura = std::string("0\x82\x05\xA1\x06\x09*\x86H\r\n\x86\xF7\x0E|9999|"
                                               "\x01\x07\x02\x00\xA0\x82",
                                               26);
    // kSpedCerto with 9990 raised from 10 to 11, so exactly one line must change back.
    const std::string errado = [] {
        std::string t = kSpedCerto;
        t.replace(t.find("|9990|10|"), 9, "|9990|11|");
        return t;
    }();
    struct Caso {
        std::string nome;
        std::string entrada;
        std::string saida;
        std::size_t alteradas;
        bool assinatura;
    };
    const std::vector<Caso> casos = {
        // No line changed: the copy is the file, byte for byte, trailer and all, whatever its
        // line ends.
        {"assinado", kSpedCerto + assinatura, kSpedCerto + assinatura, 0, true},
        {"branco e ctrl-z", kSpedCerto + "\r\n\x1A", kSpedCerto + "\r\n\x1A", 0, false},
        {"lf assinado", SemCr(kSpedCerto) + assinatura, SemCr(kSpedCerto) + assinatura, 0, true},
        // A line changed: the copy ends at the 9999 line, and the changed line ends in CR LF.
        {"assinado e errado", errado + assinatura, kSpedCerto, 1, true},
        {"errado com branco", errado + "\n\x1A", kSpedCerto, 1, false},
        {"lf errado", SemCr(errado) + assinatura,
         [] {
             // In the LF-only file only the rebuilt 9990 line ends in CR LF, and the other lines
             // keep LF.
             std::string t = SemCr(kSpedCerto);
             t.replace(t.find("|9990|10|\n"), 10, "|9990|10|\r\n");
             return t;
         }(),
         1, true},
    };
    for (const auto modo : {SegundaPassada::CopiaTrechos, SegundaPassada::RelendoBlocos}) {
        for (const auto& c : casos) {
            const std::string entrada = Grava("sped.txt", c.entrada);
            ObservadorLote observador;
            ConfiguracaoLote config{'|', 1, modo};
            const ResultadoLote r =
                ProcessaArquivo(entrada, CompilaRegras(kTotaisSped), config, observador);
            EXPECT_EQ(LeArquivo(r.saida), c.saida) << c.nome;
            EXPECT_EQ(r.linhas, 13u) << c.nome;
            EXPECT_EQ(r.acertos, 10u) << c.nome;
            EXPECT_EQ(r.alteradas, c.alteradas) << c.nome;
            // Expected bytes after the data: whatever follows the last "|9999|13|", its 9
            // characters and its line end, 1 byte for LF files and 2 for CR LF. For "branco e
            // ctrl-z" that leaves CR, LF and 0x1A, so 3; with the signature appended it is 26.
            EXPECT_EQ(r.bytesApos9999, c.entrada.size() - (c.entrada.rfind("|9999|13|") + 9 +
                                                           (c.nome.starts_with("lf") ? 1 : 2)))
                << c.nome;
            // The trailer is kept exactly when no line changed.
            EXPECT_EQ(r.trailerMantido, c.alteradas == 0) << c.nome;
            // TextoTrailer asks for a new signature only when a line changed and the trailer was
            // the binary one. A trailer of a blank line and 0x1A does not trigger it.
            const std::string texto = TextoTrailer(r);
            EXPECT_EQ(texto.find("assinado novamente") != std::string::npos,
                      c.alteradas > 0 && c.assinatura)
                << texto;
        }
    }

    // Two 9999 lines: the data end at the last one.
    const ResultadoLote dois = Processa(
        Grava("dois.txt", "|0000|a|\r\n|9999|2|\r\n|9999|9|\r\nXYZ\r\n"), {kTotaisSped[2]});
    // Only the last 9999 line closes the data. It gets 3, the first keeps its 2, and "XYZ" with
    // its CR LF are the 5 bytes after.
    EXPECT_EQ(LeArquivo(dois.saida), "|0000|a|\r\n|9999|2|\r\n|9999|3|\r\n");
    EXPECT_EQ(dois.bytesApos9999, 5u);

    // A file that does not start with 0000 is data to its end, as always.
    EXPECT_THROW(Processa(Grava("outro.txt", "|0001|a|\r\n|9999|2|\r\n\r\n"), kTotaisSped),
                 ErroLote);
}

// Totals that count the 9990 and 9999 lines themselves are wrong here too, and one run still makes
// the copy equal kSpedCerto, with exactly these three lines changed.
TEST_F(Lote, SpedComTotaisErradosSaiCerto) {
    // 9990, the 9900 of 9990 and the 9900 of 9999 wrong too.
    std::string errado = kSpedCerto;
    for (const auto& [de, para] :
         std::vector<std::pair<std::string, std::string>>{{"|9990|10|", "|9990|9|"},
                                                          {"|9900|9990|1|", "|9900|9990|0|"},
                                                          {"|9900|9999|1|", "|9900|9999|2|"}}) {
        errado.replace(errado.find(de), de.size(), para);
    }
    const ResultadoLote r = Processa(Grava("e.txt", errado), kTotaisSped);
    EXPECT_EQ(LeArquivo(r.saida), kSpedCerto);
    EXPECT_EQ(r.alteradas, 3u);
}

// Changes the file between the two passes.
class MudaArquivo : public ObservadorLote {
public:
    explicit MudaArquivo(std::function<void(const std::string&)> muda) : muda_(std::move(muda)) {}
    // ProcessaArquivo calls this hook with the input path once the first pass is done, so the
    // change takes effect before the second pass reads the file.
    void PrimeiraPassadaConcluida(const std::string& caminho) override { muda_(caminho); }

private:
    std::function<void(const std::string&)> muda_;
};

TEST_F(Lote, ArquivoQueMudaEntreAsPassadasNaoGeraCopia) {
    // Each change must stop the run with an Erro whose message contains "mudou" and leave no copy:
    // a cut file, a longer file, a matched line altered, an unmatched line altered at the same
    // size, and the file replaced by another with the same bytes.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> mudancas = {
        {"cortado", [](const std::string& c) { fs::resize_file(c, fs::file_size(c) / 2); }},
        {"crescido",
         [](const std::string& c) {
             std::ofstream(c, std::ios::app | std::ios::binary) << "|9999|99|\r\n";
         }},
        {"linha marcada trocada",
         [](const std::string& c) {
             std::string t = LeArquivo(c);
             t.replace(t.rfind("|9999|"), 6, "|8999|");
             std::ofstream(c, std::ios::binary | std::ios::trunc) << t;
         }},
        {"linha sem regra trocada, mesmo tamanho",
         [](const std::string& c) {
             // The size stays the same, and the write time is moved one second past its old value.
             const auto quando = fs::last_write_time(c);
             std::string t = LeArquivo(c);
             t.replace(t.find("|0001|0|"), 8, "|0001|1|");
             std::ofstream(c, std::ios::binary | std::ios::trunc) << t;
             fs::last_write_time(c, quando + std::chrono::seconds(1));
         }},
        {"outro arquivo com o mesmo conteúdo",
         [](const std::string& c) {
             // Writing a new file and renaming it over the input keeps the bytes and size but puts
             // a different file at the path.
             const std::string t = LeArquivo(c);
             std::ofstream(c + ".novo", std::ios::binary) << t;
             fs::rename(c + ".novo", c);
         }},
    };
    for (const auto modo : {SegundaPassada::CopiaTrechos, SegundaPassada::RelendoBlocos}) {
        // Every change is tried on CR LF and LF-only input, in both modes.
        for (const std::string& conteudo : {kSpedCerto, SemCr(kSpedCerto)}) {
            for (const auto& [nome, muda] : mudancas) {
                const std::string entrada = Grava("m.txt", conteudo);
                MudaArquivo observador(muda);
                try {
                    ProcessaArquivo(entrada, CompilaRegras(kTotaisSped), {'|', 1, modo},
                                    observador);
                    ADD_FAILURE() << nome << " " << static_cast<int>(modo) << " "
                                  << conteudo.size();
                    // If no error came, the copy is removed so that the folder check below fails
                    // only for this case.
                    fs::remove(pasta / "acertado_m.txt");
                } catch (const Erro& e) {
                    EXPECT_NE(std::string(e.what()).find("mudou"), std::string::npos)
                        << nome << ": " << e.what();
                }
                EXPECT_EQ(Arquivos(), std::vector<std::string>{"m.txt"}) << nome;
            }
        }
    }
}

// Rules are written in UTF-8, and each data file is matched and written in its own encoding,
// decided for the whole file. The first case's output ends CAFÉ as a single Latin-1 byte, and the
// second keeps UTF-8.
TEST_F(Lote, AcentosNaCodificacaoDeCadaArquivo) {
    // Condition "contém texto" AÇÚCAR / "for igual a" AÇ?CAR, then "Escrever o texto" CAFÉ.
    const std::string contem = "1;-1;-1;-1;-1;4;-1;-1;-1;-1;AÇÚCAR;;;;;0;-1;-1;-1;;1;-1;-1;-1;-1;"
                               "CAFÉ;;;;;2;-1;-1;-1;-1;0;0;0;0;2;;";
    const std::string coringa = "1;-1;-1;-1;-1;0;-1;-1;-1;-1;AÇ?CAR;;;;;0;-1;-1;-1;;1;-1;-1;-1;-1;"
                                "CAFÉ;;;;;2;-1;-1;-1;-1;0;0;0;0;2;;";
    struct Caso {
        std::string nome;
        std::string regra;
        std::string entrada;
        std::string saida;
    };
    // In "latin-1 depois" the first line's two-byte UTF-8 letter, read as Latin-1, no longer fits
    // the single '?' of coringa, so only the second line changes.
    const std::vector<Caso> casos = {
        {"latin-1", contem,
         "|0200|A\xC7\xDA"
         "CAR|x|\r\n|0200|SAL|y|\r\n",
         "|0200|A\xC7\xDA"
         "CAR|CAF\xC9|\r\n|0200|SAL|y|\r\n"},
        {"utf-8", contem, "|0200|AÇÚCAR|x|\r\n|0200|SAL|y|\r\n",
         "|0200|AÇÚCAR|CAFÉ|\r\n|0200|SAL|y|\r\n"},
        // Latin-1 shows only on the second line: the first, valid UTF-8, is read as Latin-1 too.
        {"latin-1 depois", coringa,
         "|0200|AÇÚCAR|x|\r\n|0200|A\xC7\xDA"
         "CAR|y|\r\n",
         "|0200|AÇÚCAR|x|\r\n|0200|A\xC7\xDA"
         "CAR|CAF\xC9|\r\n"},
        {"utf-8 coringa", coringa, "|0200|AÇÚCAR|x|\r\n", "|0200|AÇÚCAR|CAFÉ|\r\n"},
    };
    for (const auto modo : {SegundaPassada::CopiaTrechos, SegundaPassada::RelendoBlocos}) {
        for (const auto& c : casos) {
            ObservadorLote observador;
            const ResultadoLote r = ProcessaArquivo(
                Grava("a.txt", c.entrada), CompilaRegras({c.regra}), {'|', 1, modo}, observador);
            EXPECT_EQ(LeArquivo(r.saida), c.saida) << c.nome;
            EXPECT_EQ(r.alteradas, 1u) << c.nome;
        }
    }

    // A value Windows-1252 cannot hold: the rule fails on a Latin-1 file, naming it.
    const std::string impossivel = "1;-1;-1;-1;-1;4;-1;-1;-1;-1;SAL;;;;;0;-1;-1;-1;;1;-1;-1;-1;-1;"
                                   "ŐZ;;;;;2;-1;-1;-1;-1;0;0;0;0;2;;";
    // The second rule writes a value Windows-1252 cannot hold. On this Latin-1 file ErroLote names
    // the rule's position in the list and the value, and no copy is made; the same rule works on a
    // UTF-8 file.
    const std::string latin1 = Grava("l.txt", "|0200|A\xC7\xDA"
                                              "CAR|x|\r\n|0200|SAL|y|\r\n");
    try {
        Processa(latin1, {contem, impossivel});
        ADD_FAILURE();
    } catch (const ErroLote& e) {
        EXPECT_NE(std::string(e.what()).find("a ação 2 da lista"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"ŐZ\""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(pasta / "acertado_l.txt"));
    const ResultadoLote r = Processa(Grava("u.txt", "|0200|SAL|y|\r\n"), {impossivel});
    EXPECT_EQ(LeArquivo(r.saida), "|0200|SAL|ŐZ|\r\n");
}

// The copy takes the input's permission bits. Two different modes are tried, so a copy made with
// one fixed mode cannot pass both.
TEST_F(Lote, CopiaTemAsPermissoesDoArquivo) {
#ifdef _WIN32
    // The read-only attribute is not carried over: it would make the next adjustment fail to
    // replace the copy.
    GTEST_SKIP() << "sem bits de permissão no Windows: a cópia nova recebe a lista de acesso da "
                    "pasta, como o arquivo de entrada";
#endif
    for (const auto permissoes :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        const std::string entrada = Grava("p.txt", kSpedCerto);
        fs::permissions(entrada, permissoes);
        const ResultadoLote r = Processa(entrada, kTotaisSped);
        EXPECT_EQ(fs::status(r.saida).permissions(), permissoes);
        fs::remove(entrada);
    }
}

// A FIFO is refused with ErroArquivo naming its path and no copy is created. A folder given as
// input is refused as well.
TEST_F(Lote, SoArquivosComunsSaoLidos) {
#ifndef _WIN32 // no FIFOs in a Windows folder
    // A FIFO with no writer would hang a reader: refused at once.
    const std::string fifo = (pasta / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try {
        Processa(fifo, kTotaisSped);
        ADD_FAILURE();
    } catch (const ErroArquivo& e) {
        EXPECT_NE(std::string(e.what()).find(fifo), std::string::npos) << e.what();
    }
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"fifo"});
#endif
    EXPECT_THROW(Processa(pasta.string(), kTotaisSped), ErroArquivo);
}

// Under the suggested rules, a 9900 line of a record the file does not have gets 0, never an
// empty count, and the summary says that the list itself needs the repair of the totals.
TEST_F(Lote, RegistroAusenteContaZeroEOResumoPedeACorrecao) {
    // Adds 9900 lines for two codes the file lacks, one with an empty count. Both must come out as
    // 0, and no empty field may be left in the copy.
    std::string stale = kSpedCerto;
    stale.insert(stale.find("|9900|9990|"), "|9900|M200|5|\r\n|9900|M210||\r\n");
    const ResultadoLote r = Processa(Grava("s.txt", stale), kTotaisSped);
    const std::string copia = LeArquivo(r.saida);
    EXPECT_NE(copia.find("|9900|M200|0|\r\n|9900|M210|0|\r\n"), std::string::npos) << copia;
    EXPECT_EQ(copia.find("||"), std::string::npos) << copia;
    // The missing codes are listed in the order they appear, and NotasLote turns them into a
    // single note.
    EXPECT_EQ(r.registrosAusentes, (std::vector<std::string>{"M200", "M210"}));
    const std::vector<std::string> notas = NotasLote(r);
    ASSERT_EQ(notas.size(), 1u);
    EXPECT_EQ(notas[0],
              "Os registros M200, M210 não estão no arquivo: as linhas que pediam o total "
              "de linhas deles receberam 0. Numa lista 9900 do SPED essas linhas "
              "sobram: corrija a lista com \"Corrigir totais do SPED\" (tabulon-cli "
              "corrigir), que as retira.");
    // A right file has nothing to say.
    EXPECT_TRUE(NotasLote(Processa(Grava("c.txt", kSpedCerto), kTotaisSped)).empty());
}

// Another name for the copy; never the file itself, under its own name or another path to it.
TEST_F(Lote, CopiaComOutroNomeNuncaSobreOArquivo) {
    // config.saida replaces the default acertado_ name, and the folder then holds only the input
    // and the chosen copy.
    const std::string entrada = Grava("e.txt", kSpedErrado);
    ObservadorLote observador;
    ConfiguracaoLote config{'|', 1};
    config.saida = (pasta / "ajustado.txt").string();
    const ResultadoLote r =
        ProcessaArquivo(entrada, CompilaRegras(kTotaisSped), config, observador);
    EXPECT_EQ(r.saida, config.saida);
    EXPECT_EQ(Arquivos(), (std::vector<std::string>{"ajustado.txt", "e.txt"}));

#ifndef _WIN32
    // A hard link and a symbolic link reach the input by other paths. The same-file check must
    // catch the input's own path and both links, and the input keeps its bytes after each refusal.
    fs::create_hard_link(entrada, pasta / "fisico.txt");
    fs::create_symlink(entrada, pasta / "simbolico.txt");
    for (const std::string& mesmo :
         {entrada, (pasta / "fisico.txt").string(), (pasta / "simbolico.txt").string()}) {
        config.saida = mesmo;
        try {
            ProcessaArquivo(entrada, CompilaRegras(kTotaisSped), config, observador);
            ADD_FAILURE() << mesmo;
        } catch (const ErroArquivo& e) {
            EXPECT_NE(std::string(e.what()).find("é o próprio arquivo"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(LeArquivo(entrada), kSpedErrado);
    }
#endif
}

// CompilaRegras checks the whole list before any file is read, so one unreadable rule after a good
// one throws ErroLote.
TEST_F(Lote, RegraIlegivelParaAntesDeComecar) {
    EXPECT_THROW(CompilaRegras({kTotaisSped[0], "x;y"}), ErroLote);
}

} // namespace
} // namespace tabulon

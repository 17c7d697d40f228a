// SPDX-License-Identifier: GPL-3.0-or-later
// The check and the repair of EFD Contribuições and ECD files, each by its own layout: made-up
// files of two versions each are clean, and each fault put into them is told on its line.
#include "base/arquivos.h"
#include "verificacao/correcao.h"
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// Folder of the SPED fixtures, built from the TABULON_DADOS_TESTE macro; the trailing slash lets a
// file name be appended directly.
const std::string kPasta = std::string(TABULON_DADOS_TESTE) + "/sped/";

// The records of a fixture (its lines end in CR LF; the RTF inside an ECD's J800 in LF only).
std::vector<std::string> Registros(const std::string& arquivo) {
    // The text is split on CR LF only, so a J800 whose RTF breaks lines with a bare LF stays one
    // string in the vector, one entry per record rather than per physical line.
    const std::string texto = LeArquivo(kPasta + arquivo);
    std::vector<std::string> registros;
    for (std::size_t inicio = 0; inicio < texto.size();) {
        // Each fixture ends in CR LF, so the last find lands on that final pair and `inicio`
        // becomes exactly texto.size(); no empty record is pushed at the end.
        const std::size_t fim = texto.find("\r\n", inicio);
        registros.push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    return registros;
}

// Replaces only the first occurrence of `de`; if `de` is absent, find gives npos and
// std::string::replace throws out_of_range, failing the test.
std::string Substitui(std::string texto, const std::string& de, const std::string& para) {
    return texto.replace(texto.find(de), de.size(), para);
}

// The line of `registros` that starts with `inicio`.
const std::string& Comeca(const std::vector<std::string>& registros, const std::string& inicio) {
    // Lines are scanned in file order, so with several lines of the same record the first one
    // wins. The result refers into `registros`, so callers copy it before changing that vector.
    for (const std::string& r : registros) {
        if (r.starts_with(inicio)) {
            return r;
        }
    }
    // Throwing makes a fixture that lacks the record fail the test loudly instead of yielding a
    // reference to nothing.
    throw std::logic_error("nenhuma linha começa com " + inicio);
}

// Every fixture must come out with no problems and with the expected type, layout, line count and
// warnings. The ECD 8.00 file is the one whose layout stays empty and that gets the single warning
// about a partial check.
TEST(VerificacaoTipos, ArquivosCertosDeCadaTipoEVersao) {
    struct Caso {
        const char* arquivo;
        const char* tipo;
        const char* leiaute;
        std::size_t linhas;
        std::vector<std::string> avisos;
    };
    const Caso casos[] = {
        {"contribuicoes_v004.txt", "EFD Contribuições", "004", 75, {}},
        {"contribuicoes_v006.txt", "EFD Contribuições", "006", 75, {}},
        {"ecd_v9.txt", "ECD", "9.00", 58, {}},
        {"ecd_moeda_funcional.txt", "ECD", "9.00", 58, {}},
        {"ecd_j800.txt", "ECD", "9.00", 60, {}},
        {"ecd_v8.txt",
         "ECD",
         "",
         58,
         {"ECD do leiaute 8.00, que não está na tabela de leiautes (só o 9.00): só a estrutura "
          "e os totais foram verificados"}},
    };
    // SCOPED_TRACE puts the fixture's name on any failure. The warnings are compared as a whole
    // vector, so an extra or reordered warning also fails.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const auto r = VerificaTextoSped(LeArquivo(kPasta + c.arquivo));
        EXPECT_EQ(r.totalProblemas, 0u) << ListaProblemas(r);
        EXPECT_EQ(r.tipoArquivo, c.tipo);
        EXPECT_EQ(r.leiaute, c.leiaute);
        EXPECT_EQ(r.linhas, c.linhas);
        EXPECT_EQ(r.avisos, c.avisos);
    }
}

// The ECD's entries become a Razão Auxiliar of two I510 fields (the same lines and counts per
// block): its I550 line is `i550`.
void RazaoAuxiliar(std::vector<std::string>& l, const std::string& i550) {
    // I200 and the first I250 become the two I510 field definitions, CONTA (C, size 10) and VALOR
    // (N, size 15, 2 decimals). The second I250 becomes the I550, so I550 must carry 1 + 2 = 3
    // fields.
    Troca(l, "|I200|1|15032024|500,00|N||", "|I510|CONTA|CONTA CONTABIL|C|010||001|");
    Troca(l, "|I250|1.01||500,00|D|||VENDA A VISTA||", "|I510|VALOR|VALOR|N|015|02|002|");
    Troca(l, "|I250|3||500,00|C|||VENDA A VISTA||", i550);
    // The 9900 lines move with the records: I200's count of 1 becomes I550's, and I250's 2 becomes
    // I510's. The number of lines is unchanged, so the block and file totals stay right.
    Troca(l, "|9900|I200|1|", "|9900|I550|1|");
    Troca(l, "|9900|I250|2|", "|9900|I510|2|");
}

// One expected problem, compared field by field in the order the check reports them; `campo` is 0
// where the problem is about the whole record or line.
struct Esperado {
    std::size_t linha;
    std::string registro;
    int campo;
    std::string mensagem;
};

// Each case changes one thing in a clean fixture and keeps its totals right.
TEST(VerificacaoTipos, CadaProblemaNaSuaLinha) {
    // Each fixture is read once; every case copies its own vector before changing it.
    const auto v004 = Registros("contribuicoes_v004.txt");
    const auto v006 = Registros("contribuicoes_v006.txt");
    const auto ecd = Registros("ecd_v9.txt");
    const auto ecdMf = Registros("ecd_moeda_funcional.txt");
    const auto j800 = Registros("ecd_j800.txt");
    // Copied into strings, so the lambdas below can capture them by reference and still swap whole
    // lines. The 004 and 006 C500 lines differ by one field (14 against 15), as do the M210 lines
    // (13 against 16).
    const std::string c500v006 = Comeca(v006, "|C500|");
    const std::string c500v004 = Comeca(v004, "|C500|");
    const std::string m210v006 = Comeca(v006, "|M210|");
    const std::string m210v004 = Comeca(v004, "|M210|");
    // I155 of an ECD without functional currency has 9 fields, and the one in ecd_moeda_funcional
    // has 15; swapping them tests that the field count follows the 0000's choice.
    const std::string i155 = Comeca(ecd, "|I155|");
    const std::string i155Mf = Comeca(ecdMf, "|I155|");
    const std::string j800Linha = Comeca(j800, "|J800|");
    struct Caso {
        const char* nome;
        std::vector<std::string> registros;
        std::function<void(std::vector<std::string>&)> muda;
        std::vector<Esperado> esperados;
    };
    // Every case keeps the file's totals right, so the listed problems are the only ones the
    // change should cause.
    const std::vector<Caso> casos = {
        {"C500 sem a chave (CHV_DOCe) no leiaute 006",
         v006,
         [&](auto& l) { Troca(l, c500v006, c500v004); },
         {{Linha(v006, c500v006), "C500", 0, "C500: 14 campos; o leiaute 006 tem 15"}}},
        {"C500 com a chave no leiaute 004",
         v004,
         [&](auto& l) { Troca(l, c500v004, c500v006); },
         {{Linha(v004, c500v004), "C500", 0, "C500: 15 campos; o leiaute 004 tem 14"}}},
        {"M210 de 2019 no leiaute 004",
         v004,
         [&](auto& l) { Troca(l, m210v004, m210v006); },
         {{Linha(v004, m210v004), "M210", 8,
           "VL_CONT_APUR: \"1,6500\" tem 4 decimais; o máximo é 2"},
          {Linha(v004, m210v004), "M210", 0, "M210: 16 campos; o leiaute 004 tem 13"}}},
        {"M210 de 2018 no leiaute 006: o campo 8 é a alíquota",
         v006,
         [&](auto& l) { Troca(l, m210v006, m210v004); },
         {{Linha(v006, m210v006), "M210", 5,
           "VL_AJUS_ACRES_BC_PIS: \"1,6500\" tem 4 decimais; o máximo é 2"},
          {Linha(v006, m210v006), "M210", 0, "M210: 13 campos; o leiaute 006 tem 16"}}},
        {"bloco A depois do bloco C",
         v006,
         [](auto& l) {
             // Block A is taken out and put back just before D001, that is right after C990. The
             // expected line is C990's old line minus 2 for the removed lines, plus 1 because A001
             // now follows C990.
             Remove(l, "|A001|1|");
             Remove(l, "|A990|2|");
             InsereAntes(l, "|D001|1|", "|A001|1|");
             InsereAntes(l, "|D001|1|", "|A990|2|");
         },
         {{Linha(v006, "|C990|8|") - 2 + 1, "A001", 0,
           "bloco A fora de ordem: deve vir antes do bloco C"}}},
        {"bloco de outro tipo",
         v006,
         [](auto& l) {
             // Block D is renamed E in its records and in its 9900 lines, so the counts still
             // hold. Four problems follow: E is not a Contribuições block, E001 and E990 are not
             // in layout 006, and the missing D is reported at F001, where D was due.
             Troca(l, "|D001|1|", "|E001|1|");
             Troca(l, "|D990|2|", "|E990|2|");
             Troca(l, "|9900|D001|1|", "|9900|E001|1|");
             Troca(l, "|9900|D990|1|", "|9900|E990|1|");
         },
         {{Linha(v006, "|D001|1|"), "E001", 0, "bloco E não existe na EFD Contribuições"},
          {Linha(v006, "|D001|1|"), "E001", 0, "registro E001 não existe no leiaute 006"},
          {Linha(v006, "|D990|2|"), "E990", 0, "registro E990 não existe no leiaute 006"},
          {Linha(v006, "|F001|1|"), "F001", 0,
           "falta o bloco D (registros D001 a D990), que o leiaute 006 pede"}}},
        {"C170 fora do seu C100",
         v006,
         [&](auto& l) {
             // Copied before any Troca, because Comeca returns references into `l`, which the
             // swaps below overwrite.
             const std::string c100 = Comeca(l, "|C100|");
             const std::string c170 = Comeca(l, "|C170|");
             // Troca changes the first equal line, so the placeholder "x" is needed. Writing c100
             // straight over c170 would make the next Troca find that new copy instead of the
             // original C100.
             Troca(l, c100, "x");
             Troca(l, c170, c100);
             Troca(l, "x", c170);
         },
         {{Linha(v006, Comeca(v006, "|C100|")), "C170", 0,
           "C170 deve vir dentro de um registro C100"}}},
        {"data que não existe",
         v006,
         [&](auto& l) { Troca(l, c500v006, Substitui(c500v006, "05022024", "30022024")); },
         {{Linha(v006, c500v006), "C500", 8, "DT_DOC: data inexistente \"30022024\" (DDMMAAAA)"}}},
        {"ECD: data do lançamento que não existe",
         ecd,
         [](auto& l) { Troca(l, "|I200|1|15032024|500,00|N||", "|I200|1|32032024|500,00|N||"); },
         {{Linha(ecd, "|I200|1|15032024|500,00|N||"), "I200", 3,
           "DT_LCTO: data inexistente \"32032024\" (DDMMAAAA)"}}},
        {"ECD: I550 com um campo por I510",
         ecd,
         [](auto& l) { RazaoAuxiliar(l, "|I550|A|1,00|"); },
         {}},
        {"ECD: I550 com campos de menos para os I510",
         ecd,
         [](auto& l) { RazaoAuxiliar(l, "|I550|A|"); },
         {{Linha(ecd, "|I250|3||500,00|C|||VENDA A VISTA||"), "I550", 0,
           "I550: 2 campos; o leiaute 9.00 tem 3"}}},
        {"ECD sem moeda funcional com os campos dela",
         ecd,
         [&](auto& l) { Troca(l, i155, i155Mf); },
         {{Linha(ecd, i155), "I155", 0, "I155: 15 campos; o leiaute 9.00 tem 9"}}},
        {"ECD com moeda funcional sem os campos dela",
         ecdMf,
         [&](auto& l) { Troca(l, i155Mf, i155); },
         {{Linha(ecdMf, i155Mf), "I155", 0, "I155: 9 campos; o leiaute 9.00 tem 15"}}},
        {"J800 de três linhas contado como um registro em J990 e 9999",
         j800,
         [](auto& l) {
             // These counts are the fixture's 9 and 62 minus 2: they count the three-line J800 as
             // one record. The check accepts this as well as the line count, so there are no
             // problems.
             Troca(l, "|J990|9|", "|J990|7|");
             Troca(l, "|9999|62|", "|9999|60|");
         },
         {}},
        {"9999 que não conta nem as linhas nem os registros",
         j800,
         [](auto& l) { Troca(l, "|9999|62|", "|9999|61|"); },
         {{60, "9999", 2, "9999: informado 61, encontrado 60"}}},
        {"J800 sem a linha que fecha o documento",
         j800,
         [&](auto& l) {
             // Erasing from the last "J800FIM|" drops the mark that closes the document. The
             // J800's LF-separated pieces then count as lines of their own, so the two after it
             // fail the "|" rule, and J990 is reported two lines further down than its place in
             // the vector.
             std::string sem = j800Linha;
             sem.erase(sem.rfind("J800FIM|"));
             Troca(l, j800Linha, sem);
         },
         {{Linha(j800, j800Linha), "J800", 0, "J800: 5 campos; o leiaute 9.00 tem 6"},
          {Linha(j800, j800Linha) + 1, "", 0, "a linha não começa com \"|\""},
          {Linha(j800, j800Linha) + 2, "", 0, "a linha não começa com \"|\""},
          {Linha(j800, "|J990|9|") + 2, "J990", 2, "J990: informado 9, encontrado 7"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case changes a copy, so the shared fixture vectors stay clean for later cases.
        auto registros = c.registros;
        c.muda(registros);
        const auto r = VerificaTextoSped(Junta(registros));
        std::vector<Esperado> achados;
        for (const Problema& p : r.problemas) {
            achados.push_back({p.linha, p.registro, p.campo, p.mensagem});
        }
        // ASSERT stops this case before the loop below, which would otherwise index past the
        // shorter of the two lists.
        ASSERT_EQ(achados.size(), c.esperados.size()) << ListaProblemas(r);
        for (std::size_t i = 0; i < achados.size(); ++i) {
            EXPECT_EQ(achados[i].linha, c.esperados[i].linha) << achados[i].mensagem;
            EXPECT_EQ(achados[i].registro, c.esperados[i].registro);
            EXPECT_EQ(achados[i].campo, c.esperados[i].campo) << achados[i].mensagem;
            EXPECT_EQ(achados[i].mensagem, c.esperados[i].mensagem);
        }
    }
}

// Each test gets a folder named with the process id, so concurrent runs do not share files.
// remove_all before create_directories clears anything left by an earlier run with the same id.
class CorrecaoTipos : public ::testing::Test {
protected:
    void SetUp() override {
        pasta =
            fs::temp_directory_path() / ("tabulon_correcao_tipos_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    // The content is written to disk first, because CorrigeTotaisSped works on a path; the
    // result's `saida` names the file it produced.
    ResultadoCorrecao Corrige(const std::string& conteudo) {
        const std::string caminho = (pasta / "sped.txt").string();
        GravaArquivoAtomico(caminho, conteudo);
        ObservadorCorrecao observador;
        return CorrigeTotaisSped(caminho, observador);
    }

    fs::path pasta;
};

// The missing 9900 lines come back in their places, in the order of the file type's blocks (A
// before C in EFD Contribuições), and the copy passes the check.
TEST_F(CorrecaoTipos, ListaDe9900NaOrdemDosBlocosDoTipo) {
    const auto certo = Registros("contribuicoes_v006.txt");
    auto linhas = certo;
    // Two 9900 lines are removed, C100 first. `acrescentadas` must still list A001 before C100,
    // following the order of the blocks. With both back, the fixture's own totals hold again, so
    // the output equals it byte for byte.
    Remove(linhas, "|9900|C100|1|");
    Remove(linhas, "|9900|A001|1|");
    const ResultadoCorrecao r = Corrige(Junta(linhas));
    EXPECT_EQ(r.acrescentadas, (std::vector<std::string>{"A001", "C100"}));
    EXPECT_EQ(LeArquivo(r.saida), Junta(certo));
    ObservadorVerificacao observador;
    // The corrected output is also run through the file check, not only compared as text.
    EXPECT_EQ(VerificaArquivoSped(r.saida, observador).totalProblemas, 0u);
}

// A J800 spanning three lines: J990 and 9999 that count its lines or the record are left as
// they are; a wrong count becomes the count of records; the document's bytes never change.
TEST_F(CorrecaoTipos, DocumentoDoJ800EmVariasLinhas) {
    const auto certo = Registros("ecd_j800.txt");
    // The unchanged fixture counts the J800 by lines and must be left alone.
    const ResultadoCorrecao linhas = Corrige(Junta(certo));
    EXPECT_FALSE(linhas.AlgumaMudanca()) << ResumoCorrecao(linhas);

    auto porRegistro = certo;
    Troca(porRegistro, "|J990|9|", "|J990|7|");
    Troca(porRegistro, "|9999|62|", "|9999|60|");
    // Counting the J800 as one record is also accepted, so nothing changes either.
    EXPECT_FALSE(Corrige(Junta(porRegistro)).AlgumaMudanca());

    auto errado = certo;
    // Counts that fit neither reading, plus a missing 9900 for J800. The corrector adds that line
    // and fixes J990 and 9999 to the per-record counts (7 and 60), which is why the output equals
    // `porRegistro` and not the fixture.
    Troca(errado, "|J990|9|", "|J990|3|");
    Troca(errado, "|9999|62|", "|9999|1|");
    Remove(errado, "|9900|J800|1|");
    const ResultadoCorrecao r = Corrige(Junta(errado));
    EXPECT_EQ(r.acrescentadas, (std::vector<std::string>{"J800"}));
    EXPECT_EQ(r.corrigidas.size(), 2u);
    EXPECT_EQ(LeArquivo(r.saida), Junta(porRegistro));
}

} // namespace
} // namespace tabulon

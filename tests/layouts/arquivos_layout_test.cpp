// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "layouts/arquivos_layout.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tabulon {
namespace {

// Folder of the sample layout files; like every folder passed to the loaders below, it ends in a
// slash.
const std::string kDados = std::string(TABULON_DADOS_TESTE) + "/layouts/";

// One field as the five field tables hold it, each member taken from the SPED_CMP_ table with its
// letter; the defaulted == compares all five at once.
struct Campo {
    std::string n, c, d, t, b;
    bool operator==(const Campo&) const = default;
};

// Gathers position f of record r from the five parallel field tables; every expectation below uses
// positions counted from 1.
Campo CampoEm(const TabelasLayout& t, int r, int f) {
    return {t.SPED_CMP_N[r][f], t.SPED_CMP_C[r][f], t.SPED_CMP_D[r][f], t.SPED_CMP_T[r][f],
            t.SPED_CMP_B[r][f]};
}

// Lets gtest print both sides of a failed comparison as readable text.
std::ostream& operator<<(std::ostream& os, const Campo& c) {
    return os << "{" << c.n << ";" << c.c << ";" << c.d << ";" << c.t << ";" << c.b << "}";
}

// A position nothing was written to: all five parts empty, unlike a gap entry.
const Campo kVazio{};
// What a skipped field position holds, per the expectations: its number, "[N/A]" for code and
// description, type C and "-".
const Campo kLacuna(const char* n) {
    return {n, "[N/A]", "[N/A]", "C", "-"};
}

TEST(CargaLayout, ArquivosDeExemplo) {
    auto t = std::make_unique<TabelasLayout>();
    // Filling a position the sample files never reach checks that loading clears the whole table
    // first, not only the positions it writes.
    t->SPED_REG_C[158] = "9999"; // a previous layout's content is emptied first
    const auto resultado = CarregaLayoutDaChave(*t, kDados, "teste");
    // The sample set must load without a single warning.
    EXPECT_TRUE(resultado.avisos.empty());

    // Records, with the Windows-1252 accents, dash and curly quotes read as UTF-8.
    EXPECT_EQ(t->SPED_REG_C[1], "0000");
    EXPECT_EQ(t->SPED_REG_D[1], "ABERTURA DO ARQUIVO DIGITAL E IDENTIFICAÇÃO DA ENTIDADE");
    EXPECT_EQ(t->SPED_REG_D[2], "NOTA FISCAL – AÇÚCAR “CRISTAL”");
    // Record 4 is the last one; position 5 stays empty, which is where the counting loop in
    // CasosDeBorda stops.
    EXPECT_EQ(t->SPED_REG_C[4], "9999");
    EXPECT_EQ(t->SPED_REG_C[5], "");
    EXPECT_EQ(t->SPED_REG_C[158], "");

    // Each entry is a record position, a field position and the field expected there.
    const std::vector<std::tuple<int, int, Campo>> esperados = {
        // The header line is skipped; the first double quote of a description is dropped.
        {1, 1, {"01", "REG", "Texto fixo contendo 0000\" e \"1\"", "C", "004"}},
        {1, 2, {"02", "COD_VER", "Código da versão do leiaute", "N", "003"}},
        {1, 3, kLacuna("03")}, // 01, 02, 04: a gap entry at 3
        {1, 4, {"04", "DT_INI", "Data inicial das informações", "N", "008"}},
        {1, 5, kVazio},
        // C170 numbered " 1" and "2": stored as written.
        {3, 1, {" 1", "REG", "Texto fixo contendo C170", "C", "004"}},
        {3, 2, {"2", "NUM_ITEM", "Número do item", "N", "003"}},
        // C100 comes back after C170: it starts again at field 1, gaps over its old fields.
        {2, 1, kLacuna("01")},
        {2, 2, kLacuna("02")},
        {2, 3, {"03", "VL_DOC", "Valor total do documento", "N", "-"}},
        {4, 1, {"01", "REG", "Texto fixo contendo 9999", "C", "004"}},
        {4, 2, kVazio}, // after the blank line nothing is read
    };
    // The position is streamed on failure so a report tells which entry differs.
    for (const auto& [r, f, campo] : esperados) {
        EXPECT_EQ(CampoEm(*t, r, f), campo) << "[" << r << "][" << f << "]";
    }
}

// One edge case: the records text and the fields text given to the loader, how many records must
// result and which fields to check.
struct CasoCarga {
    const char* nome;
    std::string registros;
    std::string campos;
    int registrosEsperados;
    std::vector<std::tuple<int, int, Campo>> camposEsperados;
};

TEST(CargaLayout, CasosDeBorda) {
    const std::vector<CasoCarga> casos = {
        {"terceira linha em branco", "A;a\r\nB;b\r\n  \r\nC;c\r\n", "", 2, {}},
        {"fins de linha CR e LF",
         "A;a\rB;b\nC;c",
         "A;01;X;x;C;-\rA;02;Y;y;C;-",
         3,
         {{1, 2, {"02", "Y", "y", "C", "-"}}}},
        {"01 e 01 viram posições 1 e 2",
         "A;a\r\n",
         "A;01;X;x;C;-\r\nA;01;Y;y;C;-\r\n",
         1,
         {{1, 1, {"01", "X", "x", "C", "-"}}, {1, 2, {"01", "Y", "y", "C", "-"}}}},
        {"número que não é inteiro",
         "A;a\r\n",
         "A;um;X;x;C;-\r\nA;xx;Y;y;C;-\r\n",
         1,
         {{1, 1, {"um", "X", "x", "C", "-"}}, {1, 2, {"xx", "Y", "y", "C", "-"}}}},
        {"código com outra caixa não é do registro",
         "A;a\r\n",
         "a;01;X;x;C;-\r\n",
         1,
         {{1, 1, kVazio}}},
        {"descrição entre aspas guarda a última",
         "A;a\r\n",
         "A;01;X;\"texto\";C;-\r\n",
         1,
         {{1, 1, {"01", "X", "texto\"", "C", "-"}}}},
        {"partes a mais são ignoradas",
         "A;a;extra\r\n",
         "A;01;X;x;C;-;extra\r\n",
         1,
         {{1, 1, {"01", "X", "x", "C", "-"}}}},
        {"sem arquivo de registros, nenhum campo", "", "A;01;X;x;C;-\r\n", 0, {{1, 1, kVazio}}},
    };
    // Each case gets fresh tables, so nothing loaded by an earlier case can satisfy a later one.
    for (const auto& caso : casos) {
        auto t = std::make_unique<TabelasLayout>();
        CarregaLayoutDeTextos(*t, caso.registros, caso.campos, "r.csv", "c.csv");
        int n = 0;
        // Records are counted as the run of nonempty codes from position 1, capped at
        // MAX_REGISTROS; for the blank third line, A and B give 2 because C after the blank line
        // is never stored.
        while (n < MAX_REGISTROS && !t->SPED_REG_C[n + 1].empty()) {
            ++n;
        }
        EXPECT_EQ(n, caso.registrosEsperados) << caso.nome;
        for (const auto& [r, f, campo] : caso.camposEsperados) {
            EXPECT_EQ(CampoEm(*t, r, f), campo) << caso.nome << " [" << r << "][" << f << "]";
        }
    }
}

TEST(CargaLayout, LinhasMalFormadasParamComArquivoELinha) {
    auto t = std::make_unique<TabelasLayout>();
    // The third records line has no ";", so loading must throw; FAIL marks the test broken if it
    // returns normally.
    try {
        CarregaLayoutDeTextos(*t, "A;a\r\nB;b\r\nsem separador\r\nD;d\r\n", "", "x_registros.csv",
                              "x_campos.csv");
        FAIL();
    } catch (const ErroLayout& e) {
        EXPECT_EQ(std::string(e.what()), "Erro no arquivo de layout \"x_registros.csv\", linha 3: "
                                         "falta o \";\" entre o código e a descrição do registro.");
    }
    // Records read before the bad line are kept and nothing after it: B stays at 2 and position 3
    // is empty.
    EXPECT_EQ(t->SPED_REG_C[2], "B"); // what came before the line stays
    EXPECT_EQ(t->SPED_REG_C[3], "");

    try {
        CarregaLayoutDeTextos(*t, "A;a\r\n",
                              "cabecalho;curto\r\nA;01;X;x;C;-\r\nA;02;Y;y;C\r\nA;03;Z;z;C;-\r\n",
                              "x_registros.csv", "x_campos.csv");
        FAIL();
    } catch (const ErroLayout& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Erro no arquivo de layout \"x_campos.csv\", linha 3: a linha do campo tem "
                  "menos de seis partes separadas por \";\".");
    }
    EXPECT_EQ(t->SPED_CMP_C[1][1], "X");
    EXPECT_EQ(t->SPED_CMP_C[1][2], "");
}

TEST(CargaLayout, AlemDosLimitesNadaEGuardadoEOUsuarioEAvisado) {
    std::string registros;
    // 302 records, two past the 300 the warning names; 92 fields for R1, two past the 90 the other
    // warning names.
    for (int i = 1; i <= 302; ++i) {
        registros += "R" + std::to_string(i) + ";d\r\n";
    }
    std::string campos;
    for (int f = 1; f <= 92; ++f) {
        campos += "R1;" + std::to_string(f) + ";F" + std::to_string(f) + ";d;C;-\r\n";
    }
    // R2 names field 95, beyond the table: gap entries fill its positions up to 90 and the field
    // itself is not stored.
    campos += "R2;95;LONGE;d;C;-\r\n";
    auto t = std::make_unique<TabelasLayout>();
    const auto resultado =
        CarregaLayoutDeTextos(*t, registros, campos, "g_registros.csv", "g_campos.csv");
    EXPECT_EQ(t->SPED_REG_C[300], "R300");
    EXPECT_EQ(t->SPED_CMP_C[1][90], "F90");
    EXPECT_EQ(t->SPED_CMP_C[2][90], "[N/A]"); // gaps up to the table's end, the field itself out
    // Overflow does not throw: each overflowing file adds one warning, the records file first and
    // then the fields file.
    ASSERT_EQ(resultado.avisos.size(), 2u);
    EXPECT_NE(resultado.avisos[0].find("\"g_registros.csv\" tem mais de 300 registros"),
              std::string::npos);
    EXPECT_NE(resultado.avisos[1].find("\"g_campos.csv\" tem registro com mais de 90 campos"),
              std::string::npos);
}

TEST(CargaLayout, ProgressoPorLinha) {
    auto t = std::make_unique<TabelasLayout>();
    std::vector<std::pair<int, int>> passos;
    // The callback receives the lines read so far and the file, 1 for records and 2 for fields; it
    // fires once at 0 and after every line, so two record lines give three steps and three field
    // lines give four, including the Z line whose code has no record.
    CarregaLayoutDeTextos(*t, "A;a\r\nB;b\r\n", "A;01;X;x;C;-\r\nZ;01;Y;y;C;-\r\nA;02;W;w;C;-", "r",
                          "c", [&](int p, int m) { passos.emplace_back(p, m); });
    EXPECT_EQ(passos, (std::vector<std::pair<int, int>>{
                          {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST(CatalogoLocal, ListaOsArquivosDeCampos) {
    // The local keys come from the fields files in the sample folder, and the catalogue is read as
    // its lines.
    EXPECT_TRUE(ExisteArquivoLayout(kDados));
    EXPECT_EQ(ListaLayoutsLocais(kDados), (ListaTextos{"sped_contribuicoes", "teste"}));
    const auto lista = LeListaLayouts(kDados);
    ASSERT_TRUE(lista);
    EXPECT_EQ(*lista, (ListaTextos{"sped_teste;|;1;1;1", "sped_contribuicoes;|;1;1;0"}));
    EXPECT_TRUE(EhListaLayouts(*lista));
    // A catalogue is rejected when empty or when its lines do not look like layout entries, as
    // with an HTML page.
    EXPECT_FALSE(EhListaLayouts({"<html>", "sped_fiscal"}));
    EXPECT_FALSE(EhListaLayouts({}));

    // With an empty folder there is no layout file, no key and no catalogue; LeListaLayouts
    // returns a value that tests false.
    const auto vazio = std::filesystem::temp_directory_path() / "tabulon_sem_layouts";
    std::filesystem::create_directories(vazio);
    EXPECT_FALSE(ExisteArquivoLayout(vazio.string() + "/"));
    EXPECT_TRUE(ListaLayoutsLocais(vazio.string() + "/").empty());
    EXPECT_FALSE(LeListaLayouts(vazio.string() + "/"));
}

TEST(CatalogoLocal, OrdemSemDiferencaDeCaixa) {
    const auto pasta = std::filesystem::temp_directory_path() / "tabulon_ordem_layouts";
    // Cleared first so files left by an earlier run cannot add keys.
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    // Only names with the layout prefix that end in _campos.csv count, so the records-only c, the
    // file without the prefix and the .txt are left out; keys sort without regard to case: A, b,
    // Zeta.
    for (const char* nome : {"orvane_layout_-_b_campos.csv", "orvane_layout_-_A_campos.csv",
                             "orvane_layout_-_c_registros.csv", "orvane_layout_-_Zeta_campos.csv",
                             "outro_campos.csv", "orvane_layout_-_x_campos.txt"}) {
        GravaArquivoAtomico((pasta / nome).string(), "x");
    }
    EXPECT_EQ(ListaLayoutsLocais(pasta.string() + "/"), (ListaTextos{"A", "b", "Zeta"}));
    std::filesystem::remove_all(pasta);
}

// A user named João has his data folder under C:\Users\João: on Windows the folder must be made
// and listed by its real name, not by the system code page's reading of its UTF-8 bytes.
TEST(CatalogoLocal, PastaComAcentos) {
    const std::string raiz =
        TextoDoCaminho(std::filesystem::temp_directory_path()) + "/tabulon_João_acentos";
    const std::string dados = raiz + "/Configurações/dados/";
    // The folder and file are made through the library's own helpers, and std::filesystem reaches
    // the path only through CaminhoFs; the accented names must survive both ways for "ação" to be
    // listed and the folder to be found.
    CriaPasta(dados);
    GravaArquivoAtomico(dados + "orvane_layout_-_ação_campos.csv", "x");
    EXPECT_EQ(ListaLayoutsLocais(dados), ListaTextos{"ação"});
    EXPECT_TRUE(std::filesystem::is_directory(CaminhoFs(dados)));
    std::filesystem::remove_all(CaminhoFs(raiz));
}

TEST(CatalogoLocal, DownloadsPrimeiroDepoisAPastaDoPrograma) {
    namespace fs = std::filesystem;
    const auto raiz = fs::temp_directory_path() / "tabulon_duas_pastas";
    fs::remove_all(raiz);
    fs::create_directories(raiz / "programa");
    const std::string programa = (raiz / "programa").string() + "/";
    // The data folder is made only later, so at first every lookup falls back to the program
    // folder.
    const std::string dados = (raiz / "dados").string() + "/"; // not there yet
    GravaArquivoAtomico(programa + "orvane_layout_-_b_campos.csv", "0000;1;REG;antigo;C;4\r\n");
    GravaArquivoAtomico(programa + "orvane_layout_-_b_registros.csv", "0000;Abertura\r\n");
    GravaArquivoAtomico(programa + "layouts_disponiveis.txt", "sped_programa;|;1;1;1\r\n");
    // The first folder is searched first and the second after it; Gravacao gives the folder new
    // files are written to.
    const PastasLayout pastas(dados, programa);
    EXPECT_EQ(ListaLayoutsLocais(pastas), ListaTextos{"b"});
    EXPECT_EQ(LeListaLayouts(pastas), ListaTextos{"sped_programa;|;1;1;1"});

    // Downloads: a newer fields file of "b", a new layout "a", a new list.
    fs::create_directories(raiz / "dados");
    GravaArquivoAtomico(dados + "orvane_layout_-_b_campos.csv", "0000;1;REG;novo;C;4\r\n");
    GravaArquivoAtomico(dados + "orvane_layout_-_a_campos.csv", "x");
    GravaArquivoAtomico(dados + "layouts_disponiveis.txt", "sped_dados;|;1;1;1\r\n");
    // A key found in both folders is listed once, and keys from both folders are sorted together.
    EXPECT_EQ(ListaLayoutsLocais(pastas), (ListaTextos{"a", "b"})); // each key once
    // Once the data folder has a catalogue it is used whole; the program folder's lines are not
    // merged in.
    EXPECT_EQ(LeListaLayouts(pastas), ListaTextos{"sped_dados;|;1;1;1"});
    EXPECT_EQ(pastas.Gravacao(), dados);
    // With a single folder, writing goes to that folder.
    EXPECT_EQ(PastasLayout(programa).Gravacao(), programa);
    // Each file of a layout is looked up on its own: the downloaded fields, the shipped records.
    auto t = std::make_unique<TabelasLayout>();
    // b has fields in both folders but records only in the program folder; each file comes from
    // the first folder that holds it, so the records are the shipped ones and the fields the
    // downloaded ones.
    CarregaLayoutDaChave(*t, pastas, "b");
    EXPECT_EQ(t->SPED_REG_D[1], "Abertura");
    EXPECT_EQ(t->SPED_CMP_D[1][1], "novo");
    fs::remove_all(raiz);
}

TEST(CatalogoLocal, ConfiguracoesPelaChave) {
    // Out of alphabetical order, blanks around a key, a key repeated: the first line wins.
    const ListaTextos lista = {"sped_fiscal;|;1;1;1", "csv_simples;,;0;0;0",
                               " sped_contribuicoes ;|;1;1;0", "csv_simples;;;2;0;0"};
    struct Caso {
        std::string chave;
        const std::string* linha;
    };
    // LinhaDoLayout returns a pointer into lista, so the expectations are addresses: csv_simples
    // must find index 1, not the repeat at 3, blanks around a key are ignored, and the prefix
    // "sped" or an empty key finds nothing.
    for (const Caso& c :
         {Caso{"csv_simples", &lista[1]}, Caso{"sped_fiscal", &lista[0]},
          Caso{"sped_contribuicoes", &lista[2]}, Caso{"sped", nullptr}, Caso{"", nullptr}}) {
        EXPECT_EQ(LinhaDoLayout(lista, c.chave), c.linha) << c.chave;
    }
    // Only the blanks at the ends are trimmed; the inner space stays.
    EXPECT_EQ(ChaveDaLinha(" a b ;|"), "a b");
}

// The layout a SPED file opens with when none is chosen: the SPED Fiscal layout for each type
// with built-in tables, wherever it stands in the catalogue; none for the others.
TEST(CatalogoLocal, LayoutDoTipoSped) {
    const ListaTextos comSped = {"csv_simples", "sped_contribuicoes", "sped_fiscal"};
    const ListaTextos semSped = {"csv_simples", "sped_contribuicoes"};
    struct Caso {
        TipoSped tipo;
        // -1 means no layout is chosen.
        int posicao; // in comSped
    };
    for (const Caso& c : {Caso{TipoSped::Fiscal, 2}, Caso{TipoSped::Contribuicoes, 2},
                          Caso{TipoSped::Ecd, 2}, Caso{TipoSped::Outro, -1},
                          Caso{TipoSped::Desconhecido, -1}, Caso{TipoSped::NaoSped, -1}}) {
        SCOPED_TRACE(static_cast<int>(c.tipo));
        // comSped has sped_fiscal at position 2, and Fiscal, Contribuicoes and Ecd all map to it;
        // semSped lacks it, so every type gives -1.
        EXPECT_EQ(LayoutDoTipoSped(comSped, c.tipo), c.posicao);
        EXPECT_EQ(LayoutDoTipoSped(semSped, c.tipo), -1);
    }
    // The key matches without regard to case, so "SPED_Fiscal" at index 0 is found.
    EXPECT_EQ(LayoutDoTipoSped({"SPED_Fiscal"}, TipoSped::Ecd), 0);
}

} // namespace
} // namespace tabulon

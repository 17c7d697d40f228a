// SPDX-License-Identifier: GPL-3.0-or-later
// The one export loop: the parent fields joined in every format, the requests it refuses before
// writing anything, a plain table in every format, the data file's permission bits on every file
// written, and two exports into one folder at once.
#include "export/apoio_exportacao.h"
#include "export/csv.h"
#include "export/escritor.h"
#if TABULON_SQLITE
#include "export/le_banco.h"
#endif
#include "export/le_planilha.h"
#include "verificacao/correcao.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using teste::LinhaSped;
using teste::SpedCarregado;

// Every test reads its SPED structure from this fixture, so field indexes such as campos[3], [7]
// and [9] below refer to the C100 records as this file lays them out.
const std::string kCompleto = std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_completo_v018.txt";

// Test fixture built on PastaDeExportacao, which supplies pasta, prefixo, quando and Arquivos();
// each test writes into that folder.
class Exportador : public teste::PastaDeExportacao {
protected:
    // Runs the real entry point with the folder prefix and a default observer; the concurrency
    // test calls tabulon::Exporta itself to pass its own observer.
    ResultadoExportacao Exporta(const std::vector<AbaParaExportar>& abas,
                                const OpcoesExportacao& opcoes) {
        ObservadorExportacao observador;
        return tabulon::Exporta(abas, prefixo, opcoes, observador);
    }
};

// The NUM_DOC of the C100 above each line of `codigo`, by line number, as the file has them.
std::map<std::string, std::string> DocumentoDeCadaLinha(const std::string& codigo) {
    std::map<std::string, std::string> documentos;
    // Holds the NUM_DOC of the last C100 seen, so each matching record is paired with the nearest
    // C100 above it; a record before any C100 gets an empty string.
    std::string numDoc;
    for (const LinhaSped& l : teste::LinhasSped(kCompleto)) {
        if (l.campos[0] == "C100") {
            numDoc = l.campos[7];
        } else if (l.campos[0] == codigo) {
            // The key is the record's position in the fixture as text, so it can be compared
            // directly with the first column of an exported row read back as text.
            documentos[std::to_string(l.numero)] = numDoc;
        }
    }
    return documentos;
}

// The first C170 of the fixture and its C100, as the file has them.
struct ItemEsperado {
    std::size_t linha = 0;
    std::vector<std::string> item;
    std::vector<std::string> documento;
};
// Walks the fixture in order, remembering the fields of the latest C100, and returns at the first
// C170 with that C100's fields; with no C170 it returns linha 0, which callers reject with
// ASSERT_GT.
ItemEsperado PrimeiroItem() {
    ItemEsperado e;
    std::vector<std::string> documento;
    for (const LinhaSped& l : teste::LinhasSped(kCompleto)) {
        if (l.campos[0] == "C100") {
            documento = l.campos;
        } else if (l.campos[0] == "C170") {
            return {l.numero, l.campos, documento};
        }
    }
    return e;
}

TEST_F(Exportador, CamposDoPaiLogoAposONumeroEmCadaFormato) {
    const SpedCarregado sped(kCompleto);
    const ItemEsperado esperado = PrimeiroItem();
    ASSERT_GT(esperado.linha, 0u);
    // The exported first column is the record's position in the fixture, so the expected row
    // starts with this number.
    const std::string linha = std::to_string(esperado.linha);
    const std::string& numDoc = esperado.documento[7];
    const std::string& dtDoc = esperado.documento[9]; // DDMMAAAA
    const std::string& codPart = esperado.documento[3];
    // Reorders the DDMMAAAA field into year-month-day with dashes, which is how the standard CSV
    // is expected to write the parent's DT_DOC.
    const std::string iso =
        dtDoc.substr(4, 4) + "-" + dtDoc.substr(2, 2) + "-" + dtDoc.substr(0, 2);
    // Every row's own document, whatever the row before had: the C190 lines of the fixture
    // belong to several documents.
    const std::map<std::string, std::string> documentos = DocumentoDeCadaLinha("C190");
    std::set<std::string> distintos;
    for (const auto& [linhaC190, documento] : documentos) {
        distintos.insert(documento);
    }
    // At least three distinct parents among the C190 rows, so a writer that carried the previous
    // row's parent forward would give a wrong NUM_DOC somewhere.
    ASSERT_GE(distintos.size(), 3u);
    // Looks a row up by its first column and checks its parent NUM_DOC column; the ASSERT inside
    // the lambda returns only from the lambda, not from the test.
    const auto confere = [&](const std::string& numero, const std::string& documento) {
        const auto e = documentos.find(numero);
        ASSERT_NE(e, documentos.end()) << numero;
        EXPECT_EQ(documento, e->second) << numero;
    };

    for (const FormatoExportacao formato :
         {FormatoExportacao::Csv, FormatoExportacao::CsvPadrao, FormatoExportacao::Xlsx}) {
        SCOPED_TRACE(static_cast<int>(formato));
        // Each format writes into an emptied folder, so files from the previous format cannot
        // satisfy this format's checks.
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        OpcoesExportacao opcoes = sped.Opcoes(formato);
        // The request names C100 and three of its fields; they appear right after the first
        // column, in the order requested.
        opcoes.comPai = {LeCamposDoPai("C100:NUM_DOC,DT_DOC,COD_PART")};
        const auto r = Exporta(sped.Abas({"C100", "C170", "C190"}), opcoes);
        // One file per tab; the indexes below rely on r.arquivos following the order of the tabs
        // given: C100, C170, C190.
        ASSERT_EQ(r.arquivos.size(), 3u);
        const std::string c100 = prefixo + r.arquivos[0];
        const std::string c170 = prefixo + r.arquivos[1];
        const std::string c190 = prefixo + r.arquivos[2];
        if (formato == FormatoExportacao::Xlsx) {
            const auto livro = teste::LePastaDeTrabalho(c170);
            ASSERT_EQ(livro.size(), 1u);
            const auto& folha = livro[0];
            // In the workbook, column 0 is the line column, columns 1 to 3 are the parent fields
            // and the record's own REG starts at column 4.
            EXPECT_EQ(folha.Texto(0, 0), "#Reg.");
            EXPECT_EQ(folha.Texto(0, 1), "C100_NUM_DOC");
            EXPECT_EQ(folha.Texto(0, 3), "C100_COD_PART");
            EXPECT_EQ(folha.Texto(0, 4), "REG");
            EXPECT_EQ(folha.Texto(1, 0), linha);
            EXPECT_EQ(folha.Texto(1, 1), numDoc);
            ASSERT_NE(folha.Celula(1, 2), nullptr);
            // The DT_DOC cell carries the date number format instead of plain text, so parent
            // fields keep the type of their own column.
            EXPECT_EQ(folha.Celula(1, 2)->formato, "dd/mm/yyyy"); // typed as its field
            EXPECT_EQ(folha.Texto(1, 3), codPart);
            EXPECT_EQ(folha.Texto(1, 4), "C170");
            const auto livro190 = teste::LePastaDeTrabalho(c190);
            const auto& folha190 = livro190.at(0);
            // A header row plus one row per C190 record of the fixture.
            ASSERT_EQ(static_cast<std::size_t>(folha190.Linhas()), documentos.size() + 1);
            for (int i = 1; i < folha190.Linhas(); ++i) {
                confere(folha190.Texto(i, 0), folha190.Texto(i, 1));
            }
            // The parent record itself gets no parent columns.
            EXPECT_EQ(teste::LePastaDeTrabalho(c100)[0].Texto(0, 1), "REG");
            // The workbook has been checked; the CSV parsing below does not apply to it.
            continue;
        }
        const ListaTextos linhas = DivideLinhas(LeArquivo(c170));
        ASSERT_GE(linhas.size(), 2u);
        if (formato == FormatoExportacao::Csv) {
            // The semicolon CSV starts with a title row and then the header, so its first data row
            // is index 2; own fields are labelled "[n] NAME" and dates stay as the file writes
            // them.
            EXPECT_EQ(linhas[0], "Registro: C170");
            EXPECT_TRUE(
                linhas[1].starts_with("#Reg.;C100_NUM_DOC;C100_DT_DOC;C100_COD_PART;[1] REG;"))
                << linhas[1];
            EXPECT_TRUE(linhas[2].starts_with(linha + ";" + numDoc + ";" + dtDoc + ";" + codPart +
                                              ";C170;" + esperado.item[1] + ";"))
                << linhas[2];
            EXPECT_TRUE(DivideLinhas(LeArquivo(c100))[1].starts_with("#Reg.;[1] REG;"));
            const ListaTextos linhas190 = DivideLinhas(LeArquivo(c190));
            // Title, header and one row per C190 record.
            ASSERT_EQ(linhas190.size(), documentos.size() + 2);
            for (std::size_t i = 2; i < linhas190.size(); ++i) {
                // Only the first two fields are used: the row's position in the fixture and the
                // parent NUM_DOC.
                const ListaTextos campos = Explode(linhas190[i], ";");
                confere(campos[0], campos[1]);
            }
        } else {
            // The standard CSV has no title row: the header comes first, with "linha" and plain
            // field names, and dates are converted to year-month-day.
            EXPECT_TRUE(linhas[0].starts_with("linha,C100_NUM_DOC,C100_DT_DOC,C100_COD_PART,REG,"
                                              "NUM_ITEM,"))
                << linhas[0];
            EXPECT_TRUE(linhas[1].starts_with(linha + "," + numDoc + "," + iso + "," + codPart +
                                              ",C170," + esperado.item[1] + ","))
                << linhas[1];
            EXPECT_TRUE(DivideLinhas(LeArquivo(c100))[0].starts_with("linha,REG,IND_OPER,"));
            const ListaTextos linhas190 = DivideLinhas(LeArquivo(c190));
            // Header plus one row per C190 record.
            ASSERT_EQ(linhas190.size(), documentos.size() + 1);
            for (std::size_t i = 1; i < linhas190.size(); ++i) {
                const ListaTextos campos = Explode(linhas190[i], ",");
                confere(campos[0], campos[1]);
            }
        }
    }
}

// A document edited in the window is still the parent of its items, and they carry its fields
// as they are now.
TEST_F(Exportador, CamposDoPaiEditadoNaJanela) {
    const SpedCarregado sped(kCompleto);
    const ItemEsperado esperado = PrimeiroItem();
    ASSERT_GT(esperado.linha, 0u);
    // Finds the C100 tab by its legend; if several match, the last one found is kept.
    int abaC100 = -1;
    for (int i = 0; i < sped.abas->Quantidade(); ++i) {
        if (sped.abas->Aba(i).legenda.starts_with("C100")) {
            abaC100 = i;
        }
    }
    ASSERT_GE(abaC100, 0);
    StringGrid& c100 = sped.abas->Grade(abaC100);
    // Grid column 8 holds campos[7], one past the field index; the assertion pins this mapping
    // before the cell is changed.
    ASSERT_EQ(c100.Cells(8, 1), esperado.documento[7]); // NUM_DOC of the first document
    c100.SetCells(8, 1, "777");
    // After the edit, row 1 no longer counts as a line of the file, yet the export must still
    // treat it as the parent of its items.
    ASSERT_FALSE(c100.EhLinhaArquivo(1));

    OpcoesExportacao opcoes = sped.Opcoes(FormatoExportacao::CsvPadrao);
    opcoes.comPai = {LeCamposDoPai("C100:NUM_DOC,COD_PART")};
    const auto r = Exporta(sped.Abas({"C170"}), opcoes);
    ASSERT_EQ(r.arquivos.size(), 1u);
    const ListaTextos linhas = DivideLinhas(LeArquivo(prefixo + r.arquivos[0]));
    ASSERT_GE(linhas.size(), 2u);
    // The first C170 row carries "777", the edited value, followed by the unchanged COD_PART of
    // the same document.
    EXPECT_TRUE(linhas[1].starts_with(std::to_string(esperado.linha) + ",777," +
                                      esperado.documento[3] + ","))
        << linhas[1];
}

TEST_F(Exportador, PedidosImpossiveisNadaEGravado) {
    const SpedCarregado sped(kCompleto);
    // The same file loaded without SpedCarregado, so its tabs carry no parent-child links.
    const auto semHierarquia = Carrega(LeArquivo(kCompleto));
    struct Caso {
        std::string pedido;
        std::vector<std::string> registros;
        bool comHierarquia;
        std::string motivo;
    };
    // One case each for an unknown field name, a column number past the record's fields, a record
    // absent from the file, exported records that never fall under C100, and tabs without
    // hierarchy.
    const std::vector<Caso> casos = {
        {"C100:NAO_EXISTE", {"C170"}, true, "O registro C100 não tem o campo \"NAO_EXISTE\"."},
        {"C100:600", {"C170"}, true, "O registro C100 não tem a coluna 600."},
        {"C800:NUM_CFE", {"C170"}, true, "O registro \"C800\" não está no arquivo."},
        {"C100:NUM_DOC",
         {"0150"},
         true,
         "Nenhum dos registros exportados fica abaixo do registro C100."},
        {"C100:NUM_DOC",
         {"C170"},
         false,
         "Os campos do registro pai precisam da hierarquia dos registros, que só os arquivos SPED "
         "têm."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido);
        // SQLite when the build has it, otherwise the standard CSV; in both, the refusal must come
        // before anything is written.
        OpcoesExportacao opcoes = sped.Opcoes(SqliteDisponivel() ? FormatoExportacao::Sqlite
                                                                 : FormatoExportacao::CsvPadrao);
        opcoes.comPai = {LeCamposDoPai(c.pedido)};
        std::vector<AbaParaExportar> abas = sped.Abas(c.registros);
        if (!c.comHierarquia) {
            // Drops the parent links and swaps the tabs for the C170 tab of the hierarchy-free
            // load.
            opcoes.parentesco = {};
            abas.clear();
            // The loop stops at the first tab that is not visible, so the C170 tab must come
            // before any hidden one.
            for (int i = 0; i < semHierarquia->Quantidade() && semHierarquia->Aba(i).visivel; ++i) {
                if (CodigoParaExportacao(semHierarquia->Aba(i).legenda) == "C170") {
                    abas.push_back({&semHierarquia->Grade(i), semHierarquia->Aba(i).legenda, i});
                }
            }
            ASSERT_EQ(abas.size(), 1u);
        }
        // Reaching FAIL means the export did not throw; the exception must carry the expected
        // message and an empty file list.
        try {
            Exporta(abas, opcoes);
            FAIL();
        } catch (const ErroExportacao& e) {
            EXPECT_EQ(e.motivo, c.motivo);
            EXPECT_TRUE(e.arquivos.empty());
        }
    }
    // Texts with no colon, no fields, no record name, or only blank fields are each rejected with
    // ErroArquivo.
    for (const char* texto : {"C100", "C100:", ":NUM_DOC", "C100: , "}) {
        EXPECT_THROW(LeCamposDoPai(texto), ErroArquivo) << texto;
    }
    // Spaces around the record and the fields are trimmed, and a field can be named by number or
    // by name.
    EXPECT_EQ(LeCamposDoPai(" C170 : 2,QTD ").campos, (std::vector<std::string>{"2", "QTD"}));
    // The standard CSV holds one table: several records in one file are refused.
    OpcoesExportacao unico = sped.Opcoes(FormatoExportacao::CsvPadrao);
    // A single file is asked for while two records are exported in a format that holds one table,
    // so the request is refused and the folder stays empty.
    unico.unicoArquivo = true;
    EXPECT_THROW(Exporta(sped.Abas({"C100", "C170"}), unico), ErroExportacao);
    EXPECT_TRUE(Arquivos().empty());
}

TEST_F(Exportador, TabelaSimplesEmCadaFormato) {
    // A view's table (not a record tab) through the same entry point.
    const StringGrid tabela =
        GradeDeTabela({"Imposto", "Valor"}, {{"ICMS", "1.234,56"}, {"IPI, \"ST\"", "0,00"}});
    // The " [2]" suffix of the legend is left out of the title, the sheet name and the table name
    // below.
    const std::vector<AbaParaExportar> abas = {{&tabela, "Apuração [2]"}};
    OpcoesExportacao opcoes;
    opcoes.quando = quando;
    opcoes.formato = FormatoExportacao::Csv;
    // Semicolon CSV: CRLF line ends, a title row and a "#Reg." header; only the field holding a
    // comma and quotes is quoted, with its quotes doubled, and "1.234,56" is written as is.
    EXPECT_EQ(LeArquivo(prefixo + Exporta(abas, opcoes).arquivos[0]),
              "Registro: Apura\xE7\xE3o\r\n#Reg.;Imposto;Valor\r\n1;ICMS;1.234,56\r\n"
              "2;\"IPI, \"\"ST\"\"\";0,00\r\n");
    opcoes.formato = FormatoExportacao::CsvPadrao;
    // Standard CSV: LF line ends, comma separator and columns named campo_1 and campo_2, so the
    // decimal-comma values have to be quoted.
    EXPECT_EQ(LeArquivo(prefixo + Exporta(abas, opcoes).arquivos[0]),
              "linha,campo_1,campo_2\n1,ICMS,\"1.234,56\"\n2,\"IPI, \"\"ST\"\"\",\"0,00\"\n");
    opcoes.formato = FormatoExportacao::Xlsx;
    const auto livro = teste::LePastaDeTrabalho(prefixo + Exporta(abas, opcoes).arquivos[0]);
    EXPECT_EQ(livro.at(0).nome, "Apuração");
    // Row 2, column 1 is the first field of the second data row, read back unescaped.
    EXPECT_EQ(livro.at(0).Texto(2, 1), "IPI, \"ST\"");
    opcoes.formato = FormatoExportacao::Sqlite;
#if TABULON_SQLITE
    // The table takes the legend without its suffix, and these values come back as the text the
    // grid holds.
    const teste::BancoLido banco(Exporta(abas, opcoes).caminhoUnico);
    EXPECT_EQ(banco.Consulta("SELECT linha, campo_1, campo_2 FROM \"Apuração\""),
              (std::vector<std::vector<std::string>>{{"1", "ICMS", "1.234,56"},
                                                     {"2", "IPI, \"ST\"", "0,00"}}));
#else
    // A build without SQLite refuses the database with its message and writes nothing.
    const std::size_t antes = Arquivos().size();
    // Without SQLite the export must throw with kSqliteIndisponivel and leave the number of files
    // unchanged.
    try {
        Exporta(abas, opcoes);
        ADD_FAILURE() << "banco gravado sem SQLite";
    } catch (const ErroExportacao& e) {
        EXPECT_EQ(e.motivo, kSqliteIndisponivel);
    }
    EXPECT_EQ(Arquivos().size(), antes);
#endif
}

#ifndef _WIN32
TEST_F(Exportador, TodoArquivoGravadoTemAsPermissoesDoArquivoDeDados) {
    const std::string dados = prefixo + "dados.txt";
    // Two modes, one with group read and one without, so a writer that ignores the requested bits
    // fails at least one of them.
    for (const auto modo :
         {fs::perms::owner_read | fs::perms::owner_write,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        // The fixture is copied each round and its mode set afterwards, so the data file has
        // exactly the mode being tested.
        GravaArquivoAtomico(dados, LeArquivo(kCompleto));
        fs::permissions(dados, modo);
        const SpedCarregado sped(dados);
        for (const FormatoExportacao formato :
             {FormatoExportacao::Csv, FormatoExportacao::CsvPadrao, FormatoExportacao::Xlsx,
              FormatoExportacao::Sqlite}) {
            OpcoesExportacao opcoes = sped.Opcoes(formato);
            // The data file's bits are read and handed to the export, which must apply them to
            // every file it writes.
            opcoes.permissoes = PermissoesDe(dados);
            const auto r = Exporta(sped.Abas({"C100"}), opcoes);
            EXPECT_EQ(fs::status(prefixo + r.arquivos[0]).permissions(), modo) << r.arquivos[0];
            // The file is removed so the next format starts with only the data file in the folder.
            fs::remove(prefixo + r.arquivos[0]);
        }
        // The repair's copy too.
        ObservadorCorrecao observador;
        // The corrected copy written at r.saida must get the data file's bits too.
        const ResultadoCorrecao r = CorrigeTotaisSped(dados, observador);
        EXPECT_EQ(fs::status(r.saida).permissions(), modo);
        fs::remove(r.saida);
    }
}
#endif

// Creates the export's own first-choice name while the export runs, as another program would.
class OutroTomaONome : public ObservadorExportacao {
public:
    // The path of the name the export would choose first.
    explicit OutroTomaONome(std::string caminho) : caminho_(std::move(caminho)) {}
    // On the first progress report it writes the file at that path, and it always returns true so
    // the export carries on.
    bool Progresso(std::size_t, std::size_t) override {
        if (!feito_) {
            GravaArquivoAtomico(caminho_, "do outro");
            feito_ = true;
        }
        return true;
    }

private:
    std::string caminho_;
    // Makes the file be written only once, on the first report.
    bool feito_ = false;
};

TEST_F(Exportador, DuasExportacoesNaMesmaPastaNuncaTomamOMesmoNome) {
    const SpedCarregado sped(kCompleto);
    const std::vector<AbaParaExportar> abas = sped.Abas({"C170"});
    // The name this export chooses for this quando when it is free; the test writes it out
    // literally.
    const std::string nome = "orvane_export_registros_20240131_1405.csv";
    OpcoesExportacao opcoes = sped.Opcoes(FormatoExportacao::Csv);
    opcoes.unicoArquivo = true;
    opcoes.quando = quando;
    // The name is free when the export starts and taken before it ends.
    OutroTomaONome outro(prefixo + nome);
    // The name is free when the export starts and taken while it runs, so the export must end
    // under "_2" and leave the other file's content alone.
    const auto r = tabulon::Exporta(abas, prefixo, opcoes, outro);
    EXPECT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registros_20240131_1405_2.csv"});
    EXPECT_EQ(LeArquivo(prefixo + nome), "do outro");

    // Exports running at once, all wanting the same name.
    const std::string conteudo = LeArquivo(r.caminhoUnico);
    constexpr int kVezes = 6;
    std::vector<std::string> nomes(kVezes);
    std::atomic<int> falhas{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kVezes; ++i) {
        // Each thread writes only its own slot of nomes, so the vector needs no lock; failures are
        // counted in the atomic.
        threads.emplace_back([&, i] {
            try {
                ObservadorExportacao observador;
                nomes[static_cast<std::size_t>(i)] =
                    tabulon::Exporta(abas, prefixo, opcoes, observador).arquivos.at(0);
            } catch (...) {
                ++falhas;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(falhas.load(), 0);
    std::sort(nomes.begin(), nomes.end());
    // After sorting, unique returning end means no two exports got the same name.
    EXPECT_EQ(std::unique(nomes.begin(), nomes.end()), nomes.end());
    for (const std::string& n : nomes) {
        EXPECT_EQ(LeArquivo(prefixo + n), conteudo) << n;
    }
    // The six concurrent files plus the file written by OutroTomaONome and the earlier "_2"
    // export.
    EXPECT_EQ(Arquivos().size(), static_cast<std::size_t>(kVezes) + 2);
}

// How the standard CSV and the database take a field: the number reading computes the double
// from the digits, so it is checked against the library's own reading of the same text.
TEST(ValorDeDados, NumerosDatasETextoComoOArquivoTem) {
    // The two number columns differ only in the third value, which is what tells "5,0" apart under
    // each of them.
    const ColunaPlanilha valor{"VL", TipoColuna::Numero, 2};
    const ColunaPlanilha quantidade{"QTD", TipoColuna::Numero, 0};
    const ColunaPlanilha data{"DT", TipoColuna::Data, 0};
    const ColunaPlanilha texto{"COD", TipoColuna::Texto, 0};
    using T = ValorDeDados::Tipo;
    struct Caso {
        std::string campo;
        const ColunaPlanilha* coluna;
        T tipo;
        std::string texto; // Texto: the value; numbers: the field as written
    };
    // Empty is null; decimal-comma numbers are reals; up to 15 digits with no comma is an integer;
    // 16 digits, leading zeros, minus zero, an exponent, a missing digit on either side of the
    // comma or a dot stay text; a valid date becomes year-month-day text and an invalid one stays
    // as written.
    const Caso casos[] = {
        {"", &valor, T::Nulo, ""},
        {"1234,56", &valor, T::Real, "1234,56"},
        {"-0,01", &valor, T::Real, "-0,01"},
        {"0,000000000000000000000001", &valor, T::Real, "0,000000000000000000000001"},
        {"123456789012345", &quantidade, T::Inteiro, "123456789012345"},
        {"-7", &quantidade, T::Inteiro, "-7"},
        {"5,0", &quantidade, T::Real, "5,0"},
        {"1234567890123456", &quantidade, T::Texto, "1234567890123456"}, // 16 digits
        {"0012", &valor, T::Texto, "0012"},                              // a code's zeros
        {"-0,00", &valor, T::Texto, "-0,00"},
        {"1,5e3", &valor, T::Texto, "1,5e3"},
        {",5", &valor, T::Texto, ",5"},
        {"5,", &valor, T::Texto, "5,"},
        {"12.5", &valor, T::Texto, "12.5"},
        {"31122024", &data, T::Texto, "2024-12-31"},
        {"29022023", &data, T::Texto, "29022023"}, // no such day
        {"0012", &texto, T::Texto, "0012"},
        {"Jos\xE9", &texto, T::Texto, "Jos\xC3\xA9"}, // Windows-1252 -> UTF-8
    };
    // The same buffer serves every call, and v.texto is copied into a string right away, before
    // the next call reuses it.
    std::string buffer;
    for (const Caso& c : casos) {
        const ValorDeDados v = ValorDoCampo(c.campo, *c.coluna, false, buffer);
        EXPECT_EQ(v.tipo, c.tipo) << c.campo;
        EXPECT_EQ(std::string(v.texto), c.texto) << c.campo;
        // The real is compared exactly with from_chars on the same text with a dot, and an integer
        // must agree with it as well.
        if (v.tipo == T::Real || v.tipo == T::Inteiro) {
            std::string ponto = c.campo;
            std::replace(ponto.begin(), ponto.end(), ',', '.');
            double esperado = 0;
            std::from_chars(ponto.data(), ponto.data() + ponto.size(), esperado);
            EXPECT_EQ(v.real, esperado) << c.campo;
            if (v.tipo == T::Inteiro) {
                EXPECT_EQ(static_cast<double>(v.inteiro), esperado) << c.campo;
            }
        }
    }
    // Values of every size and number of decimals: the same double as the library reads.
    std::mt19937_64 gerador(24);
    for (int i = 0; i < 20000; ++i) {
        // 1 to 15 digits with a nonzero first digit, since a leading zero would make the field
        // text.
        const int digitos = 1 + static_cast<int>(gerador() % 15);
        std::string numero = std::to_string(1 + gerador() % 9);
        for (int d = 1; d < digitos; ++d) {
            numero += static_cast<char>('0' + gerador() % 10);
        }
        // 0 to 15 decimals; with more decimals than digits it pads, for example "123" with 5
        // decimals gives "0,00123", while with 1 decimal it gives "12,3".
        const auto decimais = static_cast<std::size_t>(gerador() % 16);
        std::string campo = numero;
        if (decimais > 0) {
            campo = decimais >= numero.size()
                        ? "0," + std::string(decimais - numero.size(), '0') + numero
                        : numero.substr(0, numero.size() - decimais) + "," +
                              numero.substr(numero.size() - decimais);
        }
        double lido = 0;
        // Every generated field must be accepted and produce the same double as the library's
        // reading.
        ASSERT_TRUE(LeNumeroCampo(campo, lido)) << campo;
        std::string ponto = campo;
        std::replace(ponto.begin(), ponto.end(), ',', '.');
        double esperado = 0;
        std::from_chars(ponto.data(), ponto.data() + ponto.size(), esperado);
        ASSERT_EQ(lido, esperado) << campo;
    }
}

} // namespace
} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// Export into a SQLite database: one table per record, named after its code, with `arquivo`
// (the load it came from), `linha`, `linha_pai`, the parent fields asked for and the record's
// fields named and typed by the layout (TEXT, REAL, INTEGER; dates as ISO text; an empty field
// is NULL); an index on `linha_pai` and one on `linha`; a table `arquivo` telling each loaded
// file (name, type, version, period, CNPJ, size and checksum, so that a file is never loaded
// twice); a view per child record joining its parent's fields. One transaction, prepared
// statements with every value bound, the database written under a temporary name and renamed at
// the end. Adding to an existing database copies it into the temporary file first, so that the
// database stays as it was until the new one is complete.
#include "export/escritor.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "base/texto.h"
#include "layouts/arquivo_sped.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <set>

namespace tabulon {

namespace {

// Pages a step of the copy of an existing database; instructions between questions to the user.
constexpr int kPaginasPorPasso = 4096;
// SQLite calls AoProgredir once per this many virtual-machine instructions while the handler is
// installed in ConcluiArquivo; a nonzero answer ends the statement with SQLITE_INTERRUPT, which
// Falha turns into ErroInterrompida.
constexpr int kInstrucoesPorPergunta = 200000;
// Identifica computes the checksum in slices of 16 << 20 = 16,777,216 bytes and asks Continua()
// after each one; a 40 MiB file takes three slices of 16, 16 and 8 MiB.
constexpr std::size_t kBytesPorPergunta = std::size_t{16} << 20;

// An SQL identifier: in double quotes, inner ones doubled, so that any name is taken as a name.
std::string Identificador(std::string_view nome) {
    // Example: the name a"b becomes "a""b", which SQLite reads as one identifier with one quote in
    // it.
    std::string sql = "\"";
    for (const char c : nome) {
        sql += c;
        if (c == '"') {
            sql += '"';
        }
    }
    return sql + "\"";
}

// Only number columns differ: those with no decimals are INTEGER, those with decimals are REAL,
// and every other column type is TEXT.
std::string TipoSql(const ColunaPlanilha& coluna) {
    if (coluna.tipo == TipoColuna::Numero) {
        return coluna.decimais == 0 ? "INTEGER" : "REAL";
    }
    return "TEXT";
}

// The table of a record code: the code as the window shows it, control characters as "_"; a
// name SQLite keeps for itself, or our own table's, gets "registro_" in front.
std::string NomeDaTabela(std::string_view codigo) {
    std::string nome = ParaExibicao(codigo);
    for (char& c : nome) {
        if (static_cast<unsigned char>(c) < 32) {
            c = '_';
        }
    }
    // The lower-case copy is used only for the comparisons, because SQLite does not tell names
    // apart by ASCII case; the table keeps the case the window shows. Example: "Arquivo" becomes
    // "registro_Arquivo".
    const std::string minusculo = MinusculasAscii(nome);
    // An empty code gets the fixed name "registro".
    if (nome.empty()) {
        return "registro";
    }
    if (minusculo == "arquivo" || minusculo.starts_with("sqlite_")) {
        return "registro_" + nome;
    }
    return nome;
}

// A field that LeDataCampo reads becomes zero-padded year-month-day text; any other text is
// returned unchanged, so a malformed date is still stored.
std::string DataIso(std::string_view campo) {
    DataCampo data;
    if (!LeDataCampo(campo, data)) {
        return std::string(campo);
    }
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", data.ano, data.mes, data.dia);
    return iso;
}

// What the `arquivo` table says of the data file.
struct IdentidadeArquivo {
    std::string nome;
    std::string tipo;
    std::string versao;
    // Both hold DataIso's result: ISO text, or the field as it was when it was not a date.
    std::string dtIni;
    std::string dtFin;
    std::string cnpj;
    std::string empresa;
    bool comBytes = false; // size and checksum known
    std::int64_t tamanho = 0;
    std::uint32_t crc = 0;
};

// Comando's constructor and Passo call Banco::Falha, so their bodies come after Banco.
class Banco;

// A prepared statement.
class Comando {
public:
    // Prepares `sql` on `banco`; when preparation fails, Banco::Falha throws and no Comando is
    // made.
    Comando(Banco& banco, const std::string& sql);
    ~Comando() { sqlite3_finalize(stmt_); }
    // Copying is deleted because the destructor finalizes stmt_, and two copies would finalize the
    // same statement twice.
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;
    // Gives the raw statement to the sqlite3_bind_* calls that the writer makes directly.
    sqlite3_stmt* operator*() const { return stmt_; }
    // Runs it; true while it gives rows.
    bool Passo();
    // sqlite3_reset lets the statement run again but keeps its bound values; Insere relies on this
    // for the file id and the parent fields.
    void Reinicia() { sqlite3_reset(stmt_); }
    // Takes the length from sqlite3_column_bytes, after column_text, so bytes past a NUL are kept.
    // A NULL column gives an empty string.
    std::string Texto(int coluna) const {
        const auto* t = sqlite3_column_text(stmt_, coluna);
        return t == nullptr
                   ? std::string()
                   : std::string(reinterpret_cast<const char*>(t),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt_, coluna)));
    }

private:
    // The Banco must outlive every Comando made on it, because Passo reports failures through it.
    Banco& banco_;
    sqlite3_stmt* stmt_ = nullptr;
};

// An open database; every failure throws ErroArquivo naming `nome` (the file the user knows).
class Banco {
public:
    // `caminho` is the file SQLite opens (possibly a temporary one), and `nome` is used only in
    // messages. Read-only mode is for the existing database that is being added to.
    Banco(const std::string& caminho, const std::string& nome, bool soLeitura) : nome_(nome) {
        const int modo =
            soLeitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const int r = sqlite3_open_v2(caminho.c_str(), &db_, modo | SQLITE_OPEN_NOMUTEX, nullptr);
        if (r != SQLITE_OK) {
            Falha(r);
        }
        // With extended codes on, Falha receives values such as SQLITE_IOERR_WRITE and masks them
        // down to the primary code.
        sqlite3_extended_result_codes(db_, 1);
    }
    // After Fecha, db_ is null and this close does nothing.
    ~Banco() { sqlite3_close_v2(db_); }
    Banco(const Banco&) = delete;
    Banco& operator=(const Banco&) = delete;

    sqlite3* operator*() const { return db_; }

    // Runs the SQL without reading any rows; any failure throws through Falha.
    void Executa(const std::string& sql) {
        const int r = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (r != SQLITE_OK) {
            Falha(r);
        }
    }

    // Matches names case-insensitively, as SQLite resolves them. SQLITE_STATIC is safe here
    // because both strings outlive `c`, which is finalized when this function returns.
    bool Existe(std::string_view tipo, const std::string& nome) {
        Comando c(*this,
                  "SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE");
        sqlite3_bind_text(*c, 1, tipo.data(), static_cast<int>(tipo.size()), SQLITE_STATIC);
        sqlite3_bind_text(*c, 2, nome.data(), static_cast<int>(nome.size()), SQLITE_STATIC);
        return c.Passo();
    }

    // The columns of a table, as it declares them.
    std::vector<std::string> Colunas(const std::string& tabela) {
        std::vector<std::string> colunas;
        Comando c(*this, "SELECT name FROM pragma_table_info(?1)");
        sqlite3_bind_text(*c, 1, tabela.data(), static_cast<int>(tabela.size()), SQLITE_STATIC);
        while (c.Passo()) {
            colunas.push_back(c.Texto(0));
        }
        return colunas;
    }

    // Closes explicitly so that a failed close is reported before ConcluiArquivo renames the file.
    // db_ is nulled so the destructor closes nothing.
    void Fecha() {
        const int r = sqlite3_close_v2(db_);
        db_ = nullptr;
        if (r != SQLITE_OK) {
            Falha(r);
        }
    }

    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE (10 | 3 << 8 = 778)
    // masks to 10, SQLITE_IOERR.
    [[noreturn]] void Falha(int codigo) {
        const int base = codigo & 0xFF;
        std::string motivo;
        // An interrupt is not a file error: it is thrown as ErroInterrompida so that Protegido
        // reports it as the user's stop.
        if (base == SQLITE_INTERRUPT) {
            throw ErroInterrompida();
        }
        if (base == SQLITE_FULL) {
            motivo = "não há espaço livre no disco";
        } else if (base == SQLITE_NOTADB) {
            motivo = "não é um banco SQLite";
        } else if (base == SQLITE_CORRUPT) {
            motivo = "o banco está danificado";
        } else if (base == SQLITE_BUSY || base == SQLITE_LOCKED) {
            motivo = "o banco está em uso por outro programa";
        } else if (base == SQLITE_CANTOPEN || base == SQLITE_PERM || base == SQLITE_READONLY) {
            motivo = "não foi possível abrir o banco";
        } else if (base == SQLITE_IOERR) {
            motivo = "erro de leitura ou gravação no disco";
        } else {
            // When there is no handle (open failed, or after Fecha), only the generic text for the
            // code is available.
            const char* texto = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(codigo);
            motivo = std::string("erro do SQLite: ") + (texto != nullptr ? texto : "");
        }
        // The message names nome_, the path the user chose, and not the temporary file SQLite is
        // writing.
        throw ErroArquivo("Não foi possível gravar o banco \"" + nome_ + "\": " + motivo + ".");
    }

    // The user's stop, seen by a callback inside SQLite.
    struct ErroInterrompida {};

private:
    sqlite3* db_ = nullptr;
    std::string nome_;
};

// The byte count includes the terminator of c_str().
Comando::Comando(Banco& banco, const std::string& sql) : banco_(banco) {
    const int r =
        sqlite3_prepare_v2(*banco, sql.c_str(), static_cast<int>(sql.size() + 1), &stmt_, nullptr);
    if (r != SQLITE_OK) {
        banco.Falha(r);
    }
}

// SQLITE_ROW gives true and SQLITE_DONE gives false. Any other code first resets the statement so
// it is not left mid-run, then throws.
bool Comando::Passo() {
    const int r = sqlite3_step(stmt_);
    if (r == SQLITE_ROW) {
        return true;
    }
    if (r != SQLITE_DONE) {
        sqlite3_reset(stmt_);
        banco_.Falha(r);
    }
    return false;
}

// SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so they must stay
// unchanged until the statement has stepped.
void Texto(sqlite3_stmt* stmt, int indice, std::string_view texto) {
    sqlite3_bind_text64(stmt, indice, texto.data(), texto.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Asks the user now and then while SQLite works on a long statement.
int AoProgredir(void* contexto) {
    return static_cast<ContadorProgresso*>(contexto)->Continua() ? 0 : 1;
}

// Calls must come in order: AbreArquivo opens banco_; AbreRegistro prepares insere_ and registro_,
// which EscreveLinha uses; FechaRegistro drops the statement; ConcluiArquivo indexes, commits and
// renames.
class Sqlite : public EscritorExportacao {
public:
    explicit Sqlite(const OpcoesExportacao& opcoes) : opcoes_(opcoes) {}

    std::string_view Extensao() const override { return ".sqlite"; }
    bool SempreUmArquivo() const override { return true; }

    void AbreArquivo(const std::string& caminho,
                     const std::vector<const RegistroParaEscrita*>& registros,
                     ContadorProgresso& progresso) override {
        // This is set before Identifica, because the checksum loop asks it whether to go on.
        progresso_ = &progresso;
        nome_ = caminho;
        // Identifica runs before Abre so that ConfereAnterior can compare the file's size and
        // checksum with loads already in the database.
        Identifica(registros);
        Protegido([&] { Abre(caminho); });
    }

    void AbreRegistro(const RegistroParaEscrita& r) override {
        Protegido([&] { PreparaTabela(r); });
    }

    void EscreveLinha(const LinhaParaEscrita& e) override {
        Protegido([&] { Insere(e); });
    }

    // The next record prepares its own INSERT for its own table.
    void FechaRegistro() override { insere_.reset(); }

    std::string ConcluiArquivo() override {
        Protegido([&] {
            // The handler is installed only for the index and view work, which can run long on
            // large tables.
            sqlite3_progress_handler(**banco_, kInstrucoesPorPergunta, AoProgredir, progresso_);
            for (const std::string& tabela : tabelas_) {
                // The (linha_pai, arquivo) index finds a parent's children, and the (arquivo,
                // linha) index serves the view's join on the parent's rows. IF NOT EXISTS covers
                // tables from an earlier load and names that appear twice in tabelas_.
                banco_->Executa("CREATE INDEX IF NOT EXISTS " +
                                Identificador(tabela + "_linha_pai") + " ON " +
                                Identificador(tabela) + " (linha_pai, arquivo)");
                banco_->Executa("CREATE INDEX IF NOT EXISTS " + Identificador(tabela + "_linha") +
                                " ON " + Identificador(tabela) + " (arquivo, linha)");
            }
            CriaVisoes();
            // Indexes and views are in the same transaction as the rows, so all of them are
            // committed together.
            banco_->Executa("COMMIT");
            sqlite3_progress_handler(**banco_, 0, nullptr, nullptr);
            // Closing inside Protegido reports a failed close before the file takes its name.
            banco_->Fecha();
        });
        // The database is closed before the rename; in Substitui mode the rename replaces the
        // database that was added to.
        banco_.reset();
        gravador_->Conclui();
        const std::string destino = gravador_->Destino();
        gravador_.reset();
        return destino;
    }

private:
    template <class F>
    void Protegido(F&& f) {
        try {
            f();
        } catch (const Banco::ErroInterrompida&) {
            // Every interrupt from SQLite leaves as the same ErroExportacao as a stop seen by this
            // writer's own loops.
            throw ErroExportacao(kExportacaoInterrompida, {}, true);
        }
    }

    void Identifica(const std::vector<const RegistroParaEscrita*>& registros) {
        IdentidadeArquivo& id = identidade_;
        // The name comes from the options first, and from the tab's source only when the options
        // give none.
        id.nome = NomeDe(opcoes_.arquivoDados);
        // The file's bytes, from any record's tab.
        for (const RegistroParaEscrita* r : registros) {
            if (const ArquivoDados* fonte = r->grade->Fonte()) {
                std::string_view bytes = fonte->Bytes();
                id.comBytes = true;
                id.tamanho = static_cast<std::int64_t>(bytes.size());
                // crc32_z with a null buffer returns the starting value, and each slice continues
                // from the previous result.
                uLong crc = crc32_z(0L, Z_NULL, 0);
                while (!bytes.empty()) {
                    const std::size_t n = std::min(bytes.size(), kBytesPorPergunta);
                    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), n);
                    bytes.remove_prefix(n);
                    if (!progresso_->Continua()) {
                        throw ErroExportacao(kExportacaoInterrompida, {}, true);
                    }
                }
                id.crc = static_cast<std::uint32_t>(crc);
                if (id.nome.empty()) {
                    id.nome = NomeDe(fonte->Nome());
                }
                // Only the first record whose tab has a source is used.
                break;
            }
        }
        // The opening record, from the load or from the records exported.
        const StringGrid* abertura = nullptr;
        const ParentescoExportacao& parentesco = opcoes_.parentesco;
        // When several tabs are "0000", the loop keeps the last one. The exported records are
        // searched only when no tab matched.
        if (parentesco.abas != nullptr) {
            for (std::size_t i = 0; i < parentesco.abas->ListBox1.size(); ++i) {
                if (parentesco.abas->ListBox1[i] == "0000") {
                    abertura = &parentesco.abas->Grade(static_cast<int>(i));
                }
            }
        }
        for (const RegistroParaEscrita* r : registros) {
            if (abertura == nullptr && r->codigo == "0000") {
                abertura = r->grade;
            }
        }
        std::vector<std::string_view> campos;
        // With no opening record, or no first row, only the name and the byte data are known; the
        // missing fields are bound as NULL in Abre.
        if (abertura == nullptr || !abertura->CamposArquivo(1, campos)) {
            return;
        }
        const std::string_view linha = abertura->LinhaArquivo(1);
        // ASCII or valid UTF-8 text is kept as it is, and anything else is converted from CP1252.
        const bool utf8 = EhAscii(linha) || EhUtf8Valido(linha);
        id.tipo = std::string(NomeDoTipoSped(IdentificaSped(linha).tipo));
        // The layout columns are looked up by field position from 1; with no layout (null colunas)
        // the loop does not run.
        for (std::size_t c = 0; opcoes_.colunas != nullptr && c < campos.size(); ++c) {
            const auto coluna = opcoes_.colunas->Coluna("0000", static_cast<int>(c + 1));
            if (!coluna) {
                continue;
            }
            const std::string texto = utf8 ? std::string(campos[c]) : Cp1252ParaUtf8(campos[c]);
            if (coluna->nome == "COD_VER") {
                id.versao = texto;
            } else if (coluna->nome == "DT_INI") {
                id.dtIni = DataIso(texto);
            } else if (coluna->nome == "DT_FIN") {
                id.dtFin = DataIso(texto);
            } else if (coluna->nome == "CNPJ") {
                id.cnpj = texto;
            } else if (coluna->nome == "NOME") {
                id.empresa = texto;
            }
        }
    }

    void Abre(const std::string& caminho) {
        std::uint32_t permissoes = opcoes_.permissoes;
        std::unique_ptr<Banco> anterior;
        InfoArquivo antes;
        // The database is added to only when a database option is set and the path already exists
        // (InfoDoCaminho returns 0); otherwise a new file is made under a free name.
        const bool acrescenta = !opcoes_.banco.empty() && InfoDoCaminho(caminho, antes) == 0;
        if (acrescenta) {
            anterior = std::make_unique<Banco>(caminho, caminho, true);
            ConfereAnterior(*anterior);
            // The copy is as closed as the database and the data file both.
            if (antes.permissoes != 0) {
                // Example: options 0644 and an existing file at 0600 give 0644 & 0600 = 0600. With
                // options at 0, the existing file's bits are used.
                permissoes = permissoes == 0 ? antes.permissoes : permissoes & antes.permissoes;
            }
        }
        // Substitui puts the new file in the existing one's place at Conclui, while NomeLivre
        // picks a name not yet taken.
        gravador_ = std::make_unique<GravadorAtomico>(caminho, acrescenta ? ModoDestino::Substitui
                                                                          : ModoDestino::NomeLivre);
        if (permissoes != 0) {
            gravador_->UsaPermissoes(permissoes);
        }
        // SQLite writes the temporary file, but messages name `caminho`.
        const std::string& temporario = gravador_->CedeTemporario();
        banco_ = std::make_unique<Banco>(temporario, caminho, false);
        if (anterior) {
            Copia(*anterior);
            anterior.reset();
        }
        // With no journal and no sync, a failure can spoil only the temporary file, which takes
        // the database's name only at Conclui. cache_size -16384 means 16384 KiB.
        banco_->Executa("PRAGMA journal_mode = OFF");
        banco_->Executa("PRAGMA synchronous = OFF");
        banco_->Executa("PRAGMA locking_mode = EXCLUSIVE");
        banco_->Executa("PRAGMA cache_size = -16384");
        // Everything until COMMIT in ConcluiArquivo is one transaction.
        banco_->Executa("BEGIN");
        banco_->Executa("CREATE TABLE IF NOT EXISTS arquivo (id INTEGER PRIMARY KEY, nome TEXT, "
                        "tipo TEXT, versao TEXT, dt_ini TEXT, dt_fin TEXT, cnpj TEXT, "
                        "empresa TEXT, tamanho INTEGER, crc32 INTEGER, exportado_em TEXT)");
        Comando insere(*banco_, "INSERT INTO arquivo (nome, tipo, versao, dt_ini, dt_fin, cnpj, "
                                "empresa, tamanho, crc32, exportado_em) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        const IdentidadeArquivo& id = identidade_;
        int indice = 1;
        // Placeholders 1 to 7 follow this order; an empty value is bound as NULL.
        for (const std::string* texto :
             {&id.nome, &id.tipo, &id.versao, &id.dtIni, &id.dtFin, &id.cnpj, &id.empresa}) {
            if (texto->empty()) {
                sqlite3_bind_null(*insere, indice++);
            } else {
                Texto(*insere, indice++, *texto);
            }
        }
        // When size and checksum are unknown, placeholders 8 and 9 stay unbound, and SQLite
        // inserts NULL for them.
        if (id.comBytes) {
            sqlite3_bind_int64(*insere, 8, id.tamanho);
            sqlite3_bind_int64(*insere, 9, id.crc);
        }
        char quando[80];
        // opcoes_.quando is a struct tm, whose year counts from 1900 and whose months count from
        // 0, hence the +1900 and +1.
        std::snprintf(quando, sizeof quando, "%04d-%02d-%02d %02d:%02d",
                      opcoes_.quando.tm_year + 1900, opcoes_.quando.tm_mon + 1,
                      opcoes_.quando.tm_mday, opcoes_.quando.tm_hour, opcoes_.quando.tm_min);
        Texto(*insere, 10, quando);
        insere.Passo();
        // This rowid is bound to column 1 of every row inserted in this export.
        arquivo_ = sqlite3_last_insert_rowid(**banco_);
    }

    // A database to add to: ours, and without this file yet.
    void ConfereAnterior(Banco& anterior) {
        // A table named "arquivo" is accepted only if it has the columns this writer relies on.
        if (!anterior.Existe("table", "arquivo")) {
            // A database of other tables is taken as it is; one without any (or not a database
            // at all: the query fails) too.
            return;
        }
        const std::vector<std::string> colunas = anterior.Colunas("arquivo");
        for (const char* necessaria : {"id", "nome", "tamanho", "crc32"}) {
            if (std::find(colunas.begin(), colunas.end(), necessaria) == colunas.end()) {
                throw ErroArquivo("O banco \"" + nome_ +
                                  "\" tem uma tabela \"arquivo\" que não é a que o Tabulon grava. "
                                  "Nada foi gravado.");
            }
        }
        // Without size and checksum, no duplicate check can be made.
        if (!identidade_.comBytes) {
            return;
        }
        // A load matches on size and CRC-32 only, so the same bytes under another name are still
        // refused.
        Comando c(anterior, "SELECT nome, exportado_em FROM arquivo "
                            "WHERE tamanho = ?1 AND crc32 = ?2");
        sqlite3_bind_int64(*c, 1, identidade_.tamanho);
        sqlite3_bind_int64(*c, 2, identidade_.crc);
        if (c.Passo()) {
            throw ErroArquivo("O arquivo \"" + identidade_.nome + "\" já está no banco \"" + nome_ +
                              "\" (exportado em " + c.Texto(1) + " como \"" + c.Texto(0) +
                              "\"). Nada foi gravado.");
        }
    }

    void Copia(Banco& anterior) {
        // The backup API copies the old database's pages into the new connection's main schema.
        sqlite3_backup* copia = sqlite3_backup_init(**banco_, "main", *anterior, "main");
        if (copia == nullptr) {
            banco_->Falha(sqlite3_errcode(**banco_));
        }
        int r = SQLITE_OK;
        while (r == SQLITE_OK) {
            // Example: 10000 pages are copied as 4096, 4096 and 1808 pages; the last step returns
            // SQLITE_DONE, and the user is asked after each SQLITE_OK.
            r = sqlite3_backup_step(copia, kPaginasPorPasso);
            if (r == SQLITE_OK && !progresso_->Continua()) {
                // The backup is finished before throwing so that its object is released.
                sqlite3_backup_finish(copia);
                throw ErroExportacao(kExportacaoInterrompida, {}, true);
            }
        }
        sqlite3_backup_finish(copia);
        if (r != SQLITE_DONE) {
            anterior.Falha(r);
        }
    }

    void PreparaTabela(const RegistroParaEscrita& r) {
        registro_ = &r;
        const std::string tabela = NomeDaTabela(r.codigo);
        // tabelas_ drives the indexes and pais_ drives the views in ConcluiArquivo.
        tabelas_.push_back(tabela);
        if (!r.codigoPai.empty()) {
            pais_.emplace_back(tabela, r.codigoPai);
        }
        // The columns: ours, the parent fields, the record's.
        const std::vector<std::string> nomes = NomesDeDados(r, {"arquivo", "linha", "linha_pai"});
        std::vector<std::pair<std::string, std::string>> colunas; // name, type
        for (std::size_t c = 0; c < nomes.size(); ++c) {
            // Example: with 2 parent columns, positions 0–2 are INTEGER, 3–4 take the parent
            // columns' types, and position 5 onward takes r.colunas[c - 5].
            const std::size_t pais = r.colunasPai.size();
            colunas.emplace_back(nomes[c], c < 3          ? std::string("INTEGER")
                                           : c < 3 + pais ? TipoSql(r.colunasPai[c - 3])
                                                          : TipoSql(r.colunas[c - 3 - pais]));
        }
        if (banco_->Existe("table", tabela)) {
            // Another file's rows are there: the columns it lacks are added.
            std::set<std::string> existentes;
            for (const std::string& nome : banco_->Colunas(tabela)) {
                existentes.insert(MinusculasAscii(nome));
            }
            // Without `arquivo` and `linha`, the table is not this writer's own, and the export
            // stops before adding anything to it.
            if (existentes.count("arquivo") == 0 || existentes.count("linha") == 0) {
                throw ErroArquivo("O banco \"" + nome_ + "\" já tem uma tabela \"" + tabela +
                                  "\" que não veio do Tabulon. Nada foi gravado.");
            }
            for (const auto& [nome, tipo] : colunas) {
                // Names are compared in lower case because SQLite treats them that way. Columns
                // the table has but this record lacks get NULL in the new rows.
                if (existentes.count(MinusculasAscii(nome)) == 0) {
                    banco_->Executa("ALTER TABLE " + Identificador(tabela) + " ADD COLUMN " +
                                    Identificador(nome) + " " + tipo);
                }
            }
        } else {
            std::string sql = "CREATE TABLE " + Identificador(tabela) + " (";
            for (std::size_t c = 0; c < colunas.size(); ++c) {
                sql += (c == 0 ? "" : ", ") + Identificador(colunas[c].first) + " " +
                       colunas[c].second;
            }
            banco_->Executa(sql + ")");
        }
        // Naming the columns makes the placeholders follow `colunas`, whatever order an older
        // table declares them in.
        std::string sql = "INSERT INTO " + Identificador(tabela) + " (";
        std::string valores;
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            sql += (c == 0 ? "" : ", ") + Identificador(colunas[c].first);
            valores += (c == 0 ? "?" : ", ?");
        }
        insere_ = std::make_unique<Comando>(*banco_, sql + ") VALUES (" + valores + ")");
        // Each placeholder gets its own buffer, at index placeholder - 1, so a converted value
        // stays alive until the row steps.
        buffers_.resize(colunas.size());
        // Resetting repetidos_ makes the first row of this table bind its parent's values.
        repetidos_.Reinicia();
        // The file id is bound once per table; Reinicia keeps it for every row.
        sqlite3_bind_int64(**insere_, 1, arquivo_);
    }

    void Insere(const LinhaParaEscrita& e) {
        sqlite3_stmt* stmt = **insere_;
        const LinhaExportada& l = *e.linha;
        // The line in the file is used when it is known; otherwise the displayed number is parsed,
        // and failing that the column is NULL.
        if (l.numeroArquivo > 0) {
            sqlite3_bind_int64(stmt, 2, l.numeroArquivo);
        } else {
            long long numero = 0;
            if (LeInteiro(l.numero, numero)) {
                sqlite3_bind_int64(stmt, 2, numero);
            } else {
                sqlite3_bind_null(stmt, 2);
            }
        }
        // A row without a parent (0 or less) gets NULL.
        if (e.linhaPai > 0) {
            sqlite3_bind_int64(stmt, 3, e.linhaPai);
        } else {
            sqlite3_bind_null(stmt, 3);
        }
        const RegistroParaEscrita& r = *registro_;
        int indice = 4;
        // A statement keeps its values between rows: the parent's are bound once per parent.
        if (!r.colunasPai.empty() && !repetidos_.Repetidos(e)) {
            for (std::size_t c = 0; c < r.colunasPai.size(); ++c) {
                Valor(stmt, indice + static_cast<int>(c), (*e.camposPai)[c], r.colunasPai[c],
                      e.utf8Pai);
            }
        }
        // The index moves past the parent columns even when they were not rebound. Example: with 2
        // parent columns, the record's fields start at placeholder 6.
        indice += static_cast<int>(r.colunasPai.size());
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 0; c < r.colunas.size(); ++c, ++indice) {
            // A row with fewer fields than the layout passes empty text for the missing ones;
            // fields past the layout are not stored.
            Valor(stmt, indice, c < campos.size() ? campos[c] : std::string_view(), r.colunas[c],
                  l.utf8);
        }
        insere_->Passo();
        // The reset keeps the bindings for the next row, which rebinds only what changes.
        insere_->Reinicia();
    }

    void Valor(sqlite3_stmt* stmt, int indice, std::string_view campo, const ColunaPlanilha& coluna,
               bool utf8) {
        // ValorDoCampo may return text held in this placeholder's buffer; Texto binds it without a
        // copy, so the buffer stays untouched until Passo.
        const ValorDeDados valor =
            ValorDoCampo(campo, coluna, utf8, buffers_[static_cast<std::size_t>(indice - 1)]);
        switch (valor.tipo) {
        case ValorDeDados::Tipo::Nulo:
            sqlite3_bind_null(stmt, indice);
            break;
        case ValorDeDados::Tipo::Inteiro:
            sqlite3_bind_int64(stmt, indice, valor.inteiro);
            break;
        case ValorDeDados::Tipo::Real:
            sqlite3_bind_double(stmt, indice, valor.real);
            break;
        case ValorDeDados::Tipo::Texto:
            Texto(stmt, indice, valor.texto);
            break;
        }
    }

    // A view per record whose parent record has a table: the record's columns and its parent's.
    void CriaVisoes() {
        std::set<std::string> feitas;
        for (const auto& [tabela, codigoPai] : pais_) {
            const std::string pai = NomeDaTabela(codigoPai);
            const std::string visao = tabela + "_com_pai";
            // Lower-case names in `feitas` stop one view from being made twice. No view is made
            // when the parent has no table, or when a table or index already has the view's name.
            if (!feitas.insert(MinusculasAscii(visao)).second || !banco_->Existe("table", pai) ||
                banco_->Existe("table", visao) || banco_->Existe("index", visao)) {
                continue;
            }
            std::set<std::string> doFilho;
            for (const std::string& nome : banco_->Colunas(tabela)) {
                doFilho.insert(MinusculasAscii(nome));
            }
            std::string sql = "CREATE VIEW " + Identificador(visao) + " AS SELECT f.*";
            for (const std::string& nome : banco_->Colunas(pai)) {
                const std::string minusculo = MinusculasAscii(nome);
                const std::string apelido = pai + "_" + nome;
                // The parent's own bookkeeping columns are left out. The others are aliased as
                // parent table, "_", column (C100 and VL_DOC give C100_VL_DOC), unless the child
                // already has a column of that name.
                if (minusculo == "arquivo" || minusculo == "linha" || minusculo == "linha_pai" ||
                    doFilho.count(MinusculasAscii(apelido)) > 0) {
                    continue;
                }
                sql += ", p." + Identificador(nome) + " AS " + Identificador(apelido);
            }
            // LEFT JOIN keeps child rows that have no parent row, and the join on `arquivo` stays
            // within each load.
            sql += " FROM " + Identificador(tabela) + " AS f LEFT JOIN " + Identificador(pai) +
                   " AS p ON p.arquivo = f.arquivo AND p.linha = f.linha_pai";
            // A view from an earlier load is replaced, so that it lists the columns as they are
            // now.
            banco_->Executa("DROP VIEW IF EXISTS " + Identificador(visao));
            banco_->Executa(sql);
        }
    }

    // The options are held by reference and must outlive the writer.
    const OpcoesExportacao& opcoes_;
    ContadorProgresso* progresso_ = nullptr;
    std::string nome_; // the database's name as the user knows it
    IdentidadeArquivo identidade_;
    std::unique_ptr<GravadorAtomico> gravador_;
    std::unique_ptr<Banco> banco_;
    std::int64_t arquivo_ = 0; // this load's row in `arquivo`
    std::vector<std::string> tabelas_;
    std::vector<std::pair<std::string, std::string>> pais_; // table, parent record code
    const RegistroParaEscrita* registro_ = nullptr;
    std::unique_ptr<Comando> insere_;
    // Their addresses must not change while a row is bound; they are resized only in
    // PreparaTabela.
    std::vector<std::string> buffers_; // converted values, one per bound column
    ValoresDoPaiRepetidos repetidos_;
};

} // namespace

// Each call makes a new writer bound to `opcoes`.
std::unique_ptr<EscritorExportacao> EscritorSqlite(const OpcoesExportacao& opcoes) {
    return std::make_unique<Sqlite>(opcoes);
}

// This build has SQLite, so the database export is offered.
bool SqliteDisponivel() {
    return true;
}

} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/escritor.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "base/texto.h"
#include "layouts/leiautes_sped.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace tabulon {

namespace {

// Caps every upward walk through parent records (Descende and Percorre), so a chain of parents
// that loops still ends.
constexpr int kMaisNiveis = 16;      // deeper than any record hierarchy
// NomesDosCampos has no grid to measure, so it asks the layout about every column up to this one.
constexpr int kColunasDaGrade = 499; // data columns of a record tab

// The columns (1..) that a layout describes for `codigo`: the last one it names.
std::size_t ColunasDoLayout(const DescricaoColunas* colunas, std::string_view codigo, int maximo) {
    // Without a description no column is named, so in Planeja the grid's own widest row alone
    // decides the width.
    if (colunas == nullptr) {
        return 0;
    }
    std::size_t ultima = 0;
    // Every column is asked, without stopping at the first gap, so a layout naming columns 1, 2
    // and 5 gives 5.
    for (int c = 1; c <= maximo; ++c) {
        if (colunas->Coluna(codigo, c)) {
            ultima = static_cast<std::size_t>(c);
        }
    }
    return ultima;
}

// Data rows of a grid and the cells its widest row fills (see PercorreLinhasDeDados). Asks
// `observador` now and then, with nothing done yet, so that a window shows the export at once.
void MedeGrade(const StringGrid& grade, std::size_t& linhas, std::size_t& campos,
               ObservadorExportacao& observador) {
    linhas = 0;
    campos = 0;
    // Column 0 holds the row numbers (as GradeDeTabela fills it), so data columns are ColCount -
    // 1; the max with 0 keeps an empty grid at 0 instead of wrapping.
    const auto colunas = static_cast<std::size_t>(std::max(0, grade.ColCount() - 1));
    std::string_view primeiro;
    std::string_view dados;
    char delimitador = '\0';
    // Row 0 is the header; the walk stops at the first row whose first field is blank, which ends
    // the data rows.
    for (int row = 1; row < grade.RowCount(); ++row) {
        std::size_t n = 0;
        // A row that still has its file line is measured on the raw bytes rather than on the
        // cells.
        if (grade.DadosArquivo(row, dados, delimitador)) {
            if (!grade.CampoArquivo(1, row, primeiro) || EmBranco(primeiro)) {
                break;
            }
            // Fields are the delimiters plus one unless the line ends with one: "A;B;C" gives 2 +
            // 1 = 3, "A;B;" gives 2.
            n = static_cast<std::size_t>(std::count(dados.begin(), dados.end(), delimitador));
            if (!dados.empty() && dados.back() != delimitador) {
                ++n;
            }
        } else {
            // An edited row counts up to its last non-empty cell, found from the right, so blank
            // cells before it still count.
            if (grade.ColCount() < 2 || EmBranco(grade.Cells(1, row))) {
                break;
            }
            for (std::size_t c = colunas; c > 0; --c) {
                if (!grade.Cells(static_cast<int>(c), row).empty()) {
                    n = c;
                    break;
                }
            }
        }
        ++linhas;
        // A line with more fields than the grid has data columns widens the record only to the
        // grid's width.
        campos = std::max(campos, std::min(n, colunas));
        // Every 65536 rows (low 16 bits zero) the observer is asked; a false answer throws the
        // interruption error, ending the planning before any file is opened.
        if ((linhas & 0xFFFFu) == 0 && !observador.Progresso(0, 0)) {
            throw ErroExportacao(kExportacaoInterrompida, {}, true);
        }
    }
}

// Lets ColunaDoCampo tell a column number ("8") from a field name; an empty text or one with a
// sign is not a number.
bool SoDigitos(std::string_view texto) {
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields of one ancestor record joined to the rows of one exported record.
struct Juncao {
    // Index of the ancestor's tab in AbasRegistro, compared with the tabs met while climbing in
    // Percorre.
    int abaAncestral = -1;
    std::vector<int> colunas; // grid columns of the ancestor's fields
    // Bounds how many fields CortaAncestral cuts from the ancestor's line.
    int ultimaColuna = 0;     // the last of them
    // With two joins of 2 and 3 fields, the first starts at 0 and the second at 2 in colunasPai
    // and camposPai.
    std::size_t inicio = 0;   // where its values start among the row's parent values
};

// One exported tab: the tab itself, what the writer is given for it, and the ancestor joins that
// add fields to its rows.
struct PlanoRegistro {
    const AbaParaExportar* aba = nullptr;
    RegistroParaEscrita registro;
    std::vector<Juncao> juncoes;
};

// An output path and the indices into registros_ of the records written into it, in order.
struct PlanoArquivo {
    std::string caminho;
    std::vector<std::size_t> registros;
};

// The tab of the load that holds `codigo`; -1 when none does.
int AbaDoRegistro(const AbasRegistro& abas, std::string_view codigo) {
    // Compares names case-insensitively (ASCII), and the first matching tab wins.
    for (std::size_t i = 0; i < abas.ListBox1.size(); ++i) {
        if (IguaisSemCaixaAscii(abas.ListBox1[i], codigo)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Whether `ancestral` stands above `codigo` in the hierarchy.
bool Descende(const ConsultaHierarquia& hierarquia, std::string_view codigo,
              std::string_view ancestral) {
    // Walks up from the record's parent, so a record never counts as its own ancestor; it is false
    // when the chain ends (an unknown code or an empty parent) before reaching `ancestral`.
    std::string atual(codigo);
    for (int nivel = 0; nivel < kMaisNiveis; ++nivel) {
        int k = 0;
        std::string_view pai;
        if (!hierarquia(atual, k, pai) || pai.empty()) {
            return false;
        }
        if (IguaisSemCaixaAscii(pai, ancestral)) {
            return true;
        }
        atual = std::string(pai);
    }
    return false;
}

// The column (1..) of the field `campo` of `registro`: by its layout name or its number.
int ColunaDoCampo(const DescricaoColunas* colunas, const std::string& registro,
                  const std::string& campo, int maximo) {
    // If from_chars overflows it leaves n at 0, so a huge number is refused like column 0.
    if (SoDigitos(campo)) {
        int n = 0;
        std::from_chars(campo.data(), campo.data() + campo.size(), n);
        // The bound is the ancestor grid's data columns, passed in by PlanejaJuncoes.
        if (n < 1 || n > maximo) {
            throw ErroArquivo("O registro " + registro + " não tem a coluna " + campo + ".");
        }
        return n;
    }
    // Otherwise the name is looked up in the layout, case-insensitively, and the first column
    // bearing it is taken.
    for (int c = 1; colunas != nullptr && c <= maximo; ++c) {
        const auto coluna = colunas->Coluna(registro, c);
        if (coluna && IguaisSemCaixaAscii(coluna->nome, campo)) {
            return c;
        }
    }
    // Tells a missing layout apart from a name the layout lacks, each with its own message.
    if (colunas == nullptr) {
        throw ErroArquivo("Sem um layout, os campos do registro pai são dados pelo número da "
                          "coluna (como " +
                          registro + ":2).");
    }
    throw ErroArquivo("O registro " + registro + " não tem o campo \"" + ParaExibicao(campo) +
                      "\".");
}

// The ancestor line whose fields were cut last for a join: the rows below one parent come one
// after the other.
struct Ancestral {
    // The ancestor's position; Percorre compares it so that rows below the same line reuse the cut
    // fields.
    LinhaAba linha;
    std::vector<std::string_view> valores; // the join's fields, in its order
    std::vector<std::string_view> campos;  // the line's fields up to the last one joined
    // Owns the edited cells, so the views in `campos`, `valores` and the copies in camposPai stay
    // valid until this Ancestral is cut again.
    std::vector<std::string> celulas;      // an edited line's cells, that `campos` views
    bool utf8 = true;                      // the line is shown as UTF-8 (else Windows-1252)
};

// Cuts the fields of `juncao` from the ancestor's line, only as far as the last one asked for.
void CortaAncestral(const StringGrid& grade, int row, const Juncao& juncao, Ancestral& u) {
    // Values start empty, so a joined column past the end of a short line yields an empty field.
    u.valores.assign(juncao.colunas.size(), std::string_view());
    u.campos.clear();
    u.utf8 = true;
    std::string_view dados;
    char delimitador = '\0';
    if (grade.DadosArquivo(row, dados, delimitador)) {
        // Cuts only up to ultimaColuna: with ultimaColuna 3, "A|B|C|D|E" gives A, B, C and D and E
        // are never scanned; a shorter line stops at its end.
        while (u.campos.size() < static_cast<std::size_t>(juncao.ultimaColuna)) {
            const auto fim = dados.find(delimitador);
            u.campos.push_back(dados.substr(0, fim));
            if (fim == std::string_view::npos) {
                break;
            }
            dados.remove_prefix(fim + 1);
        }
        // The encoding is judged on the whole raw line, not just the fields cut.
        const std::string_view bytes = grade.LinhaArquivo(row);
        u.utf8 = EhAscii(bytes) || EhUtf8Valido(bytes);
    } else {
        // A line edited in the window: its cells, as they are now.
        u.celulas.clear();
        // Takes cells up to both the last joined column and the grid's width; the line counts as
        // UTF-8 only if every cell taken is valid UTF-8.
        for (int c = 1; c <= juncao.ultimaColuna && c < grade.ColCount(); ++c) {
            u.celulas.push_back(grade.Cells(c, row));
            u.utf8 = u.utf8 && EhUtf8Valido(u.celulas.back());
        }
        u.campos.assign(u.celulas.begin(), u.celulas.end());
    }
    for (std::size_t c = 0; c < juncao.colunas.size(); ++c) {
        // Column numbers are 1-based, so column 8 is field index 7.
        const auto i = static_cast<std::size_t>(juncao.colunas[c] - 1);
        if (i < u.campos.size()) {
            u.valores[c] = u.campos[i];
        }
    }
}

class Exportador {
public:
    // Planeja runs for every tab before PlanejaJuncoes, which must see all records to attach
    // joins, and PlanejaArquivos comes last to group them; a planning error escapes here before
    // any file is opened.
    Exportador(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
               const OpcoesExportacao& opcoes, EscritorExportacao& escritor,
               ObservadorExportacao& observador)
        : pasta_(pasta), opcoes_(opcoes), escritor_(escritor), observador_(observador) {
        for (const AbaParaExportar& aba : abas) {
            Planeja(aba);
        }
        PlanejaJuncoes();
        PlanejaArquivos();
    }

    // Sum of data rows over all records; Exporta refuses a total of zero.
    std::size_t Linhas() const {
        std::size_t n = 0;
        for (const PlanoRegistro& p : registros_) {
            n += p.registro.linhas;
        }
        return n;
    }

    void Executa(ContadorProgresso& progresso, ResultadoExportacao& resultado) {
        for (const PlanoArquivo& arquivo : arquivos_) {
            // Pointers into registros_ stay valid because registros_ is not changed after
            // construction.
            std::vector<const RegistroParaEscrita*> registros;
            for (const std::size_t r : arquivo.registros) {
                registros.push_back(&registros_[r].registro);
            }
            // A writer that measures first gets every row once before writing, so each row is
            // walked twice, which is why Exporta doubles the progress total.
            if (escritor_.MedeAntes()) {
                for (const std::size_t r : arquivo.registros) {
                    const RegistroParaEscrita& registro = registros_[r].registro;
                    Percorre(registros_[r], [&](const LinhaParaEscrita& linha) {
                        escritor_.MedeLinha(registro, linha);
                        progresso.Linha();
                    });
                }
            }
            escritor_.AbreArquivo(arquivo.caminho, registros, progresso);
            for (const std::size_t r : arquivo.registros) {
                escritor_.AbreRegistro(registros_[r].registro);
                Percorre(registros_[r], [&](const LinhaParaEscrita& linha) {
                    escritor_.EscreveLinha(linha);
                    progresso.Linha();
                });
                escritor_.FechaRegistro();
            }
            progresso.Pergunta();
            const std::string caminho = escritor_.ConcluiArquivo();
            // Only the name is kept; this list is the one ContadorProgresso and a later
            // ErroExportacao name as the completed files.
            resultado.arquivos.push_back(NomeDe(caminho));
            // For a single file the full path is kept as well.
            if (unico_) {
                resultado.caminhoUnico = caminho;
            }
        }
    }

private:
    void Planeja(const AbaParaExportar& aba) {
        PlanoRegistro p;
        p.aba = &aba;
        RegistroParaEscrita& r = p.registro;
        r.codigo = CodigoParaExportacao(aba.legenda);
        r.grade = aba.grade;
        // Measuring may throw the interruption error when the observer says to stop.
        MedeGrade(*aba.grade, r.linhas, r.campos, observador_);
        const int maximo = std::max(0, aba.grade->ColCount() - 1);
        // Columns are the wider of the grid's widest row and the layout's last named column: rows
        // filling 7 cells with a layout naming 9 give 9 columns.
        const std::size_t n =
            std::max(r.campos, ColunasDoLayout(opcoes_.colunas, r.codigo, maximo));
        for (std::size_t c = 1; c <= n; ++c) {
            std::optional<ColunaPlanilha> coluna;
            if (opcoes_.colunas != nullptr) {
                coluna = opcoes_.colunas->Coluna(r.codigo, static_cast<int>(c));
            }
            // A column the layout does not describe gets a default ColunaPlanilha.
            r.colunas.push_back(coluna ? std::move(*coluna) : ColunaPlanilha{});
        }
        const ParentescoExportacao& parentesco = opcoes_.parentesco;
        if (parentesco.hierarquia) {
            int nivel = 0;
            std::string_view pai;
            // Only the parent code is kept; the level is ignored.
            if (parentesco.hierarquia(r.codigo, nivel, pai)) {
                r.codigoPai = std::string(pai);
            }
        }
        // Rows get a parent line only when the load's links exist and the tab has a non-negative
        // index in the load.
        r.comLinhaPai = Ligado() && aba.aba >= 0;
        registros_.push_back(std::move(p));
    }

    bool Ligado() const {
        const ParentescoExportacao& p = opcoes_.parentesco;
        // Links need the tab list, the link table and at least one link.
        return p.abas != nullptr && p.vinculos != nullptr && !p.vinculos->Vazio();
    }

    void PlanejaJuncoes() {
        // With no ancestor fields asked, no join is planned and no hierarchy is needed.
        if (opcoes_.comPai.empty()) {
            return;
        }
        const ParentescoExportacao& parentesco = opcoes_.parentesco;
        if (!Ligado() || !parentesco.hierarquia) {
            throw ErroArquivo("Os campos do registro pai precisam da hierarquia dos registros, "
                              "que só os arquivos SPED têm.");
        }
        for (const CamposDoPai& pedido : opcoes_.comPai) {
            // The asked record must be a tab of the load; its spelling in the tab list is then
            // used for names and messages.
            const int aba = AbaDoRegistro(*parentesco.abas, pedido.registro);
            if (aba < 0) {
                throw ErroArquivo("O registro \"" + ParaExibicao(pedido.registro) +
                                  "\" não está no arquivo.");
            }
            const std::string& registro = parentesco.abas->ListBox1[static_cast<std::size_t>(aba)];
            // Field numbers are checked against the ancestor's grid, not against the exported
            // record's.
            const int maximo = std::max(0, parentesco.abas->Grade(aba).ColCount() - 1);
            Juncao juncao;
            juncao.abaAncestral = aba;
            std::vector<ColunaPlanilha> colunas;
            for (const std::string& campo : pedido.campos) {
                const int c = ColunaDoCampo(opcoes_.colunas, registro, campo, maximo);
                std::optional<ColunaPlanilha> coluna;
                if (opcoes_.colunas != nullptr) {
                    coluna = opcoes_.colunas->Coluna(registro, c);
                }
                ColunaPlanilha nova = coluna ? *coluna : ColunaPlanilha{};
                // Joined columns carry the ancestor's code: "C100_NUM_DOC", or "C100_8" when the
                // layout does not name column 8.
                nova.nome = registro + "_" + (coluna ? coluna->nome : std::to_string(c));
                juncao.colunas.push_back(c);
                // Asking for fields 8 and 2 gives ultimaColuna 8.
                juncao.ultimaColuna = std::max(juncao.ultimaColuna, c);
                colunas.push_back(std::move(nova));
            }
            bool algum = false;
            // Every record with a parent line below the ancestor gets the join; `inicio` is set
            // per record because each record's colunasPai has grown by its own earlier joins.
            for (PlanoRegistro& p : registros_) {
                if (!p.registro.comLinhaPai ||
                    !Descende(parentesco.hierarquia, p.registro.codigo, registro)) {
                    continue;
                }
                algum = true;
                juncao.inicio = p.registro.colunasPai.size();
                p.juncoes.push_back(juncao);
                p.registro.colunasPai.insert(p.registro.colunasPai.end(), colunas.begin(),
                                             colunas.end());
            }
            // A request that no exported record stands below fails the whole export.
            if (!algum) {
                throw ErroArquivo("Nenhum dos registros exportados fica abaixo do registro " +
                                  registro + ".");
            }
        }
    }

    void PlanejaArquivos() {
        const std::string extensao(escritor_.Extensao());
        // One file when the writer demands it or the options ask for it.
        unico_ = escritor_.SempreUmArquivo() || opcoes_.unicoArquivo;
        if (unico_) {
            PlanoArquivo arquivo;
            // For SQLite with a database given, that path is used as is; otherwise the name is
            // built in the folder from the export moment.
            arquivo.caminho = !opcoes_.banco.empty() && opcoes_.formato == FormatoExportacao::Sqlite
                                  ? opcoes_.banco
                                  : pasta_ + NomeExportacaoUnica(opcoes_.quando, extensao);
            for (std::size_t r = 0; r < registros_.size(); ++r) {
                arquivo.registros.push_back(r);
            }
            arquivos_.push_back(std::move(arquivo));
            return;
        }
        // Otherwise each record gets its own file, named from its code.
        for (std::size_t r = 0; r < registros_.size(); ++r) {
            arquivos_.push_back(
                {pasta_ + NomeExportacaoRegistro(registros_[r].registro.codigo, extensao), {r}});
        }
    }

    // Calls `visita` with every data row of the record, its parent and its ancestors' fields.
    template <class F>
    void Percorre(const PlanoRegistro& p, F&& visita) {
        const ParentescoExportacao& parentesco = opcoes_.parentesco;
        const RegistroParaEscrita& r = p.registro;
        // Shared by all rows of the walk: only the slots of joins whose ancestor line changed are
        // rewritten.
        std::vector<std::string_view> camposPai(r.colunasPai.size());
        // The ancestor line whose fields were cut last, per join: the rows below one parent
        // come one after the other.
        std::vector<Ancestral> ultimas(p.juncoes.size());
        LinhaParaEscrita e;
        e.camposPai = &camposPai;
        // Each walk starts from a new version, so nothing from an earlier record or pass is taken
        // as unchanged.
        e.versaoPai = ++versaoPai_;
        PercorreLinhasDeDados(*p.aba->grade, [&](const LinhaExportada& l) {
            e.linha = &l;
            // Parent line number and encoding are reset per row: 0 means no parent.
            e.linhaPai = 0;
            e.utf8Pai = true;
            bool mudou = false;
            if (r.comLinhaPai) {
                const AbasRegistro& abas = *parentesco.abas;
                // The immediate parent line; linhaPai is its line number in the file.
                const LinhaAba pai = parentesco.vinculos->Pai(abas, {p.aba->aba, l.row});
                if (pai.Valida()) {
                    e.linhaPai = abas.Grade(pai.aba).NumeroLinhaArquivo(pai.row);
                }
                for (std::size_t j = 0; j < p.juncoes.size(); ++j) {
                    const Juncao& juncao = p.juncoes[j];
                    LinhaAba a = pai;
                    // Climbs from the parent until the ancestor's tab is reached, the chain ends,
                    // or kMaisNiveis steps pass.
                    for (int nivel = 0;
                         a.Valida() && a.aba != juncao.abaAncestral && nivel < kMaisNiveis;
                         ++nivel) {
                        a = parentesco.vinculos->Pai(abas, a);
                    }
                    Ancestral& u = ultimas[j];
                    const auto inicio =
                        camposPai.begin() + static_cast<std::ptrdiff_t>(juncao.inicio);
                    // A row with no such ancestor empties the join's slots, but only once after a
                    // row that had one.
                    if (!a.Valida() || a.aba != juncao.abaAncestral) {
                        if (u.linha.Valida()) {
                            u.linha = LinhaAba{};
                            std::fill_n(inicio, juncao.colunas.size(), std::string_view());
                            mudou = true;
                        }
                        continue;
                    }
                    // Recuts only when the ancestor line changes; rows below one parent come in a
                    // run, so most rows reuse the last cut.
                    if (!(u.linha == a)) {
                        u.linha = a;
                        CortaAncestral(abas.Grade(a.aba), a.row, juncao, u);
                        std::copy(u.valores.begin(), u.valores.end(), inicio);
                        mudou = true;
                    }
                    // The parent fields count as UTF-8 only if every joined ancestor line found
                    // does; a join with no ancestor leaves the flag as it is.
                    e.utf8Pai = e.utf8Pai && u.utf8;
                }
            }
            // The version grows only when some slot changed, so rows with equal versions share the
            // same parent values.
            if (mudou) {
                e.versaoPai = ++versaoPai_;
            }
            visita(e);
            // Returning true keeps the walk going to the next data row.
            return true;
        });
    }

    std::string pasta_;
    // Held by reference: the options, writer and observer must outlive the Exportador, as they do
    // inside Exporta.
    const OpcoesExportacao& opcoes_;
    EscritorExportacao& escritor_;
    ObservadorExportacao& observador_;
    std::vector<PlanoRegistro> registros_;
    std::vector<PlanoArquivo> arquivos_;
    bool unico_ = false;
    std::uint64_t versaoPai_ = 0; // see LinhaParaEscrita::versaoPai
};

std::unique_ptr<EscritorExportacao> CriaEscritor(const OpcoesExportacao& opcoes) {
    // The ";" CSV is both its own case and the fallback for any other value.
    switch (opcoes.formato) {
    case FormatoExportacao::CsvPadrao:
        return EscritorCsvPadrao(opcoes);
    case FormatoExportacao::Xlsx:
        return EscritorXlsx(opcoes);
    case FormatoExportacao::Sqlite:
        return EscritorSqlite(opcoes);
    case FormatoExportacao::Csv:
        break;
    }
    return EscritorCsv(opcoes);
}

} // namespace

ConsultaHierarquia HierarquiaSpedFiscal() {
    return HierarquiaDoTipo(TipoSped::Fiscal);
}

ConsultaHierarquia HierarquiaDoTipo(TipoSped tipo) {
    // A type without SPED layouts, other than Outro, is taken for the fiscal one; Outro is kept as
    // it is.
    if (!TemLeiautesSped(tipo) && tipo != TipoSped::Outro) {
        tipo = TipoSped::Fiscal;
    }
    // The lambda holds the type by value; for a code the hierarchy does not know it returns false
    // and leaves `nivel` and `pai` untouched.
    return [tipo](std::string_view codigo, int& nivel, std::string_view& pai) {
        const HierarquiaSped* h = HierarquiaDoRegistro(tipo, codigo);
        if (h == nullptr) {
            return false;
        }
        nivel = h->nivel;
        pai = h->pai;
        return true;
    };
}

std::vector<std::string> RegistrosComFilhos(const AbasRegistro& abas,
                                            const ConsultaHierarquia& hierarquia) {
    std::vector<std::string> registros;
    if (!hierarquia) {
        return registros;
    }
    // Each tab is tested against every tab of the load; tab order is kept in the result.
    for (const std::string& candidato : abas.ListBox1) {
        const bool temFilho =
            std::any_of(abas.ListBox1.begin(), abas.ListBox1.end(), [&](const std::string& c) {
                int nivel = 0;
                std::string_view pai;
                return hierarquia(c, nivel, pai) && IguaisSemCaixaAscii(pai, candidato);
            });
        if (temFilho) {
            registros.push_back(candidato);
        }
    }
    return registros;
}

CamposDoPai LeCamposDoPai(std::string_view texto) {
    // Split at the first colon; any later colon stays part of the field list.
    const auto doisPontos = texto.find(':');
    const std::string exemplo = " Use, por exemplo, C100:NUM_DOC,CHV_NFE.";
    if (doisPontos == std::string_view::npos) {
        throw ErroArquivo("Os campos do registro pai \"" + ParaExibicao(texto) +
                          "\" não dizem o registro antes de \":\"." + exemplo);
    }
    CamposDoPai pedido;
    pedido.registro = std::string(Aparado(texto.substr(0, doisPontos)));
    std::string_view resto = texto.substr(doisPontos + 1);
    // Pieces between commas are trimmed and empty ones dropped: "C100: NUM_DOC,,CHV_NFE " gives
    // NUM_DOC and CHV_NFE.
    while (true) {
        const auto virgula = resto.find(',');
        const std::string_view campo = Aparado(resto.substr(0, virgula));
        if (!campo.empty()) {
            pedido.campos.emplace_back(campo);
        }
        if (virgula == std::string_view::npos) {
            break;
        }
        resto.remove_prefix(virgula + 1);
    }
    if (pedido.registro.empty() || pedido.campos.empty()) {
        throw ErroArquivo("Os campos do registro pai \"" + ParaExibicao(texto) +
                          "\" precisam do registro e de ao menos um campo." + exemplo);
    }
    return pedido;
}

ResultadoExportacao Exporta(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                            const OpcoesExportacao& opcoes, ObservadorExportacao& observador) {
    ResultadoExportacao resultado;
    // The writer is made outside the try, so its own errors are not wrapped below.
    const std::unique_ptr<EscritorExportacao> escritor = CriaEscritor(opcoes);
    try {
        Exportador exportador(abas, pasta, opcoes, *escritor, observador);
        const std::size_t linhas = exportador.Linhas();
        if (linhas == 0) {
            throw ErroExportacao(kSemLinhasParaExportar, {});
        }
        // The total matches the progresso.Linha calls in Executa: one per row, two when the writer
        // measures first.
        ContadorProgresso progresso(observador, linhas * (escritor->MedeAntes() ? 2 : 1),
                                    resultado.arquivos);
        exportador.Executa(progresso, resultado);
    } catch (const ErroExportacao&) {
        throw;
    } catch (const ErroArquivo& e) {
        throw ErroExportacao(e.what(), resultado.arquivos);
    }
    return resultado;
}

StringGrid GradeDeTabela(const std::vector<std::string>& cabecalho,
                         const std::vector<std::vector<std::string>>& linhas) {
    // One extra column for the row numbers and one extra row for the header.
    StringGrid grade(static_cast<int>(cabecalho.size()) + 1, static_cast<int>(linhas.size()) + 1);
    for (std::size_t c = 0; c < cabecalho.size(); ++c) {
        grade.SetCells(static_cast<int>(c + 1), 0, cabecalho[c]);
    }
    for (std::size_t r = 0; r < linhas.size(); ++r) {
        const int row = static_cast<int>(r + 1);
        grade.SetCells(0, row, std::to_string(r + 1));
        // Cells past the header's width are dropped; shorter rows leave their last cells empty.
        for (std::size_t c = 0; c < linhas[r].size() && c < cabecalho.size(); ++c) {
            grade.SetCells(static_cast<int>(c + 1), row, linhas[r][c]);
        }
    }
    return grade;
}

std::shared_ptr<const DescricaoColunas> DescricaoDaCarga(const AbasRegistro& abas, bool comLayout,
                                                         const TabelasLayout& tabelas) {
    // Built as const and shared; the returned pointer below uses the aliasing constructor.
    auto carga = std::make_shared<const ColunasDaCarga>(abas, comLayout, tabelas);
    const DescricaoColunas* descricao = carga->Descricao();
    if (descricao == nullptr) {
        // No description means numbered columns with text cells, as OpcoesExportacao expects for a
        // null `colunas`.
        return nullptr;
    }
    // Points at the description while owning the whole load's columns.
    return {std::move(carga), descricao}; // the description lives as long as the load's columns
}

std::vector<std::string> NomesDosCampos(const DescricaoColunas* colunas, std::string_view codigo) {
    std::vector<std::string> nomes;
    // A null description gives 0 columns, so the loop never dereferences it.
    const std::size_t n = ColunasDoLayout(colunas, codigo, kColunasDaGrade);
    for (std::size_t c = 1; c <= n; ++c) {
        const auto coluna = colunas->Coluna(codigo, static_cast<int>(c));
        // A column the layout skips gets an empty name.
        nomes.push_back(coluna ? coluna->nome : std::string());
    }
    return nomes;
}

std::vector<std::string> NomesDeDados(const RegistroParaEscrita& registro,
                                      const std::vector<std::string>& proprias) {
    std::set<std::string> usados;
    std::vector<std::string> nomes;
    const auto acrescenta = [&](const std::string& nome) {
        std::string candidato = nome;
        // Names are made unique ignoring ASCII case: "NUM_DOC" and then "num_doc" give
        // "num_doc_2", and a taken "_2" moves on to "_3"; own names come first, then parent
        // columns, then data columns.
        for (int n = 2; !usados.insert(MinusculasAscii(candidato)).second; ++n) {
            candidato = nome + "_" + std::to_string(n);
        }
        nomes.push_back(std::move(candidato));
    };
    for (const std::string& nome : proprias) {
        acrescenta(nome);
    }
    for (const ColunaPlanilha& coluna : registro.colunasPai) {
        acrescenta(coluna.nome);
    }
    for (std::size_t c = 0; c < registro.colunas.size(); ++c) {
        const std::string& nome = registro.colunas[c].nome;
        // An unnamed data column becomes campo_N, N being its 1-based position.
        acrescenta(nome.empty() ? "campo_" + std::to_string(c + 1) : nome);
    }
    return nomes;
}

ValorDeDados ValorDoCampo(std::string_view campo, const ColunaPlanilha& coluna, bool utf8,
                          std::string& buffer) {
    ValorDeDados valor;
    // An empty field returns the default ValorDeDados, with neither type nor text set here.
    if (campo.empty()) {
        return valor;
    }
    valor.texto = campo;
    if (coluna.tipo == TipoColuna::Numero) {
        // A number that fails to parse falls through to text below.
        if (LeNumeroCampo(campo, valor.real)) {
            valor.tipo = ValorDeDados::Tipo::Real;
            // An integer only when the layout gives no decimals, the text has no comma, and the
            // magnitude is below 2^53, where a double still holds every integer exactly: "1500"
            // becomes Inteiro 1500, "15,00" stays Real.
            if (coluna.decimais == 0 && campo.find(',') == std::string_view::npos &&
                std::abs(valor.real) < 9007199254740992.0) {
                valor.tipo = ValorDeDados::Tipo::Inteiro;
                valor.inteiro = static_cast<std::int64_t>(valor.real);
            }
            return valor;
        }
    } else if (coluna.tipo == TipoColuna::Data) {
        DataCampo data;
        if (LeDataCampo(campo, data)) {
            // DDMMAAAA -> AAAA-MM-DD, the digits as written.
            buffer.assign({campo[4], campo[5], campo[6], campo[7], '-', campo[2], campo[3], '-',
                           campo[0], campo[1]});
            // `buffer` holds the reordered digits and `valor.texto` views it, so the caller's
            // buffer must outlive the value.
            valor.tipo = ValorDeDados::Tipo::Texto;
            valor.texto = buffer;
            return valor;
        }
    }
    valor.tipo = ValorDeDados::Tipo::Texto;
    // Non-ASCII fields of a line not in UTF-8 are converted from Windows-1252 into `buffer`; other
    // fields are viewed as they are.
    if (!utf8 && !EhAscii(campo)) {
        buffer = Cp1252ParaUtf8(campo);
        valor.texto = buffer;
    }
    return valor;
}

} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparacao/exportacao.h"

#include "comparacao/relatorio.h"
#include "export/colunas.h"

#include <optional>

namespace tabulon {

namespace {

// A column of the summary or totals tables: its header text and whether the export should type its
// cells as numbers.
struct ColunaTabela {
    const char* nome;
    bool numero;
};

// Function-local statics are built once, so the returned references stay valid for every caller,
// including Coluna below.
const std::vector<ColunaTabela>& ColunasResumo() {
    static const std::vector<ColunaTabela> colunas = {{"Registro", false},
                                                      {"Incluídos", true},
                                                      {"Removidos", true},
                                                      {"Alterados", true},
                                                      {"Iguais", true}};
    return colunas;
}

const std::vector<ColunaTabela>& ColunasTotais() {
    static const std::vector<ColunaTabela> colunas = {
        {"Total", false}, {"Antes", true}, {"Depois", true}, {"Diferença", true}};
    return colunas;
}

// Names and kinds of the tables' columns, as a layout gives them for a record.
class ColunasComparacao : public DescricaoColunas {
public:
    // `campo` counts from 1, so campo 1 is the first header, which Grade writes in grid column 1.
    // Anything below 1 has no column.
    std::optional<ColunaPlanilha> Coluna(std::string_view codigo, int campo) const override {
        const auto i = static_cast<std::size_t>(campo - 1);
        if (campo < 1) {
            return std::nullopt;
        }
        if (codigo == kTabelaDiferencas) {
            if (i >= ColunasRelatorio().size()) {
                return std::nullopt;
            }
            // The line numbers are counts; the fields' values stay as the files have them.
            const bool linha = i == 2 || i == 3;
            return ColunaPlanilha{ColunasRelatorio()[i],
                                  linha ? TipoColuna::Numero : TipoColuna::Texto, 0};
        }
        // The conditional yields a temporary vector, and the const reference keeps it alive until
        // the call returns. An unknown code therefore gets an empty list and falls into the
        // nullopt below.
        const auto& colunas = codigo == kTabelaResumo   ? ColunasResumo()
                              : codigo == kTabelaTotais ? ColunasTotais()
                                                        : std::vector<ColunaTabela>{};
        if (i >= colunas.size()) {
            return std::nullopt;
        }
        // Counts without decimals; sums as written ("1234,56").
        return ColunaPlanilha{colunas[i].nome,
                              colunas[i].numero ? TipoColuna::Numero : TipoColuna::Texto,
                              codigo == kTabelaResumo ? 0 : -1};
    }
};

// One extra column holds the row numbers and one extra row holds the headers. For example, 5
// headers and 3 rows give a 6 by 4 grid, with headers in cells (1..5, 0); cell (0, 0) stays unset.
StringGrid Grade(const std::vector<std::string>& cabecalho, std::size_t linhas) {
    StringGrid grade(static_cast<int>(cabecalho.size()) + 1, static_cast<int>(linhas) + 1);
    for (std::size_t c = 0; c < cabecalho.size(); ++c) {
        grade.SetCells(static_cast<int>(c + 1), 0, cabecalho[c]);
    }
    return grade;
}

// `linha` starts at 1 so row 0 keeps the headers. Column 0 gets the row number as text.
void Linha(StringGrid& grade, std::size_t linha, const std::vector<std::string>& celulas) {
    const int row = static_cast<int>(linha);
    grade.SetCells(0, row, std::to_string(linha));
    for (std::size_t c = 0; c < celulas.size(); ++c) {
        grade.SetCells(static_cast<int>(c + 1), row, celulas[c]);
    }
}

// Turns a column list into the header strings that Grade takes.
std::vector<std::string> Nomes(const std::vector<ColunaTabela>& colunas) {
    std::vector<std::string> nomes;
    for (const ColunaTabela& c : colunas) {
        nomes.emplace_back(c.nome);
    }
    return nomes;
}

} // namespace

// Tables come in a fixed order (Diferenças, Resumo, Totais), and each is added only when it has at
// least one row.
std::vector<TabelaComparacao> TabelasComparacao(const ResultadoComparacao& resultado) {
    std::vector<TabelaComparacao> tabelas;

    // The differences: counted first, so that the grid is made once at its size.
    std::size_t n = 0;
    // Returning true lets the walk go on to the end.
    PercorreRelatorio(resultado, [&n](const LinhaRelatorio&) {
        ++n;
        return true;
    });
    if (n > 0) {
        TabelaComparacao t{std::string(kTabelaDiferencas), Grade(ColunasRelatorio(), n), n};
        std::size_t linha = 0;
        // This pass fills rows 1..n of a grid sized by the counting pass. It relies on
        // PercorreRelatorio yielding the same n rows both times.
        PercorreRelatorio(resultado, [&](const LinhaRelatorio& l) {
            Linha(t.grade, ++linha, CelulasRelatorio(l));
            return true;
        });
        tabelas.push_back(std::move(t));
    }

    const auto& resumo = resultado.Resumo();
    if (!resumo.empty()) {
        TabelaComparacao t{std::string(kTabelaResumo), Grade(Nomes(ColunasResumo()), resumo.size()),
                           resumo.size()};
        std::size_t linha = 0;
        for (const ResumoRegistro& r : resumo) {
            Linha(t.grade, ++linha,
                  {r.codigo, std::to_string(r.incluidos), std::to_string(r.removidos),
                   std::to_string(r.alterados), std::to_string(r.iguais)});
        }
        tabelas.push_back(std::move(t));
    }

    const auto& totais = resultado.Totais();
    if (!totais.empty()) {
        TabelaComparacao t{std::string(kTabelaTotais), Grade(Nomes(ColunasTotais()), totais.size()),
                           totais.size()};
        std::size_t linha = 0;
        for (const TotalComparado& total : totais) {
            // A spreadsheet reads "+9,00" as text: the sign of a rise is left out.
            std::string diferenca = total.diferenca;
            // For example, "+9,00" becomes "9,00", while a leading "-" is kept.
            if (!diferenca.empty() && diferenca[0] == '+') {
                diferenca.erase(0, 1);
            }
            Linha(t.grade, ++linha, {total.descricao, total.antes, total.depois, diferenca});
        }
        tabelas.push_back(std::move(t));
    }
    return tabelas;
}

ResultadoExportacao ExportaComparacao(const ResultadoComparacao& resultado,
                                      const std::string& pasta, OpcoesExportacao opcoes,
                                      ObservadorExportacao& observador) {
    // `abas` holds pointers into these grids, so `tabelas` must outlive the Exporta call below.
    const std::vector<TabelaComparacao> tabelas = TabelasComparacao(resultado);
    std::vector<AbaParaExportar> abas;
    for (const TabelaComparacao& t : tabelas) {
        // A record tab's caption: the name, then the rows in brackets.
        abas.push_back({&t.grade, t.nome + " [" + std::to_string(t.linhas) + "]"});
    }
    // `opcoes` is a copy, so only this call sees the pointer. The pointer is valid only while
    // Exporta runs.
    const ColunasComparacao colunas;
    opcoes.colunas = &colunas;
    return Exporta(abas, pasta, opcoes, observador);
}

} // namespace tabulon

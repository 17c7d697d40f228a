// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/resumo_apuracao.h"

#include "base/arquivo_dados.h"
#include "export/colunas.h"
#include "export/csv.h"
#include "export/xlsx.h"
#include "registros/grade.h"
#include "verificacao/numeros_sped.h"

#include <algorithm>

namespace tabulon {

namespace {

// Builds a column shown as text, with 0 decimals; Valor below builds a numeric one, its decimals
// (2 unless given) passed on unchanged to the workbook column.
ColunaApuracao Texto(std::string nome) {
    return ColunaApuracao{std::move(nome), false, 0};
}
ColunaApuracao Valor(std::string nome, int decimais = 2) {
    return ColunaApuracao{std::move(nome), true, decimais};
}

// The names and kinds of the tables' columns for a workbook.
class ColunasApuracao : public DescricaoColunas {
public:
    // Keeps only a reference to the tables, so they must outlive this object; in ExportaApuracao
    // both live until the export call returns.
    explicit ColunasApuracao(const std::vector<TabelaApuracao>& tabelas) : tabelas_(tabelas) {}
    // `campo` counts from 1: for the 12 columns of APURACAO_C190, campo 1 is Operação and 12 is
    // VL_IPI, while 0, 13 or an unknown code give nullopt.
    std::optional<ColunaPlanilha> Coluna(std::string_view codigo, int campo) const override {
        for (const TabelaApuracao& t : tabelas_) {
            if (t.codigo == codigo && campo >= 1 &&
                static_cast<std::size_t>(campo) <= t.colunas.size()) {
                const ColunaApuracao& c = t.colunas[static_cast<std::size_t>(campo - 1)];
                return ColunaPlanilha{c.nome, c.numero ? TipoColuna::Numero : TipoColuna::Texto,
                                      c.decimais};
            }
        }
        return std::nullopt;
    }

private:
    const std::vector<TabelaApuracao>& tabelas_;
};

// Empty unless both dates are set, so a record lacking either date gets a blank period.
std::string Periodo(const ApuracaoE110& e) {
    return e.dtIni != 0 && e.dtFin != 0 ? TextoData(e.dtIni) + " a " + TextoData(e.dtFin) : "";
}

// An absent value becomes an empty cell rather than zero.
std::string Opcional(const std::optional<Milionesimos>& v) {
    return v ? TextoValor(*v) : "";
}

// Characters of UTF-8 text.
std::size_t Largura(const std::string& t) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Saída" counts 5
    // though it takes 6 bytes; the text layout aligns by this count.
    return static_cast<std::size_t>(std::count_if(
        t.begin(), t.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// Always returns exactly two tables, C190 first and E110 second; either may have no rows, and
// callers skip such tables.
std::vector<TabelaApuracao> TabelasApuracao(const ResumoApuracao& resumo) {
    std::vector<TabelaApuracao> tabelas(2);
    TabelaApuracao& c190 = tabelas[0];
    c190.codigo = "APURACAO_C190";
    c190.titulo = "Totais dos C190 por CST, CFOP e alíquota";
    c190.colunas = {Texto("Operação"),      Texto("CST_ICMS"),  Texto("CFOP"),
                    Valor("ALIQ_ICMS", -1), Valor("Linhas", 0), Valor("VL_OPR"),
                    Valor("VL_BC_ICMS"),    Valor("VL_ICMS"),   Valor("VL_BC_ICMS_ST"),
                    Valor("VL_ICMS_ST"),    Valor("VL_RED_BC"), Valor("VL_IPI")};
    // Entries are listed before exits, each group in the order of resumo.c190 and closed by its
    // own total row only when it had at least one line.
    for (const bool saida : {false, true}) {
        TotalC190 total;
        bool algum = false;
        for (const TotalC190& t : resumo.c190) {
            if (t.saida != saida) {
                continue;
            }
            algum = true;
            c190.linhas.push_back(
                {saida ? "Saída" : "Entrada", t.cst, t.cfop, TextoNumero(t.aliquota),
                 std::to_string(t.linhas), TextoValor(t.vlOpr), TextoValor(t.vlBcIcms),
                 TextoValor(t.vlIcms), TextoValor(t.vlBcIcmsSt), TextoValor(t.vlIcmsSt),
                 TextoValor(t.vlRedBc), TextoValor(t.vlIpi)});
            total.linhas += t.linhas;
            total.vlOpr += t.vlOpr;
            total.vlBcIcms += t.vlBcIcms;
            total.vlIcms += t.vlIcms;
            total.vlBcIcmsSt += t.vlBcIcmsSt;
            total.vlIcmsSt += t.vlIcmsSt;
            total.vlRedBc += t.vlRedBc;
            total.vlIpi += t.vlIpi;
        }
        if (algum) {
            c190.linhas.push_back({saida ? "Total das saídas" : "Total das entradas", "", "", "",
                                   std::to_string(total.linhas), TextoValor(total.vlOpr),
                                   TextoValor(total.vlBcIcms), TextoValor(total.vlIcms),
                                   TextoValor(total.vlBcIcmsSt), TextoValor(total.vlIcmsSt),
                                   TextoValor(total.vlRedBc), TextoValor(total.vlIpi)});
        }
    }
    // C190 rows point to no file line (0, shown blank in the grid) and are never marked as
    // differing, keeping both vectors as long as `linhas`.
    c190.linhaArquivo.assign(c190.linhas.size(), 0);
    c190.difere.assign(c190.linhas.size(), false);

    TabelaApuracao& e110 = tabelas[1];
    e110.codigo = "APURACAO_E110";
    e110.titulo = "Apuração do ICMS: o E110 declarado e o calculado dos documentos";
    e110.colunas = {Texto("Período"),   Texto("Campo"),     Valor("Declarado"),
                    Valor("Calculado"), Valor("Diferença"), Texto("Situação")};
    for (const ApuracaoE110& e : resumo.e110) {
        // One row per field for each E110, so every E110 adds kCamposE110 rows, all carrying the
        // same file line.
        for (int campo = 0; campo < kCamposE110; ++campo) {
            const auto& declarado = e.declarado[static_cast<std::size_t>(campo)];
            const auto& calculado = e.calculado[static_cast<std::size_t>(campo)];
            std::string diferenca, situacao = "não calculado";
            bool difere = false;
            // With either side missing the row stays "não calculado" with an empty difference;
            // otherwise the difference is declared minus calculated, and the cent comparison picks
            // "confere" or "difere".
            if (declarado && calculado) {
                difere = !IguaisNoCentavo(*declarado, *calculado);
                diferenca = TextoValor(*declarado - *calculado);
                situacao = difere ? "difere" : "confere";
            }
            e110.linhas.push_back({Periodo(e), std::string(NomeCampoE110(campo)),
                                   Opcional(declarado), Opcional(calculado), diferenca, situacao});
            // `linhaArquivo` and `difere` grow with `linhas` so that index i describes the same
            // row in all three.
            e110.linhaArquivo.push_back(e.linha);
            e110.difere.push_back(difere);
        }
    }
    return tabelas;
}

// Runs the whole file check with the resumo attached, so the engine fills `resumo` during the
// pass; `resultado` receives the check's own result.
ResumoApuracao ApuraArquivoSped(const std::string& caminho, ObservadorVerificacao& observador,
                                ResultadoVerificacao& resultado) {
    ResumoApuracao resumo;
    OpcoesVerificacao opcoes;
    opcoes.maxProblemas = 0;
    opcoes.resumo = &resumo;
    resultado = VerificaArquivoSped(caminho, observador, opcoes);
    return resumo;
}

// Each non-empty table becomes its title, a header line and its rows, with a blank line between
// tables.
std::string TextoApuracao(const std::vector<TabelaApuracao>& tabelas) {
    std::string texto;
    for (const TabelaApuracao& t : tabelas) {
        if (t.linhas.empty()) {
            continue;
        }
        std::vector<std::size_t> larguras(t.colunas.size());
        // A column's width is the widest of its header and its cells, in characters.
        for (std::size_t c = 0; c < t.colunas.size(); ++c) {
            larguras[c] = Largura(t.colunas[c].nome);
            for (const auto& linha : t.linhas) {
                larguras[c] = std::max(larguras[c], Largura(linha[c]));
            }
        }
        auto linha = [&](const std::vector<std::string>& celulas, bool marca) {
            std::string l;
            for (std::size_t c = 0; c < celulas.size(); ++c) {
                // Numeric columns are padded on the left and text columns on the right, with two
                // spaces between columns.
                const std::string espacos(larguras[c] - Largura(celulas[c]), ' ');
                const bool numero = t.colunas[c].numero;
                l += (c == 0 ? "" : "  ") + (numero ? espacos + celulas[c] : celulas[c] + espacos);
            }
            // Trailing padding is dropped, then a differing row gets "  *", so the mark follows
            // the last cell.
            while (!l.empty() && l.back() == ' ') {
                l.pop_back();
            }
            texto += l + (marca ? "  *" : "") + "\n";
        };
        // A table that is not the first is preceded by a blank line, so the text has none at its
        // start.
        if (!texto.empty()) {
            texto += "\n";
        }
        texto += t.titulo + "\n";
        std::vector<std::string> cabecalho;
        for (const ColunaApuracao& c : t.colunas) {
            cabecalho.push_back(c.nome);
        }
        linha(cabecalho, false);
        for (std::size_t i = 0; i < t.linhas.size(); ++i) {
            linha(t.linhas[i], t.difere[i]);
        }
    }
    return texto;
}

// Column 0 holds the file line of each row and row 0 the column names, which shifts data to column
// c+1 and row i+1.
std::unique_ptr<StringGrid> GradeApuracao(const TabelaApuracao& tabela) {
    const int colunas = static_cast<int>(tabela.colunas.size()) + 1;
    auto grade = std::make_unique<StringGrid>(colunas, static_cast<int>(tabela.linhas.size()) + 2);
    for (int c = 1; c < colunas; ++c) {
        grade->SetCells(c, 0, tabela.colunas[static_cast<std::size_t>(c - 1)].nome);
    }
    for (std::size_t i = 0; i < tabela.linhas.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // A line of 0, as every C190 row has, leaves the cell empty.
        grade->SetCells(0, row,
                        tabela.linhaArquivo[i] > 0 ? std::to_string(tabela.linhaArquivo[i]) : "");
        for (int c = 1; c < colunas; ++c) {
            grade->SetCells(c, row, tabela.linhas[i][static_cast<std::size_t>(c - 1)]);
        }
    }
    return grade;
}

ResultadoExportacao ExportaApuracao(const std::vector<TabelaApuracao>& tabelas,
                                    const std::string& pasta, bool xlsx, bool unicoArquivo,
                                    const std::tm& agora, ObservadorExportacao& observador) {
    // `grades` owns the grids while `abas` holds bare pointers into them, so both must stay alive
    // until the export call returns.
    std::vector<std::unique_ptr<StringGrid>> grades;
    std::vector<AbaParaExportar> abas;
    for (const TabelaApuracao& t : tabelas) {
        if (t.linhas.empty()) {
            continue;
        }
        grades.push_back(GradeApuracao(t));
        // A record tab's caption: the code, then the rows in brackets.
        abas.push_back(
            {grades.back().get(), t.codigo + " [" + std::to_string(t.linhas.size()) + "]"});
    }
    // Column names and kinds reach only the xlsx export; the other format gets the grids alone.
    ColunasApuracao colunas(tabelas);
    OpcoesPlanilha planilha;
    planilha.colunas = &colunas;
    return xlsx ? ExportaXlsx(abas, pasta, unicoArquivo, agora, observador, planilha)
                : ExportaXLS(abas, pasta, unicoArquivo, agora, observador);
}

} // namespace tabulon

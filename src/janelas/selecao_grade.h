// SPDX-License-Identifier: GPL-3.0-or-later
// What a spreadsheet user does with the selection of a record grid: copy it (whole values, with
// progress and ESC, asking first past what a spreadsheet takes), read the count, sum and
// average of its numbers in the status bar, keep or hide the rows of one value, and the keys
// of a grid (Ctrl+A and Ctrl+End stop at the last line; Tab leaves the grid).
#pragma once

#include "registros/abas.h"
#include "registros/selecao.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <string>

class QLabel;
class QTableView;

namespace tabulon {

class TformPrincipal;

// Rows a spreadsheet sheet holds: past them a copy asks first and offers the export.
inline constexpr std::size_t kLinhasPlanilha = 1'048'576;

// The selected rectangle of record tab `aba` (the current cell when nothing is selected), in
// the order on screen, hidden rows and columns left out. False when there is none.
bool FaixaSelecionada(TformPrincipal& janela, int aba, FaixaGrade& faixa);

// "Copiar" / "Copiar com cabeçalho" on record tab `aba`.
void CopiaSelecao(TformPrincipal& janela, int aba, bool comCabecalho);

// "Filtrar por este valor" (`igual`) / "Ocultar este valor" for the cell at model row
// `linha`, column `coluna` of tab `aba`: within the rows the filter shows already.
void FiltraPeloValor(TformPrincipal& janela, int aba, int linha, int coluna, bool igual);

// Marked rows of a grid (the search's matches), and how the status bar says it: "37
// ocorrências", "1 ocorrência", "Nenhuma ocorrência".
std::size_t ContaMarcadas(const StringGrid& grade);
QString TextoOcorrencias(std::size_t quantidade);

// The keys and menu entries of one record grid.
void PreparaGradeRegistro(TformPrincipal& janela, QTableView& visao);

// Clipboard text kept as the UTF-8 bytes it was built in: handed over without a copy.
class TextoDaCopia : public QMimeData {
    Q_OBJECT
public:
    explicit TextoDaCopia(std::string texto) : texto_(std::move(texto)) {}
    QStringList formats() const override;
    bool hasFormat(const QString& formato) const override;

protected:
    QVariant retrieveData(const QString& formato, QMetaType tipo) const override;

private:
    std::string texto_;
};

// Which grid columns of record tab `aba` hold numbers, as the layout of the tab types them (a
// code typed "N" by the guide is no number); every column without a layout.
std::vector<bool> ColunasNumericas(const AbasRegistro& abas, const TabelasLayout& tabelas, int aba,
                                   const std::vector<int>& colunas);

// The status bar's "Média · Contagem · Soma" of the numeric cells selected in the record tab
// in front; a column counts as the layout types it (a code typed "N" is no number), and
// without a layout every cell that reads as a number counts. A big selection is summed in
// slices between events, so the window answers meanwhile.
class SomaDaSelecao : public QObject {
    Q_OBJECT
public:
    SomaDaSelecao(TformPrincipal& janela, QLabel& rotulo);
    // Watches the grid of the tab in front (call when it changes).
    void Acompanha();
    // Sums the selection again (soon, once, however often it is asked).
    void Recalcula();
    bool Calculando() const { return pendente_; }

private:
    void Passo(std::uint64_t geracao);

    TformPrincipal& w_;
    QLabel& rotulo_;
    QPointer<QTableView> visao_;
    QMetaObject::Connection ligacaoSelecao_;
    QMetaObject::Connection ligacaoModelo_;
    std::uint64_t geracao_ = 0;
    bool agendada_ = false;
    bool pendente_ = false;
    int aba_ = -1;
    FaixaGrade faixa_;
    std::vector<bool> numericas_;
    std::size_t proxima_ = 0;
    SomaDecimal soma_;
    QElapsedTimer relogio_;
};

} // namespace tabulon

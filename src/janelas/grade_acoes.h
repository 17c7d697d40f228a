// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet habits of the record tabs: copy as tab-separated text, sort by a header click,
// filter by the search, go to a file line, columns fitted to their content, keyboard shortcuts,
// the list of tabs at the tab bar, dropping a file to open it, and the parent and children of
// a SPED line. One object of the main window holds them, with the per-tab row order and the
// parent links of the current load.
#pragma once

#include "registros/carga.h"
#include "registros/ordem.h"
#include "registros/vinculos.h"

#include <QObject>
#include <QString>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tabulon {

class PainelFilhos;
class TformPrincipal;

class AcoesGrade : public QObject {
    Q_OBJECT
public:
    explicit AcoesGrade(TformPrincipal& janela);

    // Search row additions.
    QCheckBox* checkSemAcentos = nullptr;      // "Ignora acentos"
    QPushButton* buttonFiltrar = nullptr;      // "Filtrar"
    QPushButton* buttonLimparFiltro = nullptr; // "Limpar filtro"
    QToolButton* buttonAbas = nullptr;         // the list of record tabs at the tab bar
    QLabel* labelLinhas = nullptr;             // status bar: filtered and hidden rows
    PainelFilhos* painelFilhos = nullptr;

    VisaoLinhas& Visao(int aba) { return visoes_.at(static_cast<std::size_t>(aba)); }
    const VinculosRegistro& Vinculos() const { return vinculos_; }

    // --- Hooks of the load ---------------------------------------------------------------------
    void AntesDaCarga();
    void AposCarga(const ConfiguracaoCarga& config, const ResultadoCarga& resultado);
    // The tab in front changed, or its rows did (search, hidden marked rows).
    void AbaMudou();
    void AtualizaStatusLinhas();

    // --- Commands ------------------------------------------------------------------------------
    // A click on the header of model column `coluna`: sort, reverse, back to file order.
    void CliqueCabecalho(int aba, int coluna);
    void Filtrar();
    void LimparFiltro();
    // Shows only `linhas` (grid rows, in grid order) of tab `aba`.
    void AplicaFiltro(int aba, const std::vector<std::uint32_t>& linhas);
    // The selected range of the tab in front as tab-separated text on the clipboard.
    void Copiar(bool comCabecalho);
    void IrParaLinha();
    void RegistroPai();
    // Brings file line (aba, row) to the front: its tab, its row current (clearing a filter
    // that hides it).
    void MostraLinha(LinhaAba linha);
    // Column widths from the header and the first rows; columns past the last used hidden.
    void AjustaColunas(int aba);

    // The column that "Busca em:" stands for (kTodasAsColunas for "Todas as colunas").
    int ColunaDeBusca() const;
    bool SemAcentos() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaControles();
    void LigaGrade(int aba);
    void ReaplicaOcultas(int aba);
    // Keeps the current grid row across a change of the view.
    void TrocaVisao(int aba, const std::function<void()>& muda);
    void PreencheMenuAbas();
    void AtualizaIndicador(int aba);
    bool ColunaEhData(int aba, int colunaGrade) const;

    TformPrincipal& w_;
    std::array<VisaoLinhas, NUM_ABAS> visoes_;
    std::array<bool, NUM_ABAS> ajustada_{};
    VinculosRegistro vinculos_;
};

} // namespace tabulon

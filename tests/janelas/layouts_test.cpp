// SPDX-License-Identifier: GPL-3.0-or-later
// The layout loader window and the layouts offered at start-up.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/atualizacao.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "layouts/arquivos_layout.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// Lists a combo's item texts in index order, so a test can compare the whole drop-down at once.
QStringList Itens(QComboBox* combo) {
    QStringList itens;
    for (int i = 0; i < combo->count(); ++i) {
        itens << combo->itemText(i);
    }
    return itens;
}

} // namespace

class TesteLayouts : public QObject {
    Q_OBJECT
private slots:
    void layoutEmbutidoAposInicializacao();
    void layoutDistribuidoOferecidoECarregado();
    void nenhumDeixaAsTabelas();
    void erroDeLayoutParaAAcaoEAvisa();
    void janelaDoCarregador();
};

void TesteLayouts::layoutEmbutidoAposInicializacao() {
    // No layout file and no list: both questions are asked; No to both leaves "Nenhum" alone.
    InteracaoRoteirizada usuario;
    // One No for the offer to update the layout files and one for copying the list; an empty queue
    // would also answer No, but would raise semResposta.
    usuario.respostas << false << false;
    QTemporaryDir vazia;
    // Building the window over an empty folder runs the start-up checks, which ask both questions
    // in the order compared below.
    JanelaDeTeste t(vazia.path());
    QCOMPARE(usuario.Textos(),
             QStringList({"Nenhum arquivo de layout disponível em seu computador. Deseja "
                          "atualizar os arquivos disponíveis no site?",
                          "Arquivo de layouts disponíveis (layouts_disponiveis.txt) não existe em "
                          "seu computador. Posso copiar o arquivo disponível no site?"}));
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Confirmacao);
    QVERIFY(t.estado.catalogo.LAYOUTS_DISPONIVEIS_C.empty());
    const TabelasLayout& tab = t.estado.tabelas;
    // Rows start at 1: the built-in layout runs from "0000" at row 1 to "9999" at row 158, and the
    // empty row 159 marks its end.
    QCOMPARE(tab.SPED_REG_C[1], std::string("0000"));
    QCOMPARE(tab.SPED_CMP_C[1][2], std::string("COD_VER"));
    QCOMPARE(tab.SPED_REG_C[158], std::string("9999"));
    QCOMPARE(tab.SPED_REG_C[159], std::string());
    QCOMPARE(tab.SPED_CMP_N[1][1], std::string());
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum"}));
    QCOMPARE(t.estado.catalogo.LAYOUT_ATUAL, 0);
    QVERIFY(t.estado.catalogo.LAYOUTS_DISPONIVEIS.empty());
}

void TesteLayouts::layoutDistribuidoOferecidoECarregado() {
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    JanelaDeTeste t(PastaComLayoutsDistribuidos(pasta.path()));
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
    // Start-up leaves the selection on "Nenhum" even when a layout is offered.
    QCOMPARE(t->comboLayout->currentIndex(), 0);
    QCOMPARE(t.estado.catalogo.LAYOUTS_DISPONIVEIS, ListaTextos{"sped_fiscal"});
    QCOMPARE(t.estado.catalogo.LAYOUTS_DISPONIVEIS_C, ListaTextos{"sped_fiscal;|;1;1;1"});

    t->comboLayout->setCurrentIndex(1);
    // Tag 1 reads the main window's combo, so the viewer's combo can be null; index 1 gives
    // LAYOUT_ATUAL 0, one less than the combo index.
    ExecutaCarregadorLayout(t.estado, t->comboLayout, nullptr, 1, t.janela.get());
    const TabelasLayout& tab = t.estado.tabelas;
    QCOMPARE(t.estado.catalogo.LAYOUT_ATUAL, 0);
    QCOMPARE(tab.SPED_CMP_N[1][1], std::string("01")); // the built-in layout leaves it empty
    QCOMPARE(tab.SPED_CMP_C[1][2], std::string("COD_VER"));
    QCOMPARE(tab.SPED_CMP_T[1][2], std::string("N"));
    QCOMPARE(tab.SPED_CMP_B[1][2], std::string("003*"));
    QCOMPARE(tab.SPED_REG_D[1],
             std::string("ABERTURA DO ARQUIVO DIGITAL E IDENTIFICAÇÃO DA ENTIDADE"));
    // The shipped files hold the newest layout version: 268 records, C170 with 38 fields.
    QCOMPARE(tab.SPED_REG_C[268], std::string("9999"));
    QCOMPARE(tab.SPED_REG_C[269], std::string());
    // LocalizaRegistroSped finds a record's row by its code, so the field checks do not depend on
    // row positions.
    const int c170 = LocalizaRegistroSped(tab, "C170");
    QCOMPARE(tab.SPED_CMP_C[c170][38], std::string("VL_ABAT_NT"));
    QCOMPARE(tab.SPED_CMP_C[LocalizaRegistroSped(tab, "0200")][13], std::string("CEST"));
    QCOMPARE(tab.SPED_CMP_C[LocalizaRegistroSped(tab, "H010")][9], std::string("TXT_COMPL"));
    // A successful load shows no message and asks nothing.
    QCOMPARE(usuario.mensagens.size(), 0);
}

void TesteLayouts::nenhumDeixaAsTabelas() {
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    JanelaDeTeste t(PastaComLayoutsDistribuidos(pasta.path()));
    t->comboLayout->setCurrentIndex(0);
    ExecutaCarregadorLayout(t.estado, t->comboLayout, nullptr, 1, t.janela.get());
    // Index 0 ("Nenhum") gives LAYOUT_ATUAL -1 and leaves the tables as they were: "0000" at row 1
    // and SPED_CMP_N still empty.
    QCOMPARE(t.estado.catalogo.LAYOUT_ATUAL, -1);
    QCOMPARE(t.estado.tabelas.SPED_REG_C[1], std::string("0000"));
    QCOMPARE(t.estado.tabelas.SPED_CMP_N[1][1], std::string());

    // Tag 2 reads the viewer's drop-down, not the main window's.
    QComboBox visualizador;
    visualizador.addItems({"Nenhum", "Sped Fiscal"});
    visualizador.setCurrentIndex(1);
    // With tag 2 the main combo, still on "Nenhum", is ignored; the viewer's index 1 loads the
    // layout, so LAYOUT_ATUAL becomes 0 and SPED_CMP_N is filled.
    ExecutaCarregadorLayout(t.estado, t->comboLayout, &visualizador, 2, t.janela.get());
    QCOMPARE(t.estado.catalogo.LAYOUT_ATUAL, 0);
    QCOMPARE(t.estado.tabelas.SPED_CMP_N[1][1], std::string("01"));
}

void TesteLayouts::erroDeLayoutParaAAcaoEAvisa() {
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    const std::string dir = U(pasta.path()) + "/";
    GravaArquivoAtomico(dir + "orvane_layout_-_ruim_registros.csv", "0000;a\r\nC100\r\n");
    GravaArquivoAtomico(dir + "orvane_layout_-_ruim_campos.csv", "0000;01;REG;x;C;-\r\n");
    std::string muitos;
    // 301 records, one more than the 300 the loader takes without a notice.
    for (int i = 0; i < 301; ++i) {
        muitos += "R" + std::to_string(i) + ";x\r\n";
    }
    GravaArquivoAtomico(dir + "orvane_layout_-_grande_registros.csv", muitos);
    GravaArquivoAtomico(dir + "orvane_layout_-_grande_campos.csv", "");
    usuario.respostas << false; // no list: the question to fetch it
    JanelaDeTeste t(pasta.path());
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Grande", "Ruim"}));
    // Drops the start-up question, so the counts below hold only the messages of the loads.
    usuario.Limpa();

    bool continuou = false;
    t->comboLayout->setCurrentIndex(2);
    // ExecutaProtegido runs the load; continuou staying false shows the error stops the action
    // rather than returning to the caller.
    ExecutaProtegido([&] {
        ExecutaCarregadorLayout(t.estado, t->comboLayout, nullptr, 1, t.janela.get());
        continuou = true;
    });
    QVERIFY(!continuou);
    QCOMPARE(usuario.mensagens.size(), 1);
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Erro);
    QCOMPARE(usuario.mensagens[0].texto,
             QStringLiteral("Erro no arquivo de layout \"orvane_layout_-_ruim_registros.csv\", "
                            "linha 2: falta o \";\" entre o código e a descrição do registro."));
    // Only what came before the bad line stays: "0000" at row 1 and an empty row 2.
    QCOMPARE(t.estado.tabelas.SPED_REG_C[1], std::string("0000"));
    QCOMPARE(t.estado.tabelas.SPED_REG_C[2], std::string());

    usuario.Limpa();
    t->comboLayout->setCurrentIndex(1);
    ExecutaCarregadorLayout(t.estado, t->comboLayout, nullptr, 1, t.janela.get());
    QCOMPARE(usuario.mensagens.size(), 1);
    // Too many records is not an error: the notice is Informacao and the load goes on.
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Informacao);
    QVERIFY(usuario.mensagens[0].texto.contains(
        "\"orvane_layout_-_grande_registros.csv\" tem mais de 300 registros"));
    // "R0" fills row 1, so row 300 holds "R299".
    QCOMPARE(t.estado.tabelas.SPED_REG_C[300], std::string("R299"));
}

void TesteLayouts::janelaDoCarregador() {
    EstadoPrograma estado;
    // Both drop-downs are null here, which the loader treats as "Nenhum".
    TformAtualizacao janela(estado, nullptr, nullptr);
    QCOMPARE(janela.windowTitle(), QStringLiteral("formAtualizacao"));
    QCOMPARE(janela.size(), QSize(461, 88));
    QCOMPARE(janela.labelStatus->text(), QStringLiteral("Lendo arquivo de layout..."));
    QCOMPARE(janela.labelStatus->pos(), QPoint(25, 23));
    QCOMPARE(janela.ProgressBar1->geometry(), QRect(24, 48, 416, 20));
    // Without a drop-down it counts as "Nenhum": it closes by itself and loads nothing.
    QCOMPARE(janela.exec(), int(QDialog::Accepted));
    // LAYOUT_ATUAL ends at -2 here, not the -1 that choosing "Nenhum" through
    // ExecutaCarregadorLayout gives.
    QCOMPARE(estado.catalogo.LAYOUT_ATUAL, -2);
}

// QTEST_MAIN runs each private slot as a test; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TesteLayouts)
#include "layouts_test.moc"

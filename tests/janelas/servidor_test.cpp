// Start-up against the publisher's server (first run, offline, new version) and the layout files
// update window, with a real HTTP server on 127.0.0.1.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/atualizacaoarquivoslayout.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "servidor_http.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

const std::string kRaizPublicacao = std::string(TABULON_PUBLICACAO) + "/..";

QStringList Itens(QComboBox* combo) {
    QStringList itens;
    for (int i = 0; i < combo->count(); ++i) {
        itens << combo->itemText(i);
    }
    return itens;
}

// The log lines without their time stamps, which must all be there.
QStringList SemHora(const QString& registro) {
    QStringList linhas;
    const QRegularExpression hora(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"));
    for (const QString& linha : registro.split('\n')) {
        if (!hora.match(linha).hasMatch()) {
            return {"linha sem hora: " + linha};
        }
        linhas << linha.mid(8);
    }
    return linhas;
}

} // namespace

class TesteServidor : public QObject {
    Q_OBJECT
private slots:
    void primeiraExecucaoBuscaOsLayouts();
    void semRedeNaoDizNada();
    void versaoNovaAvisa();
    void janelaDeAtualizacao();
    void atualizacaoComErroNaLista();
};

void TesteServidor::primeiraExecucaoBuscaOsLayouts() {
    ServidorHttp servidor(kRaizPublicacao);
    qputenv("TABULON_SERVIDOR", servidor.Inicia().c_str());
    InteracaoRoteirizada usuario;
    usuario.respostas << true;
    QTemporaryDir vazia;
    JanelaDeTeste t(vazia.path());
    QCOMPARE(usuario.Textos(), QStringList({"Nenhum arquivo de layout disponível em seu "
                                            "computador. Deseja atualizar os arquivos disponíveis "
                                            "no site?"}));
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
    QCOMPARE(t->comboLayout->currentIndex(), 0);
    QCOMPARE(t.estado.catalogo.LAYOUTS_DISPONIVEIS_C, ListaTextos{"sped_fiscal;|;1;1;1"});
    QCOMPARE(QDir(vazia.path()).entryList(QDir::Files).size(), 3);
}

void TesteServidor::semRedeNaoDizNada() {
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    QVERIFY(t->Iniciada());
    QCOMPARE(usuario.mensagens.size(), 0);
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
}

void TesteServidor::versaoNovaAvisa() {
    ServidorHttp servidor;
    servidor.Rotas().Get("/tabulon/arquivos_texto/ultima_versao.txt",
                         [](const httplib::Request&, httplib::Response& r) {
                             r.set_content("v1.0.12\r\n", "text/plain");
                         });
    const std::string endereco = servidor.Inicia();
    qputenv("TABULON_SERVIDOR", endereco.c_str());
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    QCOMPARE(usuario.Textos(),
             QStringList({"Você está utilizando a versão \"v1.0.11\". A versão \"v1.0.12\" já "
                          "está disponível para download em \"" +
                          Q(endereco) + "/tabulon/downloads/\"."}));
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Informacao);
}

void TesteServidor::janelaDeAtualizacao() {
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    ServidorHttp servidor(kRaizPublicacao);
    qputenv("TABULON_SERVIDOR", servidor.Inicia().c_str());
    // The menu opens the window modally.
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        auto* janela = qobject_cast<TformAtualizacaoLayout*>(QApplication::activeModalWidget());
        QVERIFY(janela);
        abriu = true;
        QCOMPARE(janela->windowTitle(), QStringLiteral("Atualização de Arquivos de Layout"));
        QCOMPARE(janela->GroupBox1->title(), QStringLiteral(" Andamento da Atualização "));
        QCOMPARE(janela->Button2->text(), QStringLiteral("&Atualizar"));
        QCOMPARE(janela->Button1->text(), QStringLiteral("&Sair"));
        janela->Button1->click();
    });
    t->MenuItem15->trigger();
    QVERIFY(abriu);

    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    t->comboLayout->setCurrentIndex(1);
    const QStringList esperado = {
        " Atualização iniciada",
        " Atualizando arquivo \"layouts_disponiveis.txt\"",
        " Atualizando arquivo \"orvane_layout_-_sped_fiscal_registros.csv\"",
        " Atualizando arquivo \"orvane_layout_-_sped_fiscal_campos.csv\"",
        " Fim da atualização.",
    };
    for (int vez = 0; vez < 2; ++vez) { // a second run clears the log first
        usuario.Limpa();
        janela.Button2->click();
        QCOMPARE(SemHora(janela.Memo1->toPlainText()), esperado);
        QCOMPARE(usuario.Textos(), QStringList({"Fim da atualização."}));
        QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
        QCOMPARE(t->comboLayout->currentIndex(), 0);
        QCOMPARE(t.estado.catalogo.LAYOUTS_DISPONIVEIS, ListaTextos{"sped_fiscal"});
    }
}

void TesteServidor::atualizacaoComErroNaLista() {
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    ServidorHttp servidor(kRaizPublicacao);
    qputenv("TABULON_SERVIDOR", servidor.Inicia().c_str());
    // The list cannot be written: its name is taken by a folder.
    QFile::remove(t.diretorio + "/layouts_disponiveis.txt");
    QDir(t.diretorio).mkdir(QStringLiteral("layouts_disponiveis.txt"));
    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    janela.Button2->click();
    const QStringList linhas = janela.Memo1->toPlainText().split('\n');
    QCOMPARE(linhas.size(), 4);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dErro ao conectar ao servidor "
                                              "do Tabulon\\.$"))
                .match(linhas[2])
                .hasMatch());
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dFim da atualização com erro\\.$"))
            .match(linhas[3])
            .hasMatch());
    QCOMPARE(usuario.mensagens.size(), 0);
}

QTEST_MAIN(TesteServidor)
#include "servidor_test.moc"

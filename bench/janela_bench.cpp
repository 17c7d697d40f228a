// SPDX-License-Identifier: GPL-3.0-or-later
// The end-to-end load in the real main window (offscreen), next to the core load of the same
// file in the same run, and a search over the loaded tab.
//
//   QT_QPA_PLATFORM=offscreen bench_janela ARQUIVO
#include "carga_sped.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "layouts/publicador.h"
#include "medicao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace tabulon;

namespace {

// Gives the data file to the open dialog and notes every message.
class UsuarioDoBench : public Interacao {
public:
    QString arquivo;
    QStringList mensagens;
    Resposta Mensagem(Tipo, Botoes, const QString& texto) override {
        mensagens << texto;
        return Resposta::Nao;
    }
    QString AbreArquivo(QWidget*, const QString&, const QString&) override { return arquivo; }
    QStringList AbreArquivos(QWidget*, const QString&) override { return {}; }
    QString SalvaArquivo(QWidget*, const QString&, const QString&) override { return {}; }
    QString EscolhePasta(QWidget*) override { return {}; }
    void Bip() override {}
    void AbreEndereco(const QString&) override {}
};

} // namespace

// Where the run is, on stderr, with the time since the start.
void Etapa(const char* nome) {
    static const auto inicio = std::chrono::steady_clock::now();
    std::fprintf(stderr, "[%6.1f s] %s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
                 nome);
}

int main(int argc, char** argv) {
    Etapa("início");
    QApplication aplicacao(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_janela ARQUIVO\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    UsuarioDoBench usuario;
    usuario.arquivo = QString::fromStdString(arquivo);
    DefineInteracao(&usuario);

    QTemporaryDir pasta;
    EstadoPrograma estado;
    TformPrincipal janela(estado, pasta.path());
    formPrincipal = &janela;
    janela.resize(1280, 800);
    janela.show();
    while (!janela.Iniciada()) {
        QCoreApplication::processEvents();
    }
    usuario.mensagens.clear(); // the start-up's questions about layout files are not the bench's
    janela.editDelimitador->setText(QStringLiteral("|"));
    janela.checkIgnora1->setChecked(true);
    janela.comboColuna->setCurrentIndex(1);

    Etapa("janela pronta");
    double nucleo = 0;
    {
        bench::CargaSped carga;
        nucleo = bench::TempoFuncao([&] { carga.Executa(arquivo); });
    }
    Etapa("carga do núcleo medida");
    const double naJanela = bench::TempoFuncao([&] {
        janela.MenuItem2Click();
        QCoreApplication::processEvents();
    });
    // The bench's folder holds no layout file nor list, and a load asks whether to fetch them.
    usuario.mensagens.removeAll(QString::fromStdString(MENSAGEM_NENHUM_LAYOUT));
    usuario.mensagens.removeAll(QString::fromStdString(MENSAGEM_SEM_LISTA));
    if (!usuario.mensagens.isEmpty()) {
        std::fprintf(stderr, "mensagem inesperada: %s\n", qPrintable(usuario.mensagens.first()));
        return 1;
    }
    Etapa("carga pela janela medida");
    // Search a column of the biggest tab, from the first row to the last.
    int maior = 0;
    for (int i = 0; i < janela.Abas().Quantidade(); ++i) {
        if (janela.Grade(i).RowCount() > janela.Grade(maior).RowCount()) {
            maior = i;
        }
    }
    janela.AtivaAba(maior);
    janela.comboBusca->setCurrentIndex(3);
    janela.editBusca->setText(QStringLiteral("açúcar"));
    const double busca = bench::TempoFuncao([&] { janela.buttonBuscarClick(); }, 1);

    Etapa("busca medida");
    std::printf("Carga na janela principal (offscreen) de %s\n", arquivo.c_str());
    std::printf("  carga do núcleo ............ %s\n", bench::Segundos(nucleo).c_str());
    std::printf("  carga pela janela .......... %s  -> %.2f x a carga do núcleo (meta: até 2 x)\n",
                bench::Segundos(naJanela).c_str(), naJanela / nucleo);
    std::printf("  busca em %d linhas ........ %s (aba %s)\n", janela.Grade(maior).RowCount() - 2,
                bench::Segundos(busca).c_str(), qPrintable(janela.LegendaAba(maior)));
    std::printf("  pico de memória do processo  %s\n",
                bench::Megabytes(bench::PicoMemoria()).c_str());
    DefineInteracao(nullptr);
    Etapa("fim");
    return 0;
}

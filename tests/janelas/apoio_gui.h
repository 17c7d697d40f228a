// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the window tests.
#pragma once

#include "janelas/interacao_roteirizada.h"
#include "janelas/principal.h"
#include "registros/estado.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace tabulon::teste {

// Copies the shipped layout set into `pasta` (as a fresh build has it next to the program).
QString PastaComLayoutsDistribuidos(const QString& pasta);

// A main window over its own state, program directory and user data folder, shown and through
// its start-up (with `esperaRede`, its network part too). By default the directory is a new one
// holding the shipped layout set. The preferences kept between runs are read from and written to
// `preferencias`; by default, a new folder of this window alone.
struct JanelaDeTeste {
    explicit JanelaDeTeste(QString diretorio = {}, bool esperaRede = true,
                           const QString& preferencias = {});
    ~JanelaDeTeste();

    std::unique_ptr<QTemporaryDir> temporario;
    std::unique_ptr<QTemporaryDir> dados;
    EstadoPrograma estado;
    std::unique_ptr<TformPrincipal> janela;
    QString diretorio;

    TformPrincipal* operator->() { return janela.get(); }
};

// Writes `conteudo` as the file `nome` in `pasta`; its path.
QString Grava(const QString& pasta, const QString& nome, const QByteArray& conteudo);

// The reading settings of a SPED file: "|", "Ignora coluna 1", "Coluna 1".
void ConfiguraSped(TformPrincipal& janela);

// Opens `arquivo` through "Abrir arquivo de dados ...", the user choosing it in the dialog.
void Abre(TformPrincipal& janela, InteracaoRoteirizada& usuario, const QString& arquivo);

// The captions of the record tabs on screen.
QStringList Abas(TformPrincipal& janela);

// Text of a cell of a record grid (tab 0..89).
QString Celula(TformPrincipal& janela, int aba, int col, int row);

} // namespace tabulon::teste

// SPDX-License-Identifier: GPL-3.0-or-later
// What the program keeps between runs for the user, and the dialog "Configurações…".
//
// The preferences of the windows (recent files, the last layout, the folder of the open dialogs)
// are in an INI file of the user's configuration folder (QSettings: ~/.config/Tabulon/Tabulon.ini,
// %APPDATA%\Tabulon\Tabulon.ini). The site address is kept by the core (layouts/servidor.h), so
// that the command-line tool uses the same one.
#pragma once

#include <QDialog>
#include <QSettings>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tabulon {

class Preferencias {
public:
    Preferencias();

    // The data files opened last, the newest first, at most kMaximoRecentes.
    static constexpr int kMaximoRecentes = 10;
    QStringList ArquivosRecentes() const;
    // Puts `arquivo` (made absolute) at the head of the list.
    void AcrescentaRecente(const QString& arquivo);
    void RemoveRecente(const QString& arquivo);
    void LimpaRecentes();

    // The key of the layout chosen last; empty for "Nenhum".
    QString Layout() const;
    void DefineLayout(const QString& chave);

    // The folder of the data file opened last; empty when none was.
    QString Pasta() const;
    void DefinePasta(const QString& pasta);

private:
    QSettings ajustes_;
};

// "Configurações…": the address of the site that serves the layouts, the version check and the
// layout list. OK saves it (in the user's data folder, where the command-line tool reads it too).
class TformConfiguracoes : public QDialog {
    Q_OBJECT
public:
    explicit TformConfiguracoes(QWidget* pai = nullptr);

    QLineEdit* editServidor = nullptr;
    QLabel* labelPadrao = nullptr;
    QLabel* labelAmbiente = nullptr; // shown when TABULON_SERVIDOR overrides the setting
    QPushButton* buttonPadrao = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancelar = nullptr;

    // Checks and saves the address; the dialog closes only when it was saved.
    void buttonOkClick();
};

} // namespace tabulon

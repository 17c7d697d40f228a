// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam between the program and the user: message boxes, file and folder dialogs, the
// beep and opening an address in the browser. The program installs the Qt implementation; the
// window tests install a scripted one that records every text and gives the answers.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tabulon {

class Interacao {
public:
    enum class Tipo { Informacao, Confirmacao, Erro, Aviso };
    enum class Botoes { Ok, SimNao };
    enum class Resposta { Ok, Sim, Nao };

    virtual ~Interacao() = default;

    virtual Resposta Mensagem(Tipo tipo, Botoes botoes, const QString& texto) = 0;
    // An empty result means the user cancelled. Filters are in the form
    // "Arquivos de ações (*.aud)"; an empty filter shows every file.
    virtual QString AbreArquivo(QWidget* pai, const QString& filtro,
                                const QString& extensaoPadrao) = 0;
    virtual QStringList AbreArquivos(QWidget* pai, const QString& filtro) = 0;
    virtual QString SalvaArquivo(QWidget* pai, const QString& filtro,
                                 const QString& extensaoPadrao) = 0;
    virtual QString EscolhePasta(QWidget* pai) = 0;
    // A line of text typed by the user (`rotulo` says what); empty when cancelled (and from a
    // seam that cannot ask).
    virtual QString PedeTexto(QWidget* pai, const QString& titulo, const QString& rotulo) {
        (void)pai;
        (void)titulo;
        (void)rotulo;
        return {};
    }
    // A question with its own answers (`botoes`, the first one the default) and "Cancelar";
    // the index of the answer, or -1 for "Cancelar" (and from a seam that cannot ask).
    virtual int Escolhe(const QString& texto, const QStringList& botoes) {
        (void)texto;
        (void)botoes;
        return -1;
    }
    virtual void Bip() = 0;
    virtual void AbreEndereco(const QString& endereco) = 0;

    // Conveniences over Mensagem.
    void Informa(const QString& texto) { Mensagem(Tipo::Informacao, Botoes::Ok, texto); }
    void MostraErro(const QString& texto) { Mensagem(Tipo::Erro, Botoes::Ok, texto); }
    // Yes/No question; true for Yes.
    bool Confirma(const QString& texto, Tipo tipo = Tipo::Confirmacao) {
        return Mensagem(tipo, Botoes::SimNao, texto) == Resposta::Sim;
    }
};

// The seam in use. Until one is installed, a Qt implementation is used.
Interacao& interacao();
// Installs `nova` (not owned) and returns the one it replaces; nullptr restores the default.
Interacao* DefineInteracao(Interacao* nova);

// Runs one user action; an exception that escapes it is shown through the seam as an error
// message with its own text, and the program goes on. Every handler is run through this.
void ExecutaProtegido(const std::function<void()>& acao);

// A slot for connect() that runs `acao` through ExecutaProtegido.
template <class Acao>
auto Protegido(Acao acao) {
    return [acao] { ExecutaProtegido(acao); };
}

} // namespace tabulon

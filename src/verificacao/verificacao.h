// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a SPED file: structure (0000 first, 9999 last, blocks opened, closed and in
// order), totals (9900, X990, 9990, 9999 against the real counts), with the layout of the
// file's own version, records and fields and, for EFD ICMS/IPI, the guide's rules on the
// contents (regras_conteudo.h). One pass over the bytes; nothing is allocated per line, only per
// problem found and per code or document the content rules keep.
#pragma once

#include "verificacao/apuracao.h"
#include "verificacao/problema.h"

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct OpcoesVerificacao {
    // Problems kept for the list; the rest are only counted (or only handed to an observer
    // that takes them as they are found).
    std::size_t maxProblemas = 100000;
    // The guide's rules on the contents (EFD ICMS/IPI); false checks the form only.
    bool conteudo = true;
    // When set (EFD ICMS/IPI), filled with the C190 totals and the apuração recomputed from the
    // documents, beside what the file declares.
    ResumoApuracao* resumo = nullptr;
};

class ObservadorVerificacao {
public:
    virtual ~ObservadorVerificacao() = default;
    // About every 30 ms: lines and bytes checked so far. False stops the check.
    virtual bool Pulso(std::size_t linhas, std::size_t feitos, std::size_t total) {
        (void)linhas;
        (void)feitos;
        (void)total;
        return true;
    }
    // True when the observer takes every problem as it is found (Achado): the check then
    // builds them all, keeping no more than maxProblemas in the result.
    virtual bool RecebeProblemas() const { return false; }
    virtual void Achado(const Problema& problema) { (void)problema; }
};

// An observer that keeps the first `limite` problems found, in line order once the check
// ends (Ordena), and counts them all, by severity and by rule: the window's list.
class ColetorProblemas : public ObservadorVerificacao {
public:
    explicit ColetorProblemas(std::size_t limite) : limite_(limite) {}
    bool RecebeProblemas() const override { return true; }
    void Achado(const Problema& problema) override;
    // Puts the kept problems in line order.
    void Ordena();

    std::vector<Problema> problemas;
    std::size_t total = 0;
    std::size_t avisos = 0;
    std::map<std::string, std::size_t> porRegra; // "" for the checks of form

private:
    std::size_t limite_;
};

struct ResultadoVerificacao {
    std::vector<Problema> problemas; // in line order
    std::size_t totalProblemas = 0;  // all found, those beyond the limit included
    std::size_t totalAvisos = 0;     // of those, the ones of severity Aviso
    // Problems of each kind (TipoProblema) among those built (all of them unless the list was
    // cut without an observer that takes them).
    std::array<std::size_t, 4> porTipo{};
    bool listaIncompleta = false; // problems beyond maxProblemas were only counted
    std::size_t linhas = 0;       // lines of the data, up to the 9999 line
    std::size_t bytesDepoisDe9999 = 0;
    std::string tipoArquivo; // "EFD ICMS/IPI", "EFD Contribuições", ... ; empty when not SPED
    std::string leiaute;     // COD_VER whose layout checked the fields; empty when none did
    std::vector<std::string> avisos; // what was not checked and why
    bool interrompida = false;       // stopped by the observer: the list is incomplete

    std::size_t ProblemasDoTipo(TipoProblema tipo) const {
        return porTipo[static_cast<std::size_t>(tipo)];
    }
    std::size_t TotalErros() const { return totalProblemas - totalAvisos; }
};

// Checks the bytes of a whole file.
ResultadoVerificacao VerificaSped(std::string_view bytes, ObservadorVerificacao& observador,
                                  const OpcoesVerificacao& opcoes = {});

// Reads and checks a file; throws ErroArquivo when it cannot be read.
ResultadoVerificacao VerificaArquivoSped(const std::string& caminho,
                                         ObservadorVerificacao& observador,
                                         const OpcoesVerificacao& opcoes = {});

// One line for the end of a check: "3 problemas (2 de totais, 1 de estrutura)", "2 problemas,
// 1 erro e 1 aviso (2 de conteúdo)", "nenhum problema", with a note when the check was stopped
// or the list cut.
std::string ResumoVerificacao(const ResultadoVerificacao& resultado);

} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
// The content rules run on a thread of their own, beside the checks of form: both read the same
// bytes once, each in its own pass, so that a file takes the time of the slower of the two
// rather than of both. The problems the rules find wait in a short queue (the thread waits when
// it is full, so memory stays flat) until the caller's thread takes them, and reach the caller's
// destination only there: observers are never called from the rules' thread.
#pragma once

#include "verificacao/regras_conteudo.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace tabulon {

class ConteudoEmParalelo {
public:
    // Starts checking `dados` (the data of a SPED Fiscal file, up to its 9999 line) with the
    // layout `versao`. The bytes must last until Termina or Para returns.
    ConteudoEmParalelo(std::string_view dados, int versao, ResumoApuracao* resumo);
    // Stops the thread when Termina or Para was not called (an exception on the caller's side).
    ~ConteudoEmParalelo();
    ConteudoEmParalelo(const ConteudoEmParalelo&) = delete;
    ConteudoEmParalelo& operator=(const ConteudoEmParalelo&) = delete;

    // Hands the problems found so far to `destino` (on the caller's thread).
    void Entrega(DestinoProblemas& destino);
    // Waits for the end of the file, handing every problem to `destino`; rethrows what the
    // rules' thread threw.
    void Termina(DestinoProblemas& destino);
    // Stops at once; what was not handed over is dropped.
    void Para();

private:
    class Fila;
    void Trabalha(std::string_view dados, int versao, ResumoApuracao* resumo);

    std::unique_ptr<Fila> fila_;
    std::exception_ptr erro_;
    std::thread linha_;
};

} // namespace tabulon

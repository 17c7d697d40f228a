// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the benchmarks: timing a command or a function, peak memory, ratios.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Best wall time in seconds of `vezes` runs of a command (stdout to /dev/null), after one
// warm-up run. Negative when the command cannot run.
double TempoComando(const std::vector<std::string>& argumentos, int vezes = 3);

// Best wall time in seconds of `vezes` calls.
double TempoFuncao(const std::function<void()>& funcao, int vezes = 3);

// Peak resident memory of this process so far, in bytes (VmHWM).
long long PicoMemoria();

long long TamanhoArquivo(const std::string& caminho);

// "1,23 s"
std::string Segundos(double s);
// "190,4 MB"
std::string Megabytes(long long bytes);

} // namespace bench

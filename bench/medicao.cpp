// SPDX-License-Identifier: GPL-3.0-or-later
#include "medicao.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Times commands and functions and reports memory and sizes for the benchmarks. A command run
// spawns the program with stdout sent to /dev/null and times it until it exits. The best of
// several runs is kept, after one uncounted warm-up run for commands. Results print with a decimal
// comma. `environ` passes this process's environment to the child.
extern char** environ;

namespace bench {

namespace {

// Returns seconds from spawn to exit, process start-up included, or -1 when spawning fails or the
// child does not exit with status 0.
double Roda(const std::vector<std::string>& argumentos) {
    std::vector<char*> argv;
    for (const auto& a : argumentos) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    // posix_spawnp needs a null-terminated argument array.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Only stdout is redirected; stderr still reaches the terminal.
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    const auto inicio = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    if (erro != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto fim = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(fim - inicio).count();
}

std::string ComVirgula(std::string texto) {
    for (char& c : texto) {
        if (c == '.') {
            c = ',';
        }
    }
    return texto;
}

} // namespace

double TempoComando(const std::vector<std::string>& argumentos, int vezes) {
    // The warm-up run is not counted, and any failed run makes the whole result -1.
    if (Roda(argumentos) < 0) {
        return -1;
    }
    double melhor = 1e30;
    for (int i = 0; i < vezes; ++i) {
        const double t = Roda(argumentos);
        if (t < 0) {
            return -1;
        }
        melhor = std::min(melhor, t);
    }
    return melhor;
}

double TempoFuncao(const std::function<void()>& funcao, int vezes) {
    double melhor = 1e30;
    for (int i = 0; i < vezes; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        funcao();
        const auto fim = std::chrono::steady_clock::now();
        melhor = std::min(melhor, std::chrono::duration<double>(fim - inicio).count());
    }
    return melhor;
}

long long PicoMemoria() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha)) {
        if (linha.rfind("VmHWM:", 0) == 0) {
            // VmHWM is given in kB, so "VmHWM:  195312 kB" yields 195312 * 1024 bytes; stoll skips
            // the spaces and stops at " kB".
            return std::stoll(linha.substr(6)) * 1024;
        }
    }
    return -1;
}

long long TamanhoArquivo(const std::string& caminho) {
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

std::string Segundos(double s) {
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.3f s", s);
    return ComVirgula(texto);
}

std::string Megabytes(long long bytes) {
    char texto[32];
    // Decimal megabytes: 190400000 bytes gives "190,4 MB".
    std::snprintf(texto, sizeof texto, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return ComVirgula(texto);
}

} // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plataforma/temporarios.h"

#include <array>
#include <atomic>
#include <cstring>

namespace tabulon {

namespace {

enum Estado : int { kLivre = 0, kPreenchendo = 1, kViva = 2 };

struct Vaga {
    std::atomic<int> estado{kLivre};
    char caminho[4096];
};

// A run writes one or two files at a time; the room is for the window's several writers.
std::array<Vaga, 64> vagas;

static_assert(std::atomic<int>::is_always_lock_free, "the handlers read the states lock-free");

} // namespace

int RegistraTemporario(const std::string& caminho) noexcept {
    if (caminho.size() >= sizeof(Vaga::caminho)) {
        return -1;
    }
    for (std::size_t i = 0; i < vagas.size(); ++i) {
        int livre = kLivre;
        if (vagas[i].estado.compare_exchange_strong(livre, kPreenchendo)) {
            std::memcpy(vagas[i].caminho, caminho.c_str(), caminho.size() + 1);
            vagas[i].estado.store(kViva);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DesregistraTemporario(int vaga) noexcept {
    if (vaga >= 0 && static_cast<std::size_t>(vaga) < vagas.size()) {
        vagas[static_cast<std::size_t>(vaga)].estado.store(kLivre);
    }
}

void ParaCadaTemporario(void (*acao)(const char* caminho)) noexcept {
    for (Vaga& vaga : vagas) {
        if (vaga.estado.load() == kViva) {
            acao(vaga.caminho);
        }
    }
}

} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plataforma/temporarios.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace tabulon {

namespace {

// kPreenchendo marks a slot that is claimed but whose path is still being copied; handlers act
// only on kViva, so they never read a half-written path.
enum Estado : int { kLivre = 0, kPreenchendo = 1, kViva = 2 };

struct Vaga {
    std::atomic<int> estado{kLivre};
    // Holds the path with its terminator, so paths of 4096 bytes or more are refused.
    char caminho[4096];
};

// A run writes one or two files at a time; the room is for the window's several writers.
std::array<Vaga, 64> vagas;

static_assert(std::atomic<int>::is_always_lock_free, "the handlers read the states lock-free");

constexpr std::string_view kMarca = ".tabulon-";
constexpr std::string_view kExtensao = ".tmp";
// "." + marca + 8 hex + "-" + up to 10 digits + "-" + 8 hex + ".tmp"
constexpr std::size_t kSufixoMaximo = 1 + kMarca.size() + 8 + 1 + 10 + 1 + 8 + kExtensao.size();
constexpr std::size_t kMaiorNome = 255;

// `nome` cut to leave room for the temporary name's own parts, at a character boundary.
std::string_view Cortado(std::string_view nome) {
    // kSufixoMaximo is 42, so at most 213 bytes of nome remain. If the byte at the cut is a UTF-8
    // continuation byte (10xxxxxx), n steps back to its character's first byte: a two-byte
    // character starting at 212 leaves 212 bytes.
    std::size_t n = std::min(nome.size(), kMaiorNome - kSufixoMaximo);
    while (n > 0 && n < nome.size() && (static_cast<unsigned char>(nome[n]) & 0xC0) == 0x80) {
        --n;
    }
    return nome.substr(0, n);
}

bool LeHex(std::string_view texto, std::uint32_t& valor) {
    if (texto.size() != 8) {
        return false;
    }
    // All 8 characters must be consumed, and hex digits of either letter case pass.
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor, 16);
    return r.ec == std::errc() && r.ptr == texto.data() + texto.size();
}

} // namespace

std::string PrefixoTemporario(std::string_view nome) {
    std::string prefixo = ".";
    prefixo += Cortado(nome);
    prefixo += kMarca;
    return prefixo;
}

std::string NomeTemporario(std::string_view nome, std::uint32_t maquina, std::uint32_t processo,
                           std::uint32_t aleatorio) {
    // The longest suffix, 8 + 1 + 10 + 1 + 8 + 4 characters, is 32 bytes plus the terminator.
    char sufixo[40];
    std::snprintf(sufixo, sizeof sufixo, "%08x-%u-%08x.tmp", static_cast<unsigned>(maquina),
                  static_cast<unsigned>(processo), static_cast<unsigned>(aleatorio));
    return PrefixoTemporario(nome) + sufixo;
}

bool DonoDoTemporario(std::string_view temporario, std::string_view prefixo, std::uint32_t& maquina,
                      std::uint32_t& processo) {
    // The size check rejects a name in which prefixo and ".tmp" would overlap, before the
    // subtraction below could wrap.
    if (!temporario.starts_with(prefixo) || !temporario.ends_with(kExtensao) ||
        temporario.size() < prefixo.size() + kExtensao.size()) {
        return false;
    }
    const std::string_view resto =
        temporario.substr(prefixo.size(), temporario.size() - prefixo.size() - kExtensao.size());
    const auto traco = resto.find('-');
    const auto ultimo = resto.rfind('-');
    // The first dash must follow exactly 8 characters, a second dash must exist, and exactly 8
    // characters must follow the last one. Example: "0000abcd-4321-0000ffff" gives traco 8, ultimo
    // 13 and pid "4321"; a middle part with a dash of its own stops from_chars early and fails.
    if (traco != 8 || ultimo == traco || resto.size() - ultimo - 1 != 8) {
        return false;
    }
    std::uint32_t aleatorio = 0;
    const std::string_view pid = resto.substr(traco + 1, ultimo - traco - 1);
    const auto r = std::from_chars(pid.data(), pid.data() + pid.size(), processo);
    return LeHex(resto.substr(0, 8), maquina) && LeHex(resto.substr(ultimo + 1), aleatorio) &&
           !pid.empty() && r.ec == std::errc() && r.ptr == pid.data() + pid.size();
}

std::uint32_t CodigoDaMaquina(std::string_view nome) {
    // FNV-1a
    std::uint32_t codigo = 2166136261u;
    // Each byte is mixed in with a fixed prime, so the code depends only on the name's bytes;
    // different names may share a code.
    for (const char c : nome) {
        codigo = (codigo ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return codigo;
}

int RegistraTemporario(const std::string& caminho) noexcept {
    if (caminho.size() >= sizeof(Vaga::caminho)) {
        return -1;
    }
    for (std::size_t i = 0; i < vagas.size(); ++i) {
        int livre = kLivre;
        // Only one thread can move a slot from kLivre to kPreenchendo, so concurrent callers never
        // take the same slot.
        if (vagas[i].estado.compare_exchange_strong(livre, kPreenchendo)) {
            std::memcpy(vagas[i].caminho, caminho.c_str(), caminho.size() + 1);
            // The sequentially consistent store comes after the copy, so any thread or handler
            // that loads kViva sees the whole path.
            vagas[i].estado.store(kViva);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DesregistraTemporario(int vaga) noexcept {
    // Negative and out-of-range slots, -1 included, are ignored.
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

// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz harnesses share: a scratch folder of the process (on tmpfs where there is one),
// and the way a harness reports a broken rule (an abort, which libFuzzer keeps as a crash).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace tabulon::fuzz {

[[noreturn]] inline void Falha(std::string_view motivo) {
    std::fprintf(stderr, "\nREGRA QUEBRADA: %.*s\n", static_cast<int>(motivo.size()),
                 motivo.data());
    std::abort();
}

// A folder of this process, removed when it ends.
inline const std::filesystem::path& PastaTemporaria() {
    // Never destroyed: the removal at exit still needs it.
    static const std::filesystem::path* const pasta = [] {
        namespace fs = std::filesystem;
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* p = new fs::path(base / ("tabulon_fuzz_" + std::to_string(::getpid())));
        fs::remove_all(*p);
        fs::create_directories(*p);
        std::atexit([] { std::filesystem::remove_all(PastaTemporaria()); });
        return p;
    }();
    return *pasta;
}

inline std::string_view Bytes(const std::uint8_t* dados, std::size_t tamanho) {
    return {reinterpret_cast<const char*>(dados), tamanho};
}

} // namespace tabulon::fuzz

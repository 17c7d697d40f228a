// SPDX-License-Identifier: GPL-3.0-or-later
// What the two CSV writers share: a text file made in memory a megabyte at a time and written
// whole under a temporary name, and a value put between double quotes when its separator, a
// quote or a line break is in it (as RFC 4180 and spreadsheets read it), found in one pass over
// its bytes that also tells whether any is past ASCII.
#pragma once

#include "base/arquivos.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tabulon {

// How the bytes of a value read (bits of Aspas::Classe).
inline constexpr unsigned kPedeAspas = 1; // the separator, a double quote, CR or LF
inline constexpr unsigned kNaoAscii = 2;  // a byte past ASCII

class Aspas {
public:
    explicit constexpr Aspas(char separador) : classes_() {
        for (std::size_t b = 0x80; b < classes_.size(); ++b) {
            classes_[b] = kNaoAscii;
        }
        for (const char c : {separador, '"', '\r', '\n'}) {
            classes_[static_cast<unsigned char>(c)] = kPedeAspas;
        }
    }

    unsigned Classe(std::string_view texto) const {
        unsigned classe = 0;
        for (const char c : texto) {
            classe |= classes_[static_cast<unsigned char>(c)];
        }
        return classe;
    }

    // Appends `texto`; in double quotes, the inner ones doubled, when `classe` asks for them.
    static void Acrescenta(std::string_view texto, unsigned classe, std::string& saida) {
        if ((classe & kPedeAspas) == 0) {
            saida.append(texto);
            return;
        }
        saida += '"';
        for (std::size_t inicio = 0;;) {
            const std::size_t aspa = texto.find('"', inicio);
            if (aspa == std::string_view::npos) {
                saida.append(texto.substr(inicio));
                break;
            }
            saida.append(texto.substr(inicio, aspa + 1 - inicio));
            saida += '"';
            inicio = aspa + 1;
        }
        saida += '"';
    }

    void Acrescenta(std::string_view texto, std::string& saida) const {
        Acrescenta(texto, Classe(texto), saida);
    }

private:
    std::array<unsigned char, 256> classes_;
};

// A text file written whole under a temporary name that takes its own name (or one with "_2",
// "_3"…) only at Conclui(). The writer appends to Texto() and calls Descarrega() after each row.
class SaidaTexto {
public:
    // `permissoes`: the file's permission bits (0: the system's default).
    void Abre(const std::string& caminho, std::uint32_t permissoes) {
        arquivo_ = std::make_unique<GravadorAtomico>(caminho, ModoDestino::NomeLivre);
        if (permissoes != 0) {
            arquivo_->UsaPermissoes(permissoes);
        }
        texto_.clear();
        texto_.reserve(kBloco + (kBloco >> 2));
    }

    std::string& Texto() { return texto_; }

    // Hands the text made so far to the file once it passes a megabyte.
    void Descarrega() {
        if (texto_.size() >= kBloco) {
            arquivo_->Escreve(texto_);
            texto_.clear();
        }
    }

    // Writes the rest, gives the file its name and returns the full path it took.
    std::string Conclui() {
        arquivo_->Escreve(texto_);
        texto_.clear();
        arquivo_->Conclui();
        const std::string destino = arquivo_->Destino();
        arquivo_.reset();
        return destino;
    }

private:
    static constexpr std::size_t kBloco = std::size_t{1} << 20;

    std::unique_ptr<GravadorAtomico> arquivo_;
    std::string texto_;
};

} // namespace tabulon

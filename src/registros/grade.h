// SPDX-License-Identifier: GPL-3.0-or-later
// StringGrid: the table of strings that is at once data and display for the record tabs, the
// rule list and the runner's file list.
//
// Rows come in three kinds, kept in one compact 16-byte entry each:
//  - empty rows (every cell empty);
//  - file rows, which only remember where their line is in the data file's buffer and cut
//    their fields when a cell is asked for (column 0 is the line number, column c the field
//    c - 1 + skipped fields). A search mark on the line number is one bit.
//  - explicit rows, which hold their cells as strings (small grids, headers, edited rows).
// A file row that has a data cell written turns into an explicit row first, so the contract is
// the same for every kind: what was written is what is read.
#pragma once

#include "base/arquivo_dados.h"
#include "base/texto.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon {

// Memory for large blocks: huge pages where the system has them.
void* AlocaSegmento(std::size_t bytes);
void LiberaSegmento(void* p, std::size_t bytes) noexcept;

// A vector that grows in segments of doubling size, so that growing it never copies what it
// holds nor needs twice its memory at once. Large segments ask for huge pages.
template <class T>
class VetorEmBlocos {
public:
    VetorEmBlocos() = default;
    VetorEmBlocos(const VetorEmBlocos&) = delete;
    VetorEmBlocos& operator=(const VetorEmBlocos&) = delete;
    VetorEmBlocos(VetorEmBlocos&& outro) noexcept
        : segmentos_(std::move(outro.segmentos_)), n_(std::exchange(outro.n_, 0)),
          livre_(std::exchange(outro.livre_, nullptr)),
          fimLivre_(std::exchange(outro.fimLivre_, nullptr)) {
        outro.segmentos_.clear();
    }
    VetorEmBlocos& operator=(VetorEmBlocos&& outro) noexcept {
        if (this != &outro) {
            clear();
            segmentos_ = std::move(outro.segmentos_);
            outro.segmentos_.clear();
            n_ = std::exchange(outro.n_, 0);
            livre_ = std::exchange(outro.livre_, nullptr);
            fimLivre_ = std::exchange(outro.fimLivre_, nullptr);
        }
        return *this;
    }
    ~VetorEmBlocos() { clear(); }

    std::size_t size() const noexcept { return n_; }
    T& operator[](std::size_t i) noexcept { return *Endereco(i); }
    const T& operator[](std::size_t i) const noexcept { return *Endereco(i); }

    void push_back(const T& valor) {
        if (livre_ == fimLivre_) {
            AbreEspaco();
        }
        *livre_++ = valor;
        ++n_;
    }
    void resize(std::size_t n, const T& valor = T{}) {
        while (n_ < n) {
            push_back(valor);
        }
        n_ = n;
        // Keep the segments in use and one spare against growing and shrinking in turn.
        const std::size_t usados = n_ == 0 ? 0 : Segmento(n_ - 1) + 1;
        while (segmentos_.size() > usados + 1) {
            LiberaSegmento(segmentos_.back(), TamanhoBytes(segmentos_.size() - 1));
            segmentos_.pop_back();
        }
        livre_ = fimLivre_ = nullptr; // the next push_back finds its place again
    }
    void erase(std::size_t i) {
        for (std::size_t j = i; j + 1 < n_; ++j) {
            (*this)[j] = (*this)[j + 1];
        }
        resize(n_ - 1);
    }
    void clear() {
        for (std::size_t s = 0; s < segmentos_.size(); ++s) {
            LiberaSegmento(segmentos_[s], TamanhoBytes(s));
        }
        segmentos_.clear();
        n_ = 0;
        livre_ = fimLivre_ = nullptr;
    }
    std::size_t MemoriaUsada() const noexcept {
        std::size_t total = segmentos_.capacity() * sizeof(T*);
        for (std::size_t s = 0; s < segmentos_.size(); ++s) {
            total += TamanhoBytes(s);
        }
        return total;
    }

private:
    static constexpr unsigned kBitsPrimeiro = 10; // the first segment holds 1024 entries
    static std::size_t Segmento(std::size_t i) noexcept {
        return static_cast<std::size_t>(std::bit_width((i >> kBitsPrimeiro) + 1)) - 1;
    }
    static std::size_t TamanhoBytes(std::size_t segmento) noexcept {
        return (std::size_t{1} << (kBitsPrimeiro + segmento)) * sizeof(T);
    }
    T* Endereco(std::size_t i) const noexcept {
        const std::size_t s = Segmento(i);
        return segmentos_[s] + (i - (((std::size_t{1} << s) - 1) << kBitsPrimeiro));
    }
    // Points livre_/fimLivre_ at the room left in the segment that holds entry n_.
    void AbreEspaco() {
        const std::size_t s = Segmento(n_);
        if (s == segmentos_.size()) {
            segmentos_.push_back(static_cast<T*>(AlocaSegmento(TamanhoBytes(s))));
        }
        livre_ = Endereco(n_);
        fimLivre_ = segmentos_[s] + (std::size_t{1} << (kBitsPrimeiro + s));
    }

    std::vector<T*> segmentos_;
    std::size_t n_ = 0;
    T* livre_ = nullptr; // where push_back writes next, while it is in the same segment
    T* fimLivre_ = nullptr;
};

class StringGrid {
public:
    explicit StringGrid(int colunas = 0, int linhas = 0);

    int ColCount() const noexcept { return colunas_; }
    int RowCount() const noexcept { return static_cast<int>(linhas_.size()); }
    // New rows are empty; rows cut off are gone with their cells.
    void SetRowCount(int n);
    void SetColCount(int n);

    // Throws ErroIndice outside 0..ColCount-1 / 0..RowCount-1.
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, std::string_view valor);

    // Removes one row; the rows below move up by one.
    void RemoveRow(int row);

    // --- Rows backed by a data file ------------------------------------------------------
    // The buffer and splitting rules of the file rows that follow. File rows still in the grid
    // from an earlier source become explicit rows first (after a reset there are none or one).
    void DefineFonte(std::shared_ptr<const ArquivoDados> arquivo, char delimitador,
                     int camposIgnorados);
    // Lets go of the data file's buffer (file rows left become explicit rows first).
    void LiberaFonte() { DefineFonte(nullptr, '\0', 0); }
    // The data file behind the file rows; null when there is none.
    const ArquivoDados* Fonte() const noexcept { return arquivo_.get(); }
    // Writes a data file line into the last row (its line number in column 0, its fields from
    // column 1 on) and adds a new empty last row, as the loader does for every line.
    void AcrescentaLinhaArquivo(std::uint64_t inicio, std::uint32_t tamanho, std::uint32_t numero);
    // The bytes of the line behind a file row; empty view for other rows.
    std::string_view LinhaArquivo(int row) const;
    bool EhLinhaArquivo(int row) const;
    // The cell of a file row in a data column as a view into the file's buffer, without a copy;
    // false for other rows and for column 0.
    bool CampoArquivo(int col, int row, std::string_view& campo) const;
    // Every data cell of a file row at once: `campos[c - 1]` is column c, up to the line's last
    // field; false for other rows.
    bool CamposArquivo(int row, std::vector<std::string_view>& campos) const;
    // The bytes of a file row from its first data cell to the line's end, and the delimiter that
    // separates the cells in them; false for other rows.
    bool DadosArquivo(int row, std::string_view& dados, char& delimitador) const;
    std::uint32_t NumeroLinhaArquivo(int row) const;
    bool MarcadaArquivo(int row) const;
    void DefineMarcaArquivo(int row, bool marcada);

    // A row is marked (by the search) when its column 0 begins with "[".
    bool Marcada(int row) const;

    // Changes with every write, so a display can tell whether it must repaint.
    std::uint64_t Versao() const noexcept { return versao_; }
    // Memory held by the grid itself (the file buffer is shared and not counted).
    std::size_t MemoriaUsada() const noexcept;

private:
    enum class Tipo : std::uint8_t { Vazia = 0, Arquivo = 1, Explicita = 2 };
    struct Linha {
        std::uint64_t pos : 48; // byte offset of a file row, or index of an explicit row
        std::uint64_t tipo : 2;
        std::uint64_t marcada : 1;
        std::uint64_t reservado : 13;
        std::uint32_t tamanho;
        std::uint32_t numero;
    };
    static_assert(sizeof(Linha) == 16, "a grid row must stay 16 bytes: files have millions");

    void VerificaIndice(int col, int row) const;
    std::vector<std::string>& Materializa(int row);
    void LiberaExplicita(const Linha& l);
    std::string CelulaArquivo(const Linha& l, int col) const;

    int colunas_;
    VetorEmBlocos<Linha> linhas_;
    std::vector<std::vector<std::string>> explicitas_;
    std::vector<std::uint32_t> livres_;
    std::shared_ptr<const ArquivoDados> arquivo_;
    char delimitador_ = '\0';
    int camposIgnorados_ = 0;
    std::uint64_t versao_ = 0;
    std::size_t linhasArquivo_ = 0;
};

// Removes `row` from the grid: every later row moves up by one, the row count drops by one.
void DeleteRow(StringGrid& grid, int row);

// The file line a row stands for: a file row knows it; a row that was edited became an explicit
// row and keeps it as the text of column 0 ("123", or "[123]" when the search marked it). 0 for
// the trailing empty row and rows written by hand.
std::uint32_t LinhaOriginal(const StringGrid& grade, int row);

} // namespace tabulon

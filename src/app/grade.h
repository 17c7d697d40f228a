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

#include "app/arquivo_dados.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// A vector that grows in fixed blocks, so that growing it never copies the whole array and
// never needs twice its memory at once.
template <class T, unsigned BitsBloco = 12>
class VetorEmBlocos {
public:
    static constexpr std::size_t TamanhoBloco = std::size_t{1} << BitsBloco;

    std::size_t size() const noexcept { return n_; }
    T& operator[](std::size_t i) noexcept { return blocos_[i >> BitsBloco][i & Mascara]; }
    const T& operator[](std::size_t i) const noexcept {
        return blocos_[i >> BitsBloco][i & Mascara];
    }
    void push_back(const T& valor) {
        if ((n_ >> BitsBloco) == blocos_.size()) {
            blocos_.push_back(std::make_unique_for_overwrite<T[]>(TamanhoBloco));
        }
        (*this)[n_++] = valor;
    }
    void resize(std::size_t n, const T& valor = T{}) {
        while (n_ < n) {
            push_back(valor);
        }
        n_ = n;
        const std::size_t blocosUsados = (n_ + TamanhoBloco - 1) >> BitsBloco;
        if (blocos_.size() > blocosUsados + 1) {
            blocos_.resize(blocosUsados + 1); // keep one spare block against churn
        }
    }
    void erase(std::size_t i) {
        for (std::size_t j = i; j + 1 < n_; ++j) {
            (*this)[j] = (*this)[j + 1];
        }
        resize(n_ - 1);
    }
    void clear() {
        blocos_.clear();
        n_ = 0;
    }
    std::size_t MemoriaUsada() const noexcept {
        return blocos_.size() * TamanhoBloco * sizeof(T) + blocos_.capacity() * sizeof(void*);
    }

private:
    static constexpr std::size_t Mascara = TamanhoBloco - 1;
    std::vector<std::unique_ptr<T[]>> blocos_;
    std::size_t n_ = 0;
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
    // Writes a data file line into the last row (its line number in column 0, its fields from
    // column 1 on) and adds a new empty last row, as the loader does for every line.
    void AcrescentaLinhaArquivo(std::uint64_t inicio, std::uint32_t tamanho, std::uint32_t numero);
    // The bytes of the line behind a file row; empty view for other rows.
    std::string_view LinhaArquivo(int row) const;
    bool EhLinhaArquivo(int row) const;
    std::uint32_t NumeroLinhaArquivo(int row) const;
    bool MarcadaArquivo(int row) const;
    void DefineMarcaArquivo(int row, bool marcada);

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

// The field with index `indice` (0-based) of `linha` split at `delimitador`, as Explode would
// give it; empty when the line has no such field.
std::string_view CampoDaLinha(std::string_view linha, char delimitador, int indice) noexcept;

// Removes `row` from the grid: every later row moves up by one, the row count drops by one.
void DeleteRow(StringGrid& grid, int row);

} // namespace tabulon

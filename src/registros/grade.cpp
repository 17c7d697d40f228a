// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/grade.h"

#include "base/erros.h"
#include "base/texto.h"
#include "plataforma/sistema.h"

#include <charconv>
#include <cstring>
#include <new>

namespace tabulon {

namespace {

// Keeps a grid of text cells in which each row entry is empty, points into the shared file bytes,
// or indexes a separately stored list of cells. File rows hold only offset, length, line number
// and search mark, and their cells are cut from the line on demand by the delimiter. Any write
// that changes a file row's text copies the row into the explicit store, whose freed slots are
// reused. Every change bumps versao_, and linhasArquivo_ counts the rows still read from the file.
// Segments are allocated through the large-memory calls when their size is a multiple of 2 MiB.
std::string Decimal(std::uint64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

} // namespace

namespace {
// 2 << 20 is 2,097,152 bytes; only sizes that are a positive multiple of it take the large-memory
// path.
constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
} // namespace

// The path is chosen by size alone, so LiberaSegmento must get the same byte count to release
// through the matching call: 4 MiB goes to ReservaMemoriaGrande, 3 MiB to operator new.
void* AlocaSegmento(std::size_t bytes) {
    if (bytes >= kPaginaGrande && bytes % kPaginaGrande == 0) {
        std::size_t reservado = 0;
        void* p = ReservaMemoriaGrande(bytes, reservado);
        if (p == nullptr) {
            // A failed large reservation is reported as bad_alloc, as operator new would report
            // it.
            throw std::bad_alloc();
        }
        return p;
    }
    return ::operator new(bytes);
}

void LiberaSegmento(void* p, std::size_t bytes) noexcept {
    if (bytes >= kPaginaGrande && bytes % kPaginaGrande == 0) {
        LiberaMemoriaGrande(p, bytes);
    } else {
        ::operator delete(p);
    }
}

// A negative column count becomes zero; a negative row count is left to SetRowCount, which throws.
StringGrid::StringGrid(int colunas, int linhas) : colunas_(colunas < 0 ? 0 : colunas) {
    SetRowCount(linhas);
}

// Both column and row are checked; the message names both, so Cells and SetCells fail before
// touching linhas_.
void StringGrid::VerificaIndice(int col, int row) const {
    if (col < 0 || col >= colunas_ || row < 0 || row >= RowCount()) {
        throw ErroIndice("Índice de grade fora dos limites (coluna " + std::to_string(col) +
                         ", linha " + std::to_string(row) + ").");
    }
}

// Called before a row entry is dropped or overwritten. An explicit row frees its cells and returns
// its slot to livres_ for Materializa to reuse; a file row only lowers the file-row count.
void StringGrid::LiberaExplicita(const Linha& l) {
    if (l.tipo == static_cast<std::uint64_t>(Tipo::Explicita)) {
        explicitas_[l.pos].clear();
        // The slot stays in explicitas_, so its capacity is handed back here rather than when the
        // slot is reused.
        explicitas_[l.pos].shrink_to_fit();
        livres_.push_back(static_cast<std::uint32_t>(l.pos));
    } else if (l.tipo == static_cast<std::uint64_t>(Tipo::Arquivo)) {
        --linhasArquivo_;
    }
}

void StringGrid::SetRowCount(int n) {
    if (n < 0) {
        throw ErroIndice("Número de linhas inválido: " + std::to_string(n) + ".");
    }
    const auto novo = static_cast<std::size_t>(n);
    // Rows being cut off release their storage first, keeping linhasArquivo_ and the free list
    // consistent.
    for (std::size_t i = novo; i < linhas_.size(); ++i) {
        LiberaExplicita(linhas_[i]);
    }
    linhas_.resize(novo, Linha{0, 0, 0, 0, 0, 0});
    // When every slot is on the free list, no row refers to explicitas_, so both lists can be
    // emptied without leaving a stale index.
    if (linhas_.size() == 0 || livres_.size() == explicitas_.size()) {
        // Nothing explicit is left: start the side storage afresh.
        explicitas_.clear();
        livres_.clear();
    }
    ++versao_;
}

void StringGrid::SetColCount(int n) {
    if (n < 0) {
        throw ErroIndice("Número de colunas inválido: " + std::to_string(n) + ".");
    }
    colunas_ = n;
    // File rows need no trimming: their cells are cut from the file, and the bounds check already
    // rejects columns past colunas_.
    for (auto& celulas : explicitas_) {
        if (celulas.size() > static_cast<std::size_t>(n)) {
            celulas.resize(static_cast<std::size_t>(n));
        }
    }
    ++versao_;
}

std::string StringGrid::CelulaArquivo(const Linha& l, int col) const {
    if (col == 0) {
        std::string numero = Decimal(l.numero);
        return l.marcada ? "[" + numero + "]" : numero;
    }
    const std::string_view linha = arquivo_->Bytes().substr(l.pos, l.tamanho);
    return std::string(CampoDaLinha(linha, delimitador_, col - 1 + camposIgnorados_));
}

std::string StringGrid::Cells(int col, int row) const {
    VerificaIndice(col, row);
    const Linha& l = linhas_[static_cast<std::size_t>(row)];
    switch (static_cast<Tipo>(l.tipo)) {
    case Tipo::Vazia:
        return {};
    case Tipo::Arquivo:
        return CelulaArquivo(l, col);
    case Tipo::Explicita: {
        const auto& celulas = explicitas_[l.pos];
        return static_cast<std::size_t>(col) < celulas.size() ? celulas[col] : std::string();
    }
    }
    return {};
}

// File rows copy every column's text and drop trailing empty cells, which Cells reads as empty
// anyway; an empty row gets an empty list. A free slot is reused before the store grows.
std::vector<std::string>& StringGrid::Materializa(int row) {
    Linha& l = linhas_[static_cast<std::size_t>(row)];
    if (l.tipo == static_cast<std::uint64_t>(Tipo::Explicita)) {
        return explicitas_[l.pos];
    }
    std::vector<std::string> celulas;
    if (l.tipo == static_cast<std::uint64_t>(Tipo::Arquivo)) {
        celulas.resize(static_cast<std::size_t>(colunas_));
        for (int c = 0; c < colunas_; ++c) {
            celulas[static_cast<std::size_t>(c)] = CelulaArquivo(l, c);
        }
        while (!celulas.empty() && celulas.back().empty()) {
            celulas.pop_back();
        }
        --linhasArquivo_;
    }
    std::uint32_t indice;
    if (!livres_.empty()) {
        indice = livres_.back();
        livres_.pop_back();
        explicitas_[indice] = std::move(celulas);
    } else {
        indice = static_cast<std::uint32_t>(explicitas_.size());
        explicitas_.push_back(std::move(celulas));
    }
    l = Linha{indice, static_cast<std::uint64_t>(Tipo::Explicita), 0, 0, 0, 0};
    return explicitas_[indice];
}

void StringGrid::SetCells(int col, int row, std::string_view valor) {
    VerificaIndice(col, row);
    Linha& l = linhas_[static_cast<std::size_t>(row)];
    const auto tipo = static_cast<Tipo>(l.tipo);
    // Writing an empty value to an empty row changes nothing, so the row is not materialized.
    if (tipo == Tipo::Vazia && valor.empty()) {
        return;
    }
    if (tipo == Tipo::Arquivo) {
        if (col == 0) {
            // The line number and its search mark live in the row entry itself.
            const std::string numero = Decimal(l.numero);
            if (valor == numero ||
                (valor.size() == numero.size() + 2 && valor.front() == '[' && valor.back() == ']' &&
                 valor.substr(1, numero.size()) == numero)) {
                l.marcada = valor.front() == '[';
                ++versao_;
                return;
            }
        } else if (valor == CelulaArquivo(l, col)) {
            return;
        }
    }
    auto& celulas = Materializa(row);
    // An empty value past the stored cells already reads as empty, so the list is not grown for
    // it.
    if (static_cast<std::size_t>(col) >= celulas.size()) {
        if (valor.empty()) {
            return;
        }
        celulas.resize(static_cast<std::size_t>(col) + 1);
    }
    celulas[static_cast<std::size_t>(col)].assign(valor);
    ++versao_;
}

void StringGrid::RemoveRow(int row) {
    if (row < 0 || row >= RowCount()) {
        throw ErroIndice("Índice de linha da grade fora dos limites (" + std::to_string(row) +
                         ").");
    }
    LiberaExplicita(linhas_[static_cast<std::size_t>(row)]);
    linhas_.erase(static_cast<std::size_t>(row));
    ++versao_;
}

// File rows still present are copied out first, since they would otherwise be read from the new
// file with the new delimiter and field offset.
void StringGrid::DefineFonte(std::shared_ptr<const ArquivoDados> arquivo, char delimitador,
                             int camposIgnorados) {
    if (linhasArquivo_ > 0) {
        for (std::size_t i = 0; i < linhas_.size(); ++i) {
            if (linhas_[i].tipo == static_cast<std::uint64_t>(Tipo::Arquivo)) {
                Materializa(static_cast<int>(i));
            }
        }
    }
    arquivo_ = std::move(arquivo);
    delimitador_ = delimitador;
    camposIgnorados_ = camposIgnorados;
    ++versao_;
}

// The grid keeps a spare blank row at its end: that row becomes the file line and a new blank row
// is appended. A grid with RowCount 1 ends with 2, row 0 holding the line.
void StringGrid::AcrescentaLinhaArquivo(std::uint64_t inicio, std::uint32_t tamanho,
                                        std::uint32_t numero) {
    if (linhas_.size() == 0) {
        throw ErroIndice("A grade não tem linha para receber a linha do arquivo.");
    }
    Linha& ultima = linhas_[linhas_.size() - 1];
    LiberaExplicita(ultima);
    ultima = Linha{inicio, static_cast<std::uint64_t>(Tipo::Arquivo), 0, 0, tamanho, numero};
    ++linhasArquivo_;
    linhas_.push_back(Linha{0, 0, 0, 0, 0, 0});
    ++versao_;
}

std::string_view StringGrid::LinhaArquivo(int row) const {
    if (!EhLinhaArquivo(row)) {
        return {};
    }
    const Linha& l = linhas_[static_cast<std::size_t>(row)];
    return arquivo_->Bytes().substr(l.pos, l.tamanho);
}

// Column 0 and columns outside the grid give false; other columns cut the same field Cells shows.
bool StringGrid::CampoArquivo(int col, int row, std::string_view& campo) const {
    if (col <= 0 || col >= colunas_ || !EhLinhaArquivo(row)) {
        return false;
    }
    const Linha& l = linhas_[static_cast<std::size_t>(row)];
    campo = CampoDaLinha(arquivo_->Bytes().substr(l.pos, l.tamanho), delimitador_,
                         col - 1 + camposIgnorados_);
    return true;
}

// The skipped leading fields are dropped. A trailing delimiter adds no empty field: "a|b|" gives
// "a" and "b". An empty line gives no fields but still returns true.
bool StringGrid::CamposArquivo(int row, std::vector<std::string_view>& campos) const {
    campos.clear();
    if (!EhLinhaArquivo(row)) {
        return false;
    }
    const Linha& l = linhas_[static_cast<std::size_t>(row)];
    std::string_view resto = arquivo_->Bytes().substr(l.pos, l.tamanho);
    int indice = 0;
    while (!resto.empty()) {
        const auto p = resto.find(delimitador_);
        const std::string_view campo = resto.substr(0, p);
        if (indice++ >= camposIgnorados_) {
            campos.push_back(campo);
        }
        if (p == std::string_view::npos) {
            break;
        }
        resto.remove_prefix(p + 1);
    }
    return true;
}

// Drops the skipped fields from the front of the line; a line with fewer fields than that yields
// empty data.
bool StringGrid::DadosArquivo(int row, std::string_view& dados, char& delimitador) const {
    if (!EhLinhaArquivo(row)) {
        return false;
    }
    const Linha& l = linhas_[static_cast<std::size_t>(row)];
    dados = arquivo_->Bytes().substr(l.pos, l.tamanho);
    for (int i = 0; i < camposIgnorados_ && !dados.empty(); ++i) {
        const auto p = dados.find(delimitador_);
        dados.remove_prefix(p == std::string_view::npos ? dados.size() : p + 1);
    }
    delimitador = delimitador_;
    return true;
}

bool StringGrid::EhLinhaArquivo(int row) const {
    return row >= 0 && row < RowCount() &&
           linhas_[static_cast<std::size_t>(row)].tipo == static_cast<std::uint64_t>(Tipo::Arquivo);
}

std::uint32_t StringGrid::NumeroLinhaArquivo(int row) const {
    return EhLinhaArquivo(row) ? linhas_[static_cast<std::size_t>(row)].numero : 0;
}

bool StringGrid::MarcadaArquivo(int row) const {
    return EhLinhaArquivo(row) && linhas_[static_cast<std::size_t>(row)].marcada;
}

void StringGrid::DefineMarcaArquivo(int row, bool marcada) {
    if (EhLinhaArquivo(row)) {
        linhas_[static_cast<std::size_t>(row)].marcada = marcada;
        ++versao_;
    }
}

// File rows read their flag; explicit rows count as marked when column 0 starts with '['. A grid
// with no columns has no column 0, so it returns false.
bool StringGrid::Marcada(int row) const {
    if (row < 0 || row >= RowCount() || colunas_ == 0) {
        return false;
    }
    const Linha& l = linhas_[static_cast<std::size_t>(row)];
    switch (static_cast<Tipo>(l.tipo)) {
    case Tipo::Vazia:
        return false;
    case Tipo::Arquivo:
        return l.marcada;
    case Tipo::Explicita: {
        const auto& celulas = explicitas_[l.pos];
        return !celulas.empty() && !celulas[0].empty() && celulas[0][0] == '[';
    }
    }
    return false;
}

// An estimate: strings with capacity above 15 are counted as heap bytes plus the terminator,
// shorter ones as held inside the string object.
std::size_t StringGrid::MemoriaUsada() const noexcept {
    std::size_t total = linhas_.MemoriaUsada();
    for (const auto& celulas : explicitas_) {
        total += sizeof(celulas) + celulas.capacity() * sizeof(std::string);
        for (const auto& c : celulas) {
            if (c.capacity() > 15) {
                total += c.capacity() + 1;
            }
        }
    }
    return total;
}

void DeleteRow(StringGrid& grid, int row) {
    grid.RemoveRow(row);
}

// File rows give their stored number. Other rows parse column 0 without its brackets, and text
// that is not a number in 1..4294967295 gives 0.
std::uint32_t LinhaOriginal(const StringGrid& grade, int row) {
    if (grade.EhLinhaArquivo(row)) {
        return grade.NumeroLinhaArquivo(row);
    }
    if (row < 0 || row >= grade.RowCount() || grade.ColCount() == 0) {
        return 0;
    }
    const std::string celula = grade.Cells(0, row);
    std::string_view texto = celula;
    if (texto.starts_with('[') && texto.ends_with(']')) {
        texto = texto.substr(1, texto.size() - 2);
    }
    long long n = 0;
    return LeInteiro(texto, n) && n > 0 && n <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(n) : 0;
}

} // namespace tabulon

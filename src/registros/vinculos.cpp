// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/vinculos.h"

#include "base/texto.h"

#include <algorithm>

namespace tabulon {

namespace {

// Nesting depth is capped here: a code whose level is 16 or more is treated as unknown, and the
// chain of open lines in Constroi has one slot per level.
constexpr int kMaxNiveis = 16;
// Also caps how many tabs can take part: short indices run from 0 to 0xFFFE, since this value
// marks a file line that belongs to no participating tab.
constexpr std::uint16_t kSemAba = 0xFFFF; // a file line in no tab that takes part

// The line numbers of a tab's data rows, in file order (rows 1 to the last file row).
int UltimaLinhaDeDados(const StringGrid& grade) {
    // Walks up from the last grid row to the last one that holds a file line, skipping rows such
    // as a trailing empty one; the result is 0 when no row from 1 on holds one.
    int ultima = grade.RowCount() - 1;
    while (ultima >= 1 && !grade.EhLinhaArquivo(ultima)) {
        --ultima;
    }
    return ultima;
}

} // namespace

// Swapping with empty vectors frees their capacity, which clear() would keep, so MemoriaUsada
// drops to zero after a reset.
void VinculosRegistro::Limpa() {
    construido_ = false;
    std::vector<int>().swap(abaPai_);
    std::vector<std::vector<std::uint32_t>>().swap(pais_);
}

void VinculosRegistro::Constroi(const AbasRegistro& abas, const ConsultaHierarquia& hierarquia) {
    Limpa();
    // Taking the smaller count keeps both ListBox1[i] and Grade(i) in range for every i.
    const std::size_t n =
        std::min(abas.ListBox1.size(), static_cast<std::size_t>(abas.Quantidade()));
    abaPai_.assign(n, -1);
    pais_.resize(n);
    std::vector<int> nivel(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        int k = -1;
        std::string_view pai;
        // A code outside [0, kMaxNiveis) keeps level -1 and is left out. The parent tab is the
        // first tab whose code matches the parent code, ignoring ASCII case; with no match,
        // abaPai_ stays -1 and every line of the tab is stored as an orphan.
        if (hierarquia && hierarquia(abas.ListBox1[i], k, pai) && k >= 0 && k < kMaxNiveis) {
            nivel[i] = k;
            for (std::size_t j = 0; j < n && !pai.empty(); ++j) {
                if (IguaisSemCaixaAscii(abas.ListBox1[j], pai)) {
                    abaPai_[i] = static_cast<int>(j);
                    break;
                }
            }
        }
    }

    // Which tab holds each file line, from the line numbers the rows keep. Only the tabs of
    // records that the hierarchy knows take part (a few hundred at most, however many tabs the
    // file has), each under a short index of its own.
    std::vector<int> ultima(n, 0);
    std::vector<int> conhecidas; // short index -> tab
    std::uint32_t maiorLinha = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (nivel[i] < 0 || conhecidas.size() >= kSemAba) {
            nivel[i] = -1;
            continue;
        }
        conhecidas.push_back(static_cast<int>(i));
        const StringGrid& grade = abas.Grade(static_cast<int>(i));
        ultima[i] = UltimaLinhaDeDados(grade);
        if (ultima[i] >= 1) {
            // Rows are in file order, so the last data row holds the tab's largest line number,
            // and maiorLinha ends as the largest over all participating tabs.
            maiorLinha = std::max(maiorLinha, grade.NumeroLinhaArquivo(ultima[i]));
        }
        // The walk below pushes exactly one entry per data row, so reserving ultima entries fits
        // the vector exactly.
        pais_[i].reserve(static_cast<std::size_t>(std::max(0, ultima[i])));
    }
    // Indexed directly by file line number. Lines held by no participating tab keep kSemAba and
    // are skipped by the walk.
    std::vector<std::uint16_t> abaDaLinha(static_cast<std::size_t>(maiorLinha) + 1, kSemAba);
    for (std::size_t k = 0; k < conhecidas.size(); ++k) {
        const int i = conhecidas[k];
        const StringGrid& grade = abas.Grade(i);
        for (int row = 1; row <= ultima[static_cast<std::size_t>(i)]; ++row) {
            abaDaLinha[grade.NumeroLinhaArquivo(row)] = static_cast<std::uint16_t>(k);
        }
    }

    // One walk in file order with the chain of open lines, one per level.
    struct Aberta {
        int aba = -1;
        std::uint32_t linha = 0;
    };
    std::array<Aberta, kMaxNiveis> cadeia{};
    std::vector<std::uint32_t> maiorPai(n, 0);
    // Walking lines in ascending order pushes each tab's entries in its row order, so entry row -
    // 1 belongs to grid row row.
    for (std::uint32_t linha = 1; linha <= maiorLinha; ++linha) {
        const std::uint16_t curta = abaDaLinha[linha];
        if (curta == kSemAba) {
            continue;
        }
        const auto a = static_cast<std::size_t>(conhecidas[curta]);
        const int k = nivel[a];
        std::uint32_t pai = 0;
        if (k >= 0) {
            const int abaPai = abaPai_[a];
            // Only the open lines above level k are searched, nearest first. For example, a
            // level-3 line whose parent tab holds the line open at level 2 gets that line's
            // number; if no level above holds the parent tab, the line gets no parent.
            for (int j = k - 1; j >= 0 && abaPai >= 0; --j) {
                if (cadeia[static_cast<std::size_t>(j)].aba == abaPai) {
                    pai = cadeia[static_cast<std::size_t>(j)].linha;
                    break;
                }
            }
            cadeia[static_cast<std::size_t>(k)] = {static_cast<int>(a), linha};
            // A line closes every deeper open line, so a later, deeper line cannot attach to a
            // child of an earlier sibling.
            for (int j = k + 1; j < kMaxNiveis; ++j) {
                cadeia[static_cast<std::size_t>(j)] = {};
            }
        }
        if (pai != 0) {
            maiorPai[a] = pai;
            pais_[a].push_back(pai);
        } else {
            // An orphan carries the flag plus the last parent seen in its tab. Parents 10, 10
            // followed by an orphan store 10, 10, 0x8000000A, which stays non-decreasing once the
            // flag is masked off.
            pais_[a].push_back(kOrfa | maiorPai[a]);
        }
    }
    construido_ = true;
}

LinhaAba VinculosRegistro::Pai(const AbasRegistro& abas, LinhaAba linha) const {
    if (!construido_ || linha.aba < 0 || static_cast<std::size_t>(linha.aba) >= pais_.size() ||
        linha.row < 1) {
        return {};
    }
    const auto& pais = pais_[static_cast<std::size_t>(linha.aba)];
    const auto i = static_cast<std::size_t>(linha.row - 1);
    const int abaPai = abaPai_[static_cast<std::size_t>(linha.aba)];
    // Invalid when the row has no entry, the line is an orphan, or the tab has no parent tab.
    if (i >= pais.size() || (pais[i] & kOrfa) != 0 || abaPai < 0) {
        return {};
    }
    // pais[i] is a file line number; it is turned into a row of the parent tab's grid by binary
    // search, and a line that is not found gives an invalid result.
    const int row = RowDaLinhaArquivo(abas.Grade(abaPai), pais[i]);
    return row > 0 ? LinhaAba{abaPai, row} : LinhaAba{};
}

std::vector<FilhosNaAba> VinculosRegistro::Filhos(const AbasRegistro& abas, LinhaAba linha) const {
    std::vector<FilhosNaAba> filhos;
    if (!construido_ || linha.aba < 0 || static_cast<std::size_t>(linha.aba) >= pais_.size() ||
        !abas.Grade(linha.aba).EhLinhaArquivo(linha.row)) {
        return filhos;
    }
    const std::uint32_t numero = abas.Grade(linha.aba).NumeroLinhaArquivo(linha.row);
    // Every tab whose parent tab is linha's tab may hold children, so each one is searched in
    // turn.
    for (int a = 0; a < static_cast<int>(abaPai_.size()); ++a) {
        if (abaPai_[static_cast<std::size_t>(a)] != linha.aba) {
            continue;
        }
        const auto& pais = pais_[static_cast<std::size_t>(a)];
        const auto menor = [](std::uint32_t valor, std::uint32_t procurado) {
            return (valor & ~kOrfa) < procurado;
        };
        // The comparator ignores the orphan flag, so this finds the first entry whose parent
        // number is at least numero.
        auto primeira = std::lower_bound(pais.begin(), pais.end(), numero, menor);
        // Lines without a parent carry the last parent's number too: skip them.
        while (primeira != pais.end() && *primeira != numero && (*primeira & ~kOrfa) == numero) {
            ++primeira;
        }
        auto ultima = primeira;
        while (ultima != pais.end() && *ultima == numero) {
            ++ultima;
        }
        if (ultima != primeira) {
            // Entry index i is grid row i + 1, so the first row is index + 1 and the exclusive end
            // index is the last row.
            filhos.push_back({a, static_cast<int>(primeira - pais.begin()) + 1,
                              static_cast<int>(ultima - pais.begin())});
        }
    }
    return filhos;
}

std::size_t VinculosRegistro::MemoriaUsada() const noexcept {
    std::size_t total = 0;
    for (const auto& v : pais_) {
        // Only the reserved capacity of the per-row parent vectors is counted.
        total += v.capacity() * sizeof(std::uint32_t);
    }
    return total;
}

// Binary search over rows 1 to RowCount() - 1. A probe at an unnumbered row slides down to the
// next numbered row, so rows 5, 0, 9 searched for 9 probe row 2, slide to row 3 and return 3.
int RowDaLinhaArquivo(const StringGrid& grade, std::uint32_t numero) {
    int baixo = 1;
    int alto = grade.RowCount() - 1;
    while (baixo <= alto) {
        const int centro = baixo + (alto - baixo) / 2;
        int meio = centro;
        std::uint32_t n = LinhaOriginal(grade, meio);
        // A row without a line number (the trailing empty row, one written by hand): take the
        // nearest numbered row below it in the range instead.
        while (n == 0 && meio < alto) {
            n = LinhaOriginal(grade, ++meio);
        }
        if (n != 0 && n < numero) {
            // Moving past meio also drops the unnumbered rows between centro and meio.
            baixo = meio + 1;
        } else if (n == 0 || n > numero) {
            // Cutting at centro - 1 drops centro through meio: those rows are unnumbered, or
            // larger than numero, or (when n is still 0) no numbered row exists from centro to
            // alto.
            alto = centro - 1;
        } else {
            return meio;
        }
    }
    return -1;
}

LinhaAba LocalizaLinhaArquivo(const AbasRegistro& abas, std::uint32_t numero) {
    // Tabs are searched in index order, and hidden tabs are skipped; the first visible tab that
    // holds the line wins.
    for (int a = 0; a < abas.Quantidade(); ++a) {
        if (!abas.Aba(a).visivel) {
            continue;
        }
        const int row = RowDaLinhaArquivo(abas.Grade(a), numero);
        if (row > 0) {
            return {a, row};
        }
    }
    return {};
}

} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparacao/comparacao.h"

#include "base/codificacao.h"
#include "base/erros.h"
#include "base/texto.h"
#include "comparacao/chaves.h"
#include "comparacao/leiaute.h"
#include "layouts/arquivo_sped.h"
#include "plataforma/sistema.h"
#include "verificacao/contagem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// Indexes of the two sides in every two-element array; the public accessors pass a bool `depois`
// where a side is expected, which relies on false being ANTES and true being DEPOIS.
constexpr int kAntes = 0;
constexpr int kDepois = 1;

// Pendente until the record is matched; matching then sets Igual or Alterado, so an ANTES record
// that stays Pendente is a removed one.
enum class Estado : std::uint8_t { Pendente, Igual, Alterado };

// One record of a file as the comparison keeps it: 40 bytes, whatever its size.
struct RegistroLido {
    std::uint64_t inicio;     // offset of its line in the file
    std::uint64_t hash;       // of its identity: parent's identity, code, key or position
    std::uint32_t tamanho;    // bytes of its line, without the line end
    std::uint32_t linha;      // line number in the file, from 1
    std::uint32_t pai;        // index of its parent record; kSemRegistro at the top
    std::uint32_t par;        // its match in the other file; kSemRegistro when none
    std::uint32_t ordem;      // by position: its place among its siblings of the same code
    std::uint16_t codigo;     // slot of its record code
    std::uint8_t alternativa; // key alternative used (from 1); 0: by position
    Estado estado;
};
static_assert(sizeof(RegistroLido) == 40, "files have millions of records");

// What one file says of a record code.
struct CodigoNoLado {
    const RegistroSped* registro = nullptr;
    std::vector<std::string_view> nomes; // field names, REG first; empty when unknown
    int nivel = -1;                      // -1: the hierarchy does not know the code
    int paiCodigo = -1;                  // slot of the parent's code
    bool soma = false;                   // its lines add to the totals
    // Per key alternative, the elements of the line (1 = REG) that hold its fields.
    std::vector<std::vector<int>> elementosChave;
    int ultimoDaChave = 0; // the last element any alternative reads
};

// One entry per record code, shared by both files and indexed by slot; a slot number means the
// same code on both sides, so identity hashes built from slots can be compared across files.
struct InfoCodigo {
    std::string codigo;
    bool total = false; // 9900, X990, 9999: not compared
    std::array<CodigoNoLado, 2> lado;
    std::vector<std::vector<std::string_view>> nomesChave; // the alternatives both files have
    // How the fields of the two files pair: by position when both name them alike.
    bool porPosicao = true;
    std::vector<std::pair<int, int>> pares; // elements (ANTES, DEPOIS); 0 where a file lacks it
    std::vector<std::string_view> nomesPares;
    // Order in which the code's first data line was met over both readings, ANTES first; -1 when
    // no data line had the code, as for a code known only as a parent.
    int primeiraAparicao = -1;
    ResumoRegistro resumo;
};

// Memory for the arrays of millions of records: on huge pages where the system has them, which
// spares a page fault per 4 KB of the array. Blocks of 2 MB and more are whole 2 MB multiples,
// so that the size reserved is the size given back.
template <class T>
struct AlocadorGrande {
    using value_type = T;
    AlocadorGrande() = default;
    template <class U>
    explicit AlocadorGrande(const AlocadorGrande<U>&) noexcept {}

    // Small arrays keep their exact size; from 2 MB up the size is rounded up to whole 2 MB
    // blocks, for example 3,000,000 bytes become 4,194,304. allocate and deallocate both go
    // through this, so the same size is reserved and released.
    static std::size_t Bytes(std::size_t n) {
        constexpr std::size_t kBloco = std::size_t{2} << 20;
        const std::size_t bytes = n * sizeof(T);
        return bytes < kBloco ? bytes : (bytes + kBloco - 1) / kBloco * kBloco;
    }
    T* allocate(std::size_t n) {
        std::size_t reservado = 0;
        void* p = ReservaMemoriaGrande(Bytes(n), reservado);
        if (p == nullptr) {
            // std::vector expects allocate to throw rather than return null.
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept { LiberaMemoriaGrande(p, Bytes(n)); }
    // The allocator has no state, so any two compare equal and containers may free each other's
    // buffers.
    friend bool operator==(const AlocadorGrande&, const AlocadorGrande&) { return true; }
};
template <class T>
using VetorGrande = std::vector<T, AlocadorGrande<T>>;

// Folds `v` into `h`, then spreads every input bit over the whole word with xor-shifts and odd
// multipliers, so that slots or field values differing by one give unrelated hashes.
inline std::uint64_t Mistura(std::uint64_t h, std::uint64_t v) {
    std::uint64_t x = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// Reads the bytes eight at a time through memcpy, so the data needs no alignment; the 0 to 7 bytes
// left go into a zeroed word.
inline std::uint64_t HashBytes(std::uint64_t h, std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t palavra;
        std::memcpy(&palavra, bytes.data() + i, 8);
        h = Mistura(h, palavra);
    }
    std::uint64_t resto = 0;
    std::memcpy(&resto, bytes.data() + i, bytes.size() - i);
    // The length goes into the top byte of the last word, so that "A" and "A" followed by a zero
    // byte, whose padded words are alike, still hash apart.
    return Mistura(h, resto ^ (static_cast<std::uint64_t>(bytes.size()) << 56));
}

// Only the first CR or LF of the data is examined; empty when the data has neither, and a CR at
// the very end counts as "CR".
std::string_view QuebraDeLinha(std::string_view bytes) {
    const std::size_t p = bytes.find_first_of("\r\n");
    if (p == std::string_view::npos) {
        return {};
    }
    if (bytes[p] == '\n') {
        return "LF";
    }
    return p + 1 < bytes.size() && bytes[p + 1] == '\n' ? "CR LF" : "CR";
}

} // namespace

// All state of a result; every string_view kept here points into the bytes of the files, which the
// `arquivo` pointers keep alive for as long as the result lives.
struct ResultadoComparacao::Dados {
    struct Lado {
        std::shared_ptr<const ArquivoDados> arquivo;
        // The bytes up to FimDosDadosSped; what follows is handled apart as the trailer.
        std::string_view dados; // up to the 9999 line
        std::optional<LeiauteComparacao> leiaute;
        std::optional<SomaDeTotais> somas;
        VetorGrande<RegistroLido> registros;
        ArquivoComparado info;
    };
    std::array<Lado, 2> lados;
    std::vector<InfoCodigo> codigos;
    // Code text to its index in `codigos`; slots are only ever added, so a slot stays valid, but
    // `codigos` can reallocate when a code is added and references into it do not survive a call
    // to Slot.
    std::unordered_map<std::string, int> slots;
    std::vector<Diferenca> diferencas;
    std::vector<ResumoRegistro> resumo;
    std::vector<TotalComparado> totais;
    std::vector<std::string> avisos;
    bool interrompida = false;
    int aparicoes = 0; // codes met so far, for the order of the summary

    // at() throws std::out_of_range for an index past the side's records, kSemRegistro included.
    const RegistroLido& Registro(int lado, std::uint32_t r) const {
        return lados[static_cast<std::size_t>(lado)].registros.at(r);
    }
    std::string_view Texto(int lado, const RegistroLido& r) const {
        return lados[static_cast<std::size_t>(lado)].dados.substr(r.inicio, r.tamanho);
    }
    int Slot(std::string_view codigo);
    void Prepara(int slot);
    void Avisa(const std::array<IdentificacaoSped, 2>& ids,
               const std::array<std::string_view, 2>& trailers);
    std::vector<CampoComparado> Campos(const Diferenca& d) const;
    bool ChaveIgual(const RegistroLido& a, const RegistroLido& b, std::vector<std::string_view>& ea,
                    std::vector<std::string_view>& eb) const;
};

// A code not seen before gets the next slot and is prepared at once, so the layout lookups run
// once per code, not once per line.
int ResultadoComparacao::Dados::Slot(std::string_view codigo) {
    const auto it = slots.find(std::string(codigo));
    if (it != slots.end()) {
        return it->second;
    }
    // RegistroLido keeps the slot in 16 bits: at most 65,535 codes, slots 0 to 65,534, and the
    // next new code throws.
    if (codigos.size() >= 0xFFFF) {
        throw ErroArquivo("Os arquivos têm mais de 65.535 códigos de registro diferentes: não são "
                          "arquivos SPED que se possam comparar.");
    }
    const int slot = static_cast<int>(codigos.size());
    // The code is registered before Prepara so that a code reached again through the parent chain,
    // itself included, is found in the map instead of being prepared in an endless recursion.
    slots.emplace(std::string(codigo), slot);
    codigos.emplace_back();
    codigos.back().codigo.assign(codigo);
    Prepara(slot);
    return slot;
}

// Everything the two layouts say of a code, worked out once: names, place in the tree, key,
// how the fields pair, whether it adds to the totals.
void ResultadoComparacao::Dados::Prepara(int slot) {
    // A copy, not a reference, because Prepara can add parent codes and reallocate `codigos`.
    const std::string codigo = codigos[static_cast<std::size_t>(slot)].codigo;
    // The control records 9900, 9999 and every four-character code ending in 990, such as C990,
    // are marked so that reading skips their lines.
    const bool total = codigo == "9900" || codigo == "9999" ||
                       (codigo.size() == 4 && codigo.compare(1, 3, "990") == 0);
    std::array<std::string, 2> pais;
    for (int l = 0; l < 2; ++l) {
        // Requires both sides' `leiaute` and `somas` to be set, which Compara does before any line
        // is read.
        const LeiauteComparacao& leiaute = *lados[static_cast<std::size_t>(l)].leiaute;
        InfoCodigo& info = codigos[static_cast<std::size_t>(slot)];
        CodigoNoLado& lado = info.lado[static_cast<std::size_t>(l)];
        lado.registro = leiaute.Registro(codigo);
        lado.nomes = leiaute.Campos(codigo);
        lado.soma = lados[static_cast<std::size_t>(l)].somas->Usa(codigo);
        std::string_view pai;
        // When the hierarchy does not know the code, nivel -1 makes reading hang its lines under
        // the innermost open record without opening one for them.
        if (leiaute.Hierarquia(codigo, lado.nivel, pai)) {
            pais[static_cast<std::size_t>(l)] = std::string(pai);
        } else {
            lado.nivel = -1;
        }
    }
    {
        InfoCodigo& info = codigos[static_cast<std::size_t>(slot)];
        info.total = total;
        // The key: the alternatives whose fields both files name.
        const ChaveDoRegistro* chave = nullptr;
        // The key row comes from the ANTES layout's type and version; DEPOIS is asked only when
        // ANTES has none.
        for (int l = 0; l < 2 && chave == nullptr; ++l) {
            const LeiauteComparacao& leiaute = *lados[static_cast<std::size_t>(l)].leiaute;
            chave = ChaveDoRegistroSped(leiaute.Tipo(), leiaute.Versao(), codigo);
        }
        if (chave != nullptr) {
            // An alternative is kept only when both files name every one of its fields; its
            // element numbers are the name's index plus one, since element 1 is REG, the first
            // name.
            for (const auto& alternativa : AlternativasDaChave(*chave)) {
                std::array<std::vector<int>, 2> elementos;
                bool usavel = true;
                for (int l = 0; l < 2 && usavel; ++l) {
                    const auto& nomes = info.lado[static_cast<std::size_t>(l)].nomes;
                    for (std::string_view nome : alternativa) {
                        const auto it = std::find(nomes.begin(), nomes.end(), nome);
                        if (it == nomes.end()) {
                            usavel = false;
                            break;
                        }
                        elementos[static_cast<std::size_t>(l)].push_back(
                            static_cast<int>(it - nomes.begin()) + 1);
                    }
                }
                // Kept alternatives stay in table order, so nomesChave and both sides'
                // elementosChave line up and RegistroLido::alternativa is the index plus one; the
                // last kept alternative is the one reading falls back to.
                if (usavel) {
                    info.nomesChave.push_back(alternativa);
                    for (int l = 0; l < 2; ++l) {
                        CodigoNoLado& lado = info.lado[static_cast<std::size_t>(l)];
                        for (int e : elementos[static_cast<std::size_t>(l)]) {
                            // The highest element any kept alternative reads, so that a line need
                            // only be split that far.
                            lado.ultimoDaChave = std::max(lado.ultimoDaChave, e);
                        }
                        lado.elementosChave.push_back(
                            std::move(elementos[static_cast<std::size_t>(l)]));
                    }
                }
            }
        }
        // The fields: by position when the two files name them alike (or neither names them),
        // by name otherwise.
        const auto& nomesA = info.lado[kAntes].nomes;
        const auto& nomesD = info.lado[kDepois].nomes;
        // Equal name lists, or a side without names, pair the fields by element number; otherwise
        // they pair by name.
        info.porPosicao = nomesA == nomesD || nomesA.empty() || nomesD.empty();
        if (!info.porPosicao) {
            std::vector<bool> usadoD(nomesD.size(), false);
            // Each ANTES name takes the first unused DEPOIS field of that name, so repeated names
            // pair in order; 0 marks a field DEPOIS lacks.
            for (std::size_t i = 0; i < nomesA.size(); ++i) {
                int j = 0;
                for (std::size_t k = 0; k < nomesD.size(); ++k) {
                    if (!usadoD[k] && nomesD[k] == nomesA[i]) {
                        usadoD[k] = true;
                        j = static_cast<int>(k) + 1;
                        break;
                    }
                }
                info.pares.emplace_back(static_cast<int>(i) + 1, j);
                info.nomesPares.push_back(nomesA[i]);
            }
            // A field only DEPOIS has goes after the field that precedes it there.
            for (std::size_t k = 0; k < nomesD.size(); ++k) {
                if (usadoD[k]) {
                    continue;
                }
                std::size_t onde = 0;
                for (std::size_t p = 0; p < info.pares.size(); ++p) {
                    // Fields inserted earlier in this loop count too, so several added fields in a
                    // row keep the order DEPOIS gives them.
                    if (info.pares[p].second > 0 && info.pares[p].second <= static_cast<int>(k)) {
                        onde = p + 1;
                    }
                }
                info.pares.insert(info.pares.begin() + static_cast<std::ptrdiff_t>(onde),
                                  {0, static_cast<int>(k) + 1});
                info.nomesPares.insert(info.nomesPares.begin() + static_cast<std::ptrdiff_t>(onde),
                                       nomesD[k]);
            }
        }
    }
    // The parents' codes get their slots too (this may grow `codigos`).
    for (int l = 0; l < 2; ++l) {
        const std::string& pai = pais[static_cast<std::size_t>(l)];
        if (!pai.empty()) {
            const int slotPai = Slot(pai);
            codigos[static_cast<std::size_t>(slot)].lado[static_cast<std::size_t>(l)].paiCodigo =
                slotPai;
        }
    }
}

// Called only for records whose identity hashes are equal, to rule out a hash collision; `ea` and
// `eb` are the caller's scratch buffers, reused across calls.
bool ResultadoComparacao::Dados::ChaveIgual(const RegistroLido& a, const RegistroLido& b,
                                            std::vector<std::string_view>& ea,
                                            std::vector<std::string_view>& eb) const {
    if (a.alternativa != b.alternativa) {
        return false;
    }
    // Keyed records keep `ordem` at 0, so for them this returns only for position records, which
    // match when their places among siblings match.
    if (a.alternativa == 0 || a.ordem != b.ordem) {
        return a.ordem == b.ordem;
    }
    const InfoCodigo& info = codigos[a.codigo];
    // Lines alike under one layout hold the same key (most matched lines are so).
    if (info.porPosicao && Texto(kAntes, a) == Texto(kDepois, b)) {
        return true;
    }
    const auto& elA = info.lado[kAntes].elementosChave[a.alternativa - 1u];
    const auto& elD = info.lado[kDepois].elementosChave[a.alternativa - 1u];
    // Only as far as the key's last field.
    ElementosDaLinha(Texto(kAntes, a), ea,
                     static_cast<std::size_t>(info.lado[kAntes].ultimoDaChave) + 1);
    ElementosDaLinha(Texto(kDepois, b), eb,
                     static_cast<std::size_t>(info.lado[kDepois].ultimoDaChave) + 1);
    // Both lists come from the same alternative, so they have the same length and the i-th
    // elements name the same field.
    for (std::size_t i = 0; i < elA.size(); ++i) {
        if (ElementoDaLinha(ea, elA[i]) != ElementoDaLinha(eb, elD[i])) {
            return false;
        }
    }
    return true;
}

// One entry per field of the difference; for a removed or added record the missing side has number
// 0 and no field counts as altered.
std::vector<CampoComparado> ResultadoComparacao::Dados::Campos(const Diferenca& d) const {
    std::vector<CampoComparado> campos;
    const bool temA = d.antes != kSemRegistro;
    const bool temD = d.depois != kSemRegistro;
    const RegistroLido& base = temA ? Registro(kAntes, d.antes) : Registro(kDepois, d.depois);
    const InfoCodigo& info = codigos[base.codigo];
    std::vector<std::string_view> ea;
    std::vector<std::string_view> ed;
    if (temA) {
        ElementosDaLinha(Texto(kAntes, Registro(kAntes, d.antes)), ea);
    }
    if (temD) {
        ElementosDaLinha(Texto(kDepois, Registro(kDepois, d.depois)), ed);
    }
    const auto& nomesA = info.lado[kAntes].nomes;
    const auto& nomesD = info.lado[kDepois].nomes;
    const auto acrescenta = [&](int elA, int elD, std::string_view nome) {
        CampoComparado c;
        c.numeroAntes = temA ? elA : 0;
        c.numeroDepois = temD ? elD : 0;
        c.nome.assign(nome);
        c.antes = ElementoDaLinha(ea, elA);
        c.depois = ElementoDaLinha(ed, elD);
        c.alterado = temA && temD && c.antes != c.depois;
        campos.push_back(std::move(c));
    };
    // One-sided differences are always listed by element number with the names of the side that
    // has the record.
    if (info.porPosicao || !temA || !temD) {
        // With ANTES present its names are used, or DEPOIS's when ANTES has none; otherwise
        // DEPOIS's.
        const auto& nomes = temA ? (nomesA.empty() ? nomesD : nomesA) : nomesD;
        // Covers every element of either line and at least one row per layout name, so a line
        // shorter than its layout still lists every named field.
        const std::size_t n =
            std::max({ea.size(), ed.size(), nomes.size() + 1}) - 1; // elements from 1
        for (std::size_t i = 1; i <= n; ++i) {
            const int e = static_cast<int>(i);
            acrescenta(e, e, i <= nomes.size() ? nomes[i - 1] : std::string_view{});
        }
        return campos;
    }
    // By name: the pairs from Prepara, with an empty value on the side where a field has number 0.
    for (std::size_t p = 0; p < info.pares.size(); ++p) {
        acrescenta(info.pares[p].first, info.pares[p].second, info.nomesPares[p]);
    }
    // Fields past both layouts pair by their place after the layout's last field.
    const std::size_t alemA = nomesA.size() + 1;
    const std::size_t alemD = nomesD.size() + 1;
    for (std::size_t k = 0; alemA + k < ea.size() || alemD + k < ed.size(); ++k) {
        acrescenta(static_cast<int>(alemA + k), static_cast<int>(alemD + k), {});
    }
    return campos;
}

// Builds the warnings before any record is read, from the identifications, the layouts and the
// bytes after the data.
void ResultadoComparacao::Dados::Avisa(const std::array<IdentificacaoSped, 2>& ids,
                                       const std::array<std::string_view, 2>& trailers) {
    const auto ehSped = [](TipoSped t) {
        return t != TipoSped::NaoSped && t != TipoSped::Desconhecido;
    };
    for (int l = 0; l < 2; ++l) {
        const Lado& lado = lados[static_cast<std::size_t>(l)];
        const TipoSped tipo = ids[static_cast<std::size_t>(l)].tipo;
        if (!ehSped(tipo)) {
            avisos.push_back(lado.info.nome +
                             " não é um arquivo SPED: os registros foram comparados pela posição.");
        } else if (!lado.leiaute->TemLeiaute()) {
            avisos.push_back(lado.info.nome + ": o programa não tem o leiaute de " +
                             std::string(NomeDoTipoSped(tipo)) +
                             "; os registros foram comparados pela posição e os campos pelo "
                             "número.");
        }
    }
    const LeiauteComparacao& a = *lados[kAntes].leiaute;
    const LeiauteComparacao& b = *lados[kDepois].leiaute;
    const bool nomes = a.TemLeiaute() && b.TemLeiaute();
    // Different types take precedence; a version difference is reported only for files of one type
    // when both have layouts.
    if (ehSped(a.Tipo()) && ehSped(b.Tipo()) && a.Tipo() != b.Tipo()) {
        avisos.push_back("Os arquivos são de tipos diferentes (" +
                         std::string(NomeDoTipoSped(a.Tipo())) + " e " +
                         std::string(NomeDoTipoSped(b.Tipo())) + ")" +
                         (nomes ? ": os campos foram comparados pelo nome." : "."));
    } else if (nomes && a.Versao() != b.Versao()) {
        avisos.push_back("Os arquivos têm leiautes diferentes (" +
                         NomeDaVersaoSped(a.Tipo(), a.Versao()) + " e " +
                         NomeDaVersaoSped(b.Tipo(), b.Versao()) +
                         "): os campos foram comparados pelo nome.");
    }
    // Each file's first line end is compared; a file with none raises no warning.
    const std::string_view quebraA = QuebraDeLinha(lados[kAntes].dados);
    const std::string_view quebraD = QuebraDeLinha(lados[kDepois].dados);
    if (!quebraA.empty() && !quebraD.empty() && quebraA != quebraD) {
        avisos.push_back("As quebras de linha diferem (" + std::string(quebraA) + " em " +
                         lados[kAntes].info.nome + ", " + std::string(quebraD) + " em " +
                         lados[kDepois].info.nome + "); elas não entram na comparação.");
    }
    for (int l = 0; l < 2; ++l) {
        // The text after the data of each side; no warning when TextoTrailerSped gives an empty
        // note.
        const std::string nota = TextoTrailerSped(trailers[static_cast<std::size_t>(l)]);
        if (!nota.empty()) {
            avisos.push_back(lados[static_cast<std::size_t>(l)].info.nome + ": " + nota +
                             " Não entra na comparação.");
        }
    }
}

namespace {

// Reads one file into records: code, place in the tree, identity.
class Leitor {
public:
    // The reference to the side's totals requires `somas` to be set before a Leitor is built.
    Leitor(ResultadoComparacao::Dados& dados, int lado)
        : dados_(dados), lado_(lado), totais_(*dados.lados[static_cast<std::size_t>(lado)].somas) {}

    // False when the observer stopped the comparison.
    bool Le(const std::function<bool(std::uint64_t)>& pulso) {
        auto& l = dados_.lados[static_cast<std::size_t>(lado_)];
        // Reserving by line count spares reallocating an array of millions of records on huge
        // pages; control lines make it a little larger than needed.
        l.registros.reserve(ContaLinhas(l.dados));
        quadros_.resize(1);
        // Frame 0 is the root: no level, no record, no code and a fixed seed hash, so top-level
        // records get kSemRegistro as parent and are never popped.
        quadros_[0] = Quadro{-1, kSemRegistro, -1, 0x5EED, {}};
        topo_ = 0;
        LeitorLinhas leitor(l.dados);
        std::string_view linha;
        std::size_t inicio = 0;
        std::uint32_t numero = 0;
        while (leitor.Proxima(linha, inicio)) {
            ++numero;
            Linha(linha, inicio, numero);
            // The observer is asked only every 4096 lines, with the byte offset of the current
            // line.
            if ((numero & 4095u) == 0 && !pulso(inicio)) {
                return false;
            }
        }
        // Counts every line, the skipped control lines included.
        l.info.linhas = numero;
        return true;
    }

private:
    // One open record on the stack of ancestors: its level, index, code slot and identity hash,
    // which its children's hashes build on.
    struct Quadro {
        int nivel;
        std::uint32_t registro;
        int codigo;
        std::uint64_t hash;
        // Per child code, how many children of that code the record has had so far; few codes
        // appear under one parent, so a linear list is enough.
        std::vector<std::pair<int, std::uint32_t>> contagens; // code slot, records so far
    };

    // Returns the child's 1-based place among its siblings of this code: the third C170 under one
    // parent gets 3.
    std::uint32_t Conta(Quadro& quadro, int codigo) {
        for (auto& [c, n] : quadro.contagens) {
            if (c == codigo) {
                return ++n;
            }
        }
        quadro.contagens.emplace_back(codigo, 1);
        return 1;
    }

    // The slot of a code. The usual codes (a digit or capital letter, then three digits) are
    // found by their place in a small array, since files alternate codes on every line.
    int SlotDe(std::string_view codigo) {
        const auto digito = [](char c) { return c >= '0' && c <= '9'; };
        if (codigo.size() == 4 && digito(codigo[1]) && digito(codigo[2]) && digito(codigo[3])) {
            const char c = codigo[0];
            // Digits map to 0 to 9 and capitals to 10 to 35, so "C170" lands at 12 * 1000 + 170 =
            // 12170 of the 36,000 entries; other shapes go through the map.
            const int primeiro = digito(c) ? c - '0' : c >= 'A' && c <= 'Z' ? 10 + (c - 'A') : -1;
            if (primeiro >= 0) {
                const auto indice =
                    static_cast<std::size_t>(primeiro * 1000 + (codigo[1] - '0') * 100 +
                                             (codigo[2] - '0') * 10 + (codigo[3] - '0'));
                int& slot = slotsRapidos_[indice];
                // -1 marks an entry not looked up yet; the map is asked once, and the slot kept.
                if (slot < 0) {
                    slot = dados_.Slot(codigo);
                }
                return slot;
            }
        }
        return dados_.Slot(codigo);
    }

    void Linha(std::string_view linha, std::size_t inicio, std::uint32_t numero) {
        const std::string_view codigo = CodigoSped(linha);
        const int slot = SlotDe(codigo);
        InfoCodigo& info = dados_.codigos[static_cast<std::size_t>(slot)];
        // Control lines become no record, open no frame and add to no total.
        if (info.total) {
            return;
        }
        if (info.primeiraAparicao < 0) {
            // `aparicoes` is shared by both readings, so a code first seen in DEPOIS comes after
            // every code of ANTES.
            info.primeiraAparicao = dados_.aparicoes++;
        }
        const CodigoNoLado& lado = info.lado[static_cast<std::size_t>(lado_)];
        // The parent: the nearest open record of the parent's code.
        std::size_t pai = topo_;
        if (lado.nivel >= 0) {
            // Frames at the new record's level or deeper are closed, then the nearest remaining
            // frame of the parent's code is the parent; with C100, C170 open, a new C170 closes
            // the old one and hangs under the C100. When no such frame is left the record goes to
            // the root.
            while (topo_ > 0 && quadros_[topo_].nivel >= lado.nivel) {
                --topo_;
            }
            pai = 0;
            for (std::size_t q = topo_; q > 0; --q) {
                if (quadros_[q].codigo == lado.paiCodigo) {
                    pai = q;
                    break;
                }
            }
        }
        Quadro& quadroPai = quadros_[pai];

        RegistroLido r{};
        r.inicio = inicio;
        r.tamanho = static_cast<std::uint32_t>(linha.size());
        r.linha = numero;
        r.pai = quadroPai.registro;
        r.par = kSemRegistro;
        r.codigo = static_cast<std::uint16_t>(slot);
        r.estado = Estado::Pendente;
        // The identity starts from the parent's identity and the code, so two records with the
        // same key under different parents differ.
        std::uint64_t h = Mistura(quadroPai.hash, static_cast<std::uint64_t>(slot));
        const auto& alternativas = lado.elementosChave;
        if (!alternativas.empty()) {
            ElementosDaLinha(linha, elementos_, static_cast<std::size_t>(lado.ultimoDaChave) + 1);
            // The first alternative whose fields are all filled, or else the last, decides the
            // key; its number goes into the hash so that records keyed by different alternatives
            // never share an identity.
            for (std::size_t a = 0; a < alternativas.size(); ++a) {
                const bool ultima = a + 1 == alternativas.size();
                const bool preenchida =
                    std::all_of(alternativas[a].begin(), alternativas[a].end(),
                                [&](int e) { return !ElementoDaLinha(elementos_, e).empty(); });
                if (preenchida || ultima) {
                    r.alternativa = static_cast<std::uint8_t>(a + 1);
                    h = Mistura(h, a + 1);
                    for (int e : alternativas[a]) {
                        h = HashBytes(h, ElementoDaLinha(elementos_, e));
                    }
                    break;
                }
            }
        } else {
            // Without a key the record is told by its place among same-code siblings under this
            // parent; the offset keeps these values apart from the alternative numbers mixed in
            // above.
            r.ordem = Conta(quadroPai, slot);
            h = Mistura(h, 0x9051C40 + static_cast<std::uint64_t>(r.ordem));
        }
        r.hash = h;
        auto& registros = dados_.lados[static_cast<std::size_t>(lado_)].registros;
        const auto indice = static_cast<std::uint32_t>(registros.size());
        registros.push_back(r);
        if (lado.soma) {
            // The totals are summed from the record's own line as it is read.
            totais_.Soma(codigo, linha);
        }
        // Only codes with a known level open a frame; a reused frame has its counts cleared, so
        // positions restart under each new parent.
        if (lado.nivel >= 0) {
            ++topo_;
            if (topo_ == quadros_.size()) {
                quadros_.emplace_back();
            }
            Quadro& q = quadros_[topo_];
            q.nivel = lado.nivel;
            q.registro = indice;
            q.codigo = slot;
            q.hash = h;
            q.contagens.clear();
        }
    }

    ResultadoComparacao::Dados& dados_;
    int lado_;
    SomaDeTotais& totais_;
    std::vector<Quadro> quadros_;
    std::size_t topo_ = 0;
    std::vector<std::string_view> elementos_;
    std::vector<int> slotsRapidos_ = std::vector<int>(36 * 1000, -1);
};

} // namespace

// Alterado, and any value the switch does not name, give "alterado".
std::string_view NomeDiferenca(TipoDiferenca tipo) {
    switch (tipo) {
    case TipoDiferenca::Removido:
        return "removido";
    case TipoDiferenca::Incluido:
        return "incluído";
    case TipoDiferenca::Alterado:
        break;
    }
    return "alterado";
}

// The data lives behind a pointer so that the header need not show Dados; the defaulted members
// are defined here, where Dados is complete.
ResultadoComparacao::ResultadoComparacao() : dados_(std::make_unique<Dados>()) {}
ResultadoComparacao::~ResultadoComparacao() = default;
ResultadoComparacao::ResultadoComparacao(ResultadoComparacao&&) noexcept = default;
ResultadoComparacao& ResultadoComparacao::operator=(ResultadoComparacao&&) noexcept = default;

const ArquivoComparado& ResultadoComparacao::Antes() const {
    return dados_->lados[kAntes].info;
}
const ArquivoComparado& ResultadoComparacao::Depois() const {
    return dados_->lados[kDepois].info;
}
const std::vector<Diferenca>& ResultadoComparacao::Diferencas() const {
    return dados_->diferencas;
}
const std::vector<ResumoRegistro>& ResultadoComparacao::Resumo() const {
    return dados_->resumo;
}
const std::vector<TotalComparado>& ResultadoComparacao::Totais() const {
    return dados_->totais;
}
const std::vector<std::string>& ResultadoComparacao::Avisos() const {
    return dados_->avisos;
}
// An interrupted comparison has its differences cleared, so the flag is needed to keep it from
// reading as equal.
bool ResultadoComparacao::Iguais() const {
    return dados_->diferencas.empty() && !dados_->interrompida;
}
bool ResultadoComparacao::Interrompida() const {
    return dados_->interrompida;
}

std::string_view ResultadoComparacao::Codigo(bool depois, std::uint32_t registro) const {
    return dados_->codigos[dados_->Registro(depois, registro).codigo].codigo;
}

std::size_t ResultadoComparacao::Linha(bool depois, std::uint32_t registro) const {
    return dados_->Registro(depois, registro).linha;
}

std::string_view ResultadoComparacao::TextoLinha(bool depois, std::uint32_t registro) const {
    return dados_->Texto(depois, dados_->Registro(depois, registro));
}

std::uint32_t ResultadoComparacao::Pai(bool depois, std::uint32_t registro) const {
    return dados_->Registro(depois, registro).pai;
}

std::uint32_t ResultadoComparacao::Par(bool depois, std::uint32_t registro) const {
    return dados_->Registro(depois, registro).par;
}

std::string ResultadoComparacao::Chave(bool depois, std::uint32_t registro) const {
    const RegistroLido& r = dados_->Registro(depois, registro);
    // Position records show their place, as "posição 3"; keyed ones show each key field as
    // NAME=value, separated by ", ".
    if (r.alternativa == 0) {
        return "posição " + std::to_string(r.ordem);
    }
    const InfoCodigo& info = dados_->codigos[r.codigo];
    const std::string_view linha = dados_->Texto(depois, r);
    // Whether the whole line is valid UTF-8 decides how ParaExibicao shows each value.
    const bool utf8 = EhUtf8Valido(linha);
    std::vector<std::string_view> elementos;
    ElementosDaLinha(linha, elementos);
    const auto& nomes = info.nomesChave[r.alternativa - 1u];
    // The element numbers come from the record's own side, since the same field can sit at a
    // different element in each file.
    const auto& posicoes = info.lado[depois ? kDepois : kAntes].elementosChave[r.alternativa - 1u];
    std::string texto;
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        texto += (i == 0 ? "" : ", ") + std::string(nomes[i]) + "=" +
                 ParaExibicao(ElementoDaLinha(elementos, posicoes[i]), utf8);
    }
    return texto;
}

std::vector<CampoComparado> ResultadoComparacao::Campos(const Diferenca& diferenca) const {
    return dados_->Campos(diferenca);
}

// Campos marks no field altered for a one-sided difference, so removed and added records give an
// empty list.
std::vector<CampoComparado> ResultadoComparacao::CamposAlterados(const Diferenca& diferenca) const {
    std::vector<CampoComparado> campos = dados_->Campos(diferenca);
    std::erase_if(campos, [](const CampoComparado& c) { return !c.alterado; });
    return campos;
}

std::string_view ResultadoComparacao::Codigo(const Diferenca& d) const {
    return d.antes != kSemRegistro ? Codigo(false, d.antes) : Codigo(true, d.depois);
}

namespace {

// The records of DEPOIS by the hash of their identity: open addressing, the index and the high
// half of the hash in each slot.
class TabelaHash {
public:
    // The capacity is a power of two, at least 16 and at least twice the records, so the table is
    // at most half full: 1,000,000 records get 2,097,152 entries. Collisions probe to the next
    // entry.
    explicit TabelaHash(const VetorGrande<RegistroLido>& registros) : registros_(registros) {
        std::size_t capacidade = 16;
        while (capacidade < registros.size() * 2) {
            capacidade *= 2;
        }
        mascara_ = capacidade - 1;
        entradas_.assign(capacidade, Entrada{kSemRegistro, 0});
        for (std::uint32_t i = 0; i < registros.size(); ++i) {
            std::size_t p = registros[i].hash & mascara_;
            while (entradas_[p].registro != kSemRegistro) {
                p = (p + 1) & mascara_;
            }
            // The high half of the hash is kept beside the index, so most mismatches are rejected
            // without touching the record.
            entradas_[p] = {i, static_cast<std::uint32_t>(registros[i].hash >> 32)};
        }
    }

    // The first record of the hash that `aceita` takes; kSemRegistro when none.
    template <class F>
    std::uint32_t Procura(std::uint64_t hash, F&& aceita) const {
        const auto alto = static_cast<std::uint32_t>(hash >> 32);
        // Probing stops at the first empty entry, and there always is one since the table is never
        // more than half full; entries are never removed, so matched records are passed over by
        // `aceita`.
        for (std::size_t p = hash & mascara_; entradas_[p].registro != kSemRegistro;
             p = (p + 1) & mascara_) {
            const Entrada& e = entradas_[p];
            if (e.alto == alto && aceita(e.registro)) { // `aceita` checks the whole hash
                return e.registro;
            }
        }
        return kSemRegistro;
    }

private:
    struct Entrada {
        std::uint32_t registro;
        std::uint32_t alto;
    };
    const VetorGrande<RegistroLido>& registros_;
    VetorGrande<Entrada> entradas_;
    std::size_t mascara_ = 0;
};

// Whether two matched lines hold the same data: the same bytes where both files name the
// fields alike, otherwise (or when the bytes differ) the same value in every field; a field one
// line lacks counts as empty.
bool MesmosDados(const ResultadoComparacao::Dados& dados, std::uint32_t a, std::uint32_t d) {
    // Byte-identical lines under layouts that name the fields alike are equal without splitting
    // them; otherwise every field is compared through Campos.
    const RegistroLido& ra = dados.Registro(kAntes, a);
    if (dados.codigos[ra.codigo].porPosicao &&
        dados.Texto(kAntes, ra) == dados.Texto(kDepois, dados.Registro(kDepois, d))) {
        return true;
    }
    const std::vector<CampoComparado> campos = dados.Campos({TipoDiferenca::Alterado, a, d});
    return std::none_of(campos.begin(), campos.end(),
                        [](const CampoComparado& c) { return c.alterado; });
}

} // namespace

// Reads both files into records, matches them, lists what differs in file order and builds the
// summary and totals; `observador` can stop it at any pulse.
ResultadoComparacao Compara(std::shared_ptr<const ArquivoDados> antes,
                            std::shared_ptr<const ArquivoDados> depois,
                            ObservadorComparacao& observador) {
    ResultadoComparacao resultado;
    ResultadoComparacao::Dados& d = *resultado.dados_;
    const std::array<std::shared_ptr<const ArquivoDados>, 2> arquivos{std::move(antes),
                                                                      std::move(depois)};
    std::array<std::string_view, 2> trailers;
    std::array<IdentificacaoSped, 2> ids;
    std::uint64_t total = 0;
    for (int l = 0; l < 2; ++l) {
        auto& lado = d.lados[static_cast<std::size_t>(l)];
        lado.arquivo = arquivos[static_cast<std::size_t>(l)];
        const std::string_view bytes = lado.arquivo->Bytes();
        // Only the bytes up to the end of the SPED data are compared; the rest goes to the trailer
        // warning.
        const std::size_t fim = FimDosDadosSped(bytes);
        lado.dados = bytes.substr(0, fim);
        trailers[static_cast<std::size_t>(l)] = bytes.substr(fim);
        ids[static_cast<std::size_t>(l)] = IdentificaArquivoSped(bytes);
        // The layout must exist before the totals built from it, and both before any line is read.
        lado.leiaute.emplace(ids[static_cast<std::size_t>(l)]);
        lado.somas.emplace(*lado.leiaute);
        lado.info.nome = lado.arquivo->Nome();
        lado.info.descricao = lado.leiaute->Descricao();
        // Every data byte counts twice, once while reading and once over the later passes through
        // ANTES's records.
        total += 2 * lado.dados.size();
    }
    d.Avisa(ids, trailers);

    // The clock's epoch as the last pulse lets the first pulse reach the observer.
    Relogio::time_point ultimoPulso{};
    // Calls reaching the observer are at least 30 ms apart; a false answer from it stops the
    // comparison.
    const auto pulso = [&](std::uint64_t feitos) {
        const auto agora = Relogio::now();
        if (agora - ultimoPulso < std::chrono::milliseconds(30)) {
            return true;
        }
        ultimoPulso = agora;
        return observador.Pulso(feitos, total);
    };
    // The differences found so far are dropped: an interrupted result has none and Iguais reports
    // false.
    const auto interrompe = [&]() {
        d.interrompida = true;
        d.diferencas.clear();
        return std::move(resultado);
    };

    // Each file once: records, their places in the tree, their identities, the totals.
    std::uint64_t feitos = 0;
    for (int l = 0; l < 2; ++l) {
        Leitor leitor(d, l);
        // Each side's offsets are shifted by the bytes already read, so progress only grows.
        if (!leitor.Le([&](std::uint64_t posicao) { return pulso(feitos + posicao); })) {
            return interrompe();
        }
        feitos += d.lados[static_cast<std::size_t>(l)].dados.size();
    }

    // Each record of ANTES finds its match among those of DEPOIS with the same identity: the
    // same code and key (or position) under the match of its parent. Most records match in
    // sequence, so the record after the last match is tried first, and the hash table of DEPOIS
    // is built only when a record is out of sequence. A matched pair is compared at once, while
    // both lines are at hand.
    auto& ra = d.lados[kAntes].registros;
    auto& rd = d.lados[kDepois].registros;
    {
        std::optional<TabelaHash> tabela;
        std::vector<std::string_view> ea;
        std::vector<std::string_view> eb;
        // A candidate must have the full hash, be unmatched, have the same code and hang under the
        // match of A's parent, or both be at the top. Parents precede their children in the file,
        // so A's parent is already matched or not when A is tried.
        const auto aceita = [&](const RegistroLido& a, std::uint32_t k) {
            const RegistroLido& b = rd[k];
            if (b.hash != a.hash || b.par != kSemRegistro || b.codigo != a.codigo) {
                return false;
            }
            const bool mesmoPai = a.pai == kSemRegistro
                                      ? b.pai == kSemRegistro
                                      : b.pai != kSemRegistro && ra[a.pai].par == b.pai;
            return mesmoPai && d.ChaveIgual(a, b, ea, eb);
        };
        // The DEPOIS record after the last match; for identical files every record matches here
        // and the hash table is never built.
        std::uint32_t seguinte = 0;
        for (std::uint32_t i = 0; i < ra.size(); ++i) {
            RegistroLido& a = ra[i];
            std::uint32_t j = kSemRegistro;
            if (seguinte < rd.size() && aceita(a, seguinte)) {
                j = seguinte;
            } else {
                if (!tabela) {
                    // Built on the first record out of sequence and kept for the rest of the pass.
                    tabela.emplace(rd);
                }
                // Matched records are rejected, so several records with one identity pair with
                // their counterparts in file order.
                j = tabela->Procura(a.hash, [&](std::uint32_t k) { return aceita(a, k); });
            }
            if (j != kSemRegistro) {
                a.par = j;
                rd[j].par = i;
                a.estado = MesmosDados(d, i, j) ? Estado::Igual : Estado::Alterado;
                // Sequence resumes after the match, even when the match jumped ahead.
                seguinte = j + 1;
            }
            if ((i & 4095u) == 0 && !pulso(feitos + a.inicio)) {
                return interrompe();
            }
        }
    }

    // What differs, in the order of the files: removed and changed records where ANTES has them,
    // added ones after the record that precedes them in DEPOIS.
    struct Posto {
        std::int64_t lugar;
        std::uint32_t depois;
        Diferenca diferenca;
    };
    std::vector<Posto> postos;
    for (std::uint32_t i = 0; i < ra.size(); ++i) {
        RegistroLido& a = ra[i];
        // Removed, equal and altered are counted on ANTES's records, added ones on DEPOIS's.
        ResumoRegistro& resumo = d.codigos[a.codigo].resumo;
        if (a.par == kSemRegistro) {
            ++resumo.removidos;
            postos.push_back(
                {2 * static_cast<std::int64_t>(i), 0, {TipoDiferenca::Removido, i, kSemRegistro}});
        } else if (a.estado == Estado::Igual) {
            ++resumo.iguais;
        } else {
            ++resumo.alterados;
            postos.push_back(
                {2 * static_cast<std::int64_t>(i), 0, {TipoDiferenca::Alterado, i, a.par}});
        }
        // Offsets of this pass start after those of the matching pass's share of the total.
        if ((i & 4095u) == 0 && !pulso(feitos + d.lados[kDepois].dados.size() + a.inicio)) {
            return interrompe();
        }
    }
    std::int64_t anterior = -1;
    for (std::uint32_t j = 0; j < rd.size(); ++j) {
        const RegistroLido& b = rd[j];
        if (b.par != kSemRegistro) {
            anterior = b.par;
            continue;
        }
        ++d.codigos[b.codigo].resumo.incluidos;
        // DEPOIS records 1 and 2 added after record 0, matched to ANTES 0, both get place 1,
        // between ANTES 0 at 0 and ANTES 1 at 2.
        postos.push_back({2 * anterior + 1, j, {TipoDiferenca::Incluido, kSemRegistro, j}});
    }
    // Equal places are ordered by DEPOIS index, so added records keep DEPOIS's order.
    std::stable_sort(postos.begin(), postos.end(), [](const Posto& x, const Posto& y) {
        return x.lugar != y.lugar ? x.lugar < y.lugar : x.depois < y.depois;
    });
    d.diferencas.reserve(postos.size());
    for (const Posto& p : postos) {
        d.diferencas.push_back(p.diferenca);
    }

    std::vector<const InfoCodigo*> vistos;
    // The summary lists the codes that had data lines, control records left out, in order of first
    // appearance.
    for (const InfoCodigo& info : d.codigos) {
        if (!info.total && info.primeiraAparicao >= 0) {
            vistos.push_back(&info);
        }
    }
    std::sort(vistos.begin(), vistos.end(), [](const InfoCodigo* x, const InfoCodigo* y) {
        return x->primeiraAparicao < y->primeiraAparicao;
    });
    for (const InfoCodigo* info : vistos) {
        d.resumo.push_back(info->resumo);
        d.resumo.back().codigo = info->codigo;
    }
    d.totais = ComparaTotais(*d.lados[kAntes].somas, *d.lados[kDepois].somas);
    // A last pulse at the whole total; its answer is not used.
    observador.Pulso(total, total);
    return resultado;
}

ResultadoComparacao ComparaArquivos(const std::string& antes, const std::string& depois,
                                    ObservadorComparacao& observador) {
    // Both files are read before the comparison starts.
    const auto a = ArquivoDados::Le(antes);
    const auto d = ArquivoDados::Le(depois);
    return Compara(a, d, observador);
}

// Counts from the summary, as "2 registros alterados, 1 registro incluído": altered, added, then
// removed, singular for one and parts of zero left out.
std::string ResumoComparacao(const ResultadoComparacao& resultado) {
    if (resultado.Interrompida()) {
        return "comparação interrompida";
    }
    std::size_t incluidos = 0;
    std::size_t removidos = 0;
    std::size_t alterados = 0;
    for (const ResumoRegistro& r : resultado.Resumo()) {
        incluidos += r.incluidos;
        removidos += r.removidos;
        alterados += r.alterados;
    }
    if (incluidos + removidos + alterados == 0) {
        return "nenhuma diferença";
    }
    std::string texto;
    const auto parte = [&texto](std::size_t n, const char* um, const char* varios) {
        if (n == 0) {
            return;
        }
        texto += (texto.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? um : varios);
    };
    parte(alterados, "registro alterado", "registros alterados");
    parte(incluidos, "registro incluído", "registros incluídos");
    parte(removidos, "registro removido", "registros removidos");
    return texto;
}

} // namespace tabulon

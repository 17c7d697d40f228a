// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/regras_conteudo.h"

#include "base/texto.h"
#include "layouts/leiautes_sped.h"
#include "verificacao/identificadores.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon {

namespace {

// The rows of the generated table.
struct RegraTabela {
    const char* id;
    Gravidade gravidade;
    // Picks which part of Compila parses this row. A row whose texts do not parse, or whose fields
    // this version lacks, is left out silently.
    const char* tipo;     // se, existe, unico, soma, especial, obrigatorio
    const char* registro; // the record the rule is about ("" for the whole file)
    const char* campo;    // the field a problem points at ("" for none)
    // The rule's expression. Its form depends on tipo: "CAMPO em REG.CAMPO" for existe, "K1,K2
    // @ESCOPO" for unico, "F1,F2 = FILHO.CAMPO | filtro" for soma, terms for se, or a name for
    // especial.
    const char* relacao;
    const char* condicao;
    // An inclusive range: a row applies when versao_ lies between de and ate.
    int de, ate; // layout versions
    const char* mensagem;
};
struct ValoresTabela {
    const char* registro;
    int campo;
    int de, ate;
    // Comma-separated. Parts are trimmed of spaces by Divide.
    const char* valores; // "0,1"
};
struct VersaoPeriodo {
    int codVer;
    // Inclusive range of aaaammdd dates. VersaoDoPeriodo returns the first row whose range holds a
    // date.
    int inicio, fim; // aaaammdd
};

#include "verificacao/regras_sped_tabela.inc"

// --- Compiled terms ---------------------------------------------------------------------------

enum class Transf : std::uint8_t { Nenhuma, Num, Num0, Data, Mes, Uf, Valor, FimMes };
// The first six compare the left side with the right one. Cnpj, Cpf and Chave check the digits of
// the left field alone and take no right side.
enum class Operador : std::uint8_t {
    Igual,
    Diferente,
    Menor,
    MenorIgual,
    Maior,
    MaiorIgual,
    Cnpj,
    Cpf,
    Chave
};
// Indefinido stands for a missing field, an ancestor that is not open, or a value that cannot be
// read. No rule reports on it.
enum class Tri : std::uint8_t { Nao, Sim, Indefinido };

// A record code of up to 7 bytes as one number, compared at once.
constexpr std::uint64_t Empacota(std::string_view codigo) {
    // The length goes into the top byte and each character is shifted in after it, so "0200"
    // becomes 04 30 32 30 30. The length keeps "A" apart from "\0A". Codes longer than 7 bytes all
    // give all-ones, so callers compare those as text (they test size() <= 7 first).
    std::uint64_t n = codigo.size();
    for (std::size_t i = 0; i < codigo.size() && i < 7; ++i) {
        n = (n << 8) | static_cast<unsigned char>(codigo[i]);
    }
    return codigo.size() <= 7 ? n : ~std::uint64_t{0};
}

// Packed at compile time, so finding these open ancestors compares a single integer.
constexpr std::uint64_t kChave0200 = Empacota("0200");
constexpr std::uint64_t kChaveC790 = Empacota("C790");
constexpr std::uint64_t kChaveC100 = Empacota("C100");
constexpr std::uint64_t kChaveE100 = Empacota("E100");
constexpr std::uint64_t kChaveE200 = Empacota("E200");

// A field of the line, of an open ancestor or of 0000, possibly a part of it, possibly read as a
// number.
struct Ref {
    // -1 reads the current line. A level looks at the record open at that level, but only when it
    // is `registro` (see Ancestral).
    int nivel = -1; // -1: the line itself; otherwise the level of the record `registro`
    std::string_view registro;
    std::uint64_t chaveRegistro = 0; // Empacota(registro)
    int campo = 0;                   // field number (1 = REG)
    // With de > 0, Valor needs the field to be at least ate characters long and takes characters
    // de..ate. "[3..4]" of "351234" gives "12", and of "35" it fails.
    int de = 0, ate = 0;             // characters de..ate (from 1); 0 for the whole field
    Transf transf = Transf::Nenhuma;
};

// lado picks the right side. Vazio tests for an empty field, Lista tests membership (as text,
// packed, or as numbers under the left side's transf), and Referencia compares with another field.
struct Termo {
    Operador op = Operador::Igual;
    Ref esq;
    enum class Lado : std::uint8_t { Vazio, Lista, Referencia } lado = Lado::Vazio;
    Ref dir;
    std::vector<std::string_view> lista;
    std::vector<std::uint64_t> empacotados; // the list as Empacota gives it
    // The list items read under esq.transf, or as Num when there is none. An item that cannot be
    // read is kept as 0.
    std::vector<std::int64_t> numeros;
};
using Termos = std::vector<Termo>;

std::string_view SemBrancos(std::string_view t) {
    // Only spaces are trimmed.
    while (!t.empty() && t.front() == ' ') {
        t.remove_prefix(1);
    }
    while (!t.empty() && t.back() == ' ') {
        t.remove_suffix(1);
    }
    return t;
}

std::vector<std::string_view> Divide(std::string_view t, char sep) {
    // Always returns at least one part. An empty text gives one empty part, and "a, b" gives "a"
    // and "b". With fim at npos, substr takes the rest of the text.
    std::vector<std::string_view> partes;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t fim = t.find(sep, inicio);
        partes.push_back(SemBrancos(t.substr(inicio, fim - inicio)));
        if (fim == std::string_view::npos) {
            return partes;
        }
        inicio = fim + 1;
    }
}

bool LeInteiroCurto(std::string_view t, std::int64_t& n) {
    // Up to 18 digits, so n * 10 + 9 never exceeds int64 (10^18 is below 9.2 * 10^18). Empty text,
    // a sign or any other character fails.
    if (t.empty() || t.size() > 18) {
        return false;
    }
    n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') {
            return false;
        }
        n = n * 10 + (c - '0');
    }
    return true;
}

// The value of `texto` read as `t` says; false when it cannot be read so.
bool ComoNumero(Transf t, std::string_view texto, std::int64_t& n) {
    // Each transf turns text into an int64 whose order is meaningful. Dates become aaaammdd,
    // months aaaamm, states their IBGE code, amounts millionths, and FimMes the last day of the
    // date's month. Num0 alone takes an empty text as 0.
    switch (t) {
    case Transf::Nenhuma:
        return false;
    case Transf::Num:
        return LeInteiroCurto(texto, n);
    case Transf::Num0:
        if (texto.empty()) {
            n = 0;
            return true;
        }
        return LeInteiroCurto(texto, n);
    case Transf::Data:
        n = LeDataSped(texto);
        return n != 0;
    case Transf::Mes:
        n = LeMesSped(texto);
        return n != 0;
    case Transf::Uf:
        n = CodigoUf(texto);
        return n != 0;
    case Transf::Valor:
        return LeValorSped(texto, n);
    case Transf::FimMes: {
        const int data = LeDataSped(texto);
        n = data == 0 ? 0 : FimDoMes(data);
        return n != 0;
    }
    }
    return false;
}

bool SoDigitos(std::string_view t) {
    // The empty text is not all digits, so Avalia treats an empty CNPJ, CPF or key as
    // undetermined.
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 64-bit hash of a key made of several fields (FNV-1a with a final mix).
class HashChave {
public:
    // Eight bytes at a time (keys hold a 44-digit access key), the rest byte by byte.
    void Acrescenta(std::string_view t) {
        std::size_t i = 0;
        // Reads eight bytes at a time through memcpy, so alignment does not matter. Each word is
        // XORed in and multiplied, then the high bits are folded down, because a multiply alone
        // only carries bits upward.
        for (; i + 8 <= t.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, t.data() + i, 8);
            h_ = (h_ ^ w) * 0x100000001B3ULL;
            h_ ^= h_ >> 29;
        }
        for (; i < t.size(); ++i) {
            h_ = (h_ ^ static_cast<unsigned char>(t[i])) * 0x100000001B3ULL;
        }
        // The length and a marker are mixed in after every field, so the keys ("AB","C") and
        // ("A","BC") hash apart.
        h_ = (h_ ^ (0x1F00 | t.size())) * 0x100000001B3ULL; // field separator and length
    }
    // A number is hashed by its eight bytes. A field read under num therefore hashes the same
    // whether it says "01" or "1".
    void Acrescenta(std::int64_t n) {
        char bytes[8];
        std::memcpy(bytes, &n, 8);
        Acrescenta(std::string_view(bytes, 8));
    }
    std::uint64_t Valor() const {
        // A final mix makes the low bits, which TabelaChaves masks for its slot, depend on the
        // whole hash.
        std::uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ULL;
};

// Open addressing from 64-bit key hashes to the line where the key was first seen.
class TabelaChaves {
public:
    // The line of an earlier key equal to `hash`, or 0 after noting this one at `linha`.
    std::size_t Insere(std::uint64_t hash, std::size_t linha) {
        // Keys are compared only by hash, so two keys with equal 64-bit hashes count as one. A
        // hash of 0 is moved to 1 and so shares that slot value.
        if (hash == 0) {
            hash = 1; // 0 marks an empty slot
        }
        // Grows before the table would be more than half full, so the probe loop below always
        // reaches a free slot. The first call makes 1024 slots.
        if ((usados_ + 1) * 2 > slots_.size()) {
            Cresce();
        }
        // The slot count is always a power of two (1024, doubled on each growth), so the mask
        // gives the start slot. Collisions take the next slot in turn.
        std::size_t i = hash & (slots_.size() - 1);
        while (slots_[i].hash != 0) {
            if (slots_[i].hash == hash) {
                return slots_[i].linha;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        // Lines are kept in 32 bits.
        slots_[i] = {hash, static_cast<std::uint32_t>(linha)};
        ++usados_;
        return 0;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t linha = 0;
    };
    void Cresce() {
        // Each occupied slot is reinserted into a table twice as large. Insere counts usados_
        // again from zero.
        std::vector<Slot> antigos = std::move(slots_);
        slots_.assign(antigos.empty() ? 1024 : antigos.size() * 2, Slot{});
        usados_ = 0;
        for (const Slot& s : antigos) {
            if (s.hash != 0) {
                Insere(s.hash, s.linha);
            }
        }
    }
    std::vector<Slot> slots_;
    std::size_t usados_ = 0;
};

// The keys of a file-wide "unico" rule whose message names no field of the line: noted as the
// lines come (one append, no lookup in a table much larger than the caches) and sorted once at
// the end, where each key seen before is reported with the line that had it first.
class ChavesAdiadas {
public:
    void Anota(std::uint64_t hash, std::size_t linha) {
        // Appends only. Sorting waits until Repetidas is called at the end of the file.
        chaves_.push_back({hash, static_cast<std::uint32_t>(linha)});
    }
    // (line, first line) of every repeated key, by line.
    std::vector<std::pair<std::size_t, std::size_t>> Repetidas() {
        // Sorts by hash, then by line, so within each run of equal hashes the first element holds
        // the smallest line.
        std::sort(chaves_.begin(), chaves_.end(), [](const Chave& a, const Chave& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.linha < b.linha;
        });
        std::vector<std::pair<std::size_t, std::size_t>> repetidas;
        // `primeira` marks the start of the current run, and every later element of the run is
        // reported against it. For (h1,5), (h2,7), (h1,9): sorted (h1,5), (h1,9), (h2,7), which
        // gives the pair (9,5).
        for (std::size_t i = 1, primeira = 0; i < chaves_.size(); ++i) {
            if (chaves_[i].hash != chaves_[primeira].hash) {
                primeira = i;
            } else {
                repetidas.emplace_back(chaves_[i].linha, chaves_[primeira].linha);
            }
        }
        // Pairs are put back into line order, so reports follow the file.
        std::sort(repetidas.begin(), repetidas.end());
        // Frees the memory. A second call returns an empty list.
        chaves_.clear();
        chaves_.shrink_to_fit();
        return repetidas;
    }

private:
    struct Chave {
        std::uint64_t hash;
        std::uint32_t linha;
    };
    std::vector<Chave> chaves_;
};

// --- The compiled rules ---------------------------------------------------------------------

struct Base {
    const RegraTabela* t = nullptr;
    // Filled by PreparaBase from the row's field. Steps that report on another field overwrite it
    // in a copy.
    int campo = 0; // the field a problem points at
    std::string_view nomeCampo;
};

struct RegraSe : Base {
    // A problem is reported when every condition term is Sim and some requirement term is Nao.
    Termos condicao, requisito;
};

struct RegraExiste : Base {
    Termos condicao;
    // The value, from the line or an open ancestor, must be a code registered in
    // conjuntos_[conjunto].
    Ref valor;
    std::size_t conjunto = 0;
};

struct RegraUnico : Base {
    Termos condicao;
    std::vector<Ref> chave;
    int nivelEscopo = -1; // -1: the whole file; otherwise the level of the scoping ancestor
    // The ancestor record inside which the key must be unique, or "arquivo" for the whole file.
    // Its Empacota value and level locate it among the open records.
    std::string_view escopo;
    std::uint64_t chaveEscopo = 0;
    bool adiada = false; // file-wide, and the message names no field: checked at the end
    // vistas serves file-wide rules that report at once, and adiadas serves deferred ones. Scoped
    // rules keep their keys in the scope's Quadro::chaves.
    TabelaChaves vistas;
    ChavesAdiadas adiadas;
};

struct RegraSoma : Base {
    Termos condicao; // on the parent
    // With com_filhos, a parent that received no child is not checked.
    bool comFilhos = false;
    std::string_view filho;
    Termos filtro; // on the child
    // Per pair: the parent's fields (one, or two to add) and the child's field.
    struct Par {
        std::vector<int> pai;
        std::vector<std::string_view> nomesPai;
        // The field of the child that is added up. By default it has the same name as the parent's
        // field.
        int filho = 0;
    };
    std::vector<Par> pares;
    // The index of this rule's first accumulator in the parent's Quadro::somas. Each pair uses the
    // next one.
    std::size_t primeiroAcumulador = 0;
    int nivelPai = -1;
    std::uint64_t chavePai = 0;
    // The row's message, used as the description of the computed sum in DescreveSoma.
    std::string_view descricao;
};

// A code registered by the records that others point at (0150, 0190, 0200, 0400, 0450, 0460):
// the views stay valid, they point into the file's bytes.
struct Cadastro {
    // The line that defined the code. 0 means the entry has no definition line yet, and Usados
    // skips it.
    std::uint32_t linha = 0;
    bool usado = false;
    // The first two digits of COD_MUN, which the code uses as the state's code.
    std::uint8_t uf = 0;                      // 0150: state of COD_MUN
    std::string_view unidade;                 // 0200: UNID_INV
    std::string_view tipo;                    // 0200: TIPO_ITEM
    std::vector<std::string_view> conversoes; // 0200: UNID_CONV of its 0220
};

// Codes to their Cadastro, by open addressing over a short hash: codes are short and looked up
// several times per line. Entries stay where they are (a deque), so a pointer to one lasts.
class TabelaCodigos {
public:
    using Entrada = std::pair<std::string_view, Cadastro>;
    Cadastro* Procura(std::string_view codigo) {
        // Follows linear probing until an empty slot. The 32-bit hash is compared before the text,
        // so most mismatches never compare strings. The loop ends because Cresce keeps the table
        // at most half full.
        if (slots_.empty()) {
            return nullptr;
        }
        const std::uint32_t h = Hash(codigo);
        for (std::size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& s = slots_[i];
            if (s.indice == 0) {
                return nullptr;
            }
            Entrada& e = entradas_[s.indice - 1];
            if (s.hash == h && e.first == codigo) {
                return &e.second;
            }
        }
    }
    // The entry of `codigo`, made empty when new.
    Cadastro& operator[](std::string_view codigo) {
        // Returns the existing entry. Otherwise it appends a new one and places its index; the
        // caller sets its line.
        if (Cadastro* c = Procura(codigo)) {
            return *c;
        }
        // Same half-full bound as the lookup relies on; the first growth makes 256 slots.
        if ((entradas_.size() + 1) * 2 > slots_.size()) {
            Cresce();
        }
        entradas_.emplace_back(codigo, Cadastro{});
        // The slot stores index + 1, so 0 can mark a free slot.
        Coloca(Hash(codigo), static_cast<std::uint32_t>(entradas_.size()));
        return entradas_.back().second;
    }
    const std::deque<Entrada>& Entradas() const { return entradas_; }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t indice = 0; // entry + 1; 0: free
    };
    static std::uint32_t Hash(std::string_view t) {
        // A byte-wise multiply hash. The final fold moves high bits into the low ones that the
        // mask reads.
        std::uint32_t h = 2166136261u;
        for (char c : t) {
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        }
        return h ^ (h >> 15);
    }
    void Coloca(std::uint32_t h, std::uint32_t indice) {
        std::size_t i = h & (slots_.size() - 1);
        while (slots_[i].indice != 0) {
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = Slot{h, indice};
    }
    void Cresce() {
        // Only the slots are rebuilt. Entries stay in the deque, so Cadastro pointers handed out
        // earlier remain valid.
        slots_.assign(slots_.empty() ? 256 : slots_.size() * 2, Slot{});
        for (std::size_t i = 0; i < entradas_.size(); ++i) {
            Coloca(Hash(entradas_[i].first), static_cast<std::uint32_t>(i + 1));
        }
    }
    // A deque: appending never moves existing entries, unlike a vector.
    std::deque<Entrada> entradas_;
    std::vector<Slot> slots_;
};

struct Conjunto {
    // One per (record, field) pair, made by ConjuntoDe, shared by every rule and step that names
    // the same pair.
    std::string_view registro;  // "0150"
    std::string_view nomeCampo; // "COD_PART"
    TabelaCodigos itens;
};

enum class Especial : std::uint8_t {
    Unid0220,
    UnidItem,
    TipoItem,
    CfopIgual,
    CombC170,
    SomaC170,
    E100Periodo,
    Fevereiro,
    CodVer,
    CodVerPeriodo,
    Ordem,
    Valores,
    Usado0150,
    Usado0190,
    Usado0200,
    // The number of kinds; it sizes the Especiais array.
    Numero, // how many kinds
};

// What a line of a record does, in order.
enum class Acao : std::uint8_t {
    Se,
    Existe,
    Registra, // the line defines a code of a Conjunto
    Unico,
    Acumula,    // adds a field to the open parent's sum
    MarcaUsado, // a field that uses a code (COD_PART*, UNID*, COD_ITEM*)
    MarcaPai,   // 0205, 0220, 0221: the parent 0200 counts as used
    Conversao,  // 0220: a unit its item may be given in
    Valores,
    Documento, // a document of the apuração (its date, situation and state)
    C100,
    FonteIcms, // an analytic line of the apuração
    AjusteDoc, // an adjustment of a document (C197 ...)
    C105,
    C170,
    C190,
    E100,
    E111,
    E220,
    H005,
    Unid0220,
    UnidItem,
    TipoItem,
    Registro0000,
    AbreE110,
    AbreE210,
};
// What closing a record does.
enum class AcaoFecha : std::uint8_t { Soma, E110, E210 };

struct Passo {
    Acao acao;
    // An index into the vector its acao names: se_, existe_, unico_, soma_, conjuntos_, valores_,
    // documentos_, analiticos_ or ajustes_.
    std::uint32_t indice = 0;
    // A field number of the line, for the actions that read one; 0 when unused.
    int campo = 0;
};
struct PassoFecha {
    AcaoFecha acao;
    std::uint32_t indice = 0;
};

struct Plano {
    // Built once per record code by PlanoDe and owned by planos_. It lists the steps run on each
    // line of the record and the checks run when it closes.
    std::string codigo;
    std::uint64_t chave = 0;    // Empacota(codigo)
    std::uint64_t chavePai = 0; // Empacota(hierarquia->pai)
    const HierarquiaSped* hierarquia = nullptr;
    // -1 also for records deeper than kNiveis. Such lines are only noted; no Quadro is opened for
    // them.
    int nivel = -1; // -1: a record no layout knows
    int ordem = -1; // position in the version's record list
    // When false and no step needs them, the line is not split into fields at all.
    bool precisaCampos = false;
    // Set by Linha for every line of the record. Fim reads it for the mandatory-record rules.
    bool visto = false;
    std::vector<Passo> passos;
    std::vector<PassoFecha> fecha;
    // The total accumulators this record needs as the parent of sum rules; Linha sizes
    // Quadro::somas with it.
    std::size_t numSomas = 0;
};

struct Acumulador {
    Milionesimos soma = 0;
    // Counted on the first pair only, because every pair of a rule receives the same children.
    std::uint32_t filhos = 0; // children added (kept on a rule's first pair)
    // Set when a child's field cannot be read, so Fecha skips that comparison.
    bool invalido = false;
    bool ativo = false; // the rule's condition holds for this parent (first pair)
};

struct ChaveFilho {
    std::uint64_t hash;
    std::size_t linha;
    // An index into unico_, so that rules sharing one scope keep their keys apart.
    std::uint32_t regra;
};

// The fields of a line (index = field number; [0] is before the first "|"), kept without an
// allocation: a record has at most a few dozen fields, and the rules read no field past kMax.
class CamposLinha {
public:
    // Fields past the 96th are dropped by Acrescenta, so size() never exceeds kMax.
    static constexpr std::size_t kMax = 96;
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    void clear() { n_ = 0; }
    // No bounds check. Callers compare the index with size() first, as CampoDe and Valor do.
    const std::string_view& operator[](std::size_t i) const { return v_[i]; }
    void Acrescenta(const char* inicio, std::size_t tamanho) {
        if (n_ < kMax) {
            v_[n_++] = std::string_view(inicio, tamanho);
        }
    }

private:
    std::array<std::string_view, kMax> v_{};
    std::size_t n_ = 0;
};

// An open record at one level of the tree.
struct Quadro {
    const Plano* plano = nullptr;
    std::size_t linha = 0;
    // A copy of the views of the record's line, kept while it stays open so that children can read
    // its fields.
    CamposLinha campos;
    std::vector<Acumulador> somas;
    // Keys of scoped "unico" rules whose scope is this record. They are cleared when a new record
    // opens at this level.
    std::vector<ChaveFilho> chaves;
    // The highest guide position among the children seen so far under this record; -1 before the
    // first.
    int ultimaOrdemFilho = -1;
    std::string_view ultimoFilho;
    std::size_t linhaUltimoFilho = 0;
};

// Records with a level at or past this count are not checked (see PlanoDe).
constexpr int kNiveis = 8;

// Valid values of one field.
struct ListaValores {
    std::string_view registro;
    int campo;
    std::string_view nomeCampo;
    std::string_view texto; // "0,1", for the message
    std::vector<std::string_view> valores;
    std::vector<std::uint64_t> empacotados; // the same, as Empacota gives them
};

// Sources of the apuração.
struct DocumentoFonte {
    const char* registro;
    // Field names, "" for none. CompilaApuracao turns them into field numbers of this version.
    const char* data1; // the date that counts (DT_E_S, DT_A_P, DT_DOC ...)
    const char* data2; // when the first is empty
    const char* codSit;
    const char* participante;
    const char* municipio;
};
constexpr DocumentoFonte kDocumentos[] = {
    {"C100", "DT_E_S", "DT_DOC", "COD_SIT", "COD_PART", ""},
    {"C300", "DT_DOC", "", "", "", ""},
    {"C350", "DT_DOC", "", "", "", ""},
    {"C405", "DT_DOC", "", "", "", ""},
    {"C500", "DT_E_S", "DT_DOC", "COD_SIT", "COD_PART", "COD_MUN_DEST"},
    {"C600", "DT_DOC", "", "", "", "COD_MUN"},
    {"C700", "DT_DOC_FIN", "", "", "", ""},
    {"C800", "DT_DOC", "", "COD_SIT", "", ""},
    {"C860", "DT_DOC", "", "", "", ""},
    {"D100", "DT_A_P", "DT_DOC", "COD_SIT", "COD_PART", ""},
    {"D300", "DT_DOC", "", "", "", ""},
    {"D355", "DT_DOC", "", "", "", ""},
    {"D400", "DT_DOC", "", "COD_SIT", "", ""},
    {"D500", "DT_A_P", "DT_DOC", "COD_SIT", "COD_PART", ""},
    {"D600", "DT_DOC", "", "", "", "COD_MUN"},
    {"D695", "DT_DOC_FIN", "", "", "", ""},
    {"D700", "DT_E_S", "DT_DOC", "COD_SIT", "COD_PART", ""},
    {"D750", "DT_DOC", "", "", "", ""},
};

struct AnaliticoFonte {
    const char* registro;
    const char* documento;
    // When set, the analytic line's ICMS is also counted as credit.
    bool creditos;       // also adds to VL_TOT_CREDITOS
    const char* campoSt; // ICMS ST retained for E210, "" when none
};
constexpr AnaliticoFonte kAnaliticos[] = {
    {"C190", "C100", true, "VL_ICMS_ST"}, {"C320", "C300", false, ""},
    {"C390", "C350", false, ""},          {"C490", "C405", false, ""},
    {"C590", "C500", true, "VL_ICMS_ST"}, {"C690", "C600", false, "VL_ICMS_ST"},
    {"C790", "C700", false, ""},          {"C791", "C700", false, "VL_ICMS_ST"},
    {"C850", "C800", false, ""},          {"C890", "C860", false, ""},
    {"D190", "D100", true, ""},           {"D300", "D300", false, ""},
    {"D390", "D355", false, ""},          {"D410", "D400", false, ""},
    {"D590", "D500", true, "VL_ICMS_UF"}, {"D690", "D600", false, "VL_ICMS_UF"},
    {"D696", "D695", false, ""},          {"D730", "D700", true, ""},
    {"D760", "D750", false, ""},
};

// Pairs of (adjustment record, the document record it hangs under).
constexpr std::pair<const char*, const char*> kAjustes[] = {
    {"C197", "C100"}, {"C597", "C500"}, {"C857", "C800"},
    {"C897", "C860"}, {"D197", "D100"}, {"D737", "D700"},
};

struct DocumentoCompilado {
    std::string_view registro;
    std::uint64_t chave = 0;
    // -1 when the record is not in this version. Field numbers are 0 when the record lacks the
    // field, and CampoDe then gives an empty text.
    int nivel = -1;
    int data1 = 0, data2 = 0, codSit = 0, participante = 0, municipio = 0;
};
struct AnaliticoCompilado {
    // An index into documentos_.
    std::size_t documento = 0;
    bool creditos = false;
    bool nfe = false;       // C190: the entries of E210 come from it
    bool cfopDoPai = false; // C791: CFOP of its C790, state in its own field
    int cfop = 0, icms = 0, st = 0, uf = 0;
};
struct AjusteCompilado {
    std::size_t documento = 0;
    int codAj = 0, icms = 0;
};

// The rows of the same id that make the apuração (E110, E210) and its expressions.
struct LinhaApuracao {
    const RegraTabela* t = nullptr;
    // Field number minus 2: field 2, the first after REG, is index 0.
    int indice = -1; // field index in E110/E210
};

// Each value is the index of the kFixos row in the same position, so the enum and the table must
// stay in the same order.
enum class Fixo : int {
    k0150_COD_MUN,
    k0200_UNID_INV,
    k0200_TIPO_ITEM,
    k0200_COD_ITEM,
    k0000_DT_INI,
    k0000_DT_FIN,
    k0000_COD_VER,
    kC105_UF,
    kE100_DT_INI,
    kE100_DT_FIN,
    kE111_COD_AJ_APUR,
    kE111_VL_AJ_APUR,
    kE220_COD_AJ_APUR,
    kE220_VL_AJ_APUR,
    kH005_DT_INV,
    kH005_MOT_INV,
    kC170_CFOP,
    kC170_CST_ICMS,
    kC170_ALIQ_ICMS,
    kC190_CST_ICMS,
    kC190_CFOP,
    kC190_ALIQ_ICMS,
    kE200_UF,
    kE200_DT_INI,
    kE200_DT_FIN,
    kC170_VL_BC_ICMS,
    kC170_VL_ICMS,
    kC170_VL_BC_ICMS_ST,
    kC170_VL_ICMS_ST,
    kC190_VL_OPR,
    kC190_VL_BC_ICMS,
    kC190_VL_ICMS,
    kC190_VL_BC_ICMS_ST,
    kC190_VL_ICMS_ST,
    kC190_VL_RED_BC,
    kC190_VL_IPI,
    kNum
};
constexpr std::pair<const char*, const char*> kFixos[] = {
    {"0150", "COD_MUN"},       {"0200", "UNID_INV"},    {"0200", "TIPO_ITEM"},
    {"0200", "COD_ITEM"},      {"0000", "DT_INI"},      {"0000", "DT_FIN"},
    {"0000", "COD_VER"},       {"C105", "UF"},          {"E100", "DT_INI"},
    {"E100", "DT_FIN"},        {"E111", "COD_AJ_APUR"}, {"E111", "VL_AJ_APUR"},
    {"E220", "COD_AJ_APUR"},   {"E220", "VL_AJ_APUR"},  {"H005", "DT_INV"},
    {"H005", "MOT_INV"},       {"C170", "CFOP"},        {"C170", "CST_ICMS"},
    {"C170", "ALIQ_ICMS"},     {"C190", "CST_ICMS"},    {"C190", "CFOP"},
    {"C190", "ALIQ_ICMS"},     {"E200", "UF"},          {"E200", "DT_INI"},
    {"E200", "DT_FIN"},        {"C170", "VL_BC_ICMS"},  {"C170", "VL_ICMS"},
    {"C170", "VL_BC_ICMS_ST"}, {"C170", "VL_ICMS_ST"},  {"C190", "VL_OPR"},
    {"C190", "VL_BC_ICMS"},    {"C190", "VL_ICMS"},     {"C190", "VL_BC_ICMS_ST"},
    {"C190", "VL_ICMS_ST"},    {"C190", "VL_RED_BC"},   {"C190", "VL_IPI"},
};

} // namespace

// --- The engine -------------------------------------------------------------------------------

struct VerificadorConteudo::Impl {
    // Resolves fixed field numbers, levels and the three standard Conjuntos, then compiles the
    // rules of the version.
    Impl(int versao, DestinoProblemas& destino, ResumoApuracao* resumo);

    int versao_;
    DestinoProblemas& destino_;
    // May be null. Then no summary is filled, and the C190 and apuração steps are added only when
    // a rule needs them.
    ResumoApuracao* resumo_;

    // The compiled rules. The Passo indices of every Plano point into these vectors, so they must
    // not be reordered after Compila.
    std::vector<RegraSe> se_;
    std::vector<RegraExiste> existe_;
    std::vector<RegraUnico> unico_;
    std::vector<RegraSoma> soma_;
    std::vector<Conjunto> conjuntos_;
    std::vector<ListaValores> valores_;
    // The hand-written rules of the version, by kind (the first row of each); a map's
    // interface over an array, looked up on every line.
    struct EntradaEspecial {
        Especial first;
        Base second;
        bool presente = false;
    };
    class Especiais {
    public:
        const EntradaEspecial* find(Especial e) const {
            const EntradaEspecial& x = itens_[static_cast<std::size_t>(e)];
            return x.presente ? &x : nullptr;
        }
        // end() is nullptr, so `find(e) != end()` reads as it would with a map.
        const EntradaEspecial* end() const { return nullptr; }
        std::size_t count(Especial e) const { return find(e) != nullptr ? 1 : 0; }
        // Returns the Base even for an absent kind. Callers use it only where a step exists, and
        // such a step is added only when the kind is present.
        const Base& at(Especial e) const { return itens_[static_cast<std::size_t>(e)].second; }
        void emplace(Especial e, const Base& b) {
            EntradaEspecial& x = itens_[static_cast<std::size_t>(e)];
            // The first row of a kind wins; later rows of the same kind are ignored.
            if (!x.presente) {
                x = EntradaEspecial{e, b, true};
            }
        }

    private:
        std::array<EntradaEspecial, static_cast<std::size_t>(Especial::Numero)> itens_{};
    };
    Especiais especiais_;
    // The "obrigatorio" rows whose record exists in this version, checked by Fim.
    std::vector<const RegraTabela*> obrigatorios_;
    // Indexed by field number minus 2, from the "especial" rows "apuracao" (sums of documents) and
    // "expressao" (computed fields).
    std::array<LinhaApuracao, kCamposE110> apuracaoE110_{}, expressaoE110_{};
    std::array<LinhaApuracao, kCamposE210> apuracaoE210_{}, expressaoE210_{};
    // The number of accumulators each parent record needs. Compila lays out the pairs of all sum
    // rules on that parent back to back.
    std::map<std::string, std::size_t, std::less<>> somasPorPai_;
    std::vector<std::pair<std::string_view, Acao>> acoesFixas_; // record -> special action
    // Records whose fields are split even when they have no step of their own: open ancestors read
    // by terms, parents of sums, and apuração sources.
    std::vector<std::string> referenciados_;                    // records whose fields others read

    std::vector<DocumentoCompilado> documentos_;
    std::vector<std::pair<std::string_view, AnaliticoCompilado>> analiticos_;
    std::vector<std::pair<std::string_view, AjusteCompilado>> ajustes_;

    // unique_ptr keeps each Plano at one address while the map grows, so the pointers in porSlot_
    // and Quadro stay valid.
    std::map<std::string, std::unique_ptr<Plano>, std::less<>> planos_;
    // The plan for each slot the caller gives. It grows on demand and is filled on a slot's first
    // line.
    std::vector<Plano*> porSlot_;
    // Slots given by the engine itself when the caller has none: by the packed code, the last
    // one remembered (the lines of one record come in runs).
    std::unordered_map<std::uint64_t, std::size_t> slotPorCodigo_;
    std::map<std::string, std::size_t, std::less<>> slotPorCodigoLongo_;
    std::uint64_t ultimoCodigo_ = 0;
    std::size_t ultimoSlot_ = 0;
    // A new code gets the next number, so slots count up from 0. Consecutive lines of one record
    // reuse the remembered packed code and skip the hash map. A non-empty code never packs to 0,
    // so the initial ultimoCodigo_ matches nothing. Codes over 7 bytes are looked up by text.
    std::size_t SlotDe(std::string_view codigo) {
        const std::size_t novo = slotPorCodigo_.size() + slotPorCodigoLongo_.size();
        if (codigo.size() > 7) {
            return slotPorCodigoLongo_.try_emplace(std::string(codigo), novo).first->second;
        }
        const std::uint64_t chave = Empacota(codigo);
        if (chave != ultimoCodigo_) {
            ultimoCodigo_ = chave;
            ultimoSlot_ = slotPorCodigo_.try_emplace(chave, novo).first->second;
        }
        return ultimoSlot_;
    }
    // The position of each record in the version's list, used for the order of children.
    std::map<std::string_view, int> ordemNaVersao_;

    // The open record at each level. topo_ is the deepest open one.
    std::array<Quadro, kNiveis> quadros_;
    int topo_ = -1; // deepest open level
    // The level whose fields CampoAtual and Refs with nivel -1 read. It is the current line's
    // level, except while Fecha runs.
    int nivelAtual_ = 0;

    // 0000
    int dtIni_ = 0, dtFin_ = 0;
    // The line of 9999 (or of a later level-0 record). Missing records are reported there when
    // their block has no X990.
    std::size_t linhaFim_ = 0;
    // Indexed by a block's first byte: the line of its X990. blocoAberto_ notes that its X001 was
    // seen.
    std::array<std::size_t, 256> linhaX990_{};
    std::array<bool, 256> blocoAberto_{};

    // C100 being read: C170 sums by CST/CFOP/rate, the first CFOP digit, C105's state.
    struct ItemC170 {
        // A group of the current document's C170 lines with the same CST, CFOP and rate. soma
        // holds VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST and VL_ICMS_ST, in that order.
        std::uint64_t cst, cfop; // Empacota
        Milionesimos aliquota = 0;
        bool aliquotaLida = false;
        std::array<Milionesimos, 4> soma{};
        bool invalido = false;
    };
    std::vector<ItemC170> itensC170_;
    bool temC170_ = false;
    // The first character of the CFOP of the document's first C170 that has one; 0 before it.
    // cfopPrimeiro_ keeps the whole CFOP for the message.
    char primeiroCfop_ = 0;
    std::string_view cfopPrimeiro_;
    // One state per entry of documentos_: set by Documento, replaced by C105 for C100, and read
    // when ST is summed.
    std::vector<int> ufDocumento_; // per document kind: C105, the participant's, COD_MUN

    // Apuração
    SomasDocumentos somasDocs_;
    TabelaC190 tabelaC190_;
    std::size_t primeiroE100_ = 0;
    // Adjustments whose COD_AJ_APUR has '0' as its third character, summed by its fourth character
    // (0 to 5). FechaE110 reads indices 0 to 4.
    std::array<Milionesimos, 6> e111_{}; // by the 4th character of COD_AJ_APUR (0..5)
    bool e111Invalido_ = false;
    // E220 values whose code has '1' as its third character and '2' or '3' as its fourth, added to
    // the documents' other ST credits.
    Milionesimos e220OutrosCreditos_ = 0;
    bool e220Invalido_ = false;

    struct PeriodoE100 {
        int inicio, fim;
        std::size_t linha;
    };
    // E100 periods that lie inside the file's period, in file order; Periodos checks them at the
    // end.
    std::vector<PeriodoE100> periodosE100_;
    // Set when an H005 holds the inventory of the end of the prior year with MOT_INV "01". Fim
    // reads it for February files.
    bool h005Fevereiro_ = false;

    // Field numbers and levels the hand-written families read, found once.
    std::array<int, static_cast<std::size_t>(Fixo::kNum)> fixos_{};
    // A field number of this version; 0 when the record lacks it, and CampoDe then returns an
    // empty text.
    int F(Fixo f) const { return fixos_[static_cast<std::size_t>(f)]; }
    // -1 when the record has no level. Ancestral then returns null, and the steps that need the
    // record do nothing.
    int nivel0200_ = -1;
    int nivelC790_ = -1;
    int nivelC100_ = -1;
    int nivelE100_ = -1;
    int nivelE200_ = -1;
    // Indices in conjuntos_ of the 0150, 0190 and 0200 code sets.
    std::size_t participantes_ = 0, unidades_ = 0, itens_ = 0;

    // Amounts of the current line, each read once (bit n: field n read / a number).
    std::uint64_t valoresLidos_ = 0, valoresNumeros_ = 0;
    // Each amount of fields 0 to 63 of the current line is read once. Linha clears valoresLidos_
    // per line. valoresNumeros_ needs no clearing because it is rewritten whenever a field is
    // read.
    std::array<Milionesimos, 64> valoresDaLinha_{};
    enum class Leitura : std::uint8_t { Vazio, Numero, Invalido };
    Leitura ValorDaLinha(int campo, Milionesimos& v);
    // The codes looked up for the current line (a C170 asks for its item more than once).
    struct Busca {
        std::size_t conjunto;
        const char* texto;
        std::size_t tamanho;
        Cadastro* achado;
    };
    // Up to six lookups per line, keyed by the text's address and size, which tell fields of the
    // current line apart. Lookups past six are not cached.
    std::array<Busca, 6> buscas_{};
    std::size_t numBuscas_ = 0;
    Cadastro* Procura(std::size_t conjunto, std::string_view valor);
    // Numbers read from fields by the terms of the current line (dates above all), and from
    // 0000, which stays open the whole file.
    struct Convertido {
        const char* texto;
        std::size_t tamanho;
        Transf transf;
        bool ok;
        std::int64_t valor;
    };
    // Up to eight conversions per line, keyed by address, size and transf. Linha clears the
    // per-line cache only; the one for 0000 is not cleared by Linha.
    mutable std::array<Convertido, 8> convertidos_{};
    mutable std::size_t numConvertidos_ = 0;
    mutable std::array<Convertido, 8> convertidos0000_{};
    mutable std::size_t numConvertidos0000_ = 0;
    bool Numero(const Ref& r, std::string_view texto, std::int64_t& n) const;
    // The check digit of a key, asked by several rules of one line.
    mutable const char* chaveLida_ = nullptr;
    mutable bool chaveCerta_ = false;
    mutable bool chaveDigitos_ = false;

    // --- building
    void Compila();
    bool LeRef(std::string_view texto, std::string_view registro, Ref& ref) const;
    bool LeTermos(std::string_view texto, std::string_view registro, Termos& termos) const;
    int NumeroCampo(std::string_view registro, std::string_view nome) const;
    int NivelDe(std::string_view registro) const;
    bool PreparaBase(Base& b, const RegraTabela& t) const;
    std::size_t ConjuntoDe(std::string_view registro, std::string_view campo);
    void CompilaApuracao();
    Plano* PlanoDe(std::string_view codigo);

    // --- reading
    void Linha(std::string_view linha, std::string_view codigo, std::size_t slot,
               std::size_t numero);
    void FechaAte(int nivel);
    void Fecha(Quadro& q);
    static void DivideLinha(std::string_view linha, CamposLinha& campos);
    void Executa(const Passo& passo, const Plano& plano, std::size_t numero);

    bool Valor(const Ref& r, std::string_view& v) const;
    std::string_view CampoAtual(int campo) const {
        // Field 0 (before the first '|') and numbers past the line's fields give an empty text.
        const auto& c = quadros_[static_cast<std::size_t>(nivelAtual_)].campos;
        return campo > 0 && static_cast<std::size_t>(campo) < c.size()
                   ? c[static_cast<std::size_t>(campo)]
                   : std::string_view();
    }
    // The record open at `nivel`, but only if it is the record with this packed code. Another
    // record open at that level gives null.
    const Quadro* Ancestral(std::uint64_t chave, int nivel) const {
        if (nivel < 0 || nivel >= kNiveis) {
            return nullptr;
        }
        const Quadro& q = quadros_[static_cast<std::size_t>(nivel)];
        return q.plano != nullptr && q.plano->chave == chave ? &q : nullptr;
    }
    const Quadro* Ancestral(std::string_view registro, int nivel) const {
        return Ancestral(Empacota(registro), nivel);
    }
    static std::string_view CampoDe(const Quadro& q, int campo) {
        return campo > 0 && static_cast<std::size_t>(campo) < q.campos.size()
                   ? q.campos[static_cast<std::size_t>(campo)]
                   : std::string_view();
    }
    Tri Avalia(const Termo& t) const;
    // Returns the first term that is not Sim, so the order of terms decides between Nao and
    // Indefinido. No terms gives Sim.
    Tri Todos(const Termos& termos) const;  // Sim when every term is Sim
    bool Falha(const Termos& termos) const; // true when a term is Nao

    // --- reporting
    using Extras = std::vector<std::pair<std::string_view, std::string>>;
    // Reports with a given message and gravity. The caller has already checked SoConta.
    void Relata(const Base& b, std::size_t linha, std::string_view registro, std::string mensagem,
                Gravidade gravidade);
    // Returns when destino_.SoConta is true for the row's gravity, without building the message or
    // calling the first overload. Otherwise it fills the row's template with `extras` and the
    // line's fields.
    void Relata(const Base& b, std::size_t linha, std::string_view registro,
                const Extras& extras = {});
    std::string Mensagem(std::string_view modelo, const Extras& extras) const;
    static std::string DescreveSoma(std::string_view declarado, Milionesimos valor,
                                    std::string_view descricao, Milionesimos soma);
    // The fields of an apuração that its other fields compute (E110, E210): each declared value
    // against the one computed, reported by the rule of its field when they differ.
    struct Expressao {
        int campo;
        Milionesimos esperado;
        const char* como; // how it is computed, for the message
    };
    template <std::size_t N>
    void ConfereExpressoes(std::size_t linha, std::string_view registro,
                           const std::array<LinhaApuracao, N>& regras,
                           const std::array<Milionesimos, N>& d,
                           std::initializer_list<Expressao> expressoes) {
        // Each expression names a field, its computed value and a text saying how it was computed.
        for (const Expressao& e : expressoes) {
            const LinhaApuracao& l = regras[static_cast<std::size_t>(e.campo)];
            const Milionesimos declarado = d[static_cast<std::size_t>(e.campo)];
            // Skipped when the version has no rule for that field, when the values agree to the
            // cent, or when only counting.
            if (l.t == nullptr || IguaisNoCentavo(e.esperado, declarado) ||
                destino_.SoConta(l.t->gravidade)) {
                continue;
            }
            Base b;
            // PreparaBase sets campo and nomeCampo from the field's rule row, so the problem
            // points at that field.
            PreparaBase(b, *l.t);
            Relata(b, linha, registro,
                   DescreveSoma({}, declarado, std::string("calculado ") + e.como, e.esperado),
                   l.t->gravidade);
        }
    }

    // --- the families written by hand
    void DocumentoC100(std::size_t numero);
    void ItemC170Linha(std::size_t numero);
    void AnaliticoC190(std::size_t numero);
    void FechaE110(Quadro& q);
    void FechaE210(Quadro& q);
    void Fim(std::size_t ultima);
    void Usados(Especial especial, std::size_t conjunto);
    void Periodos();
};

namespace {

Transf TransfDe(std::string_view nome) {
    // Unknown names give Nenhuma, and the field is then compared as text.
    static const std::pair<std::string_view, Transf> kNomes[] = {
        {"num", Transf::Num},       {"num0", Transf::Num0}, {"data", Transf::Data},
        {"mes", Transf::Mes},       {"uf", Transf::Uf},     {"valor", Transf::Valor},
        {"fim_mes", Transf::FimMes}};
    for (const auto& [n, t] : kNomes) {
        if (n == nome) {
            return t;
        }
    }
    return Transf::Nenhuma;
}

} // namespace

VerificadorConteudo::Impl::Impl(int versao, DestinoProblemas& destino, ResumoApuracao* resumo)
    : versao_(versao), destino_(destino), resumo_(resumo) {
    // Record positions in the version's list, used by Linha for the order of children under a
    // parent.
    const RegistrosDaVersao registros(versao_);
    for (std::size_t i = 0; i < registros.size(); ++i) {
        ordemNaVersao_.emplace(registros[i].codigo, static_cast<int>(i));
    }
    // Field numbers resolved once. This relies on Fixo and kFixos being in the same order.
    for (std::size_t i = 0; i < fixos_.size(); ++i) {
        fixos_[i] = NumeroCampo(kFixos[i].first, kFixos[i].second);
    }
    nivel0200_ = NivelDe("0200");
    nivelC790_ = NivelDe("C790");
    nivelC100_ = NivelDe("C100");
    nivelE100_ = NivelDe("E100");
    nivelE200_ = NivelDe("E200");
    // These three code sets are made first, at fixed indices. Compila may add more for "existe"
    // rules.
    participantes_ = ConjuntoDe("0150", "COD_PART");
    unidades_ = ConjuntoDe("0190", "UNID");
    itens_ = ConjuntoDe("0200", "COD_ITEM");
    Compila();
}

int VerificadorConteudo::Impl::NumeroCampo(std::string_view registro, std::string_view nome) const {
    // Numbered from 1, with 1 for REG. 0 when the record or field is not in this version.
    const CamposSped campos = CamposSpedNaVersao(registro, versao_);
    for (std::size_t i = 0; i < campos.size(); ++i) {
        if (campos[i].nome == nome) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

int VerificadorConteudo::Impl::NivelDe(std::string_view registro) const {
    const HierarquiaSped* h = HierarquiaDoRegistro(registro);
    return h != nullptr ? h->nivel : -1;
}

// [REG.]CAMPO[[i..j]][#transf]; false when the field is not in this version.
bool VerificadorConteudo::Impl::LeRef(std::string_view texto, std::string_view registro,
                                      Ref& ref) const {
    texto = SemBrancos(texto);
    ref = Ref{};
    // '#' and the transf are cut off first, then the range, then the record prefix.
    // "0000.DT_INI[3..4]#num" gives transf Num, characters 3 to 4, record 0000, and the number of
    // DT_INI.
    const std::size_t cerquilha = texto.find('#');
    if (cerquilha != std::string_view::npos) {
        ref.transf = TransfDe(texto.substr(cerquilha + 1));
        texto = texto.substr(0, cerquilha);
    }
    const std::size_t colchete = texto.find('[');
    if (colchete != std::string_view::npos) {
        // The range lies between '[' and the text's last character, which is taken to be ']'.
        const std::string_view faixa = texto.substr(colchete + 1, texto.size() - colchete - 2);
        const std::size_t pontos = faixa.find("..");
        std::int64_t de = 0, ate = 0;
        LeInteiroCurto(faixa.substr(0, pontos), de);
        // "[5]" names one character, so ate equals de.
        if (pontos == std::string_view::npos) {
            ate = de;
        } else {
            LeInteiroCurto(faixa.substr(pontos + 2), ate);
        }
        ref.de = static_cast<int>(de);
        ref.ate = static_cast<int>(ate);
        texto = texto.substr(0, colchete);
    }
    std::string_view dono = registro;
    // A prefix is recognised only as four characters and a '.', the form of a record code.
    if (texto.size() > 5 && texto[4] == '.') {
        dono = texto.substr(0, 4);
        texto = texto.substr(5);
        // A prefix naming the rule's own record keeps nivel -1, so the current line is read.
        if (dono != registro) {
            ref.registro = dono;
            ref.chaveRegistro = Empacota(dono);
            ref.nivel = NivelDe(dono);
            if (ref.nivel < 0) {
                return false;
            }
        }
    }
    ref.campo = NumeroCampo(dono, texto);
    return ref.campo > 0;
}

bool VerificadorConteudo::Impl::LeTermos(std::string_view texto, std::string_view registro,
                                         Termos& termos) const {
    if (texto.empty() || texto == "-") {
        return true;
    }
    static constexpr std::pair<std::string_view, Operador> kOperadores[] = {
        {" <= ", Operador::MenorIgual}, {" >= ", Operador::MaiorIgual},
        {" != ", Operador::Diferente},  {" = ", Operador::Igual},
        {" < ", Operador::Menor},       {" > ", Operador::Maior}};
    static constexpr std::pair<std::string_view, Operador> kFuncoes[] = {
        {"cnpj(", Operador::Cnpj}, {"cpf(", Operador::Cpf}, {"chave(", Operador::Chave}};
    for (std::string_view parte : Divide(texto, ';')) {
        if (parte == "com_filhos") {
            continue;
        }
        Termo t;
        bool funcao = false;
        for (const auto& [nome, op] : kFuncoes) {
            // The function form "cnpj(CAMPO)" has a left side only.
            if (parte.starts_with(nome) && parte.ends_with(")")) {
                t.op = op;
                if (!LeRef(parte.substr(nome.size(), parte.size() - nome.size() - 1), registro,
                           t.esq)) {
                    return false;
                }
                funcao = true;
                break;
            }
        }
        if (!funcao) {
            bool achou = false;
            // Operators are written with a space on each side, as in "CAMPO = {0,1}".
            for (const auto& [sinal, op] : kOperadores) {
                const std::size_t p = parte.find(sinal);
                if (p == std::string_view::npos) {
                    continue;
                }
                achou = true;
                t.op = op;
                if (!LeRef(parte.substr(0, p), registro, t.esq)) {
                    return false;
                }
                const std::string_view dir = SemBrancos(parte.substr(p + sinal.size()));
                // The right side is "vazio", a list "{a,b}", or another field reference.
                if (dir == "vazio") {
                    t.lado = Termo::Lado::Vazio;
                } else if (dir.starts_with("{") && dir.ends_with("}")) {
                    t.lado = Termo::Lado::Lista;
                    t.lista = Divide(dir.substr(1, dir.size() - 2), ',');
                    for (std::string_view v : t.lista) {
                        t.empacotados.push_back(Empacota(v));
                        std::int64_t n = 0;
                        // List items are converted under the left side's transf, so "{01,02}"
                        // under num matches "1" or "01". With no transf the numbers are still
                        // computed as Num, but Avalia then matches by text.
                        ComoNumero(t.esq.transf == Transf::Nenhuma ? Transf::Num : t.esq.transf, v,
                                   n);
                        t.numeros.push_back(n);
                    }
                } else {
                    t.lado = Termo::Lado::Referencia;
                    if (!LeRef(dir, registro, t.dir)) {
                        return false;
                    }
                }
                break;
            }
            // A part with no known operator makes LeTermos fail, and Compila drops the whole rule.
            if (!achou) {
                return false;
            }
        }
        termos.push_back(std::move(t));
    }
    return true;
}

bool VerificadorConteudo::Impl::PreparaBase(Base& b, const RegraTabela& t) const {
    b.t = &t;
    // A row with no record or no field leaves campo at 0. A field the version lacks returns false,
    // and the rule is dropped.
    if (t.campo[0] != '\0' && t.registro[0] != '\0') {
        b.campo = NumeroCampo(t.registro, t.campo);
        if (b.campo == 0) {
            return false;
        }
        // campo - 1, because CamposSped counts from 0 while field numbers count REG as 1.
        b.nomeCampo =
            CamposSpedNaVersao(t.registro, versao_)[static_cast<std::size_t>(b.campo - 1)].nome;
    }
    return true;
}

std::size_t VerificadorConteudo::Impl::ConjuntoDe(std::string_view registro,
                                                  std::string_view campo) {
    // A linear search: the sets are few. A new pair is appended and its index returned.
    for (std::size_t i = 0; i < conjuntos_.size(); ++i) {
        if (conjuntos_[i].registro == registro && conjuntos_[i].nomeCampo == campo) {
            return i;
        }
    }
    conjuntos_.push_back(Conjunto{registro, campo, {}});
    return conjuntos_.size() - 1;
}

void VerificadorConteudo::Impl::Compila() {
    static const std::pair<std::string_view, Especial> kEspeciais[] = {
        {"unid_0220", Especial::Unid0220},
        {"unid_item", Especial::UnidItem},
        {"tipo_item", Especial::TipoItem},
        {"cfop_igual", Especial::CfopIgual},
        {"comb_c170", Especial::CombC170},
        {"soma_c170", Especial::SomaC170},
        {"e100_periodo", Especial::E100Periodo},
        {"fevereiro", Especial::Fevereiro},
        {"cod_ver", Especial::CodVer},
        {"cod_ver_periodo", Especial::CodVerPeriodo},
        {"ordem", Especial::Ordem},
        {"valores", Especial::Valores},
        {"usado_0150", Especial::Usado0150},
        {"usado_0190", Especial::Usado0190},
        {"usado_0200", Especial::Usado0200}};
    for (const RegraTabela& t : kRegras) {
        // Only rows whose version range holds versao_ are compiled.
        if (versao_ < t.de || versao_ > t.ate) {
            continue;
        }
        const std::string_view tipo = t.tipo;
        const std::string_view registro = t.registro;
        if (tipo == "se") {
            RegraSe r;
            if (PreparaBase(r, t) && LeTermos(t.condicao, registro, r.condicao) &&
                LeTermos(t.relacao, registro, r.requisito)) {
                se_.push_back(std::move(r));
            }
        } else if (tipo == "existe") {
            RegraExiste r;
            const std::string_view rel = t.relacao;
            // Form "CAMPO em REG.CAMPO", for example "COD_PART em 0150.COD_PART". The target must
            // name a field of this version.
            const std::size_t em = rel.find(" em ");
            const std::string_view alvo = rel.substr(em + 4);
            if (PreparaBase(r, t) && LeTermos(t.condicao, registro, r.condicao) &&
                LeRef(rel.substr(0, em), registro, r.valor) &&
                NumeroCampo(alvo.substr(0, 4), alvo.substr(5)) > 0) {
                r.conjunto = ConjuntoDe(alvo.substr(0, 4), alvo.substr(5));
                existe_.push_back(std::move(r));
            }
        } else if (tipo == "unico") {
            RegraUnico r;
            const std::string_view rel = t.relacao;
            // Form "K1,K2 @ESCOPO". The key fields are split by ',' and the scope follows " @".
            const std::size_t arroba = rel.find(" @");
            bool ok = PreparaBase(r, t) && LeTermos(t.condicao, registro, r.condicao);
            for (std::string_view parte : Divide(rel.substr(0, arroba), ',')) {
                Ref ref;
                ok = ok && LeRef(parte, registro, ref);
                r.chave.push_back(ref);
            }
            r.escopo = rel.substr(arroba + 2);
            r.chaveEscopo = Empacota(r.escopo);
            if (r.escopo != "arquivo") {
                r.nivelEscopo = NivelDe(r.escopo);
                ok = ok && r.nivelEscopo >= 0;
            } else {
                const std::string_view m = t.mensagem;
                // Deferred when the message's first placeholder is where its last "{primeira}"
                // begins, so "{primeira}" is its only placeholder. "repetido (linha {primeira})"
                // is deferred. A message with "{COD_ITEM}" is not, since the line's fields are
                // gone by the time Fim runs.
                r.adiada = m.find('{') == m.rfind("{primeira}") && m.find('{') != m.npos;
            }
            if (ok) {
                unico_.push_back(std::move(r));
            }
        } else if (tipo == "soma") {
            RegraSoma r;
            const std::string_view rel = t.relacao;
            const std::size_t igual = rel.find(" = ");
            const std::size_t barra = rel.find(" | ");
            // Form "F1,F2 = FILHO[.CAMPO] | filtro". The child code is its first four characters,
            // and the filter terms after " | " are read against the child.
            std::string_view direita = rel.substr(igual + 3, barra - (igual + 3));
            r.filho = direita.substr(0, 4);
            const std::string_view campoFilho = direita.size() > 5 ? direita.substr(5) : "";
            bool ok = PreparaBase(r, t) && LeTermos(t.condicao, registro, r.condicao);
            r.comFilhos = std::string_view(t.condicao).find("com_filhos") != std::string_view::npos;
            if (barra != std::string_view::npos) {
                ok = ok && LeTermos(rel.substr(barra + 3), r.filho, r.filtro);
            }
            const std::string_view esquerda = rel.substr(0, igual);
            // With '+', the whole left side is one pair whose parent fields are added. Without it,
            // each comma item is its own pair, such as "VL_BC_ICMS,VL_ICMS = C190" paired by
            // same-named fields.
            const bool expressao = esquerda.find('+') != std::string_view::npos;
            const auto itens =
                expressao ? std::vector<std::string_view>{esquerda} : Divide(esquerda, ',');
            for (std::string_view item : itens) {
                RegraSoma::Par par;
                for (std::string_view nome : Divide(item, '+')) {
                    const int n = NumeroCampo(registro, nome);
                    ok = ok && n > 0;
                    par.pai.push_back(n);
                    par.nomesPai.push_back(nome);
                }
                par.filho = NumeroCampo(r.filho, campoFilho.empty() ? item : campoFilho);
                ok = ok && par.filho > 0;
                r.pares.push_back(std::move(par));
            }
            r.descricao = t.mensagem;
            r.nivelPai = NivelDe(registro);
            r.chavePai = Empacota(registro);
            if (ok) {
                // Accumulators for one parent are laid out in rule order. A rule with 2 pairs
                // followed by one with 3 get starts 0 and 2, and the parent needs 5.
                std::size_t& n = somasPorPai_[std::string(registro)];
                r.primeiroAcumulador = n;
                n += r.pares.size();
                soma_.push_back(std::move(r));
            }
        } else if (tipo == "obrigatorio") {
            // Kept only when the record exists in this version. Fim checks its presence.
            if (RegistroSpedExiste(registro, versao_)) {
                obrigatorios_.push_back(&t);
            }
        } else if (tipo == "especial") {
            const std::string_view rel = t.relacao;
            Base b;
            if (!PreparaBase(b, t)) {
                continue;
            }
            if (rel == "apuracao" || rel == "expressao") {
                const bool e110 = registro == "E110";
                // indice = field number - 2, so the first field after REG is index 0. Rows of
                // records other than E110 go to the E210 tables.
                const int indice = b.campo - 2;
                LinhaApuracao linha{&t, indice};
                if (e110 && indice >= 0 && indice < kCamposE110) {
                    (rel == "apuracao" ? apuracaoE110_
                                       : expressaoE110_)[static_cast<std::size_t>(indice)] = linha;
                } else if (!e110 && indice >= 0 && indice < kCamposE210) {
                    (rel == "apuracao" ? apuracaoE210_
                                       : expressaoE210_)[static_cast<std::size_t>(indice)] = linha;
                }
                continue;
            }
            for (const auto& [nome, especial] : kEspeciais) {
                if (nome == rel) {
                    especiais_.emplace(especial, b); // the first row of a kind
                }
            }
        }
    }
    // The records the rules read from an open ancestor, or that close with sums.
    auto referencia = [&](std::string_view codigo) {
        if (std::find(referenciados_.begin(), referenciados_.end(), codigo) ==
            referenciados_.end()) {
            referenciados_.emplace_back(codigo);
        }
    };
    auto referenciasDe = [&](const Termos& termos) {
        for (const Termo& t : termos) {
            // Only ancestors deeper than 0000 are added here. 0000 is added below, and nivel -1 is
            // the line itself.
            if (t.esq.nivel > 0) {
                referencia(t.esq.registro);
            }
            if (t.lado == Termo::Lado::Referencia && t.dir.nivel > 0) {
                referencia(t.dir.registro);
            }
        }
    };
    // 0000 is always split. Its dates and COD_VER feed Registro0000, and rules read its fields
    // while it stays open.
    referencia("0000");
    for (const RegraSe& r : se_) {
        referenciasDe(r.condicao);
        referenciasDe(r.requisito);
    }
    for (const RegraExiste& r : existe_) {
        referenciasDe(r.condicao);
    }
    for (const RegraUnico& r : unico_) {
        referenciasDe(r.condicao);
    }
    for (const RegraSoma& r : soma_) {
        // The parent of a sum needs its fields when it closes, to read the declared totals.
        referencia(r.t->registro);
    }
    if (especiais_.count(Especial::CfopIgual) != 0 || especiais_.count(Especial::CombC170) != 0 ||
        especiais_.count(Especial::SomaC170) != 0) {
        referencia("C100");
    }
    if (especiais_.count(Especial::Usado0200) != 0) {
        referencia("0200");
    }
    // Valid values of the version.
    if (especiais_.count(Especial::Valores) != 0) {
        for (const ValoresTabela& v : kValores) {
            if (versao_ < v.de || versao_ > v.ate) {
                continue;
            }
            const CamposSped campos = CamposSpedNaVersao(v.registro, versao_);
            // A field number past the record's field count is skipped.
            if (static_cast<std::size_t>(v.campo) > campos.size()) {
                continue;
            }
            ListaValores lista{v.registro,
                               v.campo,
                               campos[static_cast<std::size_t>(v.campo - 1)].nome,
                               v.valores,
                               Divide(v.valores, ','),
                               {}};
            for (std::string_view valor : lista.valores) {
                lista.empacotados.push_back(Empacota(valor));
            }
            valores_.push_back(std::move(lista));
        }
    }
    CompilaApuracao();
}

void VerificadorConteudo::Impl::CompilaApuracao() {
    // Document sources are compiled only when some apuração rule exists or a summary is wanted.
    const bool algum = std::any_of(apuracaoE110_.begin(), apuracaoE110_.end(),
                                   [](const LinhaApuracao& l) { return l.t != nullptr; }) ||
                       std::any_of(apuracaoE210_.begin(), apuracaoE210_.end(),
                                   [](const LinhaApuracao& l) { return l.t != nullptr; });
    if (!algum && resumo_ == nullptr) {
        return;
    }
    for (const DocumentoFonte& d : kDocumentos) {
        DocumentoCompilado c;
        c.registro = d.registro;
        c.chave = Empacota(d.registro);
        c.nivel = NivelDe(d.registro);
        // Records absent from this version keep an entry with nivel -1. They get no step, and
        // analytic lines pointing at them are left out below.
        if (!RegistroSpedExiste(d.registro, versao_) || c.nivel < 0) {
            c.nivel = -1;
        } else {
            c.data1 = NumeroCampo(d.registro, d.data1);
            c.data2 = d.data2[0] ? NumeroCampo(d.registro, d.data2) : 0;
            c.codSit = d.codSit[0] ? NumeroCampo(d.registro, d.codSit) : 0;
            c.participante = d.participante[0] ? NumeroCampo(d.registro, d.participante) : 0;
            c.municipio = d.municipio[0] ? NumeroCampo(d.registro, d.municipio) : 0;
            referenciados_.emplace_back(d.registro);
        }
        documentos_.push_back(c);
    }
    // Returns the document's index, or documentos_.size() when it is not listed.
    auto documento = [&](std::string_view codigo) {
        for (std::size_t i = 0; i < documentos_.size(); ++i) {
            if (documentos_[i].registro == codigo) {
                return i;
            }
        }
        return documentos_.size();
    };
    for (const AnaliticoFonte& a : kAnaliticos) {
        if (!RegistroSpedExiste(a.registro, versao_)) {
            continue;
        }
        AnaliticoCompilado c;
        c.documento = documento(a.documento);
        c.creditos = a.creditos;
        c.nfe = std::string_view(a.registro) == "C190";
        c.cfopDoPai = std::string_view(a.registro) == "C791";
        // C791 takes its CFOP from the open C790 and its state from its own UF field. It has no
        // VL_ICMS of its own here.
        c.cfop = c.cfopDoPai ? NumeroCampo("C790", "CFOP") : NumeroCampo(a.registro, "CFOP");
        c.icms = c.cfopDoPai ? 0 : NumeroCampo(a.registro, "VL_ICMS");
        c.st = a.campoSt[0] ? NumeroCampo(a.registro, a.campoSt) : 0;
        c.uf = c.cfopDoPai ? NumeroCampo(a.registro, "UF") : 0;
        if (c.cfopDoPai) {
            referenciados_.emplace_back("C790");
        }
        if (c.documento < documentos_.size() && documentos_[c.documento].nivel >= 0) {
            analiticos_.emplace_back(a.registro, c);
        }
    }
    for (const auto& [registro, doc] : kAjustes) {
        if (!RegistroSpedExiste(registro, versao_)) {
            continue;
        }
        AjusteCompilado c;
        c.documento = documento(doc);
        c.codAj = NumeroCampo(registro, "COD_AJ");
        c.icms = NumeroCampo(registro, "VL_ICMS");
        if (c.documento < documentos_.size() && documentos_[c.documento].nivel >= 0) {
            ajustes_.emplace_back(registro, c);
        }
    }
    // The apuração records are split so that their fields can be read when they close.
    referenciados_.emplace_back("E100");
    referenciados_.emplace_back("E110");
    referenciados_.emplace_back("E200");
    referenciados_.emplace_back("E210");
}

Plano* VerificadorConteudo::Impl::PlanoDe(std::string_view codigo) {
    auto it = planos_.find(codigo);
    if (it != planos_.end()) {
        return it->second.get();
    }
    // Built on the first line of a code and cached in planos_.
    auto plano = std::make_unique<Plano>();
    Plano& p = *plano;
    p.codigo.assign(codigo);
    p.chave = Empacota(codigo);
    p.hierarquia = HierarquiaDoRegistro(codigo);
    p.chavePai = p.hierarquia != nullptr ? Empacota(p.hierarquia->pai) : 0;
    const CamposSped campos = CamposSpedNaVersao(codigo, versao_);
    // Records with no hierarchy or no fields in this version keep nivel -1.
    if (p.hierarquia != nullptr && !campos.empty()) {
        p.nivel = p.hierarquia->nivel;
        const auto ordem = ordemNaVersao_.find(p.codigo);
        p.ordem = ordem == ordemNaVersao_.end() ? -1 : ordem->second;
    }
    // Such lines only set visto and the X001/X990 marks in Linha; no Quadro is opened for them.
    if (p.nivel < 0 || p.nivel >= kNiveis) {
        p.nivel = -1;
        return planos_.emplace(p.codigo, std::move(plano)).first->second.get();
    }
    auto passo = [&](Acao acao, std::size_t indice = 0, int campo = 0) {
        p.passos.push_back(Passo{acao, static_cast<std::uint32_t>(indice), campo});
    };
    const char bloco = codigo[0];
    // Steps run in the order they are added. 0000's dates are read before anything else of that
    // line.
    if (codigo == "0000") {
        passo(Acao::Registro0000);
    }
    // The codes this record defines, and the ones its fields use.
    for (std::size_t i = 0; i < conjuntos_.size(); ++i) {
        if (conjuntos_[i].registro == codigo) {
            passo(Acao::Registra, i, NumeroCampo(codigo, conjuntos_[i].nomeCampo));
        }
    }
    for (std::size_t i = 0; i < se_.size(); ++i) {
        if (se_[i].t->registro == codigo) {
            passo(Acao::Se, i);
        }
    }
    for (std::size_t i = 0; i < existe_.size(); ++i) {
        if (existe_[i].t->registro == codigo) {
            passo(Acao::Existe, i);
        }
    }
    for (std::size_t i = 0; i < unico_.size(); ++i) {
        if (unico_[i].t->registro == codigo) {
            passo(Acao::Unico, i);
        }
    }
    // A sum rule adds an Acumula step to the child's plan and a closing check to the parent's
    // plan.
    for (std::size_t i = 0; i < soma_.size(); ++i) {
        if (soma_[i].filho == codigo) {
            passo(Acao::Acumula, i);
        }
        if (soma_[i].t->registro == codigo) {
            p.fecha.push_back(PassoFecha{AcaoFecha::Soma, static_cast<std::uint32_t>(i)});
        }
    }
    const auto somas = somasPorPai_.find(codigo);
    p.numSomas = somas == somasPorPai_.end() ? 0 : somas->second;
    // Fields that use a code: COD_PART* and COD_ITEM* outside block 0, UNID* outside 0190.
    for (std::size_t i = 1; i < campos.size(); ++i) {
        const std::string_view nome = campos[i].nome;
        std::size_t conjunto = conjuntos_.size();
        if (bloco != '0' && nome.starts_with("COD_PART") &&
            especiais_.count(Especial::Usado0150) != 0) {
            conjunto = ConjuntoDe("0150", "COD_PART");
        } else if (bloco != '0' && nome.starts_with("COD_ITEM") &&
                   especiais_.count(Especial::Usado0200) != 0) {
            conjunto = ConjuntoDe("0200", "COD_ITEM");
        } else if (codigo != "0190" && nome.starts_with("UNID") &&
                   especiais_.count(Especial::Usado0190) != 0) {
            conjunto = ConjuntoDe("0190", "UNID");
        }
        // An existence rule on the same field marks the code used already.
        const bool coberto = std::any_of(p.passos.begin(), p.passos.end(), [&](const Passo& x) {
            return x.acao == Acao::Existe && existe_[x.indice].conjunto == conjunto &&
                   existe_[x.indice].valor.nivel < 0 &&
                   existe_[x.indice].valor.campo == static_cast<int>(i) + 1;
        });
        if (conjunto < conjuntos_.size() && !coberto) {
            passo(Acao::MarcaUsado, conjunto, static_cast<int>(i) + 1);
        }
    }
    // 0220 from 07/2012, 0205 from 01/2021 and 0221 from 01/2023 make their item used.
    if (especiais_.count(Especial::Usado0200) != 0 &&
        (codigo == "0220" || codigo == "0205" || codigo == "0221")) {
        passo(Acao::MarcaPai, ConjuntoDe("0200", "COD_ITEM"));
    }
    if (codigo == "0220" && especiais_.count(Especial::Unid0220) != 0) {
        passo(Acao::Conversao, 0, NumeroCampo("0220", "UNID_CONV"));
    }
    for (std::size_t i = 0; i < valores_.size(); ++i) {
        if (valores_[i].registro == codigo) {
            passo(Acao::Valores, i);
        }
    }
    // The families written by hand.
    auto especial = [&](Especial e) { return especiais_.count(e) != 0; };
    // Resets the document's C170 groups. It is also needed when documents feed the apuração.
    if (codigo == "C100" && (especial(Especial::CfopIgual) || especial(Especial::CombC170) ||
                             especial(Especial::SomaC170) || !documentos_.empty())) {
        passo(Acao::C100);
    }
    if (codigo == "C105") {
        passo(Acao::C105);
    }
    if (codigo == "C170" && (especial(Especial::CfopIgual) || especial(Especial::CombC170) ||
                             especial(Especial::SomaC170))) {
        passo(Acao::C170);
    }
    if (codigo == "C190" &&
        (especial(Especial::CombC170) || especial(Especial::SomaC170) || resumo_ != nullptr)) {
        passo(Acao::C190);
    }
    // 0 when the record has no COD_ITEM. CampoDe then gives an empty text, and the item steps do
    // nothing.
    const int codItem = NumeroCampo(codigo, "COD_ITEM");
    if (codigo == "C170" && especial(Especial::Unid0220)) {
        passo(Acao::Unid0220, 0, codItem);
    }
    if (codigo == "H010" && especial(Especial::UnidItem)) {
        passo(Acao::UnidItem, 0, codItem);
    }
    if (codigo == "K200" && especial(Especial::TipoItem)) {
        passo(Acao::TipoItem, 0, codItem);
    }
    if (codigo == "E100") {
        passo(Acao::E100);
    }
    if (codigo == "H005" && especial(Especial::Fevereiro)) {
        passo(Acao::H005);
    }
    for (std::size_t i = 0; i < documentos_.size(); ++i) {
        if (documentos_[i].registro == codigo && documentos_[i].nivel >= 0) {
            passo(Acao::Documento, i);
        }
    }
    for (std::size_t i = 0; i < analiticos_.size(); ++i) {
        if (analiticos_[i].first == codigo) {
            passo(Acao::FonteIcms, i);
        }
    }
    for (std::size_t i = 0; i < ajustes_.size(); ++i) {
        if (ajustes_[i].first == codigo) {
            passo(Acao::AjusteDoc, i);
        }
    }
    if (!documentos_.empty() || resumo_ != nullptr) {
        if (codigo == "E110") {
            passo(Acao::AbreE110);
            p.fecha.push_back(PassoFecha{AcaoFecha::E110});
        } else if (codigo == "E210") {
            passo(Acao::AbreE210);
            p.fecha.push_back(PassoFecha{AcaoFecha::E210});
        } else if (codigo == "E111") {
            passo(Acao::E111);
        } else if (codigo == "E220") {
            passo(Acao::E220);
        }
    }
    // Fields are split only when some step, closing check or other record reads them.
    p.precisaCampos =
        !p.passos.empty() || !p.fecha.empty() ||
        std::find(referenciados_.begin(), referenciados_.end(), codigo) != referenciados_.end();
    return planos_.emplace(p.codigo, std::move(plano)).first->second.get();
}

// --- Reading --------------------------------------------------------------------------------

void VerificadorConteudo::Impl::DivideLinha(std::string_view linha, CamposLinha& campos) {
    // Fields are short: sixteen bytes are compared at a time and each "|" found ends a field.
    campos.clear();
    // Fields are views into `linha`, valid only as long as the caller's text is.
    const char* const bytes = linha.data();
    const std::size_t tamanho = linha.size();
    std::size_t inicio = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Compares 16 bytes with '|' at once. movemask gives one bit per '|', ctz finds the lowest,
    // and `achados &= achados - 1` clears it.
    const __m128i barra = _mm_set1_epi8('|');
    for (; i + 16 <= tamanho; i += 16) {
        auto achados = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), barra)));
        while (achados != 0) {
            const std::size_t pos = i + static_cast<std::size_t>(__builtin_ctz(achados));
            campos.Acrescenta(bytes + inicio, pos - inicio);
            inicio = pos + 1;
            achados &= achados - 1;
        }
    }
#endif
    // The scalar loop handles whatever bytes are left after the last full block of 16, and the
    // whole line when SSE2 is absent.
    for (; i < tamanho; ++i) {
        if (bytes[i] == '|') {
            campos.Acrescenta(bytes + inicio, i - inicio);
            inicio = i + 1;
        }
    }
    // The text after the last '|' is the last field. "|C100|X|" gives "", "C100", "X" and "", so
    // field 1 is REG.
    campos.Acrescenta(bytes + inicio, tamanho - inicio);
}

void VerificadorConteudo::Impl::Linha(std::string_view linha, std::string_view codigo,
                                      std::size_t slot, std::size_t numero) {
    // A slot's plan is found or built on its first line, then reused.
    if (slot >= porSlot_.size()) {
        porSlot_.resize(slot + 1, nullptr);
    }
    Plano*& plano = porSlot_[slot];
    if (plano == nullptr) {
        plano = PlanoDe(codigo);
    }
    Plano& p = *plano;
    p.visto = true;
    const char bloco = codigo[0];
    // An X990 line records its line for the block; an X001 marks the block as present. Fim uses
    // both for mandatory records.
    if (codigo.size() == 4 && codigo[1] == '9' && codigo[2] == '9' && codigo[3] == '0') {
        linhaX990_[static_cast<unsigned char>(bloco)] = numero;
    } else if (codigo.size() == 4 && codigo[1] == '0' && codigo[2] == '0' && codigo[3] == '1') {
        blocoAberto_[static_cast<unsigned char>(bloco)] = true;
    }
    // Records with no level stop here. They open no Quadro and close nothing.
    if (p.nivel < 0) {
        return;
    }
    const int nivel = p.nivel;
    if (nivel == 0 && numero != 1) {
        FechaAte(1); // 9999 (or a second 0000): 0000 itself stays open for the end
        linhaFim_ = numero;
        return;
    }
    // Closes the record open at this level and all deeper ones, running their closing checks
    // before this line opens.
    FechaAte(nivel);
    // Children in the guide's order under their parent.
    if (nivel >= 2) {
        Quadro& pai = quadros_[static_cast<std::size_t>(nivel - 1)];
        // Checked only when the record open one level up is this record's parent in the hierarchy,
        // and the record has a position in the version's list.
        if (pai.plano != nullptr && p.hierarquia != nullptr && pai.plano->chave == p.chavePai &&
            p.ordem >= 0) {
            // A child positioned before the highest position already seen under its parent is out
            // of order. The highest is not lowered, so later children compare against it: C170,
            // C190, C170 reports the second C170 against the C190.
            if (p.ordem < pai.ultimaOrdemFilho) {
                const auto it = especiais_.find(Especial::Ordem);
                if (it != especiais_.end() && !destino_.SoConta(it->second.t->gravidade)) {
                    Relata(it->second, numero, codigo,
                           std::string(codigo) + " fora da ordem do guia: deve vir antes do " +
                               std::string(pai.ultimoFilho) + " da linha " +
                               std::to_string(pai.linhaUltimoFilho) + " (registros filhos de " +
                               std::string(pai.plano->codigo) + ")",
                           it->second.t->gravidade);
                }
            } else {
                pai.ultimaOrdemFilho = p.ordem;
                pai.ultimoFilho = p.codigo;
            }
            // Updated for every child, in order or not, so the message names the latest sibling
            // line.
            pai.linhaUltimoFilho = numero;
        }
    }
    Quadro& q = quadros_[static_cast<std::size_t>(nivel)];
    q.plano = plano;
    q.linha = numero;
    // The new record starts with no children and no scoped keys of its own.
    q.ultimaOrdemFilho = -1;
    q.chaves.clear();
    if (p.precisaCampos) {
        DivideLinha(linha, q.campos);
    } else {
        q.campos.clear();
    }
    topo_ = nivel;
    nivelAtual_ = nivel;
    // The per-line caches are keyed by field number or by address, so they must be cleared for
    // every line.
    valoresLidos_ = 0;
    numBuscas_ = 0;
    chaveLida_ = nullptr;
    numConvertidos_ = 0;
    if (p.numSomas > 0) {
        // The sums this record closes with, each kept only when its condition holds.
        q.somas.assign(p.numSomas, Acumulador{});
        for (const PassoFecha& f : p.fecha) {
            if (f.acao == AcaoFecha::Soma) {
                const RegraSoma& r = soma_[f.indice];
                // Whether a sum applies is decided when the parent opens, from its own fields.
                // Children add to it only while it is active.
                q.somas[r.primeiroAcumulador].ativo = Todos(r.condicao) == Tri::Sim;
            }
        }
    }
    for (const Passo& passo : p.passos) {
        Executa(passo, p, numero);
    }
}

void VerificadorConteudo::Impl::FechaAte(int nivel) {
    // Closes from the deepest open level up to `nivel`. Setting plano to null marks a level as
    // closed.
    for (; topo_ >= nivel && topo_ >= 0; --topo_) {
        Quadro& q = quadros_[static_cast<std::size_t>(topo_)];
        if (q.plano != nullptr) {
            Fecha(q);
            q.plano = nullptr;
        }
    }
    // A line deeper than topo_ + 1 sets topo_ just above it. The skipped levels hold no plan, so
    // later closes pass over them.
    if (topo_ < nivel - 1) {
        topo_ = nivel - 1;
    }
}

bool VerificadorConteudo::Impl::Valor(const Ref& r, std::string_view& v) const {
    const Quadro* q;
    if (r.nivel < 0) {
        q = &quadros_[static_cast<std::size_t>(nivelAtual_)];
    } else {
        // An ancestor reference fails unless that record is open at its level.
        q = Ancestral(r.chaveRegistro, r.nivel);
        if (q == nullptr) {
            return false;
        }
    }
    // A field number past the line's fields fails instead of reading an empty text.
    if (static_cast<std::size_t>(r.campo) >= q->campos.size()) {
        return false;
    }
    v = q->campos[static_cast<std::size_t>(r.campo)];
    if (r.de > 0) {
        if (v.size() < static_cast<std::size_t>(r.ate)) {
            return false;
        }
        v = v.substr(static_cast<std::size_t>(r.de - 1),
                     static_cast<std::size_t>(r.ate - r.de + 1));
    }
    return true;
}

bool VerificadorConteudo::Impl::Numero(const Ref& r, std::string_view texto,
                                       std::int64_t& n) const {
    // Terms reading 0000 use their own cache, which Linha does not clear.
    const bool fixo = r.nivel == 0; // a field of 0000
    auto& memo = fixo ? convertidos0000_ : convertidos_;
    std::size_t& usados = fixo ? numConvertidos0000_ : numConvertidos_;
    for (std::size_t i = 0; i < usados; ++i) {
        const Convertido& c = memo[i];
        if (c.texto == texto.data() && c.tamanho == texto.size() && c.transf == r.transf) {
            n = c.valor;
            return c.ok;
        }
    }
    const bool ok = ComoNumero(r.transf, texto, n);
    // Once the cache is full, conversions are still done, just not remembered.
    if (usados < memo.size()) {
        memo[usados++] = Convertido{texto.data(), texto.size(), r.transf, ok, n};
    }
    return ok;
}

Tri VerificadorConteudo::Impl::Avalia(const Termo& t) const {
    std::string_view a;
    // When the left side is missing, every kind of term is Indefinido.
    if (!Valor(t.esq, a)) {
        return Tri::Indefinido;
    }
    auto tri = [](bool b) { return b ? Tri::Sim : Tri::Nao; };
    switch (t.op) {
    case Operador::Cnpj:
        // A wrong length or a non-digit character gives Indefinido, leaving the format to other
        // checks. Only digit strings of the right length are judged.
        return SoDigitos(a) && a.size() == 14 ? tri(CnpjValido(a)) : Tri::Indefinido;
    case Operador::Cpf:
        return SoDigitos(a) && a.size() == 11 ? tri(CpfValido(a)) : Tri::Indefinido;
    case Operador::Chave:
        if (a.size() != 44) {
            return Tri::Indefinido;
        }
        // Several rules on one line may check the same key; the result is kept by the field's
        // address.
        if (chaveLida_ != a.data()) {
            chaveLida_ = a.data();
            chaveDigitos_ = SoDigitos(a);
            chaveCerta_ = chaveDigitos_ && ChaveAcessoValida(a);
        }
        return chaveDigitos_ ? tri(chaveCerta_) : Tri::Indefinido;
    default:
        break;
    }
    // For Vazio and Lista only = is distinct; every other operator means "not equal".
    const bool igual = t.op == Operador::Igual;
    if (t.lado == Termo::Lado::Vazio) {
        // "= vazio" is Sim for an empty field, and "!= vazio" is Sim for a non-empty one.
        return tri(igual == a.empty());
    }
    if (t.lado == Termo::Lado::Lista) {
        bool achou = false;
        if (t.esq.transf != Transf::Nenhuma) {
            std::int64_t n = 0;
            if (!Numero(t.esq, a, n)) {
                return Tri::Indefinido;
            }
            achou = std::find(t.numeros.begin(), t.numeros.end(), n) != t.numeros.end();
        } else {
            // An empty field against a list is Indefinido, so "CAMPO = {…}" never fails on an
            // empty field.
            if (a.empty()) {
                return Tri::Indefinido;
            }
            // Short values are matched as packed integers, and longer ones as text.
            achou = a.size() <= 7 ? std::find(t.empacotados.begin(), t.empacotados.end(),
                                              Empacota(a)) != t.empacotados.end()
                                  : std::find(t.lista.begin(), t.lista.end(), a) != t.lista.end();
        }
        return tri(igual == achou);
    }
    std::string_view b;
    if (!Valor(t.dir, b)) {
        return Tri::Indefinido;
    }
    // Two plain text fields: an empty side gives Indefinido, and any operator other than = acts as
    // !=.
    if (t.esq.transf == Transf::Nenhuma && t.dir.transf == Transf::Nenhuma) {
        if (a.empty() || b.empty()) {
            return Tri::Indefinido;
        }
        return tri((a == b) == igual);
    }
    std::int64_t x = 0, y = 0;
    // If one side has a transf and the other has none, Numero fails on the plain side and the term
    // is Indefinido.
    if (!Numero(t.esq, a, x) || !Numero(t.dir, b, y)) {
        return Tri::Indefinido;
    }
    switch (t.op) {
    case Operador::Igual:
        return tri(x == y);
    case Operador::Diferente:
        return tri(x != y);
    case Operador::Menor:
        return tri(x < y);
    case Operador::MenorIgual:
        return tri(x <= y);
    case Operador::Maior:
        return tri(x > y);
    case Operador::MaiorIgual:
        return tri(x >= y);
    default:
        return Tri::Indefinido;
    }
}

Tri VerificadorConteudo::Impl::Todos(const Termos& termos) const {
    for (const Termo& t : termos) {
        const Tri r = Avalia(t);
        // Stops at the first term that is Nao or Indefinido, so an earlier Indefinido hides a
        // later Nao.
        if (r != Tri::Sim) {
            return r;
        }
    }
    return Tri::Sim;
}

bool VerificadorConteudo::Impl::Falha(const Termos& termos) const {
    for (const Termo& t : termos) {
        // Any Nao counts, even after an Indefinido, so a requirement fails only on a term that is
        // certainly false.
        if (Avalia(t) == Tri::Nao) {
            return true;
        }
    }
    return false;
}

VerificadorConteudo::Impl::Leitura VerificadorConteudo::Impl::ValorDaLinha(int campo,
                                                                           Milionesimos& v) {
    const std::string_view texto = CampoAtual(campo);
    // An empty field is Vazio, so sums skip it without marking the total invalid.
    if (texto.empty()) {
        return Leitura::Vazio;
    }
    // Fields outside the 64-bit masks are read every time.
    if (campo < 0 || campo >= 64) {
        return LeValorSped(texto, v) ? Leitura::Numero : Leitura::Invalido;
    }
    const std::uint64_t bit = std::uint64_t{1} << campo;
    if ((valoresLidos_ & bit) == 0) {
        valoresLidos_ |= bit;
        if (LeValorSped(texto, valoresDaLinha_[static_cast<std::size_t>(campo)])) {
            valoresNumeros_ |= bit;
        } else {
            valoresNumeros_ &= ~bit;
        }
    }
    v = valoresDaLinha_[static_cast<std::size_t>(campo)];
    // The cached value is returned only when it was read as a number; otherwise Invalido is
    // returned.
    return (valoresNumeros_ & bit) != 0 ? Leitura::Numero : Leitura::Invalido;
}

Cadastro* VerificadorConteudo::Impl::Procura(std::size_t conjunto, std::string_view valor) {
    for (std::size_t i = 0; i < numBuscas_; ++i) {
        const Busca& b = buscas_[i];
        // The same text of the same line and set returns the earlier result, including a null one.
        if (b.conjunto == conjunto && b.texto == valor.data() && b.tamanho == valor.size()) {
            return b.achado;
        }
    }
    Cadastro* achado = conjuntos_[conjunto].itens.Procura(valor);
    if (numBuscas_ < buscas_.size()) {
        buscas_[numBuscas_++] = Busca{conjunto, valor.data(), valor.size(), achado};
    }
    return achado;
}

// --- Reporting --------------------------------------------------------------------------------

std::string VerificadorConteudo::Impl::Mensagem(std::string_view modelo,
                                                const Extras& extras) const {
    std::string texto;
    std::size_t i = 0;
    while (i < modelo.size()) {
        // Each "{name}" is replaced from `extras` first. Otherwise it is read as a field reference
        // of the current record, such as "{COD_ITEM}" or "{0200.UNID_INV}", and quoted through
        // TextoDoArquivo. Names that cannot be read vanish.
        const std::size_t abre = modelo.find('{', i);
        if (abre == std::string_view::npos) {
            break;
        }
        const std::size_t fecha = modelo.find('}', abre);
        // A '{' with no '}' ends the scan, and the rest is copied as it is.
        if (fecha == std::string_view::npos) {
            break;
        }
        texto.append(modelo.substr(i, abre - i));
        const std::string_view nome = modelo.substr(abre + 1, fecha - abre - 1);
        bool feito = false;
        for (const auto& [chave, valor] : extras) {
            if (chave == nome) {
                texto += valor;
                feito = true;
                break;
            }
        }
        if (!feito) {
            const Plano* plano = quadros_[static_cast<std::size_t>(nivelAtual_)].plano;
            Ref ref;
            std::string_view v;
            if (plano != nullptr && LeRef(nome, plano->codigo, ref) && Valor(ref, v)) {
                texto += TextoDoArquivo(v);
            }
        }
        i = fecha + 1;
    }
    texto.append(modelo.substr(i));
    return texto;
}

void VerificadorConteudo::Impl::Relata(const Base& b, std::size_t linha, std::string_view registro,
                                       std::string mensagem, Gravidade gravidade) {
    Problema p;
    p.linha = linha;
    p.registro.assign(registro);
    p.campo = b.campo;
    p.nomeCampo.assign(b.nomeCampo);
    // Every problem from these rules is of the Conteudo kind and carries the row's id.
    p.tipo = TipoProblema::Conteudo;
    p.gravidade = gravidade;
    p.regra = b.t->id;
    p.mensagem = std::move(mensagem);
    destino_.Relata(std::move(p));
}

void VerificadorConteudo::Impl::Relata(const Base& b, std::size_t linha, std::string_view registro,
                                       const Extras& extras) {
    if (destino_.SoConta(b.t->gravidade)) {
        return;
    }
    Relata(b, linha, registro, Mensagem(b.t->mensagem, extras), b.t->gravidade);
}

std::string VerificadorConteudo::Impl::DescreveSoma(std::string_view declarado, Milionesimos valor,
                                                    std::string_view descricao, Milionesimos soma) {
    // The difference is absolute. VL_DOC 100,00 against a sum of 99,50 gives "VL_DOC 100,00;
    // <descrição> 99,50 (diferença 0,50)".
    const Milionesimos diferenca = valor > soma ? valor - soma : soma - valor;
    return (declarado.empty() ? "" : std::string(declarado) + " ") + TextoValor(valor) + "; " +
           std::string(descricao) + " " + TextoValor(soma) + " (diferença " +
           TextoValor(diferenca) + ")";
}

// --- The steps of a line -----------------------------------------------------------------------

void VerificadorConteudo::Impl::Executa(const Passo& passo, const Plano& plano,
                                        std::size_t numero) {
    // The current line's record. Executa runs only from Linha, after nivelAtual_ is set to its
    // level.
    Quadro& q = quadros_[static_cast<std::size_t>(nivelAtual_)];
    const std::string_view codigo = plano.codigo;
    switch (passo.acao) {
    case Acao::Se: {
        const RegraSe& r = se_[passo.indice];
        // Reports only when the condition certainly holds and some requirement is certainly false.
        if (Todos(r.condicao) == Tri::Sim && Falha(r.requisito)) {
            Relata(r, numero, codigo);
        }
        break;
    }
    case Acao::Existe: {
        const RegraExiste& r = existe_[passo.indice];
        std::string_view v;
        // Skipped when the value is missing or empty, or when the condition is not certainly met.
        if (!Valor(r.valor, v) || v.empty() || Todos(r.condicao) != Tri::Sim) {
            break;
        }
        Cadastro* c = Procura(r.conjunto, v);
        if (c == nullptr) {
            Relata(r, numero, codigo);
        } else {
            // A code found is marked used, so Usados does not report it at the end.
            c->usado = true;
        }
        break;
    }
    case Acao::Registra: {
        const std::string_view v = CampoDe(q, passo.campo);
        if (v.empty()) {
            break;
        }
        // operator[] creates the entry if needed. A non-zero line means the code was already
        // defined, and the first definition is kept.
        Cadastro& c = conjuntos_[passo.indice].itens[v];
        if (c.linha != 0) {
            break; // a repeated code: the first one stays (the "unico" rule says so)
        }
        c.linha = static_cast<std::uint32_t>(numero);
        if (codigo == "0150") {
            const std::string_view municipio = CampoDe(q, F(Fixo::k0150_COD_MUN));
            std::int64_t uf = 0;
            // The state of a participant is the first two digits of its COD_MUN; 0 when those are
            // not digits.
            if (municipio.size() >= 2 && LeInteiroCurto(municipio.substr(0, 2), uf)) {
                c.uf = static_cast<std::uint8_t>(uf);
            }
        } else if (codigo == "0200") {
            c.unidade = CampoDe(q, F(Fixo::k0200_UNID_INV));
            c.tipo = CampoDe(q, F(Fixo::k0200_TIPO_ITEM));
        }
        break;
    }
    case Acao::Unico: {
        RegraUnico& r = unico_[passo.indice];
        if (Todos(r.condicao) != Tri::Sim) {
            break;
        }
        HashChave h;
        for (const Ref& ref : r.chave) {
            std::string_view v;
            if (!Valor(ref, v)) {
                // A key field that cannot be read skips the rule for this line.
                return;
            }
            std::int64_t n = 0;
            // Fields with a transf hash by their number when readable, so "01" and "1" under num
            // make the same key. Otherwise they hash by text.
            if (ref.transf != Transf::Nenhuma && ComoNumero(ref.transf, v, n)) {
                h.Acrescenta(n);
            } else {
                h.Acrescenta(v);
            }
        }
        std::size_t anterior = 0;
        if (r.adiada) {
            r.adiadas.Anota(h.Valor(), numero);
        } else if (r.nivelEscopo < 0) {
            anterior = r.vistas.Insere(h.Valor(), numero);
        } else {
            // Scoped keys live in the scope's Quadro and are cleared when another record opens at
            // that level, so uniqueness holds per parent. The search is linear.
            Quadro* escopo = const_cast<Quadro*>(Ancestral(r.chaveEscopo, r.nivelEscopo));
            if (escopo == nullptr) {
                break;
            }
            const std::uint64_t hash = h.Valor();
            for (const ChaveFilho& c : escopo->chaves) {
                if (c.regra == passo.indice && c.hash == hash) {
                    anterior = c.linha;
                    break;
                }
            }
            if (anterior == 0) {
                escopo->chaves.push_back(ChaveFilho{hash, numero, passo.indice});
            }
        }
        if (anterior != 0) {
            // "{primeira}" in the message becomes the line where the key was first seen.
            Relata(r, numero, codigo, {{"primeira", std::to_string(anterior)}});
        }
        break;
    }
    case Acao::Acumula: {
        const RegraSoma& r = soma_[passo.indice];
        Quadro* pai = const_cast<Quadro*>(Ancestral(r.chavePai, r.nivelPai));
        // Adds only when the parent is open, its sum is active, and the child passes the filter.
        if (pai == nullptr || !pai->somas[r.primeiroAcumulador].ativo ||
            (!r.filtro.empty() && Todos(r.filtro) != Tri::Sim)) {
            break;
        }
        ++pai->somas[r.primeiroAcumulador].filhos;
        for (std::size_t i = 0; i < r.pares.size(); ++i) {
            Acumulador& a = pai->somas[r.primeiroAcumulador + i];
            Milionesimos n = 0;
            const Leitura l = ValorDaLinha(r.pares[i].filho, n);
            // A readable amount is added, an empty one is skipped, and an unreadable one marks
            // that sum invalid.
            if (l == Leitura::Numero) {
                a.soma += n;
            } else if (l == Leitura::Invalido) {
                a.invalido = true;
            }
        }
        break;
    }
    case Acao::MarcaUsado: {
        const std::string_view v = CampoDe(q, passo.campo);
        if (!v.empty()) {
            if (Cadastro* c = Procura(passo.indice, v)) {
                c->usado = true;
            }
        }
        break;
    }
    case Acao::MarcaPai: {
        // From 07/2012 a 0220 makes its item used, a 0205 from 01/2021, a 0221 from 01/2023.
        const int desde = codigo == "0220" ? 20120701 : codigo == "0205" ? 20210101 : 20230101;
        const Quadro* item = Ancestral(kChave0200, nivel0200_);
        if (item == nullptr || dtIni_ < desde) {
            break;
        }
        if (Cadastro* c =
                conjuntos_[passo.indice].itens.Procura(CampoDe(*item, F(Fixo::k0200_COD_ITEM)))) {
            c->usado = true;
        }
        break;
    }
    case Acao::Conversao: {
        // Records the units of conversion of the open 0200's item; Unid0220 reads them later.
        const Quadro* item = Ancestral(kChave0200, nivel0200_);
        const std::string_view unidade = CampoDe(q, passo.campo);
        if (item == nullptr || unidade.empty()) {
            break;
        }
        if (Cadastro* c =
                conjuntos_[itens_].itens.Procura(CampoDe(*item, F(Fixo::k0200_COD_ITEM)))) {
            c->conversoes.push_back(unidade);
        }
        break;
    }
    case Acao::Valores: {
        const ListaValores& l = valores_[passo.indice];
        const std::string_view v = CampoDe(q, l.campo);
        // Empty fields and listed values pass. The list is compared packed for short values, as
        // text otherwise.
        if (v.empty() ||
            (v.size() <= 7 ? std::find(l.empacotados.begin(), l.empacotados.end(), Empacota(v)) !=
                                 l.empacotados.end()
                           : std::find(l.valores.begin(), l.valores.end(), v) != l.valores.end())) {
            break;
        }
        const auto it = especiais_.find(Especial::Valores);
        // A Valores step exists only when that kind is present, so `find` always succeeds here.
        if (destino_.SoConta(it->second.t->gravidade)) {
            break;
        }
        Base b = it->second;
        b.campo = l.campo;
        b.nomeCampo = l.nomeCampo;
        std::string lista;
        for (std::string_view valor : l.valores) {
            lista += (lista.empty() ? "" : ", ") + std::string(valor);
        }
        Relata(b, numero, codigo,
               CitaValor(v) + " não é um valor válido; o leiaute " + NomeDaVersaoSped(versao_) +
                   " aceita " + lista,
               b.t->gravidade);
        break;
    }
    case Acao::Registro0000: {
        dtIni_ = LeDataSped(CampoDe(q, F(Fixo::k0000_DT_INI)));
        dtFin_ = LeDataSped(CampoDe(q, F(Fixo::k0000_DT_FIN)));
        const std::string_view codVer = CampoDe(q, F(Fixo::k0000_COD_VER));
        std::int64_t n = 0;
        // A valid COD_VER has exactly three digits and is above 0: "018" reads as 18.
        const bool numero3 = codVer.size() == 3 && LeInteiroCurto(codVer, n);
        const auto ver = especiais_.find(Especial::CodVer);
        if (ver != especiais_.end() && !(numero3 && n > 0) &&
            !destino_.SoConta(ver->second.t->gravidade)) {
            Relata(ver->second, numero, codigo,
                   CitaValor(codVer) +
                       " não é uma versão do leiaute (três algarismos, como "
                       "\"018\"); o arquivo foi verificado com o leiaute " +
                       NomeDaVersaoSped(versao_) +
                       (VersaoDoPeriodo(dtIni_) != 0 ? ", o do seu período" : ""),
                   ver->second.t->gravidade);
        }
        const auto periodo = especiais_.find(Especial::CodVerPeriodo);
        const int doPeriodo = VersaoDoPeriodo(dtIni_);
        // Compares the declared version with the one of the period of 0000's DT_INI. The period's
        // dates come from the last table row for that version.
        if (periodo != especiais_.end() && numero3 && n > 0 && doPeriodo != 0 && doPeriodo != n &&
            !destino_.SoConta(periodo->second.t->gravidade)) {
            int inicio = 0, fim = 0;
            for (const VersaoPeriodo& v : kVersoes) {
                if (v.codVer == doPeriodo) {
                    inicio = v.inicio;
                    fim = v.fim;
                }
            }
            Relata(periodo->second, numero, codigo,
                   std::string(codVer) + " não é a versão do período do arquivo: de " +
                       TextoData(inicio) + " a " + TextoData(fim) + " vale o leiaute " +
                       NomeDaVersaoSped(doPeriodo),
                   periodo->second.t->gravidade);
        }
        break;
    }
    case Acao::Documento: {
        const DocumentoCompilado& d = documentos_[passo.indice];
        // Sized on the first document line, with one state per entry of documentos_.
        if (ufDocumento_.size() < documentos_.size()) {
            ufDocumento_.assign(documentos_.size(), 0);
        }
        int uf = 0;
        const std::string_view participante = CampoDe(q, d.participante);
        if (!participante.empty()) {
            // The state comes from the participant's 0150. Failing that, it comes from the first
            // two digits of the municipality field.
            if (const Cadastro* c = Procura(participantes_, participante)) {
                uf = c->uf;
            }
        }
        const std::string_view municipio = CampoDe(q, d.municipio);
        std::int64_t n = 0;
        if (uf == 0 && municipio.size() >= 2 && LeInteiroCurto(municipio.substr(0, 2), n)) {
            uf = static_cast<int>(n);
        }
        ufDocumento_[passo.indice] = uf;
        break;
    }
    case Acao::C100:
        DocumentoC100(numero);
        break;
    case Acao::C105: {
        // A readable UF in C105 replaces the state of every C100 entry.
        const int uf = CodigoUf(CampoDe(q, F(Fixo::kC105_UF)));
        if (uf != 0) {
            for (std::size_t i = 0; i < documentos_.size(); ++i) {
                if (documentos_[i].registro == "C100" && i < ufDocumento_.size()) {
                    ufDocumento_[i] = uf;
                }
            }
        }
        break;
    }
    case Acao::C170:
        ItemC170Linha(numero);
        break;
    case Acao::C190:
        AnaliticoC190(numero);
        break;
    case Acao::FonteIcms: {
        const AnaliticoCompilado& a = analiticos_[passo.indice].second;
        const DocumentoCompilado& d = documentos_[a.documento];
        const Quadro* doc = Ancestral(d.chave, d.nivel);
        if (doc == nullptr) {
            break;
        }
        // The date that counts is data1, or data2 when data1 is empty. An unreadable date gives 0.
        std::string_view data = CampoDe(*doc, d.data1);
        if (data.empty()) {
            data = CampoDe(*doc, d.data2);
        }
        const int dia = LeDataSped(data);
        const std::string_view codSit = CampoDe(*doc, d.codSit);
        std::string_view cfop = CampoDe(q, a.cfop);
        if (a.cfopDoPai) {
            const Quadro* c790 = Ancestral(kChaveC790, nivelC790_);
            cfop = c790 != nullptr ? CampoDe(*c790, a.cfop) : std::string_view();
        }
        Milionesimos icms = 0, st = 0;
        if (a.icms > 0 && ValorDaLinha(a.icms, icms) == Leitura::Numero) {
            somasDocs_.ValorIcms(dia, codSit, cfop, icms, a.creditos);
        }
        // ST is added only when it is non-zero. Its state comes from C791's UF or from the
        // document's state.
        if (a.st > 0 && ValorDaLinha(a.st, st) == Leitura::Numero && st != 0) {
            const int uf =
                a.cfopDoPai ? CodigoUf(CampoDe(q, a.uf))
                            : (a.documento < ufDocumento_.size() ? ufDocumento_[a.documento] : 0);
            somasDocs_.ValorSt(uf, dia, cfop, st, a.nfe);
        }
        break;
    }
    case Acao::AjusteDoc: {
        const AjusteCompilado& a = ajustes_[passo.indice].second;
        const DocumentoCompilado& d = documentos_[a.documento];
        const Quadro* doc = Ancestral(d.chave, d.nivel);
        Milionesimos icms = 0;
        // An adjustment counts only under its open document and with a readable VL_ICMS.
        if (doc == nullptr || !LeValorSped(CampoDe(q, a.icms), icms)) {
            break;
        }
        std::string_view data = CampoDe(*doc, d.data1);
        if (data.empty()) {
            data = CampoDe(*doc, d.data2);
        }
        somasDocs_.Ajuste(LeDataSped(data), CampoDe(*doc, d.codSit), CampoDe(q, a.codAj), icms);
        break;
    }
    case Acao::E100: {
        const int inicio = LeDataSped(CampoDe(q, F(Fixo::kE100_DT_INI)));
        const int fim = LeDataSped(CampoDe(q, F(Fixo::kE100_DT_FIN)));
        // The first E100 of the file. FechaE110 tells SomasDocumentos whether it is closing that
        // one.
        if (primeiroE100_ == 0) {
            primeiroE100_ = numero;
        }
        const auto it = especiais_.find(Especial::E100Periodo);
        if (it == especiais_.end() || inicio == 0 || fim == 0) {
            break;
        }
        // A period that starts before the file, ends after it, or ends before it starts is
        // reported and left out of the coverage check.
        if (dtIni_ != 0 && dtFin_ != 0 && (inicio < dtIni_ || inicio > fim || fim > dtFin_) &&
            !destino_.SoConta(it->second.t->gravidade)) {
            Relata(it->second, numero, codigo,
                   "período " + TextoData(inicio) + " a " + TextoData(fim) +
                       " fora do período do arquivo (" + TextoData(dtIni_) + " a " +
                       TextoData(dtFin_) + ")",
                   it->second.t->gravidade);
        } else {
            periodosE100_.push_back(PeriodoE100{inicio, fim, numero});
        }
        break;
    }
    case Acao::AbreE110:
        // E111 lines are children of E110, so their sums start afresh when an E110 opens and are
        // read when it closes.
        e111_.fill(0);
        e111Invalido_ = false;
        break;
    case Acao::E111: {
        const std::string_view cod = CampoDe(q, F(Fixo::kE111_COD_AJ_APUR));
        Milionesimos v = 0;
        // Only codes whose third character is '0' count, indexed by the fourth. A code with '2'
        // there adds to e111_[2]. One unreadable value invalidates every E111 sum of this E110.
        if (cod.size() >= 4 && cod[2] == '0' && cod[3] >= '0' && cod[3] <= '5') {
            if (LeValorSped(CampoDe(q, F(Fixo::kE111_VL_AJ_APUR)), v)) {
                e111_[static_cast<std::size_t>(cod[3] - '0')] += v;
            } else {
                e111Invalido_ = true;
            }
        }
        break;
    }
    case Acao::AbreE210:
        e220OutrosCreditos_ = 0;
        e220Invalido_ = false;
        break;
    case Acao::E220: {
        const std::string_view cod = CampoDe(q, F(Fixo::kE220_COD_AJ_APUR));
        Milionesimos v = 0;
        // Counts as other ST credits only when the third character is '1' and the fourth is '2' or
        // '3'.
        if (cod.size() >= 4 && cod[2] == '1' && (cod[3] == '2' || cod[3] == '3')) {
            if (LeValorSped(CampoDe(q, F(Fixo::kE220_VL_AJ_APUR)), v)) {
                e220OutrosCreditos_ += v;
            } else {
                e220Invalido_ = true;
            }
        }
        break;
    }
    case Acao::H005: {
        const int data = LeDataSped(CampoDe(q, F(Fixo::kH005_DT_INV)));
        // The inventory date must be the last day of the year before the year of 0000's DT_INI:
        // (year − 1) * 10000 + 1231.
        if (dtIni_ != 0 && data == (dtIni_ / 10000 - 1) * 10000 + 1231 &&
            CampoDe(q, F(Fixo::kH005_MOT_INV)) == "01") {
            h005Fevereiro_ = true;
        }
        break;
    }
    case Acao::Unid0220:
    case Acao::UnidItem:
    case Acao::TipoItem: {
        const Especial e = passo.acao == Acao::Unid0220   ? Especial::Unid0220
                           : passo.acao == Acao::UnidItem ? Especial::UnidItem
                                                          : Especial::TipoItem;
        const Base& b = especiais_.at(e);
        const std::string_view item = CampoDe(q, passo.campo);
        // A code absent from 0200 is left to another rule.
        const Cadastro* achado = item.empty() ? nullptr : Procura(itens_, item);
        if (achado == nullptr) {
            break; // a code missing from 0200 is another rule's
        }
        const Cadastro& c = *achado;
        if (e == Especial::TipoItem) {
            static constexpr std::string_view kTipos[] = {"00", "01", "02", "03",
                                                          "04", "05", "06", "10"};
            // An empty TIPO_ITEM passes, as does any of the listed types.
            if (!c.tipo.empty() &&
                std::find(std::begin(kTipos), std::end(kTipos), c.tipo) == std::end(kTipos)) {
                Relata(b, numero, codigo, {{"0200.TIPO_ITEM", TextoDoArquivo(c.tipo)}});
            }
            break;
        }
        const std::string_view unidade = CampoDe(q, b.campo);
        // Nothing to compare when either unit is empty or when they are equal.
        if (unidade.empty() || c.unidade.empty() || unidade == c.unidade) {
            break;
        }
        // For C170, a unit listed in the item's 0220 lines is accepted, and so is any unit for
        // TIPO_ITEM "07".
        if (e == Especial::Unid0220 &&
            (c.tipo == "07" ||
             std::find(c.conversoes.begin(), c.conversoes.end(), unidade) != c.conversoes.end())) {
            break;
        }
        Relata(b, numero, codigo, {{"0200.UNID_INV", TextoDoArquivo(c.unidade)}});
        break;
    }
    }
}

// --- C100 with its C170 and C190 ------------------------------------------------------------

void VerificadorConteudo::Impl::DocumentoC100(std::size_t numero) {
    (void)numero;
    // The C170 groups and first CFOP belong to one C100 and are cleared when the next one opens.
    itensC170_.clear();
    temC170_ = false;
    primeiroCfop_ = 0;
    cfopPrimeiro_ = {};
}

void VerificadorConteudo::Impl::ItemC170Linha(std::size_t numero) {
    const Quadro& q = quadros_[static_cast<std::size_t>(nivelAtual_)];
    // C170 lines are read only under an open C100.
    if (Ancestral(kChaveC100, nivelC100_) == nullptr) {
        return;
    }
    temC170_ = true;
    const std::string_view cfop = CampoDe(q, F(Fixo::kC170_CFOP));
    const auto igual = especiais_.find(Especial::CfopIgual);
    // The first CFOP's first character is kept, and each later C170 with a different first
    // character is reported.
    if (!cfop.empty()) {
        if (primeiroCfop_ == 0) {
            primeiroCfop_ = cfop[0];
            cfopPrimeiro_ = cfop;
        } else if (cfop[0] != primeiroCfop_ && igual != especiais_.end()) {
            Relata(igual->second, numero, "C170", {{"primeiro", TextoDoArquivo(cfopPrimeiro_)}});
        }
    }
    // The sums by CST, CFOP and rate, for the C190 lines that follow.
    const std::string_view cst = CampoDe(q, F(Fixo::kC170_CST_ICMS));
    const std::string_view aliquota = CampoDe(q, F(Fixo::kC170_ALIQ_ICMS));
    Milionesimos aliq = 0;
    // An empty rate counts as a read 0. An unreadable rate makes a new group marked invalid, so
    // its sums are never compared.
    const bool aliqLida = aliquota.empty() || LeValorSped(aliquota, aliq);
    const std::uint64_t chaveCst = Empacota(cst), chaveCfop = Empacota(cfop);
    ItemC170* item = nullptr;
    for (ItemC170& i : itensC170_) {
        // Grouping key: packed CST, packed CFOP and rate. Two C170 lines with the same three
        // values share one group.
        if (i.cst == chaveCst && i.cfop == chaveCfop && i.aliquota == aliq) {
            item = &i;
            break;
        }
    }
    if (item == nullptr) {
        itensC170_.push_back(ItemC170{chaveCst, chaveCfop, aliq, aliqLida, {}, !aliqLida});
        item = &itensC170_.back();
    }
    static constexpr Fixo kCampos[] = {Fixo::kC170_VL_BC_ICMS, Fixo::kC170_VL_ICMS,
                                       Fixo::kC170_VL_BC_ICMS_ST, Fixo::kC170_VL_ICMS_ST};
    // The four amounts in the group's order. An unreadable one marks the group invalid, and an
    // empty one adds nothing.
    for (std::size_t i = 0; i < 4; ++i) {
        Milionesimos n = 0;
        const Leitura l = ValorDaLinha(F(kCampos[i]), n);
        if (l == Leitura::Numero) {
            item->soma[i] += n;
        } else if (l == Leitura::Invalido) {
            item->invalido = true;
        }
    }
}

void VerificadorConteudo::Impl::AnaliticoC190(std::size_t numero) {
    const Quadro& q = quadros_[static_cast<std::size_t>(nivelAtual_)];
    const std::string_view cst = CampoDe(q, F(Fixo::kC190_CST_ICMS));
    const std::string_view cfop = CampoDe(q, F(Fixo::kC190_CFOP));
    const std::string_view aliquota = CampoDe(q, F(Fixo::kC190_ALIQ_ICMS));
    Milionesimos aliq = 0;
    const bool aliqLida = aliquota.empty() || LeValorSped(aliquota, aliq);
    static constexpr Fixo kCampos[] = {Fixo::kC190_VL_OPR,     Fixo::kC190_VL_BC_ICMS,
                                       Fixo::kC190_VL_ICMS,    Fixo::kC190_VL_BC_ICMS_ST,
                                       Fixo::kC190_VL_ICMS_ST, Fixo::kC190_VL_RED_BC,
                                       Fixo::kC190_VL_IPI};
    static constexpr const char* kNomes[] = {"VL_OPR",     "VL_BC_ICMS", "VL_ICMS", "VL_BC_ICMS_ST",
                                             "VL_ICMS_ST", "VL_RED_BC",  "VL_IPI"};
    std::array<Milionesimos, 7> valores{};
    std::array<bool, 7> lidos{};
    // VL_OPR, VL_RED_BC and VL_IPI only for the summary; the other four for the items' sums.
    for (std::size_t i = 0; i < valores.size(); ++i) {
        // Indices 0, 5 and 6 (VL_OPR, VL_RED_BC, VL_IPI) feed the summary only. Indices 1 to 4
        // match the C170 sums.
        const bool soResumo = i == 0 || i >= 5;
        if (resumo_ != nullptr || (!soResumo && temC170_)) {
            lidos[i] = ValorDaLinha(F(kCampos[i]), valores[i]) == Leitura::Numero;
        }
    }
    if (resumo_ != nullptr && aliqLida) {
        tabelaC190_.Acrescenta(cst, cfop, aliq, valores);
    }
    // A comparison needs C170 lines in this document, an open C100, and a readable rate.
    if (!temC170_ || Ancestral(kChaveC100, nivelC100_) == nullptr || !aliqLida) {
        return; // own NF-e carry no items: nothing to compare
    }
    const std::uint64_t chaveCst = Empacota(cst), chaveCfop = Empacota(cfop);
    const ItemC170* item = nullptr;
    for (const ItemC170& i : itensC170_) {
        if (i.cst == chaveCst && i.cfop == chaveCfop && i.aliquota == aliq) {
            item = &i;
            break;
        }
    }
    const auto comb = especiais_.find(Especial::CombC170);
    // A C190 with no C170 group of the same CST, CFOP and rate is reported by the combination
    // rule.
    if (item == nullptr) {
        if (comb != especiais_.end()) {
            Relata(comb->second, numero, "C190");
        }
        return;
    }
    const auto soma = especiais_.find(Especial::SomaC170);
    if (soma == especiais_.end() || item->invalido) {
        return;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        // valores[1..4] line up with soma[0..3]. Unread values and values equal to the cent are
        // skipped.
        if (!lidos[i + 1] || IguaisNoCentavo(valores[i + 1], item->soma[i])) {
            continue;
        }
        if (destino_.SoConta(soma->second.t->gravidade)) {
            continue;
        }
        Base b = soma->second;
        b.campo = F(kCampos[i + 1]);
        b.nomeCampo = kNomes[i + 1];
        Relata(b, numero, "C190",
               DescreveSoma({}, valores[i + 1], Mensagem(b.t->mensagem, {}), item->soma[i]),
               b.t->gravidade);
    }
}

// --- Closing a record: the sums of its children ---------------------------------------------

void VerificadorConteudo::Impl::Fecha(Quadro& q) {
    const Plano& p = *q.plano;
    const int nivelAntes = nivelAtual_;
    // Messages read the closing record's fields, so the level is switched while it closes and
    // restored after.
    nivelAtual_ = p.nivel; // the messages read the closing record's fields
    for (const PassoFecha& f : p.fecha) {
        if (f.acao == AcaoFecha::E110) {
            FechaE110(q);
            continue;
        }
        if (f.acao == AcaoFecha::E210) {
            FechaE210(q);
            continue;
        }
        const RegraSoma& r = soma_[f.indice];
        const Acumulador& primeiro = q.somas[r.primeiroAcumulador];
        // Skipped when the condition did not hold at opening, or when com_filhos is set and no
        // child was added.
        if (!primeiro.ativo || (r.comFilhos && primeiro.filhos == 0)) {
            continue;
        }
        for (std::size_t i = 0; i < r.pares.size(); ++i) {
            const Acumulador& a = q.somas[r.primeiroAcumulador + i];
            const RegraSoma::Par& par = r.pares[i];
            Milionesimos declarado = 0;
            bool ok = !a.invalido;
            // The declared value is the sum of the parent's fields. An empty or unreadable one
            // skips the comparison.
            for (int campo : par.pai) {
                const std::string_view v = CampoDe(q, campo);
                Milionesimos n = 0;
                ok = ok && !v.empty() && LeValorSped(v, n);
                declarado += n;
            }
            if (!ok || IguaisNoCentavo(declarado, a.soma) || destino_.SoConta(r.t->gravidade)) {
                continue;
            }
            Base b = r;
            // The problem points at the first parent field. Several parent fields are named
            // together, as "A + B".
            b.campo = par.pai[0];
            b.nomeCampo =
                CamposSpedNaVersao(p.codigo, versao_)[static_cast<std::size_t>(par.pai[0] - 1)]
                    .nome;
            std::string nomes;
            if (par.pai.size() > 1) {
                for (std::string_view n : par.nomesPai) {
                    nomes += (nomes.empty() ? "" : " + ") + std::string(n);
                }
            }
            Relata(b, q.linha, p.codigo, DescreveSoma(nomes, declarado, r.descricao, a.soma),
                   r.t->gravidade);
        }
    }
    nivelAtual_ = nivelAntes;
}

namespace {

// The declared values of a record's amount fields from field 2 on; false for one that is not a
// number (an empty field counts 0).
template <std::size_t N>
bool LeCampos(const Quadro& q, std::array<Milionesimos, N>& valores, std::array<bool, N>& lidos) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t campo = i + 2;
        // Field i + 2 goes to index i. An empty field counts as a read 0, and only unreadable text
        // leaves lidos false.
        const std::string_view v = campo < q.campos.size() ? q.campos[campo] : std::string_view();
        valores[i] = 0;
        lidos[i] = v.empty() || LeValorSped(v, valores[i]);
    }
    return true;
}

} // namespace

void VerificadorConteudo::Impl::FechaE110(Quadro& q) {
    std::array<Milionesimos, kCamposE110> d{};
    std::array<bool, kCamposE110> lido{};
    LeCampos(q, d, lido);
    const Quadro* e100 = Ancestral(kChaveE100, nivelE100_);
    const int inicio = e100 ? LeDataSped(CampoDe(*e100, F(Fixo::kE100_DT_INI))) : 0;
    const int fim = e100 ? LeDataSped(CampoDe(*e100, F(Fixo::kE100_DT_FIN))) : 0;
    const bool periodo = inicio != 0 && fim != 0;
    // The third argument says whether this E110 belongs to the file's first E100.
    const SomasDoDia docs = somasDocs_.Periodo(inicio, fim, e100 && e100->linha == primeiroE100_);

    std::array<std::optional<Milionesimos>, kCamposE110> calculado{};
    // Document sums are compared only when the E100's dates were read.
    if (periodo) {
        calculado[kTotDebitos] = docs.debitos;
        calculado[kAjDebitos] = docs.ajDebitos;
        calculado[kTotCreditos] = docs.creditos;
        calculado[kAjCreditos] = docs.ajCreditos;
    }
    if (!e111Invalido_) {
        calculado[kTotAjDebitos] = e111_[0];
        calculado[kEstornosCred] = e111_[1];
        calculado[kTotAjCreditos] = e111_[2];
        calculado[kEstornosDeb] = e111_[3];
        if (periodo) {
            // Total deductions are those of the documents plus the E111 sums at index 4.
            calculado[kTotDed] = docs.deducoes + e111_[4];
        }
    }
    // The rules on the sums of documents.
    for (int campo : {kTotDebitos, kAjDebitos, kTotCreditos, kAjCreditos, kTotDed}) {
        const LinhaApuracao& l = apuracaoE110_[static_cast<std::size_t>(campo)];
        const auto& c = calculado[static_cast<std::size_t>(campo)];
        // Skipped when there is no rule, no computed value, an unreadable declared value, a match
        // to the cent, or only counting.
        if (l.t == nullptr || !c || !lido[static_cast<std::size_t>(campo)] ||
            IguaisNoCentavo(*c, d[static_cast<std::size_t>(campo)]) ||
            destino_.SoConta(l.t->gravidade)) {
            continue;
        }
        Base b;
        PreparaBase(b, *l.t);
        Relata(b, q.linha, "E110",
               DescreveSoma({}, d[static_cast<std::size_t>(campo)], l.t->mensagem, *c),
               l.t->gravidade);
    }
    // The expressions over its own fields.
    const bool todos = std::all_of(lido.begin(), lido.end(), [](bool b) { return b; });
    // The computed fields are checked only when every field of the E110 was read.
    if (todos) {
        const ExpressoesE110 e = CalculaExpressoesE110(d);
        ConfereExpressoes(
            q.linha, "E110", expressaoE110_, d,
            {{kSldApurado, e.saldoApurado,
              "pelos campos do E110 (débitos, ajustes e estornos de créditos menos créditos, "
              "ajustes, estornos de débitos e saldo credor anterior)"},
             {kIcmsRecolher, e.icmsRecolher, "VL_SLD_APURADO menos VL_TOT_DED"},
             {kSldCredorTransportar, e.saldoCredorTransportar,
              "pelos campos do E110 (créditos e deduções além dos débitos)"}});
    }
    if (resumo_ != nullptr) {
        ApuracaoE110 a;
        a.linha = q.linha;
        a.dtIni = inicio;
        a.dtFin = fim;
        std::array<Milionesimos, kCamposE110> base{};
        bool completo = true;
        for (std::size_t i = 0; i < kCamposE110; ++i) {
            if (lido[i]) {
                a.declarado[i] = d[i];
            }
            // The summary's base takes each computed value where one exists, and the declared
            // value otherwise.
            base[i] = calculado[i].value_or(d[i]);
            completo = completo && (calculado[i] || lido[i]);
        }
        a.calculado = calculado;
        a.calculado[kSldCredorAnt] = a.declarado[kSldCredorAnt];
        a.calculado[kDebEsp] = a.declarado[kDebEsp];
        if (completo) {
            const ExpressoesE110 e = CalculaExpressoesE110(base);
            base[kSldApurado] = e.saldoApurado;
            a.calculado[kSldApurado] = e.saldoApurado;
            // VL_ICMS_RECOLHER is computed again from the base with the computed saldo apurado in
            // place.
            a.calculado[kIcmsRecolher] = CalculaExpressoesE110(base).icmsRecolher;
            a.calculado[kSldCredorTransportar] = e.saldoCredorTransportar;
        }
        resumo_->e110.push_back(std::move(a));
    }
}

void VerificadorConteudo::Impl::FechaE210(Quadro& q) {
    std::array<Milionesimos, kCamposE210> d{};
    std::array<bool, kCamposE210> lido{};
    LeCampos(q, d, lido);
    const Quadro* e200 = Ancestral(kChaveE200, nivelE200_);
    if (e200 != nullptr) {
        const int uf = CodigoUf(CampoDe(*e200, F(Fixo::kE200_UF)));
        const int inicio = LeDataSped(CampoDe(*e200, F(Fixo::kE200_DT_INI)));
        const int fim = LeDataSped(CampoDe(*e200, F(Fixo::kE200_DT_FIN)));
        // ST sums need the E200's state and both of its dates to be readable.
        if (uf != 0 && inicio != 0 && fim != 0) {
            const SomasSt st = somasDocs_.PeriodoSt(uf, inicio, fim);
            const std::pair<int, std::optional<Milionesimos>> kCalculados[] = {
                {kDevolSt, st.devolucoes},
                {kRessarcSt, st.ressarcimentos},
                {kOutCredSt, e220Invalido_
                                 ? std::nullopt
                                 : std::optional(st.outrosCreditos + e220OutrosCreditos_)},
                {kRetencaoSt, st.retencao}};
            for (const auto& [campo, calculado] : kCalculados) {
                const LinhaApuracao& l = apuracaoE210_[static_cast<std::size_t>(campo)];
                if (l.t == nullptr || !calculado || !lido[static_cast<std::size_t>(campo)] ||
                    IguaisNoCentavo(*calculado, d[static_cast<std::size_t>(campo)]) ||
                    destino_.SoConta(l.t->gravidade)) {
                    continue;
                }
                Base b;
                PreparaBase(b, *l.t);
                Relata(b, q.linha, "E210",
                       DescreveSoma({}, d[static_cast<std::size_t>(campo)],
                                    std::string(l.t->mensagem) + " (" +
                                        std::string(CampoDe(*e200, F(Fixo::kE200_UF))) + ")",
                                    *calculado),
                       l.t->gravidade);
            }
        }
    }
    // Every field from index 1 on must be read. Index 0, field 2 of E210, is not required.
    if (!std::all_of(lido.begin() + 1, lido.end(), [](bool b) { return b; })) {
        return;
    }
    const ExpressoesE210 e = CalculaExpressoesE210(d);
    ConfereExpressoes(
        q.linha, "E210", expressaoE210_, d,
        {{kSldDevAntSt, e.saldoDevedor,
          "pelos campos do E210 (retenção, outros débitos e ajustes menos saldo credor, "
          "devoluções, ressarcimentos, outros créditos e ajustes)"},
         {kIcmsRecolSt, e.icmsRecolher, "VL_SLD_DEV_ANT_ST menos VL_DEDUÇÕES_ST"},
         {kSldCredStTransportar, e.saldoCredorTransportar,
          "pelos campos do E210 (créditos e deduções além dos débitos)"}});
}

// --- The end of the file ----------------------------------------------------------------------

void VerificadorConteudo::Impl::Usados(Especial especial, std::size_t conjunto) {
    const auto it = especiais_.find(especial);
    if (it == especiais_.end() || conjunto >= conjuntos_.size()) {
        return;
    }
    std::vector<std::pair<std::uint32_t, std::string_view>> sobras;
    // Defined codes never marked used. They are sorted by line so reports follow the file.
    for (const auto& [codigo, c] : conjuntos_[conjunto].itens.Entradas()) {
        if (!c.usado && c.linha != 0) {
            sobras.emplace_back(c.linha, codigo);
        }
    }
    std::sort(sobras.begin(), sobras.end());
    // The rule's field name is the placeholder key, so the message shows the unused code.
    const std::string campo(it->second.nomeCampo);
    for (const auto& [linha, codigo] : sobras) {
        Relata(it->second, linha, conjuntos_[conjunto].registro, {{campo, TextoDoArquivo(codigo)}});
    }
}

void VerificadorConteudo::Impl::Periodos() {
    const auto it = especiais_.find(Especial::E100Periodo);
    if (it == especiais_.end() || periodosE100_.empty() || dtIni_ == 0 || dtFin_ == 0) {
        return;
    }
    auto ps = periodosE100_;
    // A copy sorted by start. stable_sort keeps file order for equal starts, so a repeat names the
    // earlier line.
    std::stable_sort(ps.begin(), ps.end(), [](const PeriodoE100& a, const PeriodoE100& b) {
        return a.inicio < b.inicio;
    });
    // `esperado` is the first day not yet covered, starting at 0000's DT_INI.
    int esperado = dtIni_;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const PeriodoE100& p = ps[i];
        std::string texto;
        // A period equal to the previous one is reported as repeated.
        if (i > 0 && p.inicio == ps[i - 1].inicio && p.fim == ps[i - 1].fim) {
            texto = "período " + TextoData(p.inicio) + " a " + TextoData(p.fim) +
                    " repetido (já na linha " + std::to_string(ps[i - 1].linha) + ")";
        } else if (p.inicio > esperado) {
            texto = "falta apuração de " + TextoData(esperado) + " a " +
                    TextoData(p.inicio - 1 == 0 ? p.inicio : esperado) + " antes deste período";
            // The gap ends the day before this period starts.
            int dia = esperado;
            // Walks to the day before this period starts. Starting from day 1 with a period that
            // starts on day 16, `dia` stops at day 15.
            while (DiaSeguinte(dia) < p.inicio) {
                dia = DiaSeguinte(dia);
            }
            texto = "falta apuração de " + TextoData(esperado) + " a " + TextoData(dia) +
                    ": os períodos dos E100 devem cobrir o mês sem lacunas";
        } else if (p.inicio < esperado) {
            texto = "período " + TextoData(p.inicio) + " a " + TextoData(p.fim) +
                    " sobrepõe o de um E100 anterior";
        }
        if (!texto.empty() && !destino_.SoConta(it->second.t->gravidade)) {
            Relata(it->second, p.linha, "E100", std::move(texto), it->second.t->gravidade);
        }
        // Coverage advances to the day after the latest end seen, never back.
        esperado = std::max(esperado, DiaSeguinte(p.fim));
    }
    // An uncovered tail up to 0000's DT_FIN is reported on the line of the last period.
    if (esperado <= dtFin_ && !destino_.SoConta(it->second.t->gravidade)) {
        const PeriodoE100& ultimo = ps.back();
        Relata(it->second, ultimo.linha, "E100",
               "falta apuração de " + TextoData(esperado) + " a " + TextoData(dtFin_) +
                   ": os períodos dos E100 devem cobrir o mês sem lacunas",
               it->second.t->gravidade);
    }
}

void VerificadorConteudo::Impl::Fim(std::size_t ultima) {
    // Closes every record but 0000, running their closing checks.
    FechaAte(1);
    // With no 9999 or later level-0 line, the file's last line is the end line.
    if (linhaFim_ == 0) {
        linhaFim_ = ultima;
    }
    for (RegraUnico& r : unico_) {
        if (r.adiada) {
            // Deferred "unico" keys are sorted and reported now, each with the line that had it
            // first.
            for (const auto& [linha, primeira] : r.adiadas.Repetidas()) {
                Relata(r, linha, r.t->registro, {{"primeira", std::to_string(primeira)}});
            }
        }
    }
    Usados(Especial::Usado0150, participantes_);
    Usados(Especial::Usado0190, unidades_);
    Usados(Especial::Usado0200, itens_);
    Periodos();
    const auto fevereiro = especiais_.find(Especial::Fevereiro);
    // A file whose DT_INI falls in February needs the H005 noted by h005Fevereiro_.
    if (fevereiro != especiais_.end() && dtIni_ / 100 % 100 == 2 && !h005Fevereiro_) {
        Relata(fevereiro->second, 1, "0000");
    }
    for (const RegraTabela* t : obrigatorios_) {
        const std::string_view codigo = t->registro;
        const auto it = planos_.find(codigo);
        const auto bloco = static_cast<unsigned char>(codigo[0]);
        // Skipped when the record was seen, when its whole block is absent (left to the structure
        // checks), or when only counting.
        if ((it != planos_.end() && it->second->visto) || !blocoAberto_[bloco] ||
            destino_.SoConta(t->gravidade)) {
            continue; // present, or its whole block is missing (the check of form says so)
        }
        Base b;
        b.t = t;
        // Reported on the block's X990 line when there is one, otherwise on the end line as 9999.
        const std::size_t linha = linhaX990_[bloco] != 0 ? linhaX990_[bloco] : linhaFim_;
        const std::string registro = std::string(1, codigo[0]) + "990";
        Relata(b, linha, linhaX990_[bloco] != 0 ? std::string_view(registro) : "9999");
    }
    if (resumo_ != nullptr) {
        resumo_->c190 = tabelaC190_.Totais();
    }
}

VerificadorConteudo::VerificadorConteudo(int versao, DestinoProblemas& destino,
                                         ResumoApuracao* resumo)
    : impl_(std::make_unique<Impl>(versao, destino, resumo)) {}

VerificadorConteudo::~VerificadorConteudo() = default;

void VerificadorConteudo::Linha(std::string_view linha, std::string_view codigo, std::size_t slot,
                                std::size_t numero) {
    // Lines with no record code are ignored.
    if (!codigo.empty()) {
        impl_->Linha(linha, codigo, slot, numero);
    }
}

void VerificadorConteudo::Linha(std::string_view linha, std::string_view codigo,
                                std::size_t numero) {
    // With no slot from the caller, SlotDe assigns one from the code.
    if (!codigo.empty()) {
        impl_->Linha(linha, codigo, impl_->SlotDe(codigo), numero);
    }
}

void VerificadorConteudo::Fim(std::size_t ultima) {
    impl_->Fim(ultima);
}

int VersaoDoPeriodo(int data) noexcept {
    // The first row whose inclusive range holds the date; 0 when none does.
    for (const VersaoPeriodo& v : kVersoes) {
        if (data >= v.inicio && data <= v.fim) {
            return v.codVer;
        }
    }
    return 0;
}

bool VersaoConhecida(int codVer) noexcept {
    return std::any_of(std::begin(kVersoes), std::end(kVersoes),
                       [&](const VersaoPeriodo& v) { return v.codVer == codVer; });
}

std::vector<DescricaoRegra> RegrasDeConteudo() {
    std::vector<DescricaoRegra> regras;
    // One entry per id, taken from its first row; later rows with the same id add nothing.
    for (const RegraTabela& t : kRegras) {
        if (std::none_of(regras.begin(), regras.end(),
                         [&](const DescricaoRegra& r) { return r.id == t.id; })) {
            regras.push_back(DescricaoRegra{t.id, t.gravidade, t.registro, t.campo});
        }
    }
    return regras;
}

} // namespace tabulon

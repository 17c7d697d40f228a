// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/campos.h"

#include "base/codificacao.h"
#include "layouts/leiautes_sped.h"
#include "verificacao/contagem.h"

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon {

namespace {

// Only the ASCII digits 0 to 9 count; unlike std::isdigit, the locale plays no part.
bool Digito(char c) {
    return c >= '0' && c <= '9';
}

// Where the field that starts at `inicio` ends: the next "|" or the end of the line. Fields are
// short: sixteen bytes are compared at a time where the line has them.
std::size_t FimDoCampo(const char* bytes, std::size_t inicio, std::size_t tamanho) {
    // Gives `tamanho` when no "|" follows, so the last field of a line without a final bar runs to
    // the end of the line.
    std::size_t fim = inicio;
#if defined(__SSE2__)
    const __m128i barra = _mm_set1_epi8('|');
    // The 16-byte load is done only while 16 bytes remain inside the line, so it never reads past
    // `tamanho`; the shorter tail goes to the byte loop below.
    while (fim + 16 <= tamanho) {
        // Bit k of the mask is set when byte k equals "|", so the count of trailing zeros is the
        // offset of the first bar: a bar at offset 3 gives mask 0b1000 and ctz 3.
        const auto achados = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + fim)), barra)));
        if (achados != 0) {
            return fim + static_cast<std::size_t>(__builtin_ctz(achados));
        }
        fim += 16;
    }
#endif
    // Scans the last fewer than 16 bytes, or the whole field when SSE2 is not available.
    while (fim < tamanho && bytes[fim] != '|') {
        ++fim;
    }
    return fim;
}

// The digits before and after the comma of a number field, its commas, and whether it has any
// other character. The usual form (digits, at most one comma, digits) is read in two runs.
void ContaNumero(std::string_view valor, std::size_t& inteiros, std::size_t& decimais,
                 std::size_t& virgulas, bool& outro) {
    // `inteiros` is always written, but `decimais` and `virgulas` only when a comma is met, and
    // `outro` is only ever set to true; the caller's zeros and false stand for a value with no
    // comma and no stray character.
    const char* p = valor.data();
    const char* const fim = p + valor.size();
    const char* q = p;
    while (q < fim && Digito(*q)) {
        ++q;
    }
    inteiros = static_cast<std::size_t>(q - p);
    if (q < fim && *q == ',') {
        virgulas = 1;
        const char* const depois = ++q;
        while (q < fim && Digito(*q)) {
            ++q;
        }
        decimais = static_cast<std::size_t>(q - depois);
    }
    // Reaching the end means digits, at most one comma, then digits: "123,45" gives 3 integer
    // digits, 1 comma and 2 decimals without the slow path.
    if (q == fim) {
        return;
    }
    // Something else: count it all, character by character.
    inteiros = decimais = virgulas = 0;
    for (char c : valor) {
        if (Digito(c)) {
            (virgulas == 0 ? inteiros : decimais)++;
        } else if (c == ',') {
            ++virgulas;
        } else {
            outro = true;
        }
    }
}

// Characters of a field: bytes, except that in valid UTF-8 a multi-byte letter counts once.
std::size_t Caracteres(std::string_view v) {
    // Pure ASCII, or bytes that are not valid UTF-8, are measured in bytes.
    if (EhAscii(v) || !EhUtf8Valido(v)) {
        return v.size();
    }
    std::size_t n = 0;
    for (char c : v) {
        // Each byte that is not a continuation byte (10xxxxxx) starts a character: "ção" is 5
        // bytes and counts 3.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// At most ~60 characters of the value, valid UTF-8, control characters escaped.
std::string Aspas(std::string_view v) {
    return CitaValor(v);
}

// A date: a numeric field "DT…" of 8 digits. The ECD manual marks no size as exact, so there
// the size 8 alone tells it.
bool EhData(const CampoSped& campo, TipoSped tipo) {
    // Outside ECD, a field whose size 8 is only a maximum is not taken as a date, even when its
    // name starts with "DT".
    return campo.tipo == 'N' && campo.tamanho == 8 &&
           (campo.tamanhoExato || tipo == TipoSped::Ecd) && campo.nome.starts_with("DT");
}

} // namespace

bool DataExiste(std::string_view t) {
    // Anything but exactly eight ASCII digits is rejected before any digit is read.
    if (t.size() != 8) {
        return false;
    }
    for (char c : t) {
        if (!Digito(c)) {
            return false;
        }
    }
    // The digits are read as DDMMAAAA; a year before 1900, month 00 or 13, or day 00 fails here.
    const int dia = (t[0] - '0') * 10 + (t[1] - '0');
    const int mes = (t[2] - '0') * 10 + (t[3] - '0');
    const int ano = (t[4] - '0') * 1000 + (t[5] - '0') * 100 + (t[6] - '0') * 10 + (t[7] - '0');
    if (mes < 1 || mes > 12 || dia < 1 || ano < 1900) {
        return false;
    }
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 29022000 exists because 2000 is divisible by 400, while 29021900 does
    // not because 1900 is divisible by 100.
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return dia <= kDias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

// `cheia` and `excedentes` are kept as references, so the caller's objects must outlive the
// verifier, and a change to `cheia` takes effect at the next problem.
VerificadorLeiaute::VerificadorLeiaute(TipoSped tipo, int versao, bool moedaFuncional,
                                       RelataProblema relata, const bool& cheia,
                                       std::size_t& excedentes)
    : tipo_(tipo), versao_(versao), moedaFuncional_(moedaFuncional),
      nomeVersao_(NomeDaVersaoSped(tipo, versao)), relata_(std::move(relata)), cheia_(cheia),
      excedentes_(excedentes) {
    // Only spares reallocations while the slots stay below 512; Linha still grows the vector for
    // any slot.
    codigos_.reserve(512);
}

// Each Sempre field adds one, each MoedaFuncional field one only in functional currency, and each
// Repetido field as many as the I510 lines seen so far. Three Sempre fields, one Repetido and 4
// I510 lines give 7.
std::size_t VerificadorLeiaute::CamposEsperados(const CamposSped& campos) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        switch (campos[i].condicao) {
        case CondicaoCampo::Sempre:
            ++n;
            break;
        case CondicaoCampo::MoedaFuncional:
            n += moedaFuncional_ ? 1 : 0;
            break;
        case CondicaoCampo::Repetido:
            n += linhasI510_;
            break;
        }
    }
    return n;
}

void VerificadorLeiaute::Linha(std::string_view linha, std::string_view codigo, std::size_t slot,
                               std::size_t numero) {
    // Slots may arrive in any order; new entries start unseen.
    if (slot >= codigos_.size()) {
        codigos_.resize(slot + 1);
    }
    InfoCodigo& info = codigos_[slot];
    // The layout and hierarchy are looked up only on the first line of each slot; later lines
    // reuse them.
    if (!info.visto) {
        info.visto = true;
        info.registro = RegistroSpedNaVersao(tipo_, codigo, versao_);
        info.hierarquia = HierarquiaDoRegistro(tipo_, codigo);
        if (info.registro != nullptr) {
            const CamposSped campos = info.registro->Campos();
            // Counts Sempre fields until a field with another condition appears. From then on
            // `esperados` stays kVariavel, the loop stops, and every line of this code has its
            // count recomputed in Campos.
            for (std::size_t i = 0; i < campos.size() && info.esperados != kVariavel; ++i) {
                info.esperados =
                    campos[i].condicao == CondicaoCampo::Sempre ? info.esperados + 1 : kVariavel;
            }
        }
    }
    // Counted before the record is looked up, so every I510 line raises the fields expected of the
    // lines that follow it.
    if (tipo_ == TipoSped::Ecd && Iguais(codigo, "I510")) {
        ++linhasI510_;
    }
    if (info.registro == nullptr) {
        // An unknown code is reported once per slot. Because of the short-circuit, only its first
        // line is counted as an excess when the list is full; all its lines return before any
        // check.
        if (!info.desconhecidoRelatado && !SoConta()) {
            info.desconhecidoRelatado = true;
            relata_(numero, codigo, 0, {}, TipoProblema::Estrutura,
                    "registro " + TextoDoArquivo(codigo) + " não existe no leiaute " + nomeVersao_);
        }
        return;
    }
    // A code with no hierarchy skips the parent check but still has its fields checked.
    if (info.hierarquia != nullptr) {
        Hierarquia(codigo, *info.hierarquia, numero);
    }
    Campos(linha, codigo, *info.registro, numero, info.esperados);
}

void VerificadorLeiaute::Hierarquia(std::string_view codigo, const HierarquiaSped& h,
                                    std::size_t numero) {
    const int nivel = h.nivel;
    // A level outside 0 to 7 is ignored and leaves the records tracked per level untouched.
    if (nivel < 0 || nivel >= kNiveis) {
        return;
    }
    const std::string_view acima =
        nivel > 0 ? ultimoNoNivel_[static_cast<std::size_t>(nivel - 1)] : std::string_view();
    // Reported when the level above holds another code, or none; an entry with an empty `pai` is
    // never reported.
    if (nivel > 0 && !h.pai.empty() && acima != h.pai && !SoConta()) {
        std::string mensagem =
            std::string(codigo) + " deve vir dentro de um registro " + std::string(h.pai);
        if (!acima.empty()) {
            mensagem += " (o registro de nível " + std::to_string(nivel - 1) + " acima dele é " +
                        std::string(acima) + ")";
        }
        relata_(numero, codigo, 0, {}, TipoProblema::Estrutura, std::move(mensagem));
    }
    // The record becomes the last of its level even when misplaced, and all deeper levels are
    // cleared. After records at levels 1, 2 and 3, a new level-2 record leaves level 3 empty until
    // another one arrives.
    ultimoNoNivel_[static_cast<std::size_t>(nivel)] = h.codigo;
    for (std::size_t n = static_cast<std::size_t>(nivel) + 1; n < ultimoNoNivel_.size(); ++n) {
        ultimoNoNivel_[n] = {};
    }
}

void VerificadorLeiaute::Campos(std::string_view linha, std::string_view codigo,
                                const RegistroSped& registro, std::size_t numero,
                                std::size_t esperadosFixos) {
    const CamposSped campos = registro.Campos();
    // Element 0 is before the first "|"; the fields follow, and a final "|" adds none.
    const char* const bytes = linha.data();
    const std::size_t tamanhoLinha = linha.size();
    // Scanning starts after the opening "|". Element 1 is the record code, which is not checked,
    // and element n is matched with campos[n - 1].
    std::size_t inicio = 1;
    std::size_t n = 0;
    while (inicio <= tamanhoLinha) {
        std::size_t fim = FimDoCampo(bytes, inicio, tamanhoLinha);
        // A field that would start at the very end, after a final "|", is not counted: "|C100|a|"
        // and "|C100|a" both have 2 elements. An empty field between two bars still counts.
        if (fim == tamanhoLinha && inicio == fim) {
            break;
        }
        ++n;
        // Repeated fields and elements beyond the layout are counted but not checked; empty values
        // are not checked either.
        if (n > 1 && n <= campos.size() && campos[n - 1].condicao != CondicaoCampo::Repetido) {
            const std::string_view valor = linha.substr(inicio, fim - inicio);
            if (!valor.empty()) {
                const CampoSped& campo = campos[n - 1];
                // The message comes as a function, so while the list is full the text is never
                // built and only the excess is counted.
                auto relata = [&](auto mensagem) {
                    if (SoConta()) {
                        return;
                    }
                    relata_(numero, codigo, static_cast<int>(n), campo.nome, TipoProblema::Campo,
                            std::string(campo.nome) + ": " + mensagem());
                };
                std::size_t tamanho = 0;
                if (campo.tipo == 'N') {
                    std::size_t inteiros = 0, decimais = 0, virgulas = 0;
                    bool outro = false;
                    ContaNumero(valor, inteiros, decimais, virgulas, outro);
                    // A number's size is its digits without the comma: "1234,56" has size 6.
                    tamanho = inteiros + decimais;
                    // Rejects stray characters, two or more commas, no integer digit (",5") and a
                    // trailing comma ("12,"). The size is then zeroed so the same value is not
                    // also reported for its size.
                    if (outro || virgulas > 1 || inteiros == 0 ||
                        (virgulas == 1 && decimais == 0)) {
                        relata([&] {
                            return std::string(
                                Aspas(valor) + " não é um número" +
                                (campo.decimais > 0 ? " (a vírgula separa os decimais)" : ""));
                        });
                        tamanho = 0;
                    } else if (virgulas == 1 && campo.decimais == 0) {
                        relata([&] {
                            return std::string(Aspas(valor) + " tem decimais; o campo é inteiro");
                        });
                    } else if (virgulas == 1 &&
                               decimais > static_cast<std::size_t>(campo.decimais)) {
                        relata([&] {
                            return std::string(Aspas(valor) + " tem " + std::to_string(decimais) +
                                               " decimais; o máximo é " +
                                               std::to_string(campo.decimais));
                        });
                    } else if (EhData(campo, tipo_) && !DataExiste(valor)) {
                        relata([&] {
                            return std::string("data inexistente " + Aspas(valor) + " (DDMMAAAA)");
                        });
                        tamanho = 0;
                    }
                } else if (campo.tamanho > 0) {
                    // A non-numeric field is measured only when the layout gives it a size;
                    // otherwise the size check is skipped.
                    tamanho = Caracteres(valor);
                }
                const auto previsto = static_cast<std::size_t>(campo.tamanho);
                if (tamanho > 0 && previsto > 0) {
                    if (campo.tamanhoExato && tamanho != previsto) {
                        relata([&] {
                            return std::string(Aspas(valor) + " tem " + std::to_string(tamanho) +
                                               " caracteres; devem ser " +
                                               std::to_string(previsto));
                        });
                    } else if (!campo.tamanhoExato && tamanho > previsto) {
                        relata([&] {
                            return std::string(Aspas(valor) + " tem " + std::to_string(tamanho) +
                                               " caracteres; o máximo é " +
                                               std::to_string(previsto));
                        });
                    }
                }
            }
        }
        // Past the last field, `fim` equals the line size, so `inicio` moves beyond it and the
        // loop ends.
        inicio = fim + 1;
    }
    // The fixed count is used when the layout allows it; otherwise the count is recomputed with
    // the I510 lines seen up to this line.
    const std::size_t esperados =
        esperadosFixos != kVariavel ? esperadosFixos : CamposEsperados(campos);
    if (n != esperados && !SoConta()) {
        relata_(numero, codigo, 0, {}, TipoProblema::Campo,
                std::string(codigo) + ": " + std::to_string(n) + " campos; o leiaute " +
                    nomeVersao_ + " tem " + std::to_string(esperados));
    }
}

void VerificadorLeiaute::Fim(const std::array<std::size_t, 256>& primeiraDoBloco,
                             std::size_t ultima) {
    const RegistrosDaVersao registros(tipo_, versao_);
    for (std::size_t i = 0; i < registros.size(); ++i) {
        const std::string_view c = registros[i].codigo;
        // Only block openers (a letter followed by "001") are considered.
        if (c.size() != 4 || c.substr(1) != "001") {
            continue;
        }
        const auto letra = static_cast<unsigned char>(c[0]);
        // Skips blocks with a first line (non-zero) and blocks the layout does not require.
        if (primeiraDoBloco[letra] != 0 || !BlocoObrigatorioSped(tipo_, versao_, c[0])) {
            continue;
        }
        // Told at the first line of the next block that the file has.
        std::size_t linha = ultima;
        std::string_view registro = "9999";
        for (std::size_t k = i + 1; k < registros.size(); ++k) {
            const std::string_view d = registros[k].codigo;
            if (d.size() == 4 && d.substr(1) == "001" &&
                primeiraDoBloco[static_cast<unsigned char>(d[0])] != 0) {
                linha = primeiraDoBloco[static_cast<unsigned char>(d[0])];
                registro = d;
                break;
            }
        }
        relata_(linha, registro, 0, {}, TipoProblema::Estrutura,
                "falta o bloco " + std::string(1, c[0]) + " (registros " + std::string(c) + " a " +
                    std::string(1, c[0]) + "990), que o leiaute " + nomeVersao_ + " pede");
    }
}

} // namespace tabulon

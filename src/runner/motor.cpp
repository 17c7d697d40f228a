// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/motor.h"

#include "base/codificacao.h"
#include "rules/regras.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tabulon {

// Empties every code slot and zeroes every count, so a reused object starts the next file with no
// codes left over; AScan searches only the first registrosUsados slots, while ANext scans for
// blank slots over whatever span it is given.
void ContadoresArquivo::Limpa() {
    for (auto& s : REGIDENT) {
        s.clear();
    }
    for (auto& s : BLOCOIDENT) {
        s.clear();
    }
    REGCONTA.fill(0);
    BLOCOCONTA.fill(0);
    registrosUsados = 0;
    blocosUsados = 0;
    QTD_LINHAS_ARQ = 0;
}

// Exact, case-sensitive match over the used prefix of REGIDENT only ("C10" does not find "C100");
// the index found there is read from REGCONTA, which runs parallel to it.
std::optional<std::int32_t> ContadoresArquivo::TotalDoRegistro(std::string_view codigo) const {
    const int i = AScan(
        std::span<const std::string>(REGIDENT.data(), static_cast<std::size_t>(registrosUsados)),
        codigo);
    return i < 0 ? std::nullopt
                 : std::optional<std::int32_t>(REGCONTA[static_cast<std::size_t>(i)]);
}

std::optional<std::int32_t> ContadoresArquivo::TotalDoBloco(std::string_view codigo) const {
    // An empty code has no first character, so it belongs to no block.
    if (codigo.empty()) {
        return std::nullopt;
    }
    // The block key is the code's first byte, so "C100" and "C190" both read the count kept under
    // "C".
    const int i = AScan(
        std::span<const std::string>(BLOCOIDENT.data(), static_cast<std::size_t>(blocosUsados)),
        codigo.substr(0, 1));
    return i < 0 ? std::nullopt
                 : std::optional<std::int32_t>(BLOCOCONTA[static_cast<std::size_t>(i)]);
}

int AScan(std::span<const std::string> busca, std::string_view texto) {
    for (std::size_t i = 0; i < busca.size(); ++i) {
        // Sizes are compared first so that std::equal never reads past the end of a shorter
        // element; there is no trimming and no case folding.
        if (busca[i].size() == texto.size() &&
            std::equal(texto.begin(), texto.end(), busca[i].begin())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A result of 0 means either that slot 0 is blank or that no slot is; a caller that must tell
// these apart has to look at slot 0 itself.
int ANext(std::span<const std::string> busca) {
    for (std::size_t i = 0; i < busca.size(); ++i) {
        if (EmBranco(busca[i])) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::optional<double> LeNumero(std::string_view texto) {
    // After trimming, only an optional sign, digits and at most one comma are accepted; a dot, an
    // inner blank, a second comma or an exponent gives nullopt. Example: " -1,5 " becomes "-1.5",
    // which reads as -1.5.
    texto = Aparado(texto);
    std::string normal;
    std::size_t i = 0;
    // The '+' is dropped because std::from_chars does not accept a leading plus sign.
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) {
        if (texto[i] == '-') {
            normal.push_back('-');
        }
        ++i;
    }
    bool digito = false;
    bool virgula = false;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c >= '0' && c <= '9') {
            digito = true;
            normal.push_back(c);
        } else if (c == ',' && !virgula) {
            virgula = true;
            normal.push_back('.');
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or a lone comma has no digit and is not a number.
    if (!digito) {
        return std::nullopt;
    }
    double valor = 0;
    const auto [fim, erro] = std::from_chars(normal.data(), normal.data() + normal.size(), valor,
                                             std::chars_format::fixed);
    // from_chars also fails when the value is out of the range of double, and then the text is not
    // a number either.
    if (erro != std::errc() || fim != normal.data() + normal.size()) {
        return std::nullopt;
    }
    return valor;
}

// Rounds on the decimal text rather than on the binary value. Example: 2.345 with 2 decimals
// prints as "2.345"; the dropped digit is '5', so "234" becomes "235", giving "2,35". With a
// carry, 9.996 gives "999", which becomes "1000", split into "10" and "00": "10,00".
std::string FormataNumero(double valor, int decimais) {
    // The shortest decimal text that reads back as `valor`, rounded on its digits.
    char buffer[512];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed);
    std::string texto(buffer, r.ptr);
    // The sign is taken off so that the carry works on digits alone; it is put back at the end
    // only for a non-zero result, so -0.001 with 2 decimals gives "0,00" and not "-0,00".
    const bool negativo = !texto.empty() && texto[0] == '-';
    if (negativo) {
        texto.erase(0, 1);
    }
    const auto ponto = texto.find('.');
    std::string inteira = ponto == std::string::npos ? texto : texto.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? std::string() : texto.substr(ponto + 1);
    // decimais must not be negative; the rule reader accepts only 0 to kMaxDecimais.
    const auto d = static_cast<std::size_t>(decimais);
    // Only the first dropped digit decides, and since the sign is apart, halves round away from
    // zero for negatives too.
    const bool sobe = fracao.size() > d && fracao[d] >= '5';
    // Pads with zeros when there are fewer decimals than asked, so 3 with 2 decimals gives "3,00".
    fracao.resize(d, '0');
    if (sobe) {
        std::string digitos = inteira + fracao;
        int i = static_cast<int>(digitos.size()) - 1;
        while (i >= 0 && digitos[static_cast<std::size_t>(i)] == '9') {
            digitos[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digitos[static_cast<std::size_t>(i)];
        } else {
            digitos.insert(digitos.begin(), '1');
        }
        // The last d digits are the fraction; a carry out of the top digit lengthens the integer
        // part.
        inteira = digitos.substr(0, digitos.size() - d);
        fracao = digitos.substr(digitos.size() - d);
    }
    const bool zero = inteira.find_first_not_of('0') == std::string::npos &&
                      fracao.find_first_not_of('0') == std::string::npos;
    std::string saida = negativo && !zero ? "-" : "";
    saida += inteira;
    // With 0 decimals there is no comma: 2.5 gives "3".
    if (d > 0) {
        saida += "," + fracao;
    }
    return saida;
}

// ---------------------------------------------------------------------------------------------
// Rules read once

namespace {

std::optional<int> Inteiro(std::string_view texto) {
    long long n = 0;
    // Keeping one step away from each end of int leaves room for the "+ 1" that turns stored
    // columns and targets into element indices.
    if (!LeInteiro(texto, n) || n < std::numeric_limits<int>::min() + 1 ||
        n > std::numeric_limits<int>::max() - 1) {
        return std::nullopt;
    }
    return static_cast<int>(n);
}

} // namespace

// Positions after splitting on ';': 0–4 are condition columns, 5–9 operators, 10–14 values, 15–18
// the connectors of conditions 2 to 5, 20–24 action kinds, 25–29 action values, 30–34 targets and
// 39 the decimals. A problem is stored rather than thrown, and only the first one is kept.
RegraCompilada::RegraCompilada(std::string_view regra) {
    const ListaTextos l = Explode(regra, ";");
    // A negative p converts to a huge size, so it also yields null.
    auto posicao = [&l](int p) -> const std::string* {
        return static_cast<std::size_t>(p) < l.size() ? &l[static_cast<std::size_t>(p)] : nullptr;
    };
    auto falha = [this](const std::string& motivo) {
        if (erro_.empty()) {
            erro_ = motivo;
        }
    };

    // The shortage is recorded, yet reading goes on, so the actions are still built and
    // AcertaLinha can run them; only TrataLinha refuses a rule that has an error.
    if (l.size() < 40) {
        falha("tem " + std::to_string(l.size()) + " posições, e uma ação tem 41.");
    }

    // Conditions: up to the first column "-1".
    for (int k = 1; k <= 5 && erro_.empty(); ++k) {
        const std::string* coluna = posicao(k - 1);
        if (coluna == nullptr) {
            falha("a ação não tem a posição " + std::to_string(k - 1) + ".");
            break;
        }
        if (*coluna == "-1") {
            break;
        }
        Condicao c;
        const auto n = Inteiro(*coluna);
        const std::string* operador = posicao(4 + k);
        const auto op = operador ? Inteiro(*operador) : std::nullopt;
        const std::string* valor = posicao(9 + k);
        // The first condition has no connector position; the default 0 stands in for it.
        const std::string* conector = k > 1 ? posicao(13 + k) : nullptr;
        const auto con = conector ? Inteiro(*conector) : std::optional<int>(0);
        if (!n || !op || !valor || !con) {
            falha("a condição " + std::to_string(k) +
                  " não tem coluna, operador ou conector "
                  "válidos.");
            break;
        }
        // Example: a stored column "2" reads element 3 of the line.
        c.coluna = *n + 1;
        c.operador = *op;
        c.valor = *valor;
        c.conector = k > 1 ? *con : 0;
        // The "?" acts as a wildcard only for operators 0 and 1; for the others it is compared as
        // an ordinary character.
        c.coringa = (c.operador == 0 || c.operador == 1) && c.valor.find('?') != std::string::npos;
        maiorColuna_ = std::max(maiorColuna_, c.coluna);
        condicoes_.push_back(std::move(c));
    }

    // Decimals: an empty element means 2.
    if (const std::string* d = posicao(39); d != nullptr && !EmBranco(*d)) {
        const auto n = Inteiro(Aparado(*d));
        if (n && *n >= 0 && *n <= kMaxDecimais) {
            decimais_ = *n;
        } else {
            falha("as casas decimais (\"" + Apara(*d) + "\") devem ser um número de 0 a " +
                  std::to_string(kMaxDecimais) + ".");
        }
    }

    // Actions: up to the first kind "-1". What they cannot read fails when they run.
    for (int k = 1; k <= 5; ++k) {
        const std::string* tipo = posicao(19 + k);
        if (tipo != nullptr && *tipo == "-1") {
            break;
        }
        Acao a;
        if (tipo != nullptr) {
            a.tipo = Inteiro(*tipo);
        }
        if (const std::string* valor = posicao(24 + k)) {
            a.valor = *valor;
        }
        // The whole value read as one integer serves kinds 0 and 7; the comma-split items serve
        // kinds 3 to 6. Example: "3,4%" gives items {3} and {4, percent}.
        a.numero = Inteiro(Aparado(a.valor));
        for (const std::string& item : Explode(a.valor, ",")) {
            std::string limpo = Apara(item);
            Item i;
            if (limpo.find('%') != std::string::npos) {
                i.percentual = true;
                // Every '%' is removed, so "%4" and "4%" both mark element 4 as a percentage.
                std::erase(limpo, '%');
            }
            i.coluna = Inteiro(Aparado(limpo));
            a.itens.push_back(i);
        }
        if (const std::string* destino = posicao(29 + k)) {
            if (const auto n = Inteiro(*destino)) {
                // A target that is not an integer stays nullopt and fails only when the action
                // runs.
                a.destino = *n + 1;
            }
        }
        // Kinds 7 and 9 read record and block totals; UsaTotais reports this.
        if (a.tipo == 7 || a.tipo == 9) {
            usaTotais_ = true;
        }
        acoes_.push_back(std::move(a));
        // A rule too short to hold this kind still yields one action with no kind, and reading
        // stops after it; AcertaLinha then fails on it.
        if (tipo == nullptr) {
            break;
        }
    }
}

// Works on a copy that includes erro_. ASCII values stay as they are, since both encodings agree
// on ASCII. Any other value must be valid UTF-8 and convert back to exactly the same bytes, or it
// holds a character that Windows-1252 lacks and ErroRegra is thrown. Clearing utf8_ makes "?"
// match one byte.
RegraCompilada RegraCompilada::ParaWindows1252() const {
    RegraCompilada r = *this;
    r.utf8_ = false;
    auto converte = [](std::string& valor) {
        if (EhAscii(valor)) {
            return;
        }
        std::string convertido = Utf8ParaCp1252(valor);
        if (!EhUtf8Valido(valor) || Cp1252ParaUtf8(convertido) != valor) {
            throw ErroRegra("o valor \"" + valor +
                            "\" tem caracteres que não existem em Latin-1 (Windows-1252), a "
                            "codificação do arquivo.");
        }
        valor = std::move(convertido);
    };
    for (auto& c : r.condicoes_) {
        converte(c.valor);
    }
    for (auto& a : r.acoes_) {
        converte(a.valor);
    }
    return r;
}

bool RegraCompilada::DependeDaCodificacao() const {
    // Only conditions count, because action values are written, not compared: an ASCII value
    // without "?" matches the same bytes in either encoding.
    return std::any_of(condicoes_.begin(), condicoes_.end(),
                       [](const Condicao& c) { return c.coringa || !EhAscii(c.valor); });
}

// ---------------------------------------------------------------------------------------------
// Fields of a line

void CamposLinha::Define(std::string_view linha, char delimitador) {
    // Only a view is kept, so the line's text must outlive this object. An empty line is complete
    // with no elements, so it has no element 0.
    linha_ = linha;
    delimitador_ = delimitador;
    campos_.clear();
    resto_ = 0;
    completa_ = linha.empty();
}

void CamposLinha::DivideAte(int i) {
    const char* const base = linha_.data();
    const std::size_t tamanho = linha_.size();
    // Each pass takes the text up to the next delimiter and stops as soon as element i exists or
    // the line runs out.
    while (!completa_ && static_cast<int>(campos_.size()) <= i) {
        // Fields are short: a plain loop beats a call per field.
        std::size_t p = resto_;
        while (p < tamanho && base[p] != delimitador_) {
            ++p;
        }
        if (p == tamanho) {
            // A line that ends with the delimiter gets no trailing empty element: "a|b|" gives "a"
            // and "b", while "a||b" gives "a", "" and "b".
            if (resto_ < tamanho) {
                campos_.push_back(linha_.substr(resto_));
            }
            completa_ = true;
            return;
        }
        // Elements are views into the line; nothing is copied.
        campos_.emplace_back(base + resto_, p - resto_);
        resto_ = p + 1;
    }
}

void CamposLinha::Define(const ListaTextos& campos) {
    // Marked complete, so DivideAte never reads the stale resto_ or the delimiter; the views point
    // into the caller's list.
    linha_ = {};
    campos_.assign(campos.begin(), campos.end());
    completa_ = true;
}

bool CamposLinha::Existe(int i) {
    // Negative indices never exist; any other index splits the line only as far as it needs.
    if (i < 0) {
        return false;
    }
    DivideAte(i);
    return static_cast<std::size_t>(i) < campos_.size();
}

std::string_view CamposLinha::Campo(int i) {
    return Existe(i) ? campos_[static_cast<std::size_t>(i)] : std::string_view();
}

void CamposLinha::Todos(std::vector<std::string>& campos) {
    // Forces the rest of the line to be split; assign reuses the storage of the caller's strings.
    DivideAte(std::numeric_limits<int>::max() - 1);
    campos.resize(campos_.size());
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        campos[i].assign(campos_[i]);
    }
}

// ---------------------------------------------------------------------------------------------
// Conditions

namespace {

// Length of the character at the start of `texto`: a UTF-8 sequence when `utf8`, else a byte.
std::size_t Caractere(std::string_view texto, bool utf8) {
    // Caller must pass a non-empty text, since texto[0] is read.
    if (!utf8) {
        return 1;
    }
    const auto c = static_cast<unsigned char>(texto[0]);
    // The lead byte gives the length; a continuation byte or a stray byte counts as one, and the
    // min keeps a sequence cut off at the end of the text inside the text.
    const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return std::min(n, texto.size());
}

// `campo` equals `valor`, where each "?" of the value stands for any one character: a UTF-8
// sequence when `utf8`, else a byte.
bool IgualComCoringa(std::string_view campo, std::string_view valor, bool utf8) {
    // When both sides are ASCII, each character is one byte in either encoding, so lengths must
    // match and "?" skips exactly one byte.
    if (EhAscii(campo) && EhAscii(valor)) {
        if (campo.size() != valor.size()) {
            return false;
        }
        for (std::size_t i = 0; i < valor.size(); ++i) {
            if (valor[i] != '?' && valor[i] != campo[i]) {
                return false;
            }
        }
        return true;
    }
    // Otherwise each "?" consumes one whole character of the field, and other characters are
    // compared as whole sequences. Example in UTF-8: "a?c" matches "aéc", because "?" takes both
    // bytes of "é".
    while (!valor.empty()) {
        if (campo.empty()) {
            return false;
        }
        if (valor[0] == '?') {
            valor.remove_prefix(1);
            campo.remove_prefix(Caractere(campo, utf8));
            continue;
        }
        const std::size_t n = Caractere(valor, utf8);
        if (campo.substr(0, n) != valor.substr(0, n)) {
            return false;
        }
        valor.remove_prefix(n);
        campo.remove_prefix(n);
    }
    // The value is used up; any field left over means the field is longer, so there is no match.
    return campo.empty();
}

bool Avalia(const RegraCompilada::Condicao& c, std::string_view v, bool utf8) {
    const std::string_view t = c.valor;
    // Operators: 0 equal, 1 different, 2 greater, 3 less, 4 contains, 5 does not contain; any
    // other code is false.
    switch (c.operador) {
    case 0:
        return c.coringa ? IgualComCoringa(v, t, utf8) : Iguais(v, t);
    case 1:
        return c.coringa ? !IgualComCoringa(v, t, utf8) : !Iguais(v, t);
    case 2:
        // std::string_view::compare works byte by byte, so "10" comes before "9": numbers are not
        // compared as numbers.
        return v.compare(t) > 0;
    case 3:
        return v.compare(t) < 0;
    case 4:
        // An empty value is never contained, and so it is always "not contained" for operator 5.
        return !t.empty() && v.find(t) != std::string_view::npos;
    case 5:
        return t.empty() || v.find(t) == std::string_view::npos;
    default:
        return false;
    }
}

} // namespace

// Conditions fold left to right without precedence: "A or B and C" is (A or B) and C. A connector
// other than 1 or 2 leaves the result as it was.
bool TrataLinha(CamposLinha& campos, const RegraCompilada& regra) {
    if (!regra.Erro().empty()) {
        throw ErroRegra("A ação não pode ser lida: " + regra.Erro());
    }
    const auto& condicoes = regra.Condicoes();
    if (condicoes.empty()) {
        return false;
    }
    for (const auto& c : condicoes) {
        // Every column is checked before anything is evaluated, so a line too short for any
        // condition fails the whole rule, even where an "or" would have held.
        if (!campos.Existe(c.coluna)) {
            return false;
        }
    }
    const bool utf8 = regra.Utf8();
    bool resultado = Avalia(condicoes[0], campos.Campo(condicoes[0].coluna), utf8);
    for (std::size_t j = 1; j < condicoes.size(); ++j) {
        const auto& c = condicoes[j];
        if (c.conector == 1) {
            resultado = resultado && Avalia(c, campos.Campo(c.coluna), utf8);
        } else if (c.conector == 2) {
            resultado = resultado || Avalia(c, campos.Campo(c.coluna), utf8);
        }
    }
    return resultado;
}

// ---------------------------------------------------------------------------------------------
// Actions

namespace {

[[noreturn]] void Falha(int k, const std::string& motivo) {
    // k is the 1-based position of the action in the rule.
    throw ErroAcao("Ação " + std::to_string(k) + ": " + motivo);
}

// Turns an optional index into a checked one; nullopt or an index outside the line fails, naming
// oQue. Numbers inside action values are used as element indices unchanged, unlike conditions and
// targets.
std::size_t Elemento(const std::vector<std::string>& campos, std::optional<int> n, int k,
                     const char* oQue) {
    if (!n) {
        Falha(k, std::string(oQue) + " não é um número inteiro.");
    }
    if (*n < 0 || static_cast<std::size_t>(*n) >= campos.size()) {
        Falha(k, std::string(oQue) + " " + std::to_string(*n) + " não existe na linha.");
    }
    return static_cast<std::size_t>(*n);
}

double Operando(const std::vector<std::string>& campos, const RegraCompilada::Item& item, int k) {
    // A percentage item outside multiplication fails rather than being read as a plain column.
    if (item.percentual) {
        Falha(k, "\"%\" só vale na multiplicação.");
    }
    const std::size_t n = Elemento(campos, item.coluna, k, "a coluna");
    const auto valor = LeNumero(campos[n]);
    if (!valor) {
        Falha(k, "\"" + campos[n] + "\" não é um número.");
    }
    return *valor;
}

double OperandoPercentual(const std::vector<std::string>& campos, const RegraCompilada::Item& item,
                          int k, int decimais) {
    if (!item.percentual) {
        return Operando(campos, item, k);
    }
    const std::size_t n = Elemento(campos, item.coluna, k, "a coluna");
    const auto valor = LeNumero(campos[n]);
    if (!valor) {
        Falha(k, "\"" + campos[n] + "\" não é um número.");
    }
    // The percentage enters rounded to one decimal more than the results.
    return *LeNumero(FormataNumero(*valor / 100.0, decimais + 1));
}

} // namespace

void AcertaLinha(std::vector<std::string>& campos, const RegraCompilada& regra,
                 const ContadoresArquivo& contadores, std::string_view codigoDaLinha,
                 std::vector<std::string>* ausentes) {
    // Actions run in order on the same fields, so a later action sees what the earlier ones wrote.
    const int d = regra.Decimais();
    int k = 0;
    for (const auto& a : regra.Acoes()) {
        ++k;
        if (!a.tipo) {
            Falha(k, "o tipo da ação não é um número inteiro.");
        }
        const int tipo = *a.tipo;
        // Kinds outside 0 to 9 are skipped before their target is checked, so an invalid target
        // does no harm there.
        if (tipo < 0 || tipo > 9) {
            continue;
        }
        // The target is checked before the value is built, and campos[t] is assigned only at the
        // end, so a failing action leaves the line untouched.
        const std::size_t t = Elemento(campos, a.destino, k, "a coluna de destino");
        std::string novo;
        switch (tipo) {
        case 0:
            novo = campos[Elemento(campos, a.numero, k, "a coluna")];
            break;
        case 1:
            // Kind 1 writes the action value as a trimmed literal.
            novo = Apara(a.valor);
            break;
        case 2:
            // Kind 2 writes an empty text, blanking the target.
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            // A sum with no items is 0, written as "0,00" with 2 decimals; the other operations
            // need a first item to start from.
            if (tipo != 3 && a.itens.empty()) {
                Falha(k, "nenhuma coluna informada.");
            }
            // Sum from 0; the others start from the first item: a - b - ..., a x b x ...
            double r = 0;
            for (std::size_t i = 0; i < a.itens.size(); ++i) {
                const double x = tipo == 5 ? OperandoPercentual(campos, a.itens[i], k, d)
                                           : Operando(campos, a.itens[i], k);
                if (i == 0 && tipo != 3) {
                    r = x;
                } else if (tipo == 3) {
                    r += x;
                } else if (tipo == 4) {
                    r -= x;
                } else if (tipo == 5) {
                    r *= x;
                } else if (x == 0) {
                    Falha(k, "divisão por zero.");
                } else {
                    r /= x;
                }
            }
            // An overflow to infinity fails here instead of being written.
            if (!std::isfinite(r)) {
                Falha(k, "o resultado não é um número finito.");
            }
            novo = FormataNumero(r, d);
            break;
        }
        case 7: {
            // Kind 7 looks up the record code held in the element that the value names.
            const std::string& registro = campos[Elemento(campos, a.numero, k, "a coluna")];
            const auto total = contadores.TotalDoRegistro(registro);
            if (!total && ausentes != nullptr) {
                ausentes->push_back(registro);
            }
            // A record the file does not have counts 0, and its code is reported through ausentes
            // when it is given.
            novo = std::to_string(total.value_or(0));
            break;
        }
        case 8:
            // Kind 8 writes the position of the line being adjusted.
            novo = std::to_string(contadores.QTD_LINHAS_ARQ);
            break;
        case 9: {
            // Kind 9 uses the code of the line being adjusted, not a field, and writes an empty
            // text when there is no block, unlike kind 7's 0.
            const auto total = contadores.TotalDoBloco(codigoDaLinha);
            novo = total ? std::to_string(*total) : std::string();
            break;
        }
        default:
            break;
        }
        campos[t] = std::move(novo);
    }
}

bool TrataLinha(const ListaTextos& CAMPOS, std::string_view ACOES) {
    CamposLinha campos;
    campos.Define(CAMPOS);
    // Reads the rule again on each call, for UTF-8 by default.
    return TrataLinha(campos, RegraCompilada(ACOES));
}

void AcertaLinha(ListaTextos& CAMPOS, std::string_view ACOES, const ContadoresArquivo& contadores,
                 std::string_view codigoDaLinha) {
    // Passes no ausentes, so missing records just give 0.
    AcertaLinha(CAMPOS, RegraCompilada(ACOES), contadores, codigoDaLinha);
}

} // namespace tabulon

// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/arquivo_sped.h"

#include "layouts/leiautes_sped.h"

#include <algorithm>

namespace tabulon {

namespace {

// Field `n` (0 = the text before the first "|") of a "|"-separated line.
std::string_view Campo(std::string_view linha, int n) {
    // Returns field n of the line. For "|0000|017|" field 0 is "", field 1 is "0000" and field 2
    // is "017". A field past the last "|" is empty, and the last field runs to the end of the
    // line.
    std::size_t inicio = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = linha.find('|', inicio);
        if (p == std::string_view::npos) {
            return {};
        }
        inicio = p + 1;
    }
    const auto fim = linha.find('|', inicio);
    return linha.substr(inicio,
                        fim == std::string_view::npos ? linha.size() - inicio : fim - inicio);
}

bool SoDigitos(std::string_view texto) {
    // An empty text is not all digits.
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Data(std::string_view texto) {
    // Only the form is checked: 8 digits, with no calendar validation.
    return texto.size() == 8 && SoDigitos(texto);
}

int Numero(std::string_view texto) {
    // Texts longer than 6 digits, or with any other character, give 0. This keeps the result at or
    // below 999999, well inside int.
    if (!SoDigitos(texto) || texto.size() > 6) {
        return 0;
    }
    int n = 0;
    for (char c : texto) {
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string ComMilhares(std::size_t n) {
    std::string digitos = std::to_string(n);
    // Dots are inserted from the right, so the positions still to the left stay valid. 1234567
    // gives "1.234.567", and 999 is left unchanged.
    for (auto i = static_cast<std::ptrdiff_t>(digitos.size()) - 3; i > 0; i -= 3) {
        digitos.insert(static_cast<std::size_t>(i), 1, '.');
    }
    return digitos;
}

// The ECD leiaute of a year: leiaute 1 up to 2012, one more each year up to leiaute 9 from 2020.
int LeiauteEcdDoAno(int ano) {
    // For example, 2015 gives 4, 2005 gives 1 and 2030 gives 9. A year of 0, which is what Numero
    // returns on bad input, gives 0.
    return ano <= 0 ? 0 : std::clamp(ano - 2011, 1, 9);
}

// The version of the table that names the fields of a file that states `codVer`.
void Escolhe(IdentificacaoSped& id) {
    // versaoAproximada is set when the table had no exact match for codVer.
    id.versao = VersaoSpedMaisProxima(id.tipo, id.codVer);
    id.versaoAproximada = id.versao != id.codVer;
}

// A line that starts a record: "|", four upper-case letters or digits, "|".
bool IniciaRegistro(std::string_view linha) noexcept {
    // For example, "|C100|…" passes, while "|c100|" or "|C10|" does not.
    if (linha.size() < 6 || linha[0] != '|' || linha[5] != '|') {
        return false;
    }
    for (std::size_t i = 1; i < 5; ++i) {
        const char c = linha[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

// The text that closes the record that `linha` starts when that record may span lines and this
// line does not close it; empty otherwise.
std::string_view FechoPendente(std::string_view linha) noexcept {
    // Only J800 and J801 lines can leave a record open. A J800 line that already ends in
    // "|J800FIM|" is complete and gives empty.
    if (linha.size() < 6 || !linha.starts_with("|J80")) {
        return {};
    }
    std::string_view fecho;
    if (linha.starts_with("|J800|")) {
        fecho = "|J800FIM|";
    } else if (linha.starts_with("|J801|")) {
        fecho = "|J801FIM|";
    } else {
        return {};
    }
    return linha.ends_with(fecho) ? std::string_view() : fecho;
}

} // namespace

IdentificacaoSped IdentificaSped(std::string_view primeiraLinha) {
    IdentificacaoSped id;
    // A first line that does not start with "|0000|" leaves the default identification.
    if (!primeiraLinha.starts_with("|0000|")) {
        return id;
    }
    const std::string_view campo2 = Campo(primeiraLinha, 2);
    if (campo2 == "LECD") {
        id.tipo = TipoSped::Ecd;
        const std::string_view fim = Campo(primeiraLinha, 4);
        if (Data(fim)) {
            // substr(4) takes the last four digits of the 8-digit date in field 4, and the leiaute
            // is derived from them as a year. versaoPeloAno marks this guess, which
            // IdentificaArquivoSped may later replace with the I010 value.
            id.codVer = LeiauteEcdDoAno(Numero(fim.substr(4)));
        }
        id.versaoPeloAno = true;
        id.moedaFuncional = Campo(primeiraLinha, 19) == "S";
        Escolhe(id);
        return id;
    }
    if (!SoDigitos(campo2)) {
        // A non-numeric field 2 of "L" followed by at least two more upper-case letters is some
        // other SPED; anything else is unknown.
        const bool letras =
            campo2.size() >= 3 && campo2[0] == 'L' &&
            std::all_of(campo2.begin(), campo2.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        id.tipo = letras ? TipoSped::Outro : TipoSped::Desconhecido;
        return id;
    }
    id.codVer = Numero(campo2);
    // A numeric field 2 is the version. A date in field 4 means EFD ICMS/IPI, and a date only in
    // field 6 means EFD Contribuições.
    if (Data(Campo(primeiraLinha, 4))) {
        id.tipo = TipoSped::Fiscal;
    } else if (Data(Campo(primeiraLinha, 6))) {
        id.tipo = TipoSped::Contribuicoes;
    } else {
        id.tipo = TipoSped::Desconhecido;
        return id;
    }
    Escolhe(id);
    return id;
}

IdentificacaoSped IdentificaArquivoSped(std::string_view arquivo) {
    // The first line ends at the first CR or LF. With neither, npos makes substr take the whole
    // text.
    const auto fim = arquivo.find_first_of("\r\n");
    IdentificacaoSped id = IdentificaSped(arquivo.substr(0, fim));
    if (id.tipo == TipoSped::Ecd) {
        // The first I010 line: its COD_VER_LC (field 3) names the leiaute.
        // (searched from its "I", rarer than the "|" that every field starts with)
        constexpr std::string_view kI010 = "I010|";
        for (std::size_t i = arquivo.find(kI010); i != std::string_view::npos;
             i = arquivo.find(kI010, i + 1)) {
            const std::size_t p = i - 1;
            // A match counts only if it is preceded by "|" at the start of a line. i >= 2 keeps
            // arquivo[p - 1] in range. Only the first such line is used, and the search stops
            // there even when its version is not valid.
            if (i >= 2 && arquivo[p] == '|' && (arquivo[p - 1] == '\n' || arquivo[p - 1] == '\r')) {
                const std::size_t fimLinha =
                    std::min(arquivo.find_first_of("\r\n", p), arquivo.size());
                const int leiaute =
                    LeVersaoSped(TipoSped::Ecd, Campo(arquivo.substr(p, fimLinha - p), 3));
                if (leiaute > 0) {
                    id.codVer = leiaute;
                    id.versaoPeloAno = false;
                    Escolhe(id);
                }
                break;
            }
        }
    }
    return id;
}

std::string NotaLeiauteSped(const IdentificacaoSped& id) {
    // No note is written for types without layout tables or when no version was chosen.
    if (!TemLeiautesSped(id.tipo) || id.versao == 0) {
        return {};
    }
    // The Fiscal note omits the type name: it starts "Leiaute 017…", while the others start "ECD,
    // leiaute …".
    std::string texto = id.tipo == TipoSped::Fiscal
                            ? std::string("Leiaute ")
                            : std::string(NomeDoTipoSped(id.tipo)) + ", leiaute ";
    const std::string usado = NomeDaVersaoSped(id.tipo, id.versao);
    // An ECD whose year and I010 both failed has codVer 0, so the note only says which leiaute was
    // used.
    if (id.tipo == TipoSped::Ecd && id.codVer == 0) {
        return texto + "não informado: usado o leiaute " + usado + ".";
    }
    texto += NomeDaVersaoSped(id.tipo, id.codVer);
    if (id.versaoPeloAno) {
        texto += " (pelo ano do arquivo, que não tem o registro I010)";
    }
    if (!id.versaoAproximada) {
        return texto + ".";
    }
    return texto + " fora da tabela de leiautes: usado o leiaute " + usado + ", o mais próximo.";
}

std::string_view NomeDoTipoSped(TipoSped tipo) {
    switch (tipo) {
    case TipoSped::Fiscal:
        return "EFD ICMS/IPI";
    case TipoSped::Contribuicoes:
        return "EFD Contribuições";
    case TipoSped::Ecd:
        return "ECD";
    case TipoSped::Outro:
        return "SPED de outro tipo";
    case TipoSped::NaoSped:
    case TipoSped::Desconhecido:
        break;
    }
    return {};
}

std::size_t FimDosDadosSped(std::string_view arquivo) {
    constexpr std::string_view kFim = "|9999|";
    // Text that is not SPED has no trailer, so all of it counts as data.
    if (!arquivo.starts_with("|0000|")) {
        return arquivo.size();
    }
    // From the end: the 9999 line is the last line of the data, and the trailer is short.
    for (std::size_t p = arquivo.size(); p-- > 0;) {
        // A candidate must be "|9999|" at the start of a line (or of the text). Scanning from the
        // end finds the last one with little work when the trailer is short.
        if (arquivo[p] != '|' || (p > 0 && arquivo[p - 1] != '\n' && arquivo[p - 1] != '\r') ||
            arquivo.compare(p, kFim.size(), kFim) != 0) {
            continue;
        }
        const auto quebra = arquivo.find_first_of("\r\n", p);
        if (quebra == std::string_view::npos) {
            return arquivo.size();
        }
        const bool crlf =
            arquivo[quebra] == '\r' && quebra + 1 < arquivo.size() && arquivo[quebra + 1] == '\n';
        // The result is the offset just past the 9999 line's break, with CRLF counted as two
        // bytes. For "…\n|9999|10|\r\nXY" the trailer is "XY".
        return quebra + (crlf ? 2 : 1);
    }
    return arquivo.size();
}

bool RegistrosEmVariasLinhas(TipoSped tipo) {
    return tipo == TipoSped::Ecd;
}

LeitorRegistrosSped::LeitorRegistrosSped(std::string_view bytes, bool variasLinhas,
                                         std::size_t inicio, bool completo) noexcept
    : bytes_(bytes), leitor_(bytes, inicio), variasLinhas_(variasLinhas), completo_(completo) {}

bool LeitorRegistrosSped::Proxima(std::string_view& registro, std::size_t& inicio) noexcept {
    // Once a record was left open, every later call returns false.
    if (pendente_ != std::string_view::npos) {
        return false;
    }
    std::string_view linha;
    std::size_t comeco = 0;
    if (!leitor_.Proxima(linha, comeco)) {
        return false;
    }
    linhas_ = 1;
    if (variasLinhas_) {
        // A J800/J801 line that stays open is read ahead line by line. The record runs from its
        // start through the line that ends with the closer, line breaks included, and linhas_
        // counts the lines it spans.
        if (const std::string_view fecho = FechoPendente(linha); !fecho.empty()) {
            LeitorLinhas adiante(bytes_, leitor_.Posicao());
            std::string_view seguinte;
            std::size_t onde = 0;
            std::size_t n = 1;
            bool outroRegistro = false;
            while (adiante.Proxima(seguinte, onde)) {
                ++n;
                if (seguinte.ends_with(fecho)) {
                    registro = bytes_.substr(comeco, onde + seguinte.size() - comeco);
                    inicio = comeco;
                    linhas_ = n;
                    // The main reader jumps past the closing line, so the lines inside the record
                    // are not read again.
                    leitor_ = LeitorLinhas(bytes_, adiante.Posicao());
                    return true;
                }
                // If another record starts before the closer, the open line is returned alone as
                // its own record.
                if (IniciaRegistro(seguinte)) {
                    outroRegistro = true;
                    break;
                }
            }
            // If the bytes end with the record still open and the data is not marked complete, its
            // start is kept in pendente_ and reading stops there. With completo_, the line is
            // returned alone.
            if (!outroRegistro && !completo_) {
                pendente_ = comeco;
                return false;
            }
        }
    }
    registro = linha;
    inicio = comeco;
    return true;
}

std::size_t ContaRegistrosSped(std::string_view bytes, bool variasLinhas) noexcept {
    if (!variasLinhas) {
        // Without multi-line records, each line is one record.
        return ContaLinhas(bytes);
    }
    LeitorRegistrosSped leitor(bytes, true);
    std::string_view registro;
    std::size_t inicio = 0;
    std::size_t n = 0;
    while (leitor.Proxima(registro, inicio)) {
        ++n;
    }
    return n;
}

std::string TextoTrailerSped(std::string_view trailer) {
    if (trailer.empty()) {
        return {};
    }
    // Any byte other than CR, LF, space, tab or 0x1A makes the trailer count as a signature.
    const bool assinatura = std::any_of(trailer.begin(), trailer.end(), [](char c) {
        return c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\x1A';
    });
    // For example, a size of 1 gives "1 byte" and 2048 gives "2.048 bytes".
    const std::string bytes =
        ComMilhares(trailer.size()) + (trailer.size() == 1 ? " byte" : " bytes");
    return assinatura ? "O arquivo traz assinatura digital após o registro 9999 (" + bytes + ")."
                      : "O arquivo traz " + bytes +
                            " após o registro 9999 (linhas em branco ou fim de arquivo).";
}

} // namespace tabulon

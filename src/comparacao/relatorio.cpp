// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparacao/relatorio.h"

#include "base/codificacao.h"
#include "base/texto.h"

#include <cstdio>
#include <ostream>

namespace tabulon {

namespace {

// Empty values are shown as "(vazio)" so that a changed field in the text report never reads as a
// bare " -> ".
std::string Vazio(const std::string& valor) {
    return valor.empty() ? "(vazio)" : valor;
}

// A JSON string, quotes included (the text is UTF-8).
std::string Json(std::string_view texto) {
    std::string saida = "\"";
    for (const char c : texto) {
        switch (c) {
        case '"':
            saida += "\\\"";
            break;
        case '\\':
            saida += "\\\\";
            break;
        case '\n':
            saida += "\\n";
            break;
        case '\r':
            saida += "\\r";
            break;
        case '\t':
            saida += "\\t";
            break;
        default:
            // The cast keeps bytes from 0x80 up out of this branch even where char is signed,
            // because they would be negative as char.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                saida += escape;
            } else {
                saida += c;
            }
        }
    }
    return saida + "\"";
}

// Line and field numbers use 0 for "none", so 0 is written as JSON null rather than as a number.
std::string JsonNumero(std::size_t n) {
    return n == 0 ? "null" : std::to_string(n);
}

// Only exactly 1 takes the singular: 1 gives "1 linha", while 0 and 2 give "0 linhas" and "2
// linhas".
std::string Plural(std::size_t n, const char* um, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? um : varios);
}

} // namespace

const std::vector<std::string>& ColunasRelatorio() {
    // The order must match the cells that CelulasRelatorio returns, since the CSV header and each
    // row are written by the same loop.
    static const std::vector<std::string> colunas = {"Diferença",    "Registro", "Linha antes",
                                                     "Linha depois", "Chave",    "Campo",
                                                     "Antes",        "Depois"};
    return colunas;
}

std::vector<std::string> CelulasRelatorio(const LinhaRelatorio& l) {
    // A line number of 0 means the file lacks the record, so the cell is left empty instead of
    // showing "0".
    const auto numero = [](std::size_t n) { return n == 0 ? std::string() : std::to_string(n); };
    return {l.tipo,  l.registro, numero(l.linhaAntes), numero(l.linhaDepois), l.chave, l.campo,
            l.antes, l.depois};
}

std::string DescreveCampo(const CampoComparado& campo) {
    // The number in ANTES wins; DEPOIS gives it only when ANTES has 0. For example, numeroAntes 0
    // and numeroDepois 13 give "[13]", plus " NAME" when the field has one.
    const int numero = campo.numeroAntes > 0 ? campo.numeroAntes : campo.numeroDepois;
    std::string texto = "[" + std::to_string(numero) + "]";
    if (!campo.nome.empty()) {
        texto += " " + campo.nome;
    }
    return texto;
}

std::string ValorParaExibicao(const ResultadoComparacao& resultado, bool depois,
                              std::uint32_t registro, std::string_view valor) {
    // The choice between UTF-8 and Windows-1252 is made on the whole line the value came from, not
    // on the value alone, so the field reads the same as its line does on screen.
    return ParaExibicao(valor, EhUtf8Valido(resultado.TextoLinha(depois, registro)));
}

void PercorreRelatorio(const ResultadoComparacao& resultado,
                       const std::function<bool(const LinhaRelatorio&)>& visita) {
    for (const Diferenca& d : resultado.Diferencas()) {
        // A fresh row is made for each difference, so campo, antes and depois stay empty for added
        // or removed records. Within one changed record the same row is overwritten field by
        // field.
        LinhaRelatorio linha;
        linha.diferenca = &d;
        linha.tipo = NomeDiferenca(d.tipo);
        linha.registro = resultado.Codigo(d);
        if (d.antes != kSemRegistro) {
            linha.linhaAntes = resultado.Linha(false, d.antes);
        }
        if (d.depois != kSemRegistro) {
            linha.linhaDepois = resultado.Linha(true, d.depois);
        }
        // The key comes from ANTES when that file has the record, otherwise from DEPOIS.
        linha.chave = d.antes != kSemRegistro ? resultado.Chave(false, d.antes)
                                              : resultado.Chave(true, d.depois);
        // Added and removed records give one row. A changed record gives one row per changed
        // field, so a changed record with no changed fields gives no row at all.
        if (d.tipo != TipoDiferenca::Alterado) {
            // A false return ends the whole walk, not only the current difference.
            if (!visita(linha)) {
                return;
            }
            continue;
        }
        for (const CampoComparado& c : resultado.CamposAlterados(d)) {
            linha.campo = DescreveCampo(c);
            linha.campoAntes = c.numeroAntes;
            linha.campoDepois = c.numeroDepois;
            linha.antes = ValorParaExibicao(resultado, false, d.antes, c.antes);
            linha.depois = ValorParaExibicao(resultado, true, d.depois, c.depois);
            if (!visita(linha)) {
                return;
            }
        }
    }
}

// A removed record is located in ANTES and an added one in DEPOIS. A changed field is located in
// ANTES, with its DEPOIS line in parentheses. The visitor always returns true, so every row is
// written.
void EscreveTexto(const ResultadoComparacao& resultado, std::ostream& saida) {
    const std::string& antes = resultado.Antes().nome;
    const std::string& depois = resultado.Depois().nome;
    PercorreRelatorio(resultado, [&](const LinhaRelatorio& l) {
        switch (l.diferenca->tipo) {
        case TipoDiferenca::Removido:
            saida << antes << ':' << l.linhaAntes << ": " << l.registro << " removido (" << l.chave
                  << ")\n";
            break;
        case TipoDiferenca::Incluido:
            saida << depois << ':' << l.linhaDepois << ": " << l.registro << " incluído ("
                  << l.chave << ")\n";
            break;
        case TipoDiferenca::Alterado:
            saida << antes << ':' << l.linhaAntes << ": " << l.registro << ' ' << l.campo << ": "
                  << Vazio(l.antes) << " -> " << Vazio(l.depois) << " (" << depois << ':'
                  << l.linhaDepois << ")\n";
            break;
        }
        return true;
    });
}

void EscreveCsv(const ResultadoComparacao& resultado, std::ostream& saida) {
    // Cells are joined by ";" with nothing after the last one, and each cell goes through
    // CelulaCsv for quoting.
    const auto escreve = [&saida](const std::vector<std::string>& celulas) {
        for (std::size_t i = 0; i < celulas.size(); ++i) {
            saida << (i == 0 ? "" : ";") << CelulaCsv(celulas[i]);
        }
        saida << '\n';
    };
    // The header is written first, so a comparison with no differences still gives one line.
    escreve(ColunasRelatorio());
    PercorreRelatorio(resultado, [&](const LinhaRelatorio& l) {
        escreve(CelulasRelatorio(l));
        return true;
    });
}

void EscreveJson(const ResultadoComparacao& resultado, std::ostream& saida) {
    const auto arquivo = [](const ArquivoComparado& a) {
        return "{\"arquivo\": " + Json(a.nome) + ", \"descricao\": " + Json(a.descricao) +
               ", \"linhas\": " + std::to_string(a.linhas) + "}";
    };
    // The JSON is built by hand. Each array element is preceded by a newline and indent, with a
    // comma from the second element on. The closing "\n  " is added only for a non-empty array, so
    // an empty array prints as "[]".
    saida << "{\n  \"antes\": " << arquivo(resultado.Antes())
          << ",\n  \"depois\": " << arquivo(resultado.Depois())
          << ",\n  \"iguais\": " << (resultado.Iguais() ? "true" : "false") << ",\n  \"avisos\": [";
    for (std::size_t i = 0; i < resultado.Avisos().size(); ++i) {
        saida << (i == 0 ? "\n    " : ",\n    ") << Json(resultado.Avisos()[i]);
    }
    saida << (resultado.Avisos().empty() ? "" : "\n  ") << "],\n  \"resumo\": [";
    for (std::size_t i = 0; i < resultado.Resumo().size(); ++i) {
        const ResumoRegistro& r = resultado.Resumo()[i];
        saida << (i == 0 ? "\n    " : ",\n    ") << "{\"registro\": " << Json(r.codigo)
              << ", \"incluidos\": " << r.incluidos << ", \"removidos\": " << r.removidos
              << ", \"alterados\": " << r.alterados << ", \"iguais\": " << r.iguais << "}";
    }
    saida << (resultado.Resumo().empty() ? "" : "\n  ") << "],\n  \"totais\": [";
    for (std::size_t i = 0; i < resultado.Totais().size(); ++i) {
        const TotalComparado& t = resultado.Totais()[i];
        saida << (i == 0 ? "\n    " : ",\n    ") << "{\"descricao\": " << Json(t.descricao)
              << ", \"antes\": " << Json(t.antes) << ", \"depois\": " << Json(t.depois)
              << ", \"diferenca\": " << Json(t.diferenca)
              << ", \"principal\": " << (t.principal ? "true" : "false") << "}";
    }
    saida << (resultado.Totais().empty() ? "" : "\n  ") << "],\n  \"diferencas\": [";
    bool primeira = true;
    for (const Diferenca& d : resultado.Diferencas()) {
        const bool temA = d.antes != kSemRegistro;
        const bool temD = d.depois != kSemRegistro;
        // Each difference becomes one JSON object, unlike the table's one row per field. A missing
        // side's line number becomes null through JsonNumero(0).
        saida << (primeira ? "\n    " : ",\n    ") << "{\"tipo\": " << Json(NomeDiferenca(d.tipo))
              << ", \"registro\": " << Json(resultado.Codigo(d))
              << ", \"linhaAntes\": " << JsonNumero(temA ? resultado.Linha(false, d.antes) : 0)
              << ", \"linhaDepois\": " << JsonNumero(temD ? resultado.Linha(true, d.depois) : 0)
              << ", \"chave\": "
              << Json(temA ? resultado.Chave(false, d.antes) : resultado.Chave(true, d.depois));
        primeira = false;
        // Only changed records carry a "campos" array, which holds their fields nested in the same
        // object.
        if (d.tipo == TipoDiferenca::Alterado) {
            saida << ", \"campos\": [";
            bool primeiro = true;
            for (const CampoComparado& c : resultado.CamposAlterados(d)) {
                saida << (primeiro ? "" : ", ") << "{\"nome\": " << Json(c.nome)
                      << ", \"numeroAntes\": "
                      << JsonNumero(static_cast<std::size_t>(c.numeroAntes))
                      << ", \"numeroDepois\": "
                      << JsonNumero(static_cast<std::size_t>(c.numeroDepois)) << ", \"antes\": "
                      << Json(ValorParaExibicao(resultado, false, d.antes, c.antes))
                      << ", \"depois\": "
                      << Json(ValorParaExibicao(resultado, true, d.depois, c.depois)) << "}";
                primeiro = false;
            }
            saida << "]";
        }
        saida << "}";
    }
    // If primeira is still true, no difference was written and the array closes on the same line
    // as "[]".
    saida << (primeira ? "" : "\n  ") << "]\n}\n";
}

// A sum that a file lacks is shown as "(ausente)", for example "ICMS a recolher (E110
// VL_ICMS_RECOLHER): (ausente) -> 36,00 (+36,00)".
std::string DescreveTotal(const TotalComparado& t) {
    return t.descricao + ": " + (t.antes.empty() ? "(ausente)" : t.antes) + " -> " +
           (t.depois.empty() ? "(ausente)" : t.depois) + " (" + t.diferenca + ")";
}

std::string DescreveResumo(const ResumoRegistro& r) {
    std::string texto;
    // Zero counts are left out and the rest are joined with ", ". Counts of 1, 0, 2 and 5 give "1
    // incluído, 2 alterados, 5 iguais"; all zeros give an empty string.
    const auto parte = [&texto](std::size_t n, const char* um, const char* varios) {
        if (n > 0) {
            texto += (texto.empty() ? "" : ", ") + Plural(n, um, varios);
        }
    };
    parte(r.incluidos, "incluído", "incluídos");
    parte(r.removidos, "removido", "removidos");
    parte(r.alterados, "alterado", "alterados");
    parte(r.iguais, "igual", "iguais");
    return texto;
}

void EscreveResumo(const ResultadoComparacao& resultado, std::ostream& saida) {
    for (const ArquivoComparado* a : {&resultado.Antes(), &resultado.Depois()}) {
        saida << a->nome << ": " << a->descricao << ", " << Plural(a->linhas, "linha", "linhas")
              << "\n";
    }
    for (const std::string& aviso : resultado.Avisos()) {
        saida << aviso << "\n";
    }
    // For an interrupted comparison, the per-code summary and the totals are skipped, but the
    // files, the notes and the result line are still written.
    if (!resultado.Interrompida()) {
        for (const ResumoRegistro& r : resultado.Resumo()) {
            // Codes whose records are all equal are not listed.
            if (r.incluidos + r.removidos + r.alterados > 0) {
                saida << r.codigo << ": " << DescreveResumo(r) << "\n";
            }
        }
        for (const TotalComparado& t : resultado.Totais()) {
            saida << DescreveTotal(t) << "\n";
        }
    }
    saida << "Resultado: " << ResumoComparacao(resultado) << "\n";
}

} // namespace tabulon

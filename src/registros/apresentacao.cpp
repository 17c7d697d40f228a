// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/apresentacao.h"

#include <cmath>
#include <cstdio>

namespace tabulon {

namespace {

// Compares characters 1 to 3, after the block letter: "C990" closes block C and "C001" opens it.
bool TerminaBloco(std::string_view codigo, std::string_view final) {
    return codigo.size() >= 4 && codigo.substr(1, 3) == final;
}

std::string Primeiro(std::string_view codigo) {
    return codigo.empty() ? std::string() : std::string(1, codigo[0]);
}

// Whole seconds of a duration, wrapped to a day.
long long SegundosDoDia(double segundos) {
    // Written as !(x > 0) so NaN also gives 0. Example: 90061.7 s floors to 90061 and wraps to
    // 3661, shown as 01:01:01.
    if (!(segundos > 0)) {
        return 0;
    }
    const auto inteiros = static_cast<long long>(std::floor(segundos));
    return inteiros % 86400;
}

} // namespace

bool EscreveCabecalho(StringGrid& grade, const TabelasLayout& tabelas, std::string_view codigo,
                      int r, bool comLayout) {
    // Returns true only here, when record r's layout titles the columns as "[c] name"; a column
    // with no field name gets an empty header.
    if (r > 0 && comLayout) {
        for (int c = 1; c <= MAX_CAMPOS && c < grade.ColCount(); ++c) {
            const std::string& nome = tabelas.SPED_CMP_C[r][c];
            grade.SetCells(c, 0,
                           nome.empty() ? std::string() : "[" + std::to_string(c) + "] " + nome);
        }
        return true;
    }
    // Block opening and closing records get two fixed titles: QTD_LIN_ plus the block letter for
    // X990, IND_MOV for X001. The rest of the row is blanked.
    const bool fecha = TerminaBloco(codigo, "990");
    if (fecha || TerminaBloco(codigo, "001")) {
        for (int c = 1; c <= MAX_CAMPOS && c < grade.ColCount(); ++c) {
            grade.SetCells(c, 0, "");
        }
        grade.SetCells(1, 0, "[1] REG");
        grade.SetCells(2, 0, fecha ? "[2] QTD_LIN_" + Primeiro(codigo) : "[2] IND_MOV");
        return false;
    }
    // Any other code gets plain numbers, with no '[', so DicaDaCelula gives no hint for those
    // columns.
    for (int c = 1; c < grade.ColCount(); ++c) {
        grade.SetCells(c, 0, std::to_string(c));
    }
    return false;
}

void EscreveCabecalhoSped(StringGrid& grade, const RegistroSped& registro) {
    const CamposSped campos = registro.Campos();
    for (int c = 1; c <= MAX_CAMPOS && c < grade.ColCount(); ++c) {
        // Column c shows field c - 1, since column 0 holds no field.
        const auto i = static_cast<std::size_t>(c - 1);
        grade.SetCells(c, 0,
                       i < campos.size()
                           ? "[" + std::to_string(c) + "] " + std::string(campos[i].nome)
                           : std::string());
    }
}

std::string CodigoDaLegenda(std::string_view legenda) {
    const auto p = legenda.find('[');
    // No '[' or one at the start gives an empty code. Otherwise the character just before '[' is
    // dropped too: "C100 [" with '[' at 5 gives "C100".
    if (p == std::string_view::npos || p == 0) {
        return {};
    }
    return std::string(legenda.substr(0, p - 1));
}

std::string ExibeHint(const TabelasLayout& tabelas, std::string_view legenda, int n) {
    const std::string codigo = CodigoDaLegenda(legenda);
    const std::string bloco = Primeiro(codigo);
    const int r = LocalizaRegistroSped(tabelas, codigo);
    const std::string linha1 = "Coluna: " + std::to_string(n);
    std::string linha2;
    std::string linha3;
    // A code not in the layout tables is treated as a block closing when it ends in 990, and as a
    // block opening otherwise.
    if (r > 0) {
        // A column outside 1..MAX_CAMPOS gets an empty field name and description.
        const bool dentro = n >= 1 && n <= MAX_CAMPOS;
        linha2 = "Registro: " + codigo + " - " + tabelas.SPED_REG_D[r];
        linha3 = "Campo: " + (dentro ? tabelas.SPED_CMP_C[r][n] : std::string()) + " - " +
                 (dentro ? tabelas.SPED_CMP_D[r][n] : std::string());
    } else if (TerminaBloco(codigo, "990")) {
        linha2 = "Registro: " + codigo + " - ENCERRAMENTO DO BLOCO " + bloco;
        linha3 = n == 1 ? "Campo: REG - Texto fixo contendo “" + bloco + "990”"
                        : "Campo: QTD_LIN_" + bloco + " - Quantidade total de linhas do Bloco " +
                              bloco + ".";
    } else {
        linha2 = "Registro: " + codigo + " - ABERTURA DO BLOCO  " + bloco;
        linha3 = n == 1 ? "Campo: REG - Texto fixo contendo “" + bloco + "001”"
                        : std::string("Campo: IND_MOV - Indicador de movimento.");
    }
    return linha1 + "\r\n" + linha2 + "\r\n" + linha3;
}

std::string ExibeHintSped(const RegistroSped& registro, std::string_view legenda, int n) {
    const CamposSped campos = registro.Campos();
    // Column n shows field n - 1; beyond the record's fields, name and description stay empty.
    const bool dentro = n >= 1 && static_cast<std::size_t>(n) <= campos.size();
    const CampoSped* campo = dentro ? &campos[static_cast<std::size_t>(n - 1)] : nullptr;
    return "Coluna: " + std::to_string(n) + "\r\nRegistro: " + CodigoDaLegenda(legenda) + " - " +
           std::string(registro.descricao) +
           "\r\nCampo: " + (campo ? std::string(campo->nome) : std::string()) + " - " +
           (campo ? std::string(campo->descricao) : std::string());
}

std::string DicaDaCelula(const StringGrid& grade, const TabelasLayout& tabelas,
                         std::string_view legenda, int coluna, const RegistroSped* registroSped) {
    if (coluna <= 0 || coluna >= grade.ColCount() || grade.RowCount() == 0) {
        return {};
    }
    const std::string cabecalho = grade.Cells(coluna, 0);
    // Only headers written from a layout carry '[', so numbered columns get no hint.
    if (cabecalho.find('[') == std::string::npos) {
        return {};
    }
    return registroSped ? ExibeHintSped(*registroSped, legenda, coluna)
                        : ExibeHint(tabelas, legenda, coluna);
}

std::string FormataDecorrido(double segundos) {
    const long long s = SegundosDoDia(segundos);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return texto;
}

std::string FormataEstimado(double segundos) {
    const long long s = SegundosDoDia(segundos);
    char texto[16];
    // Shows hours and minutes only: 3661 seconds gives "01:01".
    std::snprintf(texto, sizeof texto, "%02lld:%02lld", s / 3600, (s / 60) % 60);
    return texto;
}

std::string TextoProgresso(double decorrido, double estimado, std::size_t linha, std::size_t total,
                           std::string_view arquivo) {
    return "Estimado " + FormataEstimado(estimado) + ". Decorridos " + FormataDecorrido(decorrido) +
           ". Lendo linha " + std::to_string(linha) + "/" + std::to_string(total) +
           " do arquivo \"" + std::string(arquivo) + "\". Pressione \"ESC\" para interromper.";
}

std::string TextoInterrupcao(double decorrido, std::size_t lidas, std::size_t total,
                             std::string_view arquivo) {
    return " Decorridos " + FormataDecorrido(decorrido) + ". Lidas " + std::to_string(lidas) + "/" +
           std::to_string(total) + " linhas do arquivo \"" + std::string(arquivo) + "\".";
}

} // namespace tabulon

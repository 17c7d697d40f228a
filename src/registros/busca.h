// SPDX-License-Identifier: GPL-3.0-or-later
// Search in one column of a record grid: marks every matching row by enclosing its line number in
// "[" and "]" and steps from match to match.
#pragma once

#include "base/texto.h"
#include "registros/grade.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Items of "Busca em:" for a grid: "Selecione a coluna", then the header of each column from 1
// on, up to the first empty header.
ListaTextos ColunasDeBusca(const StringGrid& grade);

// The column number that stands for every data column of a row ("Todas as colunas").
inline constexpr int kTodasAsColunas = -1;

// The search text in the form that cells are compared with: lower case, accented letters
// included (UTF-8); with `semAcentos`, accented letters lose their accents ("Ç" -> "c").
std::string TextoDeBusca(std::string_view textoUtf8, bool semAcentos = false);

// True when `procurado` (from TextoDeBusca, not empty) occurs in the cell. The cell's bytes are
// read as UTF-8 when `utf8`, else as Windows-1252, the way the screen shows them. `semAcentos`
// must be what TextoDeBusca was given.
bool CelulaCorresponde(std::string_view celula, bool utf8, std::string_view procurado,
                       bool semAcentos = false);

// True when the cell of `row` in `coluna` (or any data cell, for kTodasAsColunas) matches.
bool LinhaCorresponde(const StringGrid& grade, int coluna, int row, std::string_view procurado,
                      bool semAcentos);

// Called now and then during a long search, so that the window can repaint.
using PulsoBusca = std::function<void()>;

// "Buscar": clears the marks of the grid (rows 1 to the last), marks the rows whose cell in
// `coluna` matches `textoUtf8` (trimmed), and returns the first of them, or -1.
int Busca(StringGrid& grade, int coluna, std::string_view textoUtf8, const PulsoBusca& pulso = {},
          bool semAcentos = false);

// "Próximo": the first matching row after `linhaAtual`, or -1 when there is none below it.
int ProximaOcorrencia(const StringGrid& grade, int coluna, std::string_view textoUtf8,
                      int linhaAtual, const PulsoBusca& pulso = {}, bool semAcentos = false);

// "Filtrar": the data rows (1 to the last) that match, in grid order; marks nothing.
std::vector<std::uint32_t> FiltraLinhas(const StringGrid& grade, int coluna,
                                        std::string_view textoUtf8, bool semAcentos,
                                        const PulsoBusca& pulso = {});

} // namespace tabulon

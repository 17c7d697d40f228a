// SPDX-License-Identifier: GPL-3.0-or-later
// The SPED Fiscal (EFD ICMS/IPI) layouts of every layout version (COD_VER of record 0000), built
// into the program: the records of each version in file order, the fields of a record in a
// version, and the record hierarchy (level, occurrence, parent).
//
// Everything is constant data: lookups hand out views into it and allocate nothing. A record
// is looked up once per file and record code, never per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// The COD_VERs that the table holds (002 to 019).
int PrimeiraVersaoSped();
int UltimaVersaoSped();

// One field of a record, as the guide documents it.
struct CampoSped {
    std::string_view nome;      // "REG", "COD_VER", ...
    std::string_view descricao; // first paragraph of the guide's description
    char tipo;                  // 'C' alphanumeric, 'N' numeric
    std::int16_t tamanho;       // 0 when the guide gives no size
    std::int8_t decimais;       // 0 when the guide gives none
    bool tamanhoExato;          // the size is exact ("003*"), not a maximum
    std::int8_t versaoInicial;  // COD_VERs in which this field row holds
    std::int8_t versaoFinal;
};

// The fields of one record in one version, field 1 (REG) first.
class CamposSped {
public:
    CamposSped() = default;
    CamposSped(const std::uint16_t* indices, std::size_t quantidade)
        : indices_(indices), quantidade_(quantidade) {}

    std::size_t size() const { return quantidade_; }
    bool empty() const { return quantidade_ == 0; }
    // Field i, counted from 0 (field number i + 1).
    const CampoSped& operator[](std::size_t i) const;

private:
    const std::uint16_t* indices_ = nullptr;
    std::size_t quantidade_ = 0;
};

// A record in a stretch of versions in which its title and fields stay the same.
struct RegistroSped {
    std::string_view codigo;
    std::string_view descricao;
    std::int8_t versaoInicial;
    std::int8_t versaoFinal;
    std::uint16_t inicioCampos; // where its fields start in the table (internal)
    std::uint16_t numCampos;

    CamposSped Campos() const;
};

// The record `codigo` (exact, upper case as in the files) as version `versao` has it; nullptr
// when that version has no such record.
const RegistroSped* RegistroSpedNaVersao(std::string_view codigo, int versao);
bool RegistroSpedExiste(std::string_view codigo, int versao);
// The fields of `codigo` in `versao`; empty when the version has no such record.
CamposSped CamposSpedNaVersao(std::string_view codigo, int versao);
// The record in the version nearest to `versao` that has it (the later one on a tie); nullptr
// when no version has it.
const RegistroSped* RegistroSpedMaisProximo(std::string_view codigo, int versao);

// The records of one version in file order.
class RegistrosDaVersao {
public:
    explicit RegistrosDaVersao(int versao); // empty outside the table
    std::size_t size() const { return quantidade_; }
    const RegistroSped& operator[](std::size_t i) const;

private:
    const std::uint16_t* indices_ = nullptr;
    std::size_t quantidade_ = 0;
};

// The block of a record: its first character ('0', 'C', ..., '9'); '\0' for an empty code.
char BlocoDoRegistro(std::string_view codigo);

// Where a record stands in the file's tree, as the guide gives it.
struct HierarquiaSped {
    std::string_view codigo;
    int nivel;                   // 0 for 0000 and 9999, 1 for the block records, ...
    std::string_view ocorrencia; // the guide's text ("1:N", "um por arquivo", ...)
    std::string_view pai;        // the parent record; empty for level 0
};

// nullptr for a code that no version has.
const HierarquiaSped* HierarquiaDoRegistro(std::string_view codigo);

// True for the key of the SPED Fiscal layout files, "sped_fiscal" (blanks around it and ASCII
// letter case ignored).
bool ChaveSpedFiscal(std::string_view chave);

// "017" for 17.
std::string NomeDaVersaoSped(int versao);

} // namespace tabulon

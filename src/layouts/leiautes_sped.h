// SPDX-License-Identifier: GPL-3.0-or-later
// The layouts of every layout version of the SPED files the program knows, built into it: EFD
// ICMS/IPI (COD_VER of record 0000, 002 to 019), EFD Contribuições (COD_VER 002 to 006) and ECD
// (leiaute 9, COD_VER_LC "9.00" of record I010). Per type: the records of each version in file
// order, the fields of a record in a version, the blocks in file order and the record hierarchy
// (level, occurrence, parent).
//
// Everything is constant data: lookups hand out views into it and allocate nothing. A record
// is looked up once per file and record code, never per line. The functions without a type are
// those of EFD ICMS/IPI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

enum class TipoSped {
    NaoSped,       // the first line is not a 0000 line
    Fiscal,        // EFD ICMS/IPI
    Contribuicoes, // EFD Contribuições
    Ecd,           // ECD (bookkeeping)
    Outro,         // another SPED file (ECF, ...): letters such as "LECF" in field 2
    Desconhecido,  // a 0000 line that tells none of these
};

// Whether the program carries the layouts of `tipo` (EFD ICMS/IPI, EFD Contribuições, ECD).
bool TemLeiautesSped(TipoSped tipo);

// The versions that the table of `tipo` holds (0 for a type without layouts). ECD versions are
// the leiaute numbers (9 for "9.00").
int PrimeiraVersaoSped(TipoSped tipo);
int UltimaVersaoSped(TipoSped tipo);
int PrimeiraVersaoSped(); // EFD ICMS/IPI: 002
int UltimaVersaoSped();   // EFD ICMS/IPI: 019

// When a field of a record is there.
enum class CondicaoCampo : std::uint8_t {
    Sempre,
    MoedaFuncional, // ECD: only when 0000 IDENT_MF is "S" (the additional fields declared in I020)
    Repetido,       // ECD I550/I555: the field stands for one field per I510 record
};

// One field of a record, as the guide documents it.
struct CampoSped {
    std::string_view nome;      // "REG", "COD_VER", ...
    std::string_view descricao; // first paragraph of the guide's description
    char tipo;                  // 'C' alphanumeric, 'N' numeric
    std::int32_t tamanho;       // 0 when the guide gives no size
    std::int8_t decimais;       // 0 when the guide gives none
    bool tamanhoExato;          // the size is exact ("003*"), not a maximum
    std::int8_t versaoInicial;  // versions in which this field row holds
    std::int8_t versaoFinal;
    CondicaoCampo condicao = CondicaoCampo::Sempre;
};

// The fields of one record in one version, field 1 (REG) first.
class CamposSped {
public:
    CamposSped() = default;
    CamposSped(const CampoSped* tabela, const std::uint16_t* indices, std::size_t quantidade)
        : tabela_(tabela), indices_(indices), quantidade_(quantidade) {}

    std::size_t size() const { return quantidade_; }
    bool empty() const { return quantidade_ == 0; }
    // Field i, counted from 0 (field number i + 1).
    const CampoSped& operator[](std::size_t i) const { return tabela_[indices_[i]]; }

private:
    const CampoSped* tabela_ = nullptr;
    const std::uint16_t* indices_ = nullptr;
    std::size_t quantidade_ = 0;
};

// A record in a stretch of versions in which its title and fields stay the same.
struct RegistroSped {
    std::string_view codigo;
    std::string_view descricao;
    std::int8_t versaoInicial;
    std::int8_t versaoFinal;
    std::uint16_t inicioCampos; // where its fields start in its type's table (internal)
    std::uint16_t numCampos;
    TipoSped tipo = TipoSped::Fiscal; // the file type whose layout this is

    CamposSped Campos() const;
};

// The record `codigo` (exact, upper case as in the files) as version `versao` of `tipo` has it;
// nullptr when that version has no such record.
const RegistroSped* RegistroSpedNaVersao(TipoSped tipo, std::string_view codigo, int versao);
const RegistroSped* RegistroSpedNaVersao(std::string_view codigo, int versao);
bool RegistroSpedExiste(TipoSped tipo, std::string_view codigo, int versao);
bool RegistroSpedExiste(std::string_view codigo, int versao);
// The fields of `codigo` in `versao`; empty when the version has no such record.
CamposSped CamposSpedNaVersao(TipoSped tipo, std::string_view codigo, int versao);
CamposSped CamposSpedNaVersao(std::string_view codigo, int versao);
// The record in the version nearest to `versao` that has it (the later one on a tie); nullptr
// when no version has it.
const RegistroSped* RegistroSpedMaisProximo(TipoSped tipo, std::string_view codigo, int versao);
const RegistroSped* RegistroSpedMaisProximo(std::string_view codigo, int versao);

// The records of one version in file order.
class RegistrosDaVersao {
public:
    RegistrosDaVersao(TipoSped tipo, int versao); // empty outside the table
    explicit RegistrosDaVersao(int versao);       // EFD ICMS/IPI
    std::size_t size() const { return quantidade_; }
    const RegistroSped& operator[](std::size_t i) const;

private:
    const RegistroSped* registros_ = nullptr;
    const std::uint16_t* indices_ = nullptr;
    std::size_t quantidade_ = 0;
};

// The block of a record: its first character ('0', 'C', ..., '9'); '\0' for an empty code.
char BlocoDoRegistro(std::string_view codigo);

// The blocks of `tipo` in file order, over all its versions: "0BCDEGHK19" (EFD ICMS/IPI),
// "0ACDFIMP19" (EFD Contribuições), "0CIJK9" (ECD); empty for a type without layouts.
std::string_view BlocosSped(TipoSped tipo);
// Where block `letra` stands among them; -1 for a letter that is no block of the type.
int OrdemDoBlocoSped(TipoSped tipo, char letra);

// Orders record codes as the guides of `tipo` list them: by block, then by code; codes of other
// blocks after those of the type's blocks, an empty code last.
bool AntesNoGuiaSped(TipoSped tipo, std::string_view a, std::string_view b);

// Whether a file of `tipo` and `versao` must have block `letra` when the version has it. Every
// block is, except those that programs of the time could leave out under the same version: EFD
// Contribuições 002 files made for the first validation program have no block P, and 003 files
// from before block I (August 2013) none.
bool BlocoObrigatorioSped(TipoSped tipo, int versao, char letra);

// Where a record stands in the file's tree, as the guide gives it.
struct HierarquiaSped {
    std::string_view codigo;
    int nivel; // 0 for 0000 (and 9999 where the guide says so), 1 for the block records, ...
    std::string_view ocorrencia; // the guide's text ("1:N", "um por arquivo", ...)
    std::string_view pai;        // the parent record; empty for level 0
};

// nullptr for a code that no version of the type has.
const HierarquiaSped* HierarquiaDoRegistro(TipoSped tipo, std::string_view codigo);
const HierarquiaSped* HierarquiaDoRegistro(std::string_view codigo);

// True for the key of the SPED Fiscal layout files, "sped_fiscal" (blanks around it and ASCII
// letter case ignored).
bool ChaveSpedFiscal(std::string_view chave);

// A version as the files write it: "017" for 17 (EFD ICMS/IPI, EFD Contribuições), "9.00" for 9
// (ECD).
std::string NomeDaVersaoSped(TipoSped tipo, int versao);
std::string NomeDaVersaoSped(int versao);
// The version a file writes, as a number: "006" -> 6, "9.00" -> 9 (ECD); 0 when the text is no
// version of that type's form.
int LeVersaoSped(TipoSped tipo, std::string_view texto);
// The version of the table nearest to `versao` (the first or the last one outside the table).
int VersaoSpedMaisProxima(TipoSped tipo, int versao);

} // namespace tabulon

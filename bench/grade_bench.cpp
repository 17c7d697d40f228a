// SPDX-License-Identifier: GPL-3.0-or-later
// What the record grid does on a loaded SPED file, each timed next to the core load of the same
// file: sorting the C170 tab by a numeric column, filtering it by a search over every column,
// and building the parent links of every line.
//
//   bench_grade ARQUIVO
#include "carga_sped.h"
#include "medicao.h"

#include "layouts/leiautes_sped.h"
#include "registros/busca.h"
#include "registros/ordem.h"
#include "registros/vinculos.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace tabulon;

namespace {

// Column of VL_ITEM in the C170 tab (column 1 holds the record code).
constexpr int kColunaValor = 7;
constexpr const char* kProcurado = "cafe"; // "CAFÉ TORRADO 500G", found without accents

ConsultaHierarquia ConsultaSped() {
    return [](std::string_view codigo, int& nivel, std::string_view& pai) {
        const HierarquiaSped* h = HierarquiaDoRegistro(codigo);
        if (h == nullptr) {
            return false;
        }
        nivel = h->nivel;
        pai = h->pai;
        return true;
    };
}

int AbaDoRegistro(const AbasRegistro& abas, const std::string& codigo) {
    for (std::size_t i = 0; i < abas.ListBox1.size(); ++i) {
        if (abas.ListBox1[i] == codigo) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Whether `ordem` holds every data row once with the values never decreasing.
bool EmOrdem(const StringGrid& grade, const std::vector<std::uint32_t>& ordem) {
    const std::size_t dados = static_cast<std::size_t>(grade.RowCount()) - 2;
    if (ordem.size() != dados) {
        return false;
    }
    std::vector<char> visto(dados + 1);
    double anterior = -1e300;
    for (const std::uint32_t row : ordem) {
        double valor = 0;
        if (row == 0 || row > dados || visto[row] ||
            !LeNumeroVirgula(grade.Cells(kColunaValor, static_cast<int>(row)), valor) ||
            valor < anterior) {
            return false;
        }
        visto[row] = 1;
        anterior = valor;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_grade ARQUIVO\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    bench::CargaSped nucleo;
    const double carga = bench::TempoFuncao([&] { nucleo.Executa(arquivo); });
    AbasRegistro& abas = nucleo.Abas();
    const int aba = AbaDoRegistro(abas, "C170");
    if (aba < 0) {
        std::fprintf(stderr, "o arquivo não tem linhas C170\n");
        return 1;
    }
    const StringGrid& grade = abas.Grade(aba);

    std::vector<std::uint32_t> ordem;
    TipoColuna tipo = TipoColuna::Texto;
    const double ordena = bench::TempoFuncao(
        [&] { ordem = OrdenaLinhas(grade, kColunaValor, false, false, {}, &tipo); });
    const bool ordenada = tipo == TipoColuna::Numero && EmOrdem(grade, ordem);

    std::vector<std::uint32_t> filtradas;
    const double filtra = bench::TempoFuncao(
        [&] { filtradas = FiltraLinhas(grade, kTodasAsColunas, kProcurado, true); });

    VinculosRegistro vinculos;
    const ConsultaHierarquia hierarquia = ConsultaSped();
    const double vincula = bench::TempoFuncao([&] {
        vinculos.Limpa();
        vinculos.Constroi(abas, hierarquia);
    });
    const LinhaAba pai = vinculos.Pai(abas, {aba, 1});
    const bool ligada = pai.Valida() && abas.ListBox1[static_cast<std::size_t>(pai.aba)] == "C100";

    const int linhas = grade.RowCount() - 2;
    std::printf("Grade: aba C170 (%d linhas) de %s (%s)\n", linhas, arquivo.c_str(),
                bench::Megabytes(bench::TamanhoArquivo(arquivo)).c_str());
    std::printf("  carga do núcleo ............ %s\n", bench::Segundos(carga).c_str());
    std::printf("  ordenar por VL_ITEM ........ %s  -> %.2f x a carga (números: %s)\n",
                bench::Segundos(ordena).c_str(), ordena / carga, ordenada ? "sim" : "NÃO");
    std::printf("  filtrar \"%s\" (todas) ...... %s  -> %.2f x a carga (%zu linhas)\n", kProcurado,
                bench::Segundos(filtra).c_str(), filtra / carga, filtradas.size());
    std::printf("  vínculos de todas as abas .. %s  -> %.2f x a carga (%s; C170 ligada à C100: "
                "%s)\n",
                bench::Segundos(vincula).c_str(), vincula / carga,
                bench::Megabytes(static_cast<long long>(vinculos.MemoriaUsada())).c_str(),
                ligada ? "sim" : "NÃO");
    return ordenada && !filtradas.empty() && ligada ? 0 : 1;
}

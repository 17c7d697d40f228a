// SPDX-License-Identifier: GPL-3.0-or-later
// What the export tests share: a folder of their own, record tabs as a SPED load leaves them, and
// a SPED Fiscal file loaded as the command line loads it (its version's fields, parent links).
#pragma once

#include "base/arquivos.h"
#include "export/colunas.h"
#include "export/exportador.h"
#include "layouts/cargadados.h"
#include "registros/abas.h"
#include "registros/carga.h"
#include "registros/vinculos.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace tabulon::teste {

// A SPED Fiscal file loaded with the SPED Fiscal layout, its parent links built.
struct SpedCarregado {
    std::unique_ptr<EstadoPrograma> estado = std::make_unique<EstadoPrograma>();
    std::unique_ptr<AbasRegistro> abas = std::make_unique<AbasRegistro>();
    VinculosRegistro vinculos;
    std::unique_ptr<ColunasSpedFiscal> colunas;
    std::string arquivo;

    explicit SpedCarregado(const std::string& caminho) : arquivo(caminho) {
        abas->PreparaGrades();
        CarregaLayout(estado->tabelas);
        ConfiguracaoCarga config;
        config.arquivo = caminho;
        config.delimitador = '|';
        config.colunaRegistros = 1;
        config.inicioCampos = 1;
        config.comLayout = true;
        config.leiauteSpedFiscal = true;
        ObservadorCarga observador;
        ReiniciaVisao(*abas, *estado);
        CarregaRegistros(*abas, *estado, config, observador);
        colunas = std::make_unique<ColunasSpedFiscal>(abas->versaoSped);
        vinculos.Constroi(*abas, HierarquiaSpedFiscal());
    }

    // The tabs of these codes (all visible ones when empty), in tab order.
    std::vector<AbaParaExportar> Abas(const std::vector<std::string>& codigos = {}) const {
        std::vector<AbaParaExportar> escolhidas;
        for (int i = 0; i < abas->Quantidade() && abas->Aba(i).visivel; ++i) {
            const std::string codigo = CodigoParaExportacao(abas->Aba(i).legenda);
            if (codigos.empty() ||
                std::find(codigos.begin(), codigos.end(), codigo) != codigos.end()) {
                escolhidas.push_back({&abas->Grade(i), abas->Aba(i).legenda, i});
            }
        }
        return escolhidas;
    }

    // Export options for this file in `formato`: its columns, its parent links.
    OpcoesExportacao Opcoes(FormatoExportacao formato) const {
        OpcoesExportacao opcoes;
        opcoes.formato = formato;
        opcoes.colunas = colunas.get();
        opcoes.parentesco.abas = abas.get();
        opcoes.parentesco.vinculos = &vinculos;
        opcoes.parentesco.hierarquia = HierarquiaSpedFiscal();
        opcoes.arquivoDados = arquivo;
        opcoes.quando.tm_year = 2024 - 1900;
        opcoes.quando.tm_mon = 2;
        opcoes.quando.tm_mday = 31;
        return opcoes;
    }
};

#ifndef _WIN32
// What a command prints on its standard output (its errors too), and its exit status.
inline std::string SaidaDoComando(const std::string& comando, int& status) {
    std::FILE* saida = ::popen((comando + " 2>&1").c_str(), "r");
    std::string texto;
    if (saida == nullptr) {
        status = -1;
        return texto;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, saida)) > 0) {
        texto.append(buffer, n);
    }
    status = ::pclose(saida);
    return texto;
}
#endif

// The lines of a SPED file with their numbers (from 1), each split at "|" without the empty
// first and last pieces: ground truth read from the file itself, not through the program.
struct LinhaSped {
    std::size_t numero;
    std::vector<std::string> campos; // campos[0] is the record code
};
inline std::vector<LinhaSped> LinhasSped(const std::string& caminho) {
    std::vector<LinhaSped> linhas;
    std::size_t numero = 0;
    for (std::string linha : DivideLinhas(LeArquivo(caminho))) {
        ++numero;
        if (linha.size() < 2 || linha.front() != '|') {
            continue;
        }
        linha = linha.substr(1, linha.back() == '|' ? linha.size() - 2 : std::string::npos);
        linhas.push_back({numero, Explode(linha, "|")});
    }
    return linhas;
}

class PastaDeExportacao : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        pasta = std::filesystem::temp_directory_path() /
                ("tabulon_export_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta);
        prefixo = pasta.string() + "/";
        quando.tm_year = 2024 - 1900;
        quando.tm_mon = 0;
        quando.tm_mday = 31;
        quando.tm_hour = 14;
        quando.tm_min = 5;
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }

    // Record tabs as a load of `conteudo` leaves them (SPED settings).
    std::unique_ptr<AbasRegistro> Carrega(const std::string& conteudo) {
        auto abas = std::make_unique<AbasRegistro>();
        abas->PreparaGrades();
        auto estado = std::make_unique<EstadoPrograma>();
        GravaArquivoAtomico(prefixo + "dados.txt", conteudo);
        ConfiguracaoCarga config;
        config.arquivo = prefixo + "dados.txt";
        config.delimitador = '|';
        config.colunaRegistros = 1;
        config.inicioCampos = 1;
        ObservadorCarga observador;
        ReiniciaVisao(*abas, *estado);
        CarregaRegistros(*abas, *estado, config, observador);
        std::filesystem::remove(prefixo + "dados.txt");
        return abas;
    }

    // The names in the folder, sorted (hidden temporary files included).
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& e : std::filesystem::directory_iterator(pasta)) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    std::filesystem::path pasta;
    std::string prefixo;
    std::tm quando{};
};

} // namespace tabulon::teste

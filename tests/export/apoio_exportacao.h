// SPDX-License-Identifier: GPL-3.0-or-later
// What the export tests share: a folder of their own, and record tabs as a SPED load leaves them.
#pragma once

#include "base/arquivos.h"
#include "registros/abas.h"
#include "registros/carga.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace tabulon::teste {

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

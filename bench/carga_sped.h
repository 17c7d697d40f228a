// SPDX-License-Identifier: GPL-3.0-or-later
// The core load that the main window runs for a SPED file ("|", "Ignora coluna 1",
// "Coluna 1"), on state built once, as the window keeps it between loads.
#pragma once

#include "layouts/cargadados.h"
#include "registros/abas.h"
#include "registros/carga.h"
#include "registros/estado.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

class CargaSped {
public:
    CargaSped()
        : estado_(std::make_unique<tabulon::EstadoPrograma>()),
          abas_(std::make_unique<tabulon::AbasRegistro>()) {
        tabulon::CarregaLayout(estado_->tabelas);
        abas_->PreparaGrades();
    }

    // `leiauteSped`: with the SPED Fiscal layout chosen, as "Sped Fiscal" in "Layout:" (the
    // tabs get the fields of the file's own layout version).
    void Executa(const std::string& arquivo, bool leiauteSped = false) {
        tabulon::ConfiguracaoCarga config;
        config.arquivo = arquivo;
        config.delimitador = '|';
        config.colunaRegistros = 1;
        config.inicioCampos = 1;
        config.comLayout = leiauteSped;
        config.leiauteSpedFiscal = leiauteSped;
        tabulon::ObservadorCarga observador;
        tabulon::ReiniciaVisao(*abas_, *estado_);
        const auto r = tabulon::CarregaRegistros(*abas_, *estado_, config, observador);
        if (r.fim != tabulon::FimCarga::Concluida) {
            std::fprintf(stderr, "a carga não terminou normalmente: %s\n", r.mensagem.c_str());
            std::exit(1);
        }
    }

    tabulon::AbasRegistro& Abas() { return *abas_; }
    tabulon::EstadoPrograma& Estado() { return *estado_; }

private:
    std::unique_ptr<tabulon::EstadoPrograma> estado_;
    std::unique_ptr<tabulon::AbasRegistro> abas_;
};

} // namespace bench

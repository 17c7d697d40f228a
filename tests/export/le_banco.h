// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an exported SQLite database back with the sqlite3 library, for the tests: a query's rows
// as texts (NULL as "<NULL>"), and a column's declared types.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::teste {

class BancoLido {
public:
    explicit BancoLido(const std::string& caminho) {
        if (sqlite3_open_v2(caminho.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            throw std::runtime_error("não abriu " + caminho);
        }
    }
    ~BancoLido() { sqlite3_close(db_); }
    BancoLido(const BancoLido&) = delete;
    BancoLido& operator=(const BancoLido&) = delete;

    std::vector<std::vector<std::string>> Consulta(const std::string& sql) const {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        }
        std::vector<std::vector<std::string>> linhas;
        int r = SQLITE_ROW;
        while ((r = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<std::string> linha;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* texto = sqlite3_column_text(stmt, c);
                linha.push_back(texto == nullptr ? std::string("<NULL>")
                                                 : std::string(reinterpret_cast<const char*>(texto),
                                                               static_cast<std::size_t>(
                                                                   sqlite3_column_bytes(stmt, c))));
            }
            linhas.push_back(std::move(linha));
        }
        sqlite3_finalize(stmt);
        if (r != SQLITE_DONE) {
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
        }
        return linhas;
    }

    // The first column of the first row ("" when there is none).
    std::string Um(const std::string& sql) const {
        const auto linhas = Consulta(sql);
        return linhas.empty() || linhas[0].empty() ? std::string() : linhas[0][0];
    }

    // "name TYPE" of each column of a table or view, in order.
    std::vector<std::string> Colunas(const std::string& tabela) const {
        std::vector<std::string> colunas;
        for (const auto& linha :
             Consulta("SELECT name, type FROM pragma_table_info('" + tabela + "')")) {
            colunas.push_back(linha[1].empty() ? linha[0] : linha[0] + " " + linha[1]);
        }
        return colunas;
    }

    // The value's storage class as SQLite keeps it ("integer", "real", "text", "null").
    std::string Tipo(const std::string& sql) const { return Um("SELECT typeof((" + sql + "))"); }

private:
    sqlite3* db_ = nullptr;
};

} // namespace tabulon::teste

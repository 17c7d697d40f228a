// SPDX-License-Identifier: GPL-3.0-or-later
// A real HTTP server on 127.0.0.1 for the tests: serves a folder laid out like the publisher's
// paths, and routes that a test adds.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace tabulon::teste {

class ServidorHttp {
public:
    // Serves `pasta` (when not empty) at "/".
    explicit ServidorHttp(const std::string& pasta = {}) {
        if (!pasta.empty()) {
            servidor_.set_mount_point("/", pasta);
        }
    }
    ~ServidorHttp() { Para(); }
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    httplib::Server& Rotas() { return servidor_; }

    // Starts listening on a free port; returns "http://127.0.0.1:PORT".
    std::string Inicia() {
        porta_ = servidor_.bind_to_any_port("127.0.0.1");
        linha_ = std::thread([this] { servidor_.listen_after_bind(); });
        for (int i = 0; i < 200 && !servidor_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Endereco();
    }
    std::string Endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }

    void Para() {
        if (linha_.joinable()) {
            servidor_.stop();
            linha_.join();
        }
    }

private:
    httplib::Server servidor_;
    std::thread linha_;
    int porta_ = 0;
};

} // namespace tabulon::teste

// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/conteudo_paralelo.h"

#include "base/arquivo_dados.h"
#include "verificacao/contagem.h"

#include <atomic>
#include <vector>

namespace tabulon {

// The problems between the two threads.
class ConteudoEmParalelo::Fila : public DestinoProblemas {
public:
    // Problems waiting at most: the rules' thread waits beyond it.
    static constexpr std::size_t kMaximo = 4096;

    // Returns true only after Para, so once stopped the rules no longer hand over problems that
    // the queue would drop anyway.
    bool SoConta(Gravidade gravidade) override {
        (void)gravidade; // the caller's thread decides what it keeps
        return parar_.load(std::memory_order_relaxed);
    }
    void Relata(Problema problema) override {
        std::unique_lock trava(mutex_);
        // Having parar_ in the predicate matters: Para wakes this wait through cheia_, and without
        // it a full queue would leave the rules' thread blocked and Para's join would never
        // return.
        cheia_.wait(trava, [&] { return problemas_.size() < kMaximo || parar_; });
        // After Para a problem is simply discarded.
        if (!parar_) {
            problemas_.push_back(std::move(problema));
            pronta_.notify_one();
        }
    }
    void Fim() {
        const std::lock_guard trava(mutex_);
        fim_ = true;
        pronta_.notify_one();
    }
    void Para() {
        const std::lock_guard trava(mutex_);
        // notify_all wakes a rules' thread blocked in Relata on a full queue.
        parar_ = true;
        cheia_.notify_all();
    }
    bool Parado() const { return parar_.load(std::memory_order_relaxed); }

    // Takes what is waiting; with `ateOFim`, waits and takes until the rules' thread ends.
    void Entrega(DestinoProblemas& destino, bool ateOFim) {
        std::vector<Problema> lote;
        while (true) {
            {
                std::unique_lock trava(mutex_);
                if (ateOFim) {
                    // Only Termina waits here, for either new problems or fim_; Entrega takes just
                    // what is already queued, possibly nothing.
                    pronta_.wait(trava, [&] { return !problemas_.empty() || fim_; });
                }
                lote.assign(std::make_move_iterator(problemas_.begin()),
                            std::make_move_iterator(problemas_.end()));
                problemas_.clear();
                // Space was freed, so a Relata blocked at kMaximo can go on.
                cheia_.notify_all();
                // With ateOFim and fim_ already set, a non-empty batch is delivered first and the
                // loop comes back once more, so nothing queued before Fim is lost.
                if (lote.empty() && (!ateOFim || fim_)) {
                    return;
                }
            }
            // The destination runs outside the lock, on the caller's thread, so the rules can keep
            // queuing while observers work.
            for (Problema& p : lote) {
                if (!destino.SoConta(p.gravidade)) {
                    destino.Relata(std::move(p));
                }
            }
            lote.clear();
            if (!ateOFim) {
                return;
            }
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable pronta_, cheia_;
    std::deque<Problema> problemas_;
    bool fim_ = false;
    // Atomic because SoConta and Parado read it without the mutex.
    std::atomic<bool> parar_{false};
};

ConteudoEmParalelo::ConteudoEmParalelo(std::string_view dados, int versao, ResumoApuracao* resumo)
    : fila_(std::make_unique<Fila>()) {
    linha_ = std::thread([this, dados, versao, resumo] { Trabalha(dados, versao, resumo); });
}

ConteudoEmParalelo::~ConteudoEmParalelo() {
    // Not joinable once Termina or Para has joined.
    if (linha_.joinable()) {
        Para();
    }
}

void ConteudoEmParalelo::Trabalha(std::string_view dados, int versao, ResumoApuracao* resumo) {
    try {
        VerificadorConteudo conteudo(versao, *fila_, resumo);
        LeitorLinhas leitor(dados);
        std::string_view linha;
        std::size_t inicio = 0;
        std::size_t numero = 0;
        while (leitor.Proxima(linha, inicio)) {
            ++numero;
            conteudo.Linha(linha, CodigoSped(linha), numero);
            // The stop flag is read only every 4096 lines (4096, 8192, ...); Fim wakes a waiting
            // Termina, and conteudo.Fim is skipped.
            if ((numero & 4095) == 0 && fila_->Parado()) {
                fila_->Fim();
                return;
            }
        }
        conteudo.Fim(numero);
    } catch (...) {
        // Kept for Termina to rethrow on the caller's thread; fim_ is still set below, so
        // Termina's wait ends.
        erro_ = std::current_exception();
    }
    fila_->Fim();
}

void ConteudoEmParalelo::Entrega(DestinoProblemas& destino) {
    fila_->Entrega(destino, false);
}

void ConteudoEmParalelo::Termina(DestinoProblemas& destino) {
    // The queue is drained before the join: joining first could wait forever on a rules' thread
    // blocked on a full queue.
    fila_->Entrega(destino, true);
    linha_.join();
    // erro_ is only read after join, which orders it after the thread's write.
    if (erro_) {
        std::rethrow_exception(erro_);
    }
}

void ConteudoEmParalelo::Para() {
    fila_->Para();
    linha_.join();
}

} // namespace tabulon

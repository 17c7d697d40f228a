/*
 * Maps system error codes (errno values) to short Portuguese phrases for the messages shown to the
 * user; a code with no phrase of its own falls back to the C library's strerror text.
 */
#include "base/erros.h"

#include <cerrno>
#include <cstring>

namespace tabulon {

std::string DescreveErroSistema(int codigo) {
    switch (codigo) {
    case ENOENT:
        return "arquivo ou pasta não encontrado";
    // EACCES and EPERM read the same to the user.
    case EACCES:
    case EPERM:
        return "permissão negada";
    case EISDIR:
        return "é uma pasta, não um arquivo";
    case ENOSPC:
        return "não há espaço livre no disco";
    case EROFS:
        return "o disco está protegido contra gravação";
    case ENOTDIR:
        return "parte do caminho não é uma pasta";
    case ENAMETOOLONG:
        return "nome de arquivo longo demais";
    case ENOMEM:
        return "memória insuficiente";
    case EIO:
        return "erro de leitura ou gravação no disco";
    case EEXIST:
        return "o arquivo já existe";
    case EMFILE:
    case ENFILE:
        return "arquivos abertos demais";
    default:
        return std::strerror(codigo);
    }
}

} // namespace tabulon

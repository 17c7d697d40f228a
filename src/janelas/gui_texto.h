// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the core's UTF-8 strings and Qt's strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tabulon {

inline QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string U(const QString& s) {
    return s.toStdString();
}

} // namespace tabulon

/*
 * Overloads GoogleTest finds by argument-dependent lookup, so they sit in Qt's own global
 * namespace; byte arrays show at most 80 bytes.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

// Readable Qt values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << "QByteArray(" << bytes.size() << " bytes: \"" << bytes.left(80).toStdString()
        << (bytes.size() > 80 ? "...\")" : "\")");
}

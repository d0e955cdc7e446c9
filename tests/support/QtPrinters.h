/*
 * These overloads are in the global namespace, as Qt's types are by default, so argument-dependent
 * lookup finds them from inside GoogleTest.
 */
#pragma once

// Lets GoogleTest print Qt values in its failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list)
        *out << " \"" << text.toStdString() << '"';
    *out << " }";
}

// Prints hex, so the bytes F0 7F show as [f0 7f].
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '[' << bytes.toHex(' ').toStdString() << ']';
}

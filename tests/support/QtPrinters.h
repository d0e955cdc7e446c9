#pragma once

// Lets GoogleTest print Qt values in its failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out) {
    *Out << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QStringList& List, std::ostream* Out) {
    *Out << '{';
    for (const QString& Text : List)
        *Out << " \"" << Text.toStdString() << '"';
    *Out << " }";
}

inline void PrintTo(const QByteArray& Bytes, std::ostream* Out) {
    *Out << '[' << Bytes.toHex(' ').toStdString() << ']';
}

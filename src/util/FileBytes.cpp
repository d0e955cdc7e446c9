/*
 * Reads and replaces whole files through Qt and turns each failure it detects into an exception
 * built by RaiseFileError.
 */
#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

void RaiseFileError(const char* action, const QString& path, const QString& reason) {
    // All three texts go into one arg call, so a "%1" or "%3" inside a path is not taken for a
    // placeholder.
    throw std::runtime_error(
        QStringLiteral("Cannot %1 file \"%2\". %3")
            .arg(QString::fromLatin1(action), QDir::toNativeSeparators(path), reason)
            .toStdString());
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError("open", path, file.errorString());
    QByteArray content = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a broken
    // read from a short file.
    if (file.error() != QFileDevice::NoError)
        RaiseFileError("read", path, file.errorString());
    return content;
}

void WriteFileBytes(const QString& path, const QByteArray& content) {
    // Unbuffered, because a buffered QSaveFile commits a short write (a full disk) as success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseFileError("create", path, file.errorString());
    qsizetype written = 0;
    // One write may take only part of the bytes. Empty content skips the loop, and commit still
    // produces an empty file.
    while (written < content.size()) {
        const qint64 step = file.write(content.constData() + written, content.size() - written);
        if (step <= 0)
            RaiseFileError("write", path, file.errorString());
        written += step;
    }
    if (!file.commit())
        RaiseFileError("write", path, file.errorString());
}

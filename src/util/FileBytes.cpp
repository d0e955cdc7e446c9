#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

void RaiseFileError(const char* Action, const QString& Path, const QString& Reason) {
    throw std::runtime_error(
        QStringLiteral("Cannot %1 file \"%2\". %3")
            .arg(QString::fromLatin1(Action), QDir::toNativeSeparators(Path), Reason)
            .toStdString());
}

QByteArray ReadFileBytes(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("open", Path, File.errorString());
    QByteArray Content = File.readAll();
    if (File.error() != QFileDevice::NoError)
        RaiseFileError("read", Path, File.errorString());
    return Content;
}

void WriteFileBytes(const QString& Path, const QByteArray& Content) {
    // Unbuffered, because a buffered QSaveFile commits a short write (a full disk) as success.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseFileError("create", Path, File.errorString());
    qsizetype Written = 0;
    while (Written < Content.size()) {
        const qint64 Step = File.write(Content.constData() + Written, Content.size() - Written);
        if (Step <= 0)
            RaiseFileError("write", Path, File.errorString());
        Written += Step;
    }
    if (!File.commit())
        RaiseFileError("write", Path, File.errorString());
}

#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrorText(int code) {
    return QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char('.');
}

// What a file of this mode is, for a refusal; empty for a regular file.
QString KindText(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("It is a folder.");
    if (S_ISFIFO(mode))
        return QStringLiteral("It is a FIFO (named pipe), not a regular file.");
    if (S_ISCHR(mode))
        return QStringLiteral("It is a character device, not a regular file.");
    if (S_ISBLK(mode))
        return QStringLiteral("It is a block device, not a regular file.");
    if (S_ISSOCK(mode))
        return QStringLiteral("It is a socket, not a regular file.");
    return QStringLiteral("It is not a regular file.");
}

QString LimitText(qint64 limit) {
    const qint64 mebibyte = 1024 * 1024;
    const QString size = limit % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(limit / mebibyte)
                                               : QStringLiteral("%1 bytes").arg(limit);
    return QStringLiteral("It holds more than %1, the most this program reads from a file.")
        .arg(size);
}

void RefuseKind(const char* action, const QString& path, mode_t mode) {
    const QString kind = KindText(mode);
    if (!kind.isEmpty())
        RaiseFileError(action, path, kind);
}

// Closes the descriptor on every way out.
class XDescriptor {
public:
    explicit XDescriptor(int descriptor) : Descriptor(descriptor) {}
    ~XDescriptor() {
        if (Descriptor >= 0)
            close(Descriptor);
    }
    XDescriptor(const XDescriptor&) = delete;
    XDescriptor& operator=(const XDescriptor&) = delete;

    const int Descriptor;
};

} // namespace

void RaiseFileError(const char* action, const QString& path, const QString& reason) {
    // All three texts go into one arg call, so a "%1" or "%3" inside a path is not taken for a
    // placeholder.
    throw std::runtime_error(
        QStringLiteral("Cannot %1 file \"%2\". %3")
            .arg(QString::fromLatin1(action), QDir::toNativeSeparators(path), reason)
            .toStdString());
}

void CheckRegularFile(const char* action, const QString& path) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) == 0)
        RefuseKind(action, path, status.st_mode);
}

// The kind is looked at before the open, because opening a device may itself act (a tape
// rewinds), and again on the open file, which may have been swapped in between. The open does
// not wait for a FIFO's writer.
QByteArray ReadFileBytes(const QString& path, qint64 limit) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (stat(name.constData(), &status) != 0)
        RaiseFileError("open", path, ErrorText(errno));
    RefuseKind("open", path, status.st_mode);
    const XDescriptor file(open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Descriptor < 0)
        RaiseFileError("open", path, ErrorText(errno));
    if (fstat(file.Descriptor, &status) != 0)
        RaiseFileError("read", path, ErrorText(errno));
    RefuseKind("open", path, status.st_mode);
    if (status.st_size > limit)
        RaiseFileError("read", path, LimitText(limit));
    // Read to the end, not to the size: a file may grow while it is read, and some (in /proc)
    // tell no size at all.
    QByteArray content;
    content.resize(static_cast<qsizetype>(std::min<qint64>(status.st_size, limit) + 1));
    qsizetype filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (filled > limit)
                RaiseFileError("read", path, LimitText(limit));
            content.resize(static_cast<qsizetype>(std::min<qint64>(filled * 2, limit + 1)));
        }
        const ssize_t step = read(file.Descriptor, content.data() + filled,
                                  static_cast<std::size_t>(content.size() - filled));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            RaiseFileError("read", path, ErrorText(errno));
        if (step == 0)
            break;
        filled += step;
    }
    if (filled > limit)
        RaiseFileError("read", path, LimitText(limit));
    content.truncate(filled);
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

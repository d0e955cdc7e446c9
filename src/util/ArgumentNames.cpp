/*
 * Carries command-line file names through QString even when their bytes are not UTF-8, and gives
 * Qt code a path that it can open for such names. DecodeArgument makes the string that the other
 * functions take, and ArgumentBytes goes back to bytes for the system calls. When QtCanSpell
 * accepts a name, the callback gets it unchanged. Otherwise UseForReading and UseForWriting place
 * a symbolic link in a temporary folder, run the callback on a path through it, and put the
 * argument's shown name into the errors it raises.
 */
#include "util/ArgumentNames.h"

#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Added to a raw byte to carry it: 0xE9 becomes U+DCE9. Bytes below 0x80 are valid UTF-8 by
// themselves, so carried values start at U+DC80.
constexpr char16_t CarriedBase = 0xDC00;

bool IsCarried(QChar character) {
    return character.unicode() >= CarriedBase + 0x80 && character.unicode() <= CarriedBase + 0xFF;
}

// The length of the well-formed UTF-8 sequence at Text, or 0 when there is none.
int SequenceLength(const unsigned char* text, qsizetype left) {
    const unsigned char lead = text[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    // Bounds for the second byte only; some lead bytes narrow them below. The third and fourth
    // bytes are checked against the full range 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms of one-byte characters, so they fall through
    // to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would spell a code point under U+0800, which has a
        // shorter form.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // 0xF0 needs at least 0x90 to reach U+10000, and 0xF4 at most 0x8F to stay within
        // U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the name is refused before
    // its missing bytes are read.
    if (left < length || text[1] < low || text[1] > high)
        return 0;
    for (int next = 2; next < length; ++next) {
        if (text[next] < 0x80 || text[next] > 0xBF)
            return 0;
    }
    return length;
}

// A relative link target is resolved from the folder holding the link, not from the current
// folder, so link targets must be absolute. This works on bytes because the name may have no
// QString that Qt can encode back.
QByteArray AbsoluteBytes(const QByteArray& bytes) {
    if (bytes.startsWith('/'))
        return bytes;
    char folder[4096];
    if (getcwd(folder, sizeof folder) == nullptr)
        throw std::runtime_error(std::string("Cannot find the current folder. ") +
                                 std::strerror(errno));
    return QByteArray(folder) + '/' + bytes;
}

// Raises Error again with every mention of Path replaced by the argument's name for messages.
[[noreturn]] void RaiseNaming(const std::exception& error, const QString& path,
                              const QString& argument) {
    // RaiseFileError writes its text as UTF-8 with native separators, so the path is searched for
    // in that same form. Whatever exception type came in, a std::runtime_error goes out.
    QString text = QString::fromUtf8(error.what());
    text.replace(QDir::toNativeSeparators(path), ShownName(argument));
    throw std::runtime_error(text.toStdString());
}

// A private folder for the links, removed with everything in it when it goes.
QTemporaryDir LinkFolder(const QString& argument) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/corvanel-names-XXXXXX"));
    if (!folder.isValid())
        RaiseFileError("open", ShownName(argument), folder.errorString());
    return folder;
}

// Gives the substitute name the argument's extension, for callbacks that look at it. It is taken
// from the shown name, so a carried byte in it turns into plain text. "a.tar.gz" gives ".gz";
// ".profile" gives nothing, because its only dot comes first.
QString Suffix(const QString& argument) {
    const QString name = ShownName(argument).section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

} // namespace

QString DecodeArgument(const QByteArray& bytes) {
    const QString decoded = QFile::decodeName(bytes);
    // Qt's decoding is kept only if it encodes back to the same bytes; otherwise the name is
    // decoded again piece by piece.
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    QString carried;
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype position = 0; position < bytes.size();) {
        const int length = SequenceLength(text + position, bytes.size() - position);
        // In "caf\xe9.cvb" the byte 0xE9 announces three bytes, but "." cannot follow it, so 0xE9
        // alone is carried as U+DCE9 and decoding resumes at the dot.
        if (length == 0) {
            carried += QChar(char16_t(CarriedBase + text[position]));
            ++position;
            continue;
        }
        carried += QString::fromUtf8(bytes.constData() + position, length);
        position += length;
    }
    return carried;
}

QByteArray ArgumentBytes(const QString& argument) {
    QByteArray bytes;
    qsizetype runStart = 0;
    // Runs one position past the end, so that the text after the last carried byte is encoded as
    // well.
    for (qsizetype position = 0; position <= argument.size(); ++position) {
        if (position < argument.size() && !IsCarried(argument[position]))
            continue;
        bytes += QFile::encodeName(argument.mid(runStart, position - runStart));
        if (position < argument.size())
            bytes += char(argument[position].unicode() - CarriedBase);
        runStart = position + 1;
    }
    return bytes;
}

bool QtCanSpell(const QString& argument) {
    return std::none_of(argument.begin(), argument.end(), IsCarried);
}

QString ShownName(const QString& argument) {
    QString shown;
    for (QChar character : argument) {
        // Carried bytes are 0x80 or more, so the number has two hexadecimal digits without
        // padding.
        if (IsCarried(character))
            shown += QStringLiteral("\\x") +
                     QString::number(character.unicode() - CarriedBase, 16).toUpper();
        else
            shown += character;
    }
    return shown;
}

void UseForReading(const QString& argument, const std::function<void(const QString&)>& use) {
    if (QtCanSpell(argument)) {
        use(argument);
        return;
    }
    const QTemporaryDir folder = LinkFolder(argument);
    const QString link = folder.filePath(QStringLiteral("file") + Suffix(argument));
    // symlink does not check that its target exists, so a missing file shows up as an error from
    // the callback.
    if (symlink(AbsoluteBytes(ArgumentBytes(argument)).constData(),
                QFile::encodeName(link).constData()) != 0)
        RaiseFileError("open", ShownName(argument), QString::fromLocal8Bit(std::strerror(errno)));
    // The error would name the temporary link, which means nothing to the user. The folder and its
    // link stay until this function is left.
    try {
        use(link);
    } catch (const std::exception& error) {
        RaiseNaming(error, link, argument);
    }
}

void UseForWriting(const QString& argument, const std::function<void(const QString&)>& write) {
    if (QtCanSpell(argument)) {
        write(argument);
        return;
    }
    // The folder is linked rather than the file, so the callback creates its file right beside the
    // target and the closing rename stays within one folder.
    const QByteArray target = AbsoluteBytes(ArgumentBytes(argument));
    // The target is absolute, so a slash is found, and it is kept: "/a/b" gives "/a/".
    const QByteArray targetFolder = target.left(target.lastIndexOf('/') + 1);
    const QTemporaryDir folder = LinkFolder(argument);
    const QString link = folder.filePath(QStringLiteral("folder"));
    if (symlink(targetFolder.constData(), QFile::encodeName(link).constData()) != 0)
        RaiseFileError("create", ShownName(argument), QString::fromLocal8Bit(std::strerror(errno)));
    // Written beside the target under a name Qt can spell, then renamed in one step.
    const QString partName = QStringLiteral(".corvanel-") +
                             QUuid::createUuid().toString(QUuid::Id128) + Suffix(argument);
    const QString part = link + QLatin1Char('/') + partName;
    try {
        write(part);
    } catch (const std::exception& error) {
        RaiseNaming(error, part, argument);
    }
    // The same file as the callback wrote, now reached through the real folder instead of the
    // link.
    const QByteArray partBytes = targetFolder + QFile::encodeName(partName);
    struct stat existing {};
    // Renaming would otherwise replace the old file's permission bits with those of the new one.
    // With no old file, stat fails and the new file keeps its own.
    if (stat(target.constData(), &existing) == 0)
        chmod(partBytes.constData(), existing.st_mode & 07777);
    if (rename(partBytes.constData(), target.constData()) != 0) {
        // Saved first, because unlink may change errno.
        const int cause = errno;
        unlink(partBytes.constData());
        RaiseFileError("write", ShownName(argument), QString::fromLocal8Bit(std::strerror(cause)));
    }
}

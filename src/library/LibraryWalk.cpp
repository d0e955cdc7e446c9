/*
 * Searches folders recursively for bank files using POSIX calls and returns one sorted list that
 * holds both the usable files and the reasons why others cannot be read. Folder passes each
 * directory entry to Entry, which goes back to Folder for a subfolder or on to File for a bank
 * name. The stop token is checked before each entry, and a stopped walk still returns what it has
 * collected.
 */
#include "library/LibraryWalk.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Compares the last four bytes, so it works on names that are not valid UTF-8 as well.
bool IsBankName(const QByteArray& name) {
    const QByteArray lower = name.right(4).toLower();
    return lower == ".cvb" || lower == ".syx";
}

// A name as the user can read it: the text itself when it is UTF-8, otherwise its ASCII with
// every other byte as \xHH, so that two such names never look the same.
QString Shown(const QByteArray& name, bool& valid) {
    // Stateless makes the decoder treat the name as complete, so a character cut off at its end
    // counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(name);
    valid = !decoder.hasError();
    if (valid)
        return text;
    // The bytes 61 E9 are shown as a\xE9. Escaped bytes are 80 or above, so they always take two
    // digits.
    QString shown;
    for (const char byte : name) {
        if (static_cast<unsigned char>(byte) < 0x80)
            shown += QLatin1Char(byte);
        else
            shown += QStringLiteral("\\x") +
                     QString::number(static_cast<unsigned char>(byte), 16).toUpper();
    }
    return shown;
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KindName(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("an unknown kind of file");
}

// Carries each path in two forms: the raw bytes, which the system calls need to reach the file,
// and the readable text, which goes into Found.
class XWalk {
public:
    explicit XWalk(std::stop_token token) : Stop(std::move(token)) {}

    void Folder(const QByteArray& folder, const QString& shown) {
        DIR* directory = ::opendir(folder.constData());
        if (!directory) {
            Fail(shown, QStringLiteral("The folder cannot be read (%1).").arg(SystemError(errno)));
            return;
        }
        while (const dirent* entry = ::readdir(directory)) {
            if (Stop.stop_requested())
                break;
            const QByteArray name(entry->d_name);
            // Following these two would send the walk round in circles.
            if (name == "." || name == "..")
                continue;
            Entry(folder + '/' + name, shown, name);
        }
        ::closedir(directory);
    }

    std::vector<XLibraryEntry> Found;

private:
    void Fail(const QString& path, const QString& error) { Found.push_back({path, 0, 0, error}); }

    void Entry(const QByteArray& path, const QString& folderShown, const QByteArray& name) {
        bool valid = true;
        const QString shown = folderShown + QLatin1Char('/') + Shown(name, valid);
        struct stat link {};
        // lstat looks at a link itself, so a link to a folder is not entered and cannot cause a
        // loop. An entry that cannot be examined, such as one deleted meanwhile, is left out
        // without an error.
        if (::lstat(path.constData(), &link) != 0)
            return;
        if (S_ISDIR(link.st_mode)) {
            // The shown form of an invalid name does not lead back to the folder on disk, so
            // nothing below it could be opened by its listed path.
            if (valid)
                Folder(path, shown);
            else
                Fail(shown, QStringLiteral("Not read: the folder's name is not UTF-8; rename it to "
                                           "read its files."));
            return;
        }
        if (!IsBankName(name))
            return;
        if (!valid) {
            Fail(shown,
                 QStringLiteral("Not read: the name is not UTF-8; rename the file to read it."));
            return;
        }
        File(path, shown);
    }

    void File(const QByteArray& path, const QString& shown) {
        struct stat status {};
        // Unlike lstat, stat follows a link, so size and time are those of the target, and a link
        // without a target is reported as unreadable.
        if (::stat(path.constData(), &status) != 0) {
            Fail(shown, QStringLiteral("Cannot be read (%1).").arg(SystemError(errno)));
            return;
        }
        // Reached by a link with a bank name that leads to a folder, and skipped silently.
        if (S_ISDIR(status.st_mode))
            return;
        if (!S_ISREG(status.st_mode)) {
            Fail(shown, QStringLiteral("Not read: it is %1, not a regular file.")
                            .arg(KindName(status.st_mode)));
            return;
        }
        // Tests the permission without opening the file.
        if (::access(path.constData(), R_OK) != 0) {
            Fail(shown, QStringLiteral("Cannot be read (%1).").arg(SystemError(errno)));
            return;
        }
        // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
        const qint64 modified =
            qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1000000;
        Found.push_back({shown, qint64(status.st_size), modified, {}});
    }

    std::stop_token Stop;
};

} // namespace

std::vector<XLibraryEntry> WalkLibraryFolders(const QStringList& folders, std::stop_token stop) {
    XWalk walk(stop);
    for (const QString& folder : folders) {
        QString clean = folder;
        // Trailing slashes go so that "music/" and "music" produce equal paths, which the removal
        // of repeats below relies on. The root "/" is kept.
        while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
            clean.chop(1);
        walk.Folder(QFile::encodeName(clean), clean);
    }
    std::vector<XLibraryEntry>& found = walk.Found;
    // unique removes only neighbouring repeats, so the sort must come first. Repeats arise when
    // one given folder lies inside another.
    std::sort(found.begin(), found.end(),
              [](const XLibraryEntry& a, const XLibraryEntry& b) { return a.Path < b.Path; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const XLibraryEntry& a, const XLibraryEntry& b) {
                                return a.Path == b.Path;
                            }),
                found.end());
    return found;
}

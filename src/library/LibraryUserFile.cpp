/*
 * Writes the user's library data as tab-separated text lines and reads it back. Each line starts
 * with its kind; patches are identified by their whole data in hex, and free text is escaped so
 * that it cannot break up a line or field. Writing and reading must agree on the kinds, the field
 * counts and the escapes, because ReadLine silently drops what does not fit.
 */
#include "library/LibraryUserFile.h"

#include "library/XLibraryError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Each heading line needs its leading #, which is how ReadLibraryUserFile knows to skip it.
const QByteArray Heading =
    "# Corvanel library: the folders, tags, favourites, ratings and hidden marks, one a line.\n"
    "# The index beside this file keeps them too; this copy is rewritten on every change and\n"
    "# read by a new index.\n";

// Tabs and line ends separate fields and lines, so they are written as a backslash and a letter,
// and the backslash itself is doubled. Going byte by byte is fine in UTF-8, where these ASCII
// values never occur inside a longer character.
QByteArray Escaped(const QString& text) {
    QByteArray escaped;
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += byte;
        }
    }
    return escaped;
}

// Reverses Escaped. A backslash at the very end stays as it is, and one before any other character
// just yields that character, which also turns a doubled backslash into one.
QString Unescaped(const QByteArray& field) {
    QByteArray text;
    for (qsizetype at = 0; at < field.size(); ++at) {
        if (field[at] != '\\' || at + 1 == field.size()) {
            text += field[at];
            continue;
        }
        const char next = field[++at];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return QString::fromUtf8(text);
}

QByteArray Hex(const XPatchData& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())).toHex();
}

std::optional<XPatchData> FromHex(const QByteArray& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    XPatchData data{};
    // fromHex skips characters that are not hex digits and pads an odd count, so the decoded size
    // alone is not enough. With one digit missing the byte count still fits, but the text is
    // shorter than twice that and is refused.
    if (bytes.size() != qsizetype(data.size()) || hex.size() != 2 * bytes.size())
        return std::nullopt;
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(data.data()));
    return data;
}

// The field count must match the kind exactly. Repeated tag lines for a patch add up in file
// order, while a later rating replaces an earlier one.
void ReadLine(const QByteArray& line, XLibraryUserData& data) {
    const QList<QByteArray> fields = line.split('\t');
    const QByteArray& kind = fields[0];
    if (kind == "folder" && fields.size() == 2) {
        data.Folders.append(Unescaped(fields[1]));
        return;
    }
    const auto patch = fields.size() >= 2 ? FromHex(fields[1]) : std::nullopt;
    if (!patch)
        return;
    if (kind == "tag" && fields.size() == 3)
        data.Tags[*patch].append(Unescaped(fields[2]));
    else if (kind == "favourite" && fields.size() == 2)
        data.Favourites.insert(*patch);
    else if (kind == "hidden" && fields.size() == 2)
        data.Hidden.insert(*patch);
    else if (kind == "rating" && fields.size() == 3) {
        // toInt gives 0 for text that is no number, so the range test drops that too.
        const int rating = fields[2].toInt();
        if (rating >= 1 && rating <= 5)
            data.Ratings[*patch] = rating;
    }
}

} // namespace

QString LibraryUserFilePath(const QString& databasePath) {
    const QFileInfo index(databasePath);
    // completeBaseName removes just the last suffix: my.lib.sqlite gives my.lib-user.txt.
    return index.absolutePath() + QLatin1Char('/') + index.completeBaseName() +
           QStringLiteral("-user.txt");
}

void WriteLibraryUserFile(const QString& path, const XLibraryUserData& data) {
    QByteArray text = Heading;
    for (const QString& folder : data.Folders)
        text += "folder\t" + Escaped(folder) + '\n';
    for (const auto& [patch, tags] : data.Tags) {
        for (const QString& tag : tags)
            text += "tag\t" + Hex(patch) + '\t' + Escaped(tag) + '\n';
    }
    for (const XPatchData& patch : data.Favourites)
        text += "favourite\t" + Hex(patch) + '\n';
    for (const auto& [patch, rating] : data.Ratings)
        text += "rating\t" + Hex(patch) + '\t' + QByteArray::number(rating) + '\n';
    for (const XPatchData& patch : data.Hidden)
        text += "hidden\t" + Hex(patch) + '\n';
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failure at
    // any of these steps leaves the previous file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        // Qt reports a write that ran out of disk space as ResourceError.
        const auto kind = file.error() == QFileDevice::ResourceError ? XLibraryError::XKind::Full
                                                                     : XLibraryError::XKind::Other;
        throw XLibraryError(
            kind, path,
            QStringLiteral("cannot write the copy of the tags (%1)").arg(file.errorString()));
    }
}

// An empty file gives empty data, not nullopt, so a caller can tell it from one that does not
// open.
std::optional<XLibraryUserData> ReadLibraryUserFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    XLibraryUserData data;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            ReadLine(line, data);
    }
    return data;
}

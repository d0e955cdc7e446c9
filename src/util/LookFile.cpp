/*
 * Finds the settings file by testing the program's folder first and then the configuration folders
 * that ConfigFolders lists from the environment, the user's before the system's. The first regular
 * file wins.
 */
#include "util/LookFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString LookFileName = QStringLiteral("Corvanel.ini");
const QString MakerFolder = QStringLiteral("Quillvane");

QStringList ConfigFolders(const QProcessEnvironment& environment) {
    QStringList folders;
    QString home = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (home.isEmpty()) {
        const QString userHome = environment.value(QStringLiteral("HOME"));
        if (!userHome.isEmpty())
            home = userHome + QStringLiteral("/.config");
    }
    // Empty when neither variable gives a folder; FindLookFile then skips it as not absolute, as
    // it does empty parts of the split list.
    folders << home;
    QString dirs = environment.value(QStringLiteral("XDG_CONFIG_DIRS"));
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    folders << dirs.split(QLatin1Char(':'));
    return folders;
}

} // namespace

QString FindLookFile(const QString& programDirectory, const QProcessEnvironment& environment) {
    // Joined without a separator, so programDirectory must end with one.
    const QString besideProgram = programDirectory + LookFileName;
    if (QFileInfo(besideProgram).isFile())
        return besideProgram;
    for (const QString& folder : ConfigFolders(environment)) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString candidate =
            folder + QLatin1Char('/') + MakerFolder + QLatin1Char('/') + LookFileName;
        // A folder that happens to bear this name does not count.
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return besideProgram;
}

QString FindLookFile(const QString& programDirectory) {
    return FindLookFile(programDirectory, QProcessEnvironment::systemEnvironment());
}

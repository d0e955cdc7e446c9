/*
 * Checks in which order FindLookFile looks for Corvanel.ini, using a temporary folder tree and a
 * made-up environment, so the HOME and XDG variables of the running process play no part. Each
 * test creates files with Put, builds the variables with Environment and compares the returned
 * path.
 */
#include "util/LookFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A scratch tree with a program folder, a home, a user config folder and two system folders;
// each test puts Corvanel.ini into some of them.
class LookFileTest : public testing::Test {
protected:
    QTemporaryDir Root;

    QString Folder(const QString& name) const { return Root.filePath(name); }

    // The slash at the end is needed because the tests append the file name directly to this text.
    QString Program() const { return Folder(QStringLiteral("bin")) + QLatin1Char('/'); }

    // Writes FOLDER/Corvanel.ini for the program folder, else FOLDER/Quillvane/Corvanel.ini.
    QString Put(const QString& name) const {
        QString folder = Folder(name);
        if (name != QStringLiteral("bin"))
            folder += QStringLiteral("/Quillvane");
        // Creates the missing parents too, such as home/.config, and does not mind a folder that
        // is already there.
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Corvanel.ini");
        QFile file(path);
        // Opening for writing creates an empty file, which is enough because the tests compare
        // paths and not contents.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QProcessEnvironment Environment(const QString& configHome, const QString& configDirs) const {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), Folder(QStringLiteral("home")));
        // A null text leaves the variable unset, while an empty one that is not null sets it to
        // nothing. The tests need both cases apart.
        if (!configHome.isNull())
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        if (!configDirs.isNull())
            environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDirs);
        return environment;
    }

    QString Dirs() const {
        return Folder(QStringLiteral("sys1")) + QLatin1Char(':') + Folder(QStringLiteral("sys2"));
    }
};

} // namespace

TEST_F(LookFileTest, BesideTheProgramComesFirstThenUserThenEachSystemFolderInOrder) {
    const QString user = Folder(QStringLiteral("user"));
    // Files are added from the last place searched to the first, so each check shows that the new
    // file wins over those already there.
    const QString sys2 = Put(QStringLiteral("sys2"));
    EXPECT_EQ(FindLookFile(Program(), Environment(user, Dirs())), sys2);
    const QString sys1 = Put(QStringLiteral("sys1"));
    EXPECT_EQ(FindLookFile(Program(), Environment(user, Dirs())), sys1);
    const QString userFile = Put(QStringLiteral("user"));
    EXPECT_EQ(FindLookFile(Program(), Environment(user, Dirs())), userFile);
    const QString beside = Put(QStringLiteral("bin"));
    EXPECT_EQ(FindLookFile(Program(), Environment(user, Dirs())), beside);
}

TEST_F(LookFileTest, UnsetOrEmptyVariablesMeanHomeConfigAndEtcXdg) {
    const QString home = Put(QStringLiteral("home/.config"));
    EXPECT_EQ(FindLookFile(Program(), Environment(QString(), Dirs())), home);
    EXPECT_EQ(FindLookFile(Program(), Environment(QStringLiteral(""), Dirs())), home);
    // Without a file anywhere, /etc/xdg is the system folder looked in; on a machine that has
    // one there the answer is that file.
    const QString etc = QStringLiteral("/etc/xdg/Quillvane/Corvanel.ini");
    const QString expected = QFile::exists(etc) ? etc : Program() + QStringLiteral("Corvanel.ini");
    // The user folder named here is never created. It keeps the file in home/.config, made above,
    // from being found first.
    EXPECT_EQ(FindLookFile(Program(), Environment(Folder(QStringLiteral("none")), QString())),
              expected);
}

TEST_F(LookFileTest, RelativeAndEmptyFoldersAreSkippedAndNoneFoundMeansBesideTheProgram) {
    const QString previous = QDir::currentPath();
    // With the tree as current folder, a relative sys1 would really lead to the file just below,
    // so the test fails if relative entries are followed.
    QDir::setCurrent(Root.path());
    Put(QStringLiteral("sys1"));
    // Holds a relative entry, an empty one between the two colons, and an absolute folder without
    // the file.
    const QString relativeDirs = QStringLiteral("sys1::") + Folder(QStringLiteral("none"));
    EXPECT_EQ(FindLookFile(Program(), Environment(QStringLiteral("sys1"), relativeDirs)),
              Program() + QStringLiteral("Corvanel.ini"));
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
}

#include "util/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct ReadCase {
    const char* Name;
    // Makes the file at Path; the reader is then given Path.
    std::function<void(const QString& path)> Make;
    qint64 Limit;
    const char* Expected; // the end of the error text, or nullptr when the read succeeds
};

void Write(const QString& path, qsizetype size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// A file of that size without writing it: the bytes after the end are a hole.
void Sparse(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

void Link(const char* target, const QString& path) {
    ASSERT_EQ(symlink(target, QFile::encodeName(path).constData()), 0);
}

// A bound socket stays in the folder as a name of its own kind.
void Socket(const QString& path) {
    const int handle = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    ASSERT_LT(name.size(), qsizetype(sizeof address.sun_path));
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(handle);
}

} // namespace

// Every kind of name a reader may be given ends at once with one line that names the file; a
// FIFO without a writer and an endless device are the ones that used to hang.
TEST(FileBytes, ReadsOnlyRegularFilesUpToTheLimit) {
    const ReadCase cases[] = {
        {"regular", [](const QString& path) { Write(path, 100); }, 100, nullptr},
        {"empty", [](const QString& path) { Write(path, 0); }, 100, nullptr},
        {"link to a regular file",
         [](const QString& path) {
             Write(path + ".target", 10);
             Link(QFile::encodeName(path + ".target").constData(), path);
         },
         100, nullptr},
        {"one byte over the limit", [](const QString& path) { Write(path, 101); }, 100,
         "It holds more than 100 bytes, the most this program reads from a file."},
        {"far over the limit", [](const QString& path) { Sparse(path, qint64(1) << 40); },
         MaxFileBytes, "It holds more than 128 MiB, the most this program reads from a file."},
        {"FIFO", [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path), 0600), 0); },
         MaxFileBytes, "It is a FIFO (named pipe), not a regular file."},
        {"link to /dev/zero", [](const QString& path) { Link("/dev/zero", path); }, MaxFileBytes,
         "It is a character device, not a regular file."},
        {"folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, MaxFileBytes,
         "It is a folder."},
        {"socket", Socket, MaxFileBytes, "It is a socket, not a regular file."},
        {"missing", [](const QString&) {}, MaxFileBytes, "No such file or directory."},
        {"dangling link", [](const QString& path) { Link("/nonexistent/bank.cvb", path); },
         MaxFileBytes, "No such file or directory."},
    };
    QTemporaryDir folder;
    int number = 0;
    for (const ReadCase& each : cases) {
        SCOPED_TRACE(each.Name);
        const QString path = folder.filePath(QStringLiteral("f%1.syx").arg(number++));
        each.Make(path);
        if (each.Expected == nullptr) {
            EXPECT_EQ(ReadFileBytes(path, each.Limit).size(), QFileInfo(path).size());
            continue;
        }
        try {
            ReadFileBytes(path, each.Limit);
            ADD_FAILURE() << "read without an error";
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot ")) && text.contains(path) &&
                        text.endsWith(QLatin1String(each.Expected)) && !text.contains('\n'))
                << text.toStdString();
        }
    }
}

TEST(FileBytes, CheckRegularFileRefusesByKindAndPassesWhatIsNotThere) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("memories.cvb"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo), 0600), 0);
    EXPECT_THROW(CheckRegularFile("save to", fifo), std::runtime_error);
    EXPECT_NO_THROW(CheckRegularFile("save to", folder.filePath(QStringLiteral("new.cvb"))));
    const QString regular = folder.filePath(QStringLiteral("old.cvb"));
    Write(regular, 3);
    EXPECT_NO_THROW(CheckRegularFile("save to", regular));
}

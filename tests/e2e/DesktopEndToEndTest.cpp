#include "EditorProcess.h"
#include "StoredDevices.h"
#include "VirtualDisplay.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString DesktopEntry =
    QStringLiteral(CORVANEL_SOURCE_DIR "/packaging/com.quillvane.Corvanel.desktop");

// What xprop reads of Window's property Name from the X server: its one line, "NAME: not found."
// when the window has none.
QString Property(const VirtualDisplay& display, const QString& window, const QString& name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-display"), display.Name(), QStringLiteral("-id"), window,
                 QStringLiteral("-len"), QStringLiteral("64"), name});
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("xprop did not finish");
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

QString EntryValue(const QString& key) {
    QFile entry(DesktopEntry);
    if (!entry.open(QIODevice::ReadOnly))
        return QString();
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

} // namespace

// A desktop lists the editor in its task bar and window switcher and shows the entry's icon:
// a normal window of its own, with the class the desktop entry names and an icon.
TEST(DesktopEndToEnd, TheEditorIsANormalWindowWithTheEntrysClassAndAnIcon) {
    StoreDevices(QStringLiteral("<None>"), QStringLiteral("<None>"));
    QTemporaryDir folder;
    const QString bank = folder.filePath(QStringLiteral("bank.cvb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SOURCE_DIR "/examples/factory.cvb"), bank));
    VirtualDisplay display;
    EditorProcess editor(display);
    editor.SetWorkingDirectory(folder.path());
    editor.Start({bank});
    const QString window = editor.Window();

    EXPECT_EQ(Property(display, window, QStringLiteral("_NET_WM_WINDOW_TYPE")),
              QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_EQ(Property(display, window, QStringLiteral("WM_TRANSIENT_FOR")),
              QStringLiteral("WM_TRANSIENT_FOR:  not found."));
    const QString windowClass = Property(display, window, QStringLiteral("WM_CLASS"));
    const QRegularExpressionMatch names =
        QRegularExpression(QStringLiteral("^WM_CLASS\\(STRING\\) = \"([^\"]*)\", \"([^\"]*)\"$"))
            .match(windowClass);
    ASSERT_TRUE(names.hasMatch()) << windowClass.toStdString();
    EXPECT_EQ(names.captured(2), EntryValue(QStringLiteral("StartupWMClass")))
        << "the desktop entry names the window's class";
    EXPECT_TRUE(Property(display, window, QStringLiteral("_NET_WM_ICON"))
                    .startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL) =")));
    EXPECT_TRUE(editor.Running());
}

/*
 * Builds log file paths from a folder, a test name and a suffix, creating the folder when needed.
 */
#include "TestLogs.h"

#include <QDir>
#include <gtest/gtest.h>

QString TestLogFolder() {
    const QString chosen = qEnvironmentVariable("CORVANEL_TEST_LOGS");
    const QString folder =
        chosen.isEmpty() ? QStringLiteral(CORVANEL_BINARY_DIR "/test-logs") : chosen;
    QDir().mkpath(folder);
    return folder;
}

QString TestLogPath(const QString& suffix) {
    // Null when no test is running, hence the fallback name.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return TestLogPath(test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name())
                            : QStringLiteral("outside-a-test"),
                       suffix);
}

QString TestLogPath(QString testName, const QString& suffix) {
    // A slash would point into a subfolder: "Banks/Send.Works/2" becomes "Banks_Send.Works_2".
    testName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(TestLogFolder()).filePath(testName + suffix);
}

#include "TestLogs.h"

#include <QDir>
#include <gtest/gtest.h>

QString TestLogFolder() {
    const QString Chosen = qEnvironmentVariable("CORVANEL_TEST_LOGS");
    const QString Folder =
        Chosen.isEmpty() ? QStringLiteral(CORVANEL_BINARY_DIR "/test-logs") : Chosen;
    QDir().mkpath(Folder);
    return Folder;
}

QString TestLogPath(const QString& Suffix) {
    const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
    return TestLogPath(Test ? QStringLiteral("%1.%2").arg(Test->test_suite_name(), Test->name())
                            : QStringLiteral("outside-a-test"),
                       Suffix);
}

QString TestLogPath(QString TestName, const QString& Suffix) {
    TestName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(TestLogFolder()).filePath(TestName + Suffix);
}

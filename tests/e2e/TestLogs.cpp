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
    QString Name = Test ? QStringLiteral("%1.%2").arg(Test->test_suite_name(), Test->name())
                        : QStringLiteral("outside-a-test");
    Name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(TestLogFolder()).filePath(Name + Suffix);
}

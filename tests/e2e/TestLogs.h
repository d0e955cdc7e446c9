#pragma once

#include <QString>

// The folder where a failing test leaves what helps to see why (screenshots, traces):
// $CORVANEL_TEST_LOGS when set, else test-logs/ in the build tree. Created on first use.
QString TestLogFolder();

// A file in that folder named after the running test and Suffix, as "Suite.Test-screen.png";
// parameterised names have their slashes replaced. Not from inside a gtest event listener,
// which holds the lock that finding the running test takes: that one passes TestName.
QString TestLogPath(const QString& suffix);
QString TestLogPath(QString testName, const QString& suffix);

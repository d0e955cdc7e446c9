#pragma once

#include <QMap>
#include <QStringList>

// The arguments of one command, split into its files and the options it knows. Flags stand
// alone; a valued option takes the argument after it, and the last one given counts. "--" ends
// the options, so that a file whose name starts with a dash can be named. Anything else that
// starts with a dash raises a usage error that names it.
class XCommandArguments {
public:
    XCommandArguments(const QStringList& arguments, const QStringList& flags,
                      const QStringList& valued);

    QStringList Files;

    bool Has(const QString& flag) const { return Given.contains(flag); }
    // The value of a valued option; Fallback when it was not given.
    QString Value(const QString& option, const QString& fallback = {}) const {
        return Given.value(option, fallback);
    }

private:
    QMap<QString, QString> Given;
};

/*
 * Sorts a command's arguments in one pass into Files, in their order, and Given, which holds each
 * option with its value, or a null string for a flag.
 */
#include "CommandArguments.h"

#include "ToolError.h"

namespace {

bool LooksLikeOption(const QString& argument) {
    // A lone "-" is too short to be an option and ends up in Files.
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
}

} // namespace

XCommandArguments::XCommandArguments(const QStringList& arguments, const QStringList& flags,
                                     const QStringList& valued) {
    bool optionsEnded = false;
    for (qsizetype position = 0; position < arguments.size(); ++position) {
        const QString& argument = arguments[position];
        if (optionsEnded || !LooksLikeOption(argument)) {
            Files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (flags.contains(argument)) {
            if (Given.contains(argument))
                RaiseUsage(QStringLiteral("%1 is given twice").arg(argument));
            Given.insert(argument, QString());
        } else if (valued.contains(argument)) {
            if (position + 1 == arguments.size())
                RaiseUsage(QStringLiteral("%1 needs a value").arg(argument));
            // The next argument is taken whatever it looks like, even with a leading dash; the
            // increment keeps the loop from reading it again.
            Given.insert(argument, arguments[++position]);
        } else {
            RaiseUsage(QStringLiteral("unknown option %1").arg(argument));
        }
    }
}

#include "PortsCommand.h"

#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

#include <QStringList>

namespace {

void PrintList(std::ostream& out, const char* title, const QStringList& names) {
    out << title << ":\n";
    const QStringList shown = DeviceChoices(names);
    for (qsizetype position = 0; position < shown.size(); ++position)
        out << "  " << position << ' ' << shown[position].toStdString() << '\n';
}

} // namespace

int RunPortsCommand(std::ostream& out) {
    const TMidiInput input;
    const TMidiOutput output;
    PrintList(out, "Input devices", input.Names());
    PrintList(out, "Output devices", output.Names());
    return 0;
}

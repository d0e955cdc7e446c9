#include "PortsCommand.h"

#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

#include <QStringList>

namespace {

void PrintList(std::ostream& Out, const char* Title, const QStringList& Names) {
    Out << Title << ":\n";
    const QStringList Shown = DeviceChoices(Names);
    for (qsizetype Position = 0; Position < Shown.size(); ++Position)
        Out << "  " << Position << ' ' << Shown[Position].toStdString() << '\n';
}

} // namespace

int RunPortsCommand(std::ostream& Out) {
    const TMidiInput Input;
    const TMidiOutput Output;
    PrintList(Out, "Input devices", Input.Names());
    PrintList(Out, "Output devices", Output.Names());
    return 0;
}

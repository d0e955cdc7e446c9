/*
 * Lists the MIDI devices by position. The service's note is dealt with first: its text is printed
 * whenever there is one, but only a refusal ends the command before the ports are made.
 */
#include "PortsCommand.h"

#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

#include <QStringList>

namespace {

void PrintList(std::ostream& out, const char* title, const QStringList& names) {
    out << title << ":\n";
    const QStringList shown = DeviceChoices(names);
    // Positions count the entries of DeviceChoices, not those of names.
    for (qsizetype position = 0; position < shown.size(); ++position)
        out << "  " << position << ' ' << shown[position].toStdString() << '\n';
}

} // namespace

int RunPortsCommand(const std::shared_ptr<MidiService>& service, std::ostream& out,
                    std::ostream& err) {
    const MidiNote note = service->Note();
    if (!note.Text.empty())
        err << note.Text << '\n';
    if (note.Refused)
        return 2;
    const TMidiInput input(service);
    const TMidiOutput output(service);
    PrintList(out, "Input devices", input.Names());
    PrintList(out, "Output devices", output.Names());
    return 0;
}

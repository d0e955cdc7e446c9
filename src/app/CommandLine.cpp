/*
 * Decides from argv what the editor is to do: run, perhaps with a bank file, print its help or
 * version, or refuse with a one-line message. One pass over the arguments steps past the options
 * meant for Qt, noting only the platform and whether a display was named, and ends at the first
 * argument that is the editor's own. A run then goes through a last check that there is a display
 * to use. Only argv and the environment are read, so main can act on the answer before it makes
 * the application object.
 */
#include "CommandLine.h"

#include "util/ArgumentNames.h"

#include <QStringList>

namespace {

// Qt's own options, which QApplication takes out of the arguments itself; also with "--".
const QStringList QtValueOptions{
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "qmljsdebugger",
};
// Options without a value. An entry in the wrong list shifts the reading by one argument: with
// "reverse" among the value options, "-reverse my.cvb" would swallow the bank file as a value.
const QStringList QtFlags{"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Both "--platform" and "-platform=xcb" give "platform": one or two dashes go, then everything
// from the first equals sign on. The caller has checked that the argument starts with a dash.
QString QtOptionName(const QString& argument) {
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

// The braces fill Action, BankFile and Error in the order the struct declares them, so reordering
// its fields breaks this.
XEditorCommandLine Refused(const QString& text) {
    return {
        XEditorCommandLine::XAction::Refuse, {}, text + QStringLiteral(" (see corvanel --help)")};
}

// The window keeps the bank's path, stores it and saves to it, all through Qt's file classes,
// which cannot spell a name that is not UTF-8: a bank saved under the decoded name would land
// in another file, so such a name is refused.
XEditorCommandLine BankFile(const QByteArray& bytes) {
    const QString name = DecodeArgument(bytes);
    if (!QtCanSpell(name))
        return Refused(QStringLiteral("the file name \"%1\" is not UTF-8, which the editor needs "
                                      "to open and save it; rename the file or use corvanel-tool "
                                      "convert, which takes any name")
                           .arg(ShownName(name)));
    return {XEditorCommandLine::XAction::Run, name, {}};
}

// Qt's X and Wayland platforms abort the program when they find no display; the others (such
// as offscreen) need none.
bool NeedsDisplay(const QString& platform) {
    // What follows a colon is the platform's own parameters: "xcb:name=value" counts as "xcb".
    const QString name = platform.section(QLatin1Char(':'), 0, 0);
    // An empty name means that no platform was chosen, and the default one counts as needing a
    // display.
    return name.isEmpty() || name == QLatin1String("xcb") ||
           name.startsWith(QLatin1String("wayland"));
}

// Changes only a run; help, version and an earlier refusal pass through, so a bad bank name keeps
// its own message.
XEditorCommandLine WithDisplay(XEditorCommandLine commandLine, const QString& platform,
                               bool displayGiven) {
    // It is enough that a variable is set; whether a display answers there is not tried.
    if (commandLine.Action != XEditorCommandLine::XAction::Run || displayGiven ||
        !NeedsDisplay(platform) || qEnvironmentVariableIsSet("DISPLAY") ||
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return commandLine;
    return {XEditorCommandLine::XAction::Refuse,
            {},
            QStringLiteral("no display to show the window on: neither DISPLAY nor "
                           "WAYLAND_DISPLAY is set")};
}

} // namespace

XEditorCommandLine ParseEditorCommandLine(int argc, char** argv) {
    // Only the starting value: each -platform replaces it, so the last one counts.
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    bool displayGiven = false;
    // Starts as a run without a bank, which is what remains when there are no arguments or only
    // Qt's options.
    XEditorCommandLine result;
    for (int position = 1; position < argc; ++position) {
        const QByteArray bytes(argv[position]);
        const QString argument = DecodeArgument(bytes);
        // Recognised only where an option may stand: in "-style --help" the word is the style's
        // value and is stepped over.
        if (argument == QLatin1String("--help"))
            return {XEditorCommandLine::XAction::Help, {}, {}};
        if (argument == QLatin1String("--version"))
            return {XEditorCommandLine::XAction::Version, {}, {}};
        // Tested before the option handling below, which would see an option with an empty name
        // and refuse it. With nothing after it the editor runs without a bank.
        if (argument == QLatin1String("--")) {
            if (position + 1 < argc)
                result = BankFile(argv[position + 1]);
            break;
        }
        // A lone "-" is taken as a file name, not as an option.
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            result = BankFile(bytes);
            break;
        }
        const QString name = QtOptionName(argument);
        if (QtFlags.contains(name))
            continue;
        if (!QtValueOptions.contains(name))
            return Refused(QStringLiteral("unknown option %1").arg(argument));
        const bool valueInline = argument.contains(QLatin1Char('='));
        // The value keeps any later equals signs. An option that ends the command line without its
        // value gets an empty one.
        const QString value =
            valueInline ? argument.section(QLatin1Char('='), 1)
                        : (position + 1 < argc ? DecodeArgument(argv[position + 1]) : QString());
        if (name == QLatin1String("platform"))
            platform = value;
        displayGiven = displayGiven || name == QLatin1String("display");
        // Without this step "-style fusion my.cvb" would take "fusion" for the bank file.
        if (!valueInline)
            ++position;
    }
    // Checked only now, when the options before the bank file have settled the platform and the
    // display.
    return WithDisplay(result, platform, displayGiven);
}

// This text has to follow ParseEditorCommandLine and the exit codes in main, which returns 1 when
// building the window throws and 2 for a refusal.
std::string EditorUsage() {
    return "Usage: corvanel [BANK-FILE]\n"
           "       corvanel -- BANK-FILE\n"
           "       corvanel --help | --version\n"
           "\n"
           "The Corvanel Editor: edits the sounds of the Corvanel string synthesizer over MIDI,\n"
           "moves patches and banks to and from it, and keeps banks on disk.\n"
           "\n"
           "BANK-FILE is a text bank (.cvb) to open, or a System Exclusive file (.syx) to import\n"
           "into a new untitled bank. Without one the editor opens the bank of the last run, or\n"
           "asks for one. A BANK-FILE whose name starts with a dash goes after \"--\".\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the versions of the editor, Qt and RtMidi and the MIDI systems\n"
           "             built in, and exit\n"
           "  --         the next argument is the bank file, even when it starts with a dash\n"
           "Qt's own options, such as -platform NAME, -style NAME and -reverse, go to Qt.\n"
           "\n"
           "Environment:\n"
           "  CORVANEL_MIDI_API      alsa, jack or none: the MIDI system to use (by default\n"
           "                         the ALSA sequencer, then a running JACK server)\n"
           "  CORVANEL_MIDI_VERBOSE  when set, RtMidi's own messages go to standard error\n"
           "\n"
           "Files:\n"
           "  Corvanel.ini  the look-and-feel settings: the one beside the program, else\n"
           "                $XDG_CONFIG_HOME/Quillvane/Corvanel.ini (~/.config/Quillvane),\n"
           "                else the first Quillvane/Corvanel.ini in $XDG_CONFIG_DIRS\n"
           "                (/etc/xdg)\n"
           "  $XDG_CONFIG_HOME/Quillvane/Corvanel.conf (~/.config/Quillvane/Corvanel.conf)\n"
           "                the devices, the bank of the last run and the window's place\n"
           "\n"
           "Exit status: 0 done, 1 the window could not be built, 2 a bad command line or no\n"
           "display (DISPLAY or WAYLAND_DISPLAY) to show the window on.\n";
}

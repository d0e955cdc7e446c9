#pragma once

#include <QString>
#include <string>

// The measured runs of app_bench; each returns the process's exit status.

// One start-up of the editor window (Editor) with the bank file BankFile, or of a bare window
// with ChildCount child widgets, in this process, reported on stdout: "painted" once the window
// has been painted for the first time, then "widgets N", "peak-rss BYTES" and "painted-cpu
// MICROSECONDS" (the process's CPU time until then); with IdleSeconds above 0 also
// "idle CPU_MICROSECONDS CONTEXT_SWITCHES WAKE_UPS" after idling that long.
int RunWindow(int argc, char** argv, bool editor, int childCount, int idleSeconds,
              const QString& bankFile);

// Control changes into the editor window over the in-process MIDI service, reported on stdout:
// "apply-rate PER_SECOND" and "latency MEDIAN_US P99_US MAX_US".
int RunIncoming(int argc, char** argv);

// A bare JACK client with a MIDI input connected from From and an output connected to To, idle
// for IdleSeconds, reported on stdout as "idle CPU_MICROSECONDS CONTEXT_SWITCHES WAKE_UPS" and
// "period FRAMES SAMPLE_RATE".
int RunBareJack(const std::string& from, const std::string& to, int idleSeconds);

#pragma once

#include <QStringList>
#include <ostream>

// mutate IN[:SLOT] OUT [--strength PERCENT] [--seed N] [--lock ROW,...] [--count N]: writes a
// bank of N variations of one patch, named "NAME 1" ..., in slots A1 onwards. Without --seed it
// takes one of its own and prints it, so that the run can be repeated.
int RunMutateCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);

// morph A:SLOT B:SLOT OUT [--steps N]: writes N patches from A to B in slots A1 onwards, the
// first equal to A, the last equal to B, each knob moving one way between them.
int RunMorphCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);

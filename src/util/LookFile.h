#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the editor reads its look-and-feel file Corvanel.ini: beside the program when there is
// one there (as on every platform), else the first that exists of
// $XDG_CONFIG_HOME/Quillvane/Corvanel.ini and, for each folder of $XDG_CONFIG_DIRS in order,
// FOLDER/Quillvane/Corvanel.ini. An unset or empty XDG_CONFIG_HOME means $HOME/.config, an unset
// or empty XDG_CONFIG_DIRS means /etc/xdg, and relative folders are skipped, as the XDG base
// directory rules say. When none exists the path beside the program comes back, which reads as
// an empty file.
QString FindLookFile(const QString& programDirectory, const QProcessEnvironment& environment);
QString FindLookFile(const QString& programDirectory);

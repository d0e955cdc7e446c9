#pragma once

#include <QImage>
#include <QString>

// Reads an X window dump, as Xvfb keeps its screen in the folder given with -fbdir. Only the
// 32-bit true-colour pixels that a 24-bit screen uses are read. Raises std::runtime_error for a
// file that cannot be read or holds another kind of dump.
QImage ReadXwdImage(const QString& path);

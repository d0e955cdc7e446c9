#pragma once

#include "model/XPatch.h"

#include <QString>
#include <optional>

class QMimeData;

// A patch dragged from the library onto a slot button: its seventeen bytes, then its name in
// Latin-1, as the bank file keeps names.
inline const QString PatchMimeType = QStringLiteral("application/x-corvanel-patch");

QMimeData* MakePatchMimeData(const XPatch& patch);
// The dragged patch, or nothing when the data is not one.
std::optional<XPatch> PatchFromMimeData(const QMimeData& data);

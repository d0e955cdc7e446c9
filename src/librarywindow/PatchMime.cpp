/*
 * Packs a patch into drag data and unpacks it again; the name carries no length, since it runs
 * from the end of the fixed block to the end of the data.
 */
#include "librarywindow/PatchMime.h"

#include <QMimeData>
#include <algorithm>

QMimeData* MakePatchMimeData(const XPatch& patch) {
    QByteArray bytes(reinterpret_cast<const char*>(patch.Data.data()), PatchByteCount);
    bytes += patch.Name.toLatin1();
    auto* data = new QMimeData;
    data->setData(PatchMimeType, bytes);
    data->setText(patch.Name);
    return data;
}

std::optional<XPatch> PatchFromMimeData(const QMimeData& data) {
    const QByteArray bytes = data.data(PatchMimeType);
    // Exactly PatchByteCount bytes is a patch with an empty name.
    if (bytes.size() < PatchByteCount)
        return std::nullopt;
    XPatch patch;
    std::copy_n(bytes.constData(), PatchByteCount, patch.Data.begin());
    patch.Name = QString::fromLatin1(bytes.mid(PatchByteCount));
    return patch;
}

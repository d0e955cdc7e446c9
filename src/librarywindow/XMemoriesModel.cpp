/*
 * Turns stored memory states into table text, one row for each memory. SetStates copies in new
 * states and announces them; views then ask data, which derives each cell from the stored state on
 * every call. A state's patch is read only when its kind is Known, so the file and slot cells are
 * otherwise empty.
 */
#include "librarywindow/XMemoriesModel.h"

#include "librarywindow/XLibraryRows.h"

#include <QDateTime>

XMemoriesModel::XMemoriesModel(QObject* owner) : QAbstractTableModel(owner) {}

void XMemoriesModel::SetStates(const XSynthesizerIdentity& shown, const XMemoryStates& read) {
    Identity = shown;
    States = read;
    // The numbers of rows and columns never change, so announcing changed cells is enough and no
    // model reset is needed.
    emit dataChanged(index(0, 0), index(PatchCount - 1, ColumnCount - 1));
}

int XMemoriesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : PatchCount;
}

int XMemoriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant XMemoriesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const XMemoryState& state = States[std::size_t(index.row())];
    const bool known = state.Kind == XMemoryState::XKind::Known;
    switch (index.column()) {
    case MemoryColumn:
        return SlotName(index.row());
    case SoundColumn:
        return state.Text();
    case FileColumn:
        if (!known)
            return {};
        // The tooltip gives the whole stored path; the other columns answer both roles alike.
        return role == Qt::ToolTipRole ? state.Patch->File : ShownFileName(state.Patch->File);
    case SlotColumn:
        return known ? SlotName(state.Patch->Slot) : QString();
    case TimeColumn:
        if (state.Kind == XMemoryState::XKind::NotSeen)
            return {};
        return QDateTime::fromMSecsSinceEpoch(state.TimeMs)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return {};
    }
}

QVariant XMemoriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // In the order of XColumn, whose values index this array.
    static const char* const titles[] = {"Memory", "Patch", "File", "Slot", "Sent or Received"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

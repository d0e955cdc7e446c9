#include "librarywindow/XLibraryModel.h"

#include "librarywindow/PatchMime.h"
#include "model/ParameterText.h"

#include <QFileInfo>
#include <QMimeData>
#include <map>

namespace {

// The parameter shown in a column, by its row label; the list "Ensemble", not the switch.
const XParameterRow* ColumnRow(int column) {
    const char* label = nullptr;
    XRowKind kind = XRowKind::List;
    switch (column) {
    case XLibraryModel::OctaveColumn:
        label = "Octave";
        break;
    case XLibraryModel::EnsembleColumn:
        label = "Ensemble";
        break;
    case XLibraryModel::RegistrationColumn:
        label = "Registration";
        kind = XRowKind::Knob;
        break;
    case XLibraryModel::SplitColumn:
        label = "Split";
        break;
    case XLibraryModel::EnvelopeColumn:
        label = "Envelope";
        break;
    default:
        return nullptr;
    }
    for (const XParameterRow* row : PatchRowsNamed(QLatin1String(label))) {
        if (row->Kind == kind)
            return row;
    }
    return nullptr;
}

} // namespace

void XLibraryModel::SetFiles(std::vector<XLibraryFile> files) {
    beginResetModel();
    rows.clear();
    patchCount = 0;
    for (XLibraryFile& file : files) {
        if (file.Patches.empty()) {
            XRow failed;
            failed.Patch.File = file.Path;
            failed.Error = file.Error.isEmpty() ? QStringLiteral("No patches.") : file.Error;
            rows.push_back(std::move(failed));
        }
        for (XLibraryPatch& patch : file.Patches)
            rows.push_back({std::move(patch), {}, 0});
        patchCount += int(file.Patches.size());
    }
    MarkDuplicates();
    endResetModel();
}

void XLibraryModel::MarkDuplicates() {
    std::map<XPatchData, int> seen;
    for (const XRow& row : rows) {
        if (row.Error.isEmpty())
            ++seen[row.Patch.Data];
    }
    std::map<XPatchData, int> groups;
    for (XRow& row : rows) {
        if (!row.Error.isEmpty() || seen[row.Patch.Data] < 2)
            continue;
        const auto [found, added] = groups.try_emplace(row.Patch.Data, int(groups.size()) + 1);
        row.DuplicateGroup = found->second;
    }
}

const XLibraryPatch* XLibraryModel::PatchAt(int row) const {
    if (row < 0 || row >= int(rows.size()) || !rows[std::size_t(row)].Error.isEmpty())
        return nullptr;
    return &rows[std::size_t(row)].Patch;
}

QString XLibraryModel::ErrorAt(int row) const {
    if (row < 0 || row >= int(rows.size()))
        return {};
    return rows[std::size_t(row)].Error;
}

QString XLibraryModel::FileAt(int row) const {
    if (row < 0 || row >= int(rows.size()))
        return {};
    return rows[std::size_t(row)].Patch.File;
}

int XLibraryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows.size());
}

int XLibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant XLibraryModel::PatchText(const XRow& row, int column) const {
    const XLibraryPatch& patch = row.Patch;
    switch (column) {
    case NameColumn:
        return row.Error.isEmpty() ? patch.Name : row.Error;
    case FileColumn:
        return QFileInfo(patch.File).fileName();
    case SlotColumn:
        return row.Error.isEmpty() ? SlotName(patch.Slot) : QString();
    case TagsColumn:
        return patch.Tags.join(QStringLiteral(", "));
    case DuplicateColumn:
        return row.DuplicateGroup > 0 ? QStringLiteral("= %1").arg(row.DuplicateGroup) : QString();
    default:
        break;
    }
    const XParameterRow* parameter = ColumnRow(column);
    if (parameter == nullptr || !row.Error.isEmpty())
        return {};
    return ParameterValueText(*parameter, patch.Data[std::size_t(parameter->Byte)]);
}

QVariant XLibraryModel::SortValue(const XRow& row, int column) const {
    if (column == SlotColumn)
        return row.Patch.Slot;
    if (column == FavouriteColumn)
        return row.Patch.Favourite ? 1 : 0;
    if (column == DuplicateColumn)
        return row.DuplicateGroup;
    if (column == FileColumn)
        return row.Patch.File.toLower();
    if (const XParameterRow* parameter = ColumnRow(column);
        parameter != nullptr && parameter->Kind == XRowKind::Knob && row.Error.isEmpty())
        return int(row.Patch.Data[std::size_t(parameter->Byte)]);
    return PatchText(row, column).toString().toLower();
}

QVariant XLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows.size()))
        return {};
    const XRow& row = rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == FavouriteColumn ? QVariant() : PatchText(row, index.column());
    case Qt::EditRole:
        return index.column() == TagsColumn ? row.Patch.Tags.join(QStringLiteral(", "))
                                            : PatchText(row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == FavouriteColumn && row.Error.isEmpty())
            return row.Patch.Favourite ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        return index.column() == FileColumn ? row.Patch.File : row.Error;
    case SortRole:
        return SortValue(row, index.column());
    default:
        return {};
    }
}

QVariant XLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[ColumnCount] = {
        "Name",  "File",     "Slot", "Octave",    "Ensemble", "Registration",
        "Split", "Envelope", "Tags", "Favourite", "Duplicate"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

Qt::ItemFlags XLibraryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid() || !rows[std::size_t(index.row())].Error.isEmpty())
        return result;
    result |= Qt::ItemIsDragEnabled;
    if (index.column() == TagsColumn)
        result |= Qt::ItemIsEditable;
    if (index.column() == FavouriteColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

void XLibraryModel::ForEachWithData(const XPatchData& patchData,
                                    const std::function<void(XRow&, int)>& change) {
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (rows[position].Error.isEmpty() && rows[position].Patch.Data == patchData)
            change(rows[position], int(position));
    }
}

bool XLibraryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !rows[std::size_t(index.row())].Error.isEmpty())
        return false;
    const XPatchData patchData = rows[std::size_t(index.row())].Patch.Data;
    if (index.column() == TagsColumn && role == Qt::EditRole) {
        QStringList tags;
        for (const QString& tag : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!tag.trimmed().isEmpty())
                tags.append(tag.trimmed());
        }
        if (OnTagsEdited)
            OnTagsEdited(patchData, tags);
        ForEachWithData(patchData, [&](XRow& row, int position) {
            row.Patch.Tags = tags;
            emit dataChanged(this->index(position, TagsColumn), this->index(position, TagsColumn));
        });
        return true;
    }
    if (index.column() == FavouriteColumn && role == Qt::CheckStateRole) {
        const bool favourite = value.toInt() == Qt::Checked;
        if (OnFavouriteEdited)
            OnFavouriteEdited(patchData, favourite);
        ForEachWithData(patchData, [&](XRow& row, int position) {
            row.Patch.Favourite = favourite;
            emit dataChanged(this->index(position, FavouriteColumn),
                             this->index(position, FavouriteColumn));
        });
        return true;
    }
    return false;
}

QStringList XLibraryModel::mimeTypes() const {
    return {PatchMimeType};
}

QMimeData* XLibraryModel::mimeData(const QModelIndexList& indexes) const {
    for (const QModelIndex& index : indexes) {
        if (const XLibraryPatch* patch = PatchAt(index.row()))
            return MakePatchMimeData(MakePatch(patch->Data, patch->Name));
    }
    return nullptr;
}

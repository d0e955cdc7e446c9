#pragma once

#include "library/XLibraryPatch.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

// The library's rows for a table view: one a patch, and one for each file that did not read
// (with its error in the name column), never left out. Duplicates carry the number of their
// group; tags and the favourite mark can be edited, and go to OnTagsEdited and
// OnFavouriteEdited. Only the window thread touches it.
class XLibraryModel : public QAbstractTableModel {
public:
    enum XColumn {
        NameColumn,
        FileColumn,
        SlotColumn,
        OctaveColumn,
        EnsembleColumn,
        RegistrationColumn,
        SplitColumn,
        EnvelopeColumn,
        TagsColumn,
        FavouriteColumn,
        DuplicateColumn,
        ColumnCount
    };
    // The role that sorts a column: numbers by value, texts without letter case.
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row.
    void SetFiles(std::vector<XLibraryFile> files);
    // The patch of Row, or nullptr for a file that did not read.
    const XLibraryPatch* PatchAt(int row) const;
    QString ErrorAt(int row) const;
    QString FileAt(int row) const;
    int PatchCount() const { return patchCount; }

    std::function<void(const XPatchData& data, const QStringList& tags)> OnTagsEdited;
    std::function<void(const XPatchData& data, bool favourite)> OnFavouriteEdited;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    struct XRow {
        XLibraryPatch Patch;
        QString Error; // set for a file that did not read at all
        int DuplicateGroup = 0;
    };
    QVariant PatchText(const XRow& row, int column) const;
    QVariant SortValue(const XRow& row, int column) const;
    void MarkDuplicates();
    // Every row whose patch has Data: tags and favourites are kept per data bytes.
    void ForEachWithData(const XPatchData& data, const std::function<void(XRow&, int)>& change);

    std::vector<XRow> rows;
    int patchCount = 0;
};

#pragma once

#include "librarywindow/XLibraryFilter.h"
#include "librarywindow/XLibraryRows.h"

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

// The library's rows as the table shows them: sorted by the column the user chose and narrowed
// by the search field, both from keys computed when the index was read. A row is a patch, or a
// file that did not read (its name and reason in the name column), never left out. Tags and the
// favourite mark can be edited, and go to OnTagsEdited and OnFavouriteEdited. Only the window
// thread touches it.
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
        CategoryColumn,
        RatingColumn,
        HiddenColumn,
        ColumnCount
    };

    explicit XLibraryModel(QObject* owner = nullptr);

    // Replaces every row at once: the index as the window opens.
    void SetRows(XLibraryRowSet rows);
    // A later read of the index: the rows of files that changed or went leave the list and
    // those of new or changed files join it, as removals and insertions; a read that changed
    // nothing changes nothing.
    void UpdateRows(XLibraryRowSet rows);
    // Narrows the list to the rows that Query finds.
    void SetQuery(const QString& query);

    // The row shown at ViewRow, or nullptr.
    const XLibraryRow* RowAt(int viewRow) const;
    // The patch shown at ViewRow, or nullptr for a file that did not read.
    const XLibraryPatch* PatchAt(int viewRow) const;
    // Where the row that was shown at ViewRow before a change is shown now, or -1: rows are
    // named by a stable number that survives searching and sorting.
    int RowNumber(int viewRow) const;
    int ViewRowOf(int rowNumber) const;
    int PatchCount() const { return PatchTotal; }
    // Puts back the tags the index holds for Data, after a write that failed.
    void RestoreTags(const XPatchData& data, const QStringList& tags);
    void RestoreFavourite(const XPatchData& data, bool favourite);
    // The rating and the Hidden mark of every row with Data's sound. A hidden row leaves the
    // list unless the search asks for hidden rows; one shown again joins it.
    void RestoreRating(const XPatchData& data, int rating);
    void RestoreHidden(const XPatchData& data, bool hidden);
    // Every patch row, in the index's order (for a search over all, such as Find Similar).
    const std::vector<XLibraryRow>& AllRows() const { return Rows; }
    // Every text Column can show, for a column of a parameter or the slot; empty for the
    // columns of free text.
    static QStringList Entries(int column);
    // The few longest texts of Column, to size it by.
    QStringList LongestTexts(int column, int count) const;

    // Previous is what the row showed before the edit.
    std::function<void(const XPatchData& data, const QStringList& tags,
                       const QStringList& previous)>
        OnTagsEdited;
    std::function<void(const XPatchData& data, bool favourite)> OnFavouriteEdited;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void sort(int column, Qt::SortOrder order) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    QString Text(const XLibraryRow& row, int column) const;
    QString FullText(const XLibraryRow& row, int column) const;
    void SortAll();
    // The rows a search starts from: the sorted ones, without the hidden ones unless it asks.
    const std::vector<int>& Base() const;
    void KeepUnhidden();
    std::vector<int> Narrowed(const std::vector<int>& from) const;
    void ShowRows(std::vector<int> rowNumbers);
    bool RemoveChangedRows(const std::vector<bool>& leaving);
    bool InsertNewRows(std::vector<int> target);
    void SetTags(const XPatchData& data, const QStringList& tags);
    void SetFavourite(const XPatchData& data, bool favourite);

    std::vector<XLibraryRow> Rows;
    XLibraryText RowText;
    std::vector<int> Sorted;   // every row number in the chosen order
    std::vector<int> Unhidden; // those of Sorted not hidden, when any is; else empty
    bool AnyHidden = false;
    std::vector<int> Visible; // the row numbers the search finds, in that order
    XLibraryFilter Filter;
    // The rows the last searches found, newest last: a key taken back (Backspace) finds the
    // search it returns to here. Emptied when the rows or their order change.
    std::vector<std::pair<QString, std::vector<int>>> Searches;
    int SortColumn = NameColumn;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
    int PatchTotal = 0;
};

/*
 * Holds the library's rows and presents a sorted, searched part of them as a Qt table. A row
 * number is a place in Rows, a view row a place in Visible, which lists row numbers. SetRows and
 * sort order all rows through SortAll; SetQuery then picks Visible from Base through Narrowed.
 * UpdateRows takes a new list but leaves the rows of unchanged files standing in the view. An edit
 * changes the rows first and is then reported through the callbacks, while the Restore methods
 * change them without reporting.
 */
#include "librarywindow/XLibraryModel.h"

#include "librarywindow/PatchMime.h"
#include "model/ParameterText.h"

#include <QMimeData>
#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Leaving and Renumbered go by old row number, Arriving by new one. Renumbered is -1 for a row
// that leaves.
struct XRowMatch {
    std::vector<bool> Leaving;
    std::vector<bool> Arriving;
    std::vector<int> Renumbered;
};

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
    // One label can name several parameters, so the kind decides which of them the column shows.
    for (const XParameterRow* row : PatchRowsNamed(QLatin1String(label))) {
        if (row->Kind == kind)
            return row;
    }
    return nullptr;
}

// The sort key of each byte value of a column's parameter: knobs by number, lists by the rank
// of the entry's name without letter case.
std::array<int, 256> ValueKeys(const XParameterRow& parameter) {
    std::array<int, 256> keys{};
    if (parameter.Kind == XRowKind::Knob) {
        // A knob's byte is its own key; by text, "10" would come before "9".
        std::iota(keys.begin(), keys.end(), 0);
        return keys;
    }
    std::array<QString, 256> texts;
    for (int value = 0; value < 256; ++value)
        texts[std::size_t(value)] =
            ParameterValueText(parameter, std::uint8_t(value)).toCaseFolded();
    for (int value = 0; value < 256; ++value) {
        // The rank is the number of texts that sort before this one, so equal texts share a rank:
        // "both", "off", "off" get 0, 1, 1.
        keys[std::size_t(value)] =
            int(std::count_if(texts.begin(), texts.end(), [&](const QString& other) {
                return other < texts[std::size_t(value)];
            }));
    }
    return keys;
}

const std::array<int, 256>& ColumnValueKeys(int column) {
    // Built once, on the first call, since ranking a list compares each of its 256 texts with all
    // the others. Columns that show no parameter keep zeros.
    static const std::array<std::array<int, 256>, XLibraryModel::ColumnCount> keys = [] {
        std::array<std::array<int, 256>, XLibraryModel::ColumnCount> all{};
        for (int each = 0; each < XLibraryModel::ColumnCount; ++each) {
            if (const XParameterRow* parameter = ColumnRow(each))
                all[std::size_t(each)] = ValueKeys(*parameter);
        }
        return all;
    }();
    return keys[std::size_t(column)];
}

// The key a row sorts by in Column; texts that have no number key sort by TextKeys.
int NumberKey(const XLibraryRow& row, int column) {
    switch (column) {
    case XLibraryModel::NameColumn:
        return row.NameKey;
    case XLibraryModel::FileColumn:
        return row.FileKey;
    case XLibraryModel::SlotColumn:
        // Real slots start at 0, so -1 puts the rows without a patch first in ascending order.
        return row.IsPatch() ? row.Patch.Slot : -1;
    case XLibraryModel::FavouriteColumn:
        return row.Patch.Favourite ? 1 : 0;
    case XLibraryModel::DuplicateColumn:
        return row.DuplicateKey;
    case XLibraryModel::RatingColumn:
        return row.Patch.Rating;
    case XLibraryModel::HiddenColumn:
        return row.Patch.Hidden ? 1 : 0;
    default:
        break;
    }
    const XParameterRow* parameter = ColumnRow(column);
    // Rows without a patch have no parameter bytes, and -1 keeps them apart from byte values,
    // which start at 0.
    if (parameter == nullptr || !row.IsPatch())
        return -1;
    return ColumnValueKeys(column)[row.Patch.Data[std::size_t(parameter->Byte)]];
}

// The row numbers in the order of their keys, equal keys in row order: one counting pass, as
// the keys are ranks or byte values, no larger than the rows are many.
std::vector<int> SortedByKey(const std::vector<int>& keys, bool descending) {
    if (keys.empty())
        return {};
    const auto [least, most] = std::minmax_element(keys.begin(), keys.end());
    // Each count is stored one place to the right, so that the running sum turns starts[bucket]
    // into the first free place of that bucket.
    std::vector<int> starts(std::size_t(*most - *least) + 2, 0);
    for (const int key : keys) {
        const int bucket = descending ? *most - key : key - *least;
        ++starts[std::size_t(bucket) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<int> order(keys.size());
    // Keys {2, 0, 2} give the order {1, 0, 2} ascending and {0, 2, 1} descending. Equal keys stay
    // in row order both ways, because only the buckets are reversed, not the result.
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const int bucket = descending ? *most - keys[row] : keys[row] - *least;
        order[std::size_t(starts[std::size_t(bucket)]++)] = int(row);
    }
    return order;
}

QString JoinedTags(const XLibraryPatch& patch) {
    return patch.Tags.join(QStringLiteral(", "));
}

// The length of Texts joined with ", ", without joining them.
qsizetype JoinedLength(const QStringList& texts) {
    if (texts.isEmpty())
        return 0;
    // Two characters for each separator, one separator fewer than there are texts.
    qsizetype length = 2 * (texts.size() - 1);
    for (const QString& text : texts)
        length += text.size();
    return length;
}

QString Stars(int rating) {
    return QString(rating, QChar(0x2605));
}

// The sort keys are left out: they may shift when other files change, and the new rows bring their
// own. The file is not compared either, as the caller has already matched it.
bool SameRow(const XLibraryRow& left, const XLibraryRow& right) {
    return left.Error == right.Error && left.Patch.Slot == right.Patch.Slot &&
           left.Patch.Name == right.Patch.Name && left.Patch.Data == right.Patch.Data &&
           left.Patch.Tags == right.Patch.Tags && left.Patch.Favourite == right.Patch.Favourite &&
           left.Patch.Rating == right.Patch.Rating && left.Patch.Hidden == right.Patch.Hidden &&
           left.Categories == right.Categories && left.Duplicates == right.Duplicates;
}

std::size_t FileEnd(const std::vector<XLibraryRow>& list, std::size_t start) {
    std::size_t end = start;
    while (end < list.size() && list[end].Patch.File == list[start].Patch.File)
        ++end;
    return end;
}

// Which rows leave, which arrive, and where an unchanged row goes: a file's rows stay only when
// every one of them is as it was. Rows of a file follow each other in both lists, in path and
// slot order.
XRowMatch MatchUnchangedFiles(const std::vector<XLibraryRow>& oldRows,
                              const std::vector<XLibraryRow>& newRows) {
    // Every row counts as leaving or arriving until its file proves unchanged, so what is left of
    // either list when the other ends is already marked.
    XRowMatch match{std::vector<bool>(oldRows.size(), true),
                    std::vector<bool>(newRows.size(), true), std::vector<int>(oldRows.size(), -1)};
    std::size_t old = 0;
    std::size_t fresh = 0;
    while (old < oldRows.size() && fresh < newRows.size()) {
        const int order = oldRows[old].Patch.File.compare(newRows[fresh].Patch.File);
        // The file that comes first in path order is missing from the other list, so it is skipped
        // whole. This works only while both lists are sorted by this same comparison.
        if (order != 0) {
            (order < 0 ? old : fresh) =
                FileEnd(order < 0 ? oldRows : newRows, order < 0 ? old : fresh);
            continue;
        }
        const std::size_t oldEnd = FileEnd(oldRows, old);
        const std::size_t freshEnd = FileEnd(newRows, fresh);
        // The counts are compared first, as std::equal reads as many new rows as there are old
        // ones.
        const bool same = oldEnd - old == freshEnd - fresh &&
                          std::equal(oldRows.begin() + std::ptrdiff_t(old),
                                     oldRows.begin() + std::ptrdiff_t(oldEnd),
                                     newRows.begin() + std::ptrdiff_t(fresh), SameRow);
        for (std::size_t each = 0; same && each < oldEnd - old; ++each) {
            match.Leaving[old + each] = false;
            match.Arriving[fresh + each] = false;
            match.Renumbered[old + each] = int(fresh + each);
        }
        old = oldEnd;
        fresh = freshEnd;
    }
    return match;
}

} // namespace

XLibraryModel::XLibraryModel(QObject* owner) : QAbstractTableModel(owner) {}

void XLibraryModel::SetRows(XLibraryRowSet newRows) {
    beginResetModel();
    Rows = std::move(newRows.Rows);
    RowText = std::move(newRows.Text);
    PatchTotal = int(std::count_if(Rows.begin(), Rows.end(),
                                   [](const XLibraryRow& row) { return row.IsPatch(); }));
    // SortAll must come before Base, which returns one of the lists it fills.
    SortAll();
    Visible = Narrowed(Base());
    endResetModel();
}

// The rows a search starts from, in sort order: all of them when none is hidden or the search has
// a hidden= filter, else those not hidden. The reference is to a member that the next sort
// rewrites.
const std::vector<int>& XLibraryModel::Base() const {
    return AnyHidden && !Filter.AsksHidden() ? Unhidden : Sorted;
}

void XLibraryModel::SortAll() {
    // Kept searches hold row numbers in the old order, so neither a new sort nor new rows may
    // reuse them.
    Searches.clear();
    Sorted.resize(Rows.size());
    std::iota(Sorted.begin(), Sorted.end(), 0);
    const bool descending = SortOrder == Qt::DescendingOrder;
    // Tags and categories have no number key, so they are sorted by their folded text, made once a
    // row rather than at each comparison.
    if (SortColumn == TagsColumn || SortColumn == CategoryColumn) {
        std::vector<QString> keys(Rows.size());
        for (std::size_t position = 0; position < Rows.size(); ++position)
            keys[position] = Text(Rows[position], SortColumn).toCaseFolded();
        std::stable_sort(Sorted.begin(), Sorted.end(), [&](int left, int right) {
            const QString& first = keys[std::size_t(left)];
            const QString& second = keys[std::size_t(right)];
            // The operands are swapped instead of the result reversed, so equal texts stay in row
            // order when descending too.
            return descending ? second < first : first < second;
        });
        KeepUnhidden();
        return;
    }
    std::vector<int> keys(Rows.size());
    for (std::size_t position = 0; position < Rows.size(); ++position)
        keys[position] = NumberKey(Rows[position], SortColumn);
    Sorted = SortedByKey(keys, descending);
    KeepUnhidden();
}

// Must run after each change to Sorted or to a Hidden mark, as Base relies on both AnyHidden and
// Unhidden. With nothing hidden, Unhidden stays empty and Base uses Sorted.
void XLibraryModel::KeepUnhidden() {
    AnyHidden = std::any_of(Rows.begin(), Rows.end(),
                            [](const XLibraryRow& row) { return row.Patch.Hidden; });
    Unhidden.clear();
    if (!AnyHidden)
        return;
    Unhidden.reserve(Sorted.size());
    for (const int rowNumber : Sorted) {
        if (!Rows[std::size_t(rowNumber)].Patch.Hidden)
            Unhidden.push_back(rowNumber);
    }
}

// A few rows are searched one by one; many in one pass over all texts a word.
std::vector<int> XLibraryModel::Narrowed(const std::vector<int>& from) const {
    if (Filter.Empty())
        return from;
    std::vector<int> found;
    // With 1000 rows, up to 124 are tested one by one; from 125 on, the whole text is sieved.
    if (from.size() * 8 < Rows.size()) {
        for (const int rowNumber : from) {
            const XLibraryRow& row = Rows[std::size_t(rowNumber)];
            if (Filter.Accepts(row, RowText.Of(row)))
                found.push_back(rowNumber);
        }
        return found;
    }
    // These flags go by row number, not by place in From, as SieveWords knows only row numbers.
    std::vector<char> words(Rows.size(), 1);
    Filter.SieveWords(RowText, words);
    // From is walked in its own order, so the result stays sorted without another sort.
    for (const int rowNumber : from) {
        if (words[std::size_t(rowNumber)] != 0 &&
            Filter.AcceptsValues(Rows[std::size_t(rowNumber)]))
            found.push_back(rowNumber);
    }
    return found;
}

// A reset, not row by row: the view then lays out its rows once, whatever the search left.
void XLibraryModel::ShowRows(std::vector<int> rowNumbers) {
    // A reset loses the view's selection, so none is sent when the search finds the same rows.
    if (rowNumbers == Visible)
        return;
    beginResetModel();
    Visible = std::move(rowNumbers);
    endResetModel();
}

// How many searches the model keeps the rows of.
constexpr std::size_t KeptSearches = 32;

void XLibraryModel::SetQuery(const QString& query) {
    // The previous filter is needed below to tell whether the new one only narrows it.
    XLibraryFilter wider = std::move(Filter);
    Filter = XLibraryFilter(query);
    if (Filter.Empty()) {
        ShowRows(Base());
        return;
    }
    // Found by the exact text typed, so deleting a letter brings back the earlier result without a
    // search.
    const auto kept = std::find_if(Searches.begin(), Searches.end(),
                                   [&](const auto& search) { return search.first == query; });
    if (kept != Searches.end()) {
        ShowRows(kept->second);
        return;
    }
    // From "pad" to "pad hidden=yes" the filter narrows, but the rows now shown lack the hidden
    // ones, so the search must start from Base again.
    const bool sameBase = Filter.AsksHidden() == wider.AsksHidden();
    ShowRows(Narrowed(Filter.Narrows(wider) && sameBase ? Visible : Base()));
    // The oldest search goes first, whether or not it was used since. The empty query is never
    // kept, as Base already is its answer.
    if (Searches.size() == KeptSearches)
        Searches.erase(Searches.begin());
    Searches.emplace_back(query, Visible);
}

void XLibraryModel::sort(int column, Qt::SortOrder order) {
    // A header without a sort column passes -1; the present order then stays.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The view's persistent indexes, such as its selection, are noted by row number now, because
    // their view rows mean nothing once Visible is reordered.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> numbers;
    numbers.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before)
        numbers.push_back(RowNumber(index.row()));
    SortColumn = column;
    SortOrder = order;
    SortAll();
    // The rows now shown are put in the new order without searching again, so sorting neither adds
    // nor removes a row.
    std::vector<bool> shown(Rows.size(), false);
    for (const int rowNumber : Visible)
        shown[std::size_t(rowNumber)] = true;
    Visible.clear();
    for (const int rowNumber : Sorted) {
        if (shown[std::size_t(rowNumber)])
            Visible.push_back(rowNumber);
    }
    QModelIndexList after;
    // Before and after must match place by place, as Qt moves each old index to the new one at the
    // same position.
    for (qsizetype position = 0; position < before.size(); ++position)
        after.append(index(ViewRowOf(numbers[std::size_t(position)]), before[position].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void XLibraryModel::UpdateRows(XLibraryRowSet newSet) {
    std::vector<XLibraryRow>& newRows = newSet.Rows;
    const XRowMatch match = MatchUnchangedFiles(Rows, newRows);
    const auto none = [](const std::vector<bool>& marks) {
        return std::find(marks.begin(), marks.end(), true) == marks.end();
    };
    // Nothing differs, so the new set is dropped and the view hears nothing.
    if (none(match.Leaving) && none(match.Arriving))
        return;
    // Done while Rows is still the old list: the marks go by old row numbers, and the view may
    // read the remaining rows during the removals.
    if (!RemoveChangedRows(match.Leaving)) {
        SetRows(std::move(newSet));
        return;
    }
    // No -1 can turn up here, as each shown row that leaves has just been removed from Visible.
    for (int& rowNumber : Visible)
        rowNumber = match.Renumbered[std::size_t(rowNumber)];
    Rows = std::move(newRows);
    RowText = std::move(newSet.Text);
    PatchTotal = int(std::count_if(Rows.begin(), Rows.end(),
                                   [](const XLibraryRow& row) { return row.IsPatch(); }));
    SortAll();
    // Fails when there are too many runs or when a row still shown is missing from the new result
    // or stands in another order. The rows are then handed back to SetRows for one full reset.
    if (!InsertNewRows(Narrowed(Base())))
        SetRows({std::move(Rows), std::move(RowText)});
}

// Past this many runs of rows, one reset costs the view less than the runs one by one.
constexpr std::size_t MostRuns = 64;

bool XLibraryModel::RemoveChangedRows(const std::vector<bool>& leaving) {
    std::vector<std::pair<int, int>> runs; // first and last view row
    for (int viewRow = 0; viewRow < int(Visible.size()); ++viewRow) {
        if (!leaving[std::size_t(Visible[std::size_t(viewRow)])])
            continue;
        if (!runs.empty() && runs.back().second == viewRow - 1)
            runs.back().second = viewRow;
        else
            runs.emplace_back(viewRow, viewRow);
    }
    // Decided before the first removal, so on false neither Visible nor the view has changed and
    // the caller can still reset.
    if (runs.size() > MostRuns)
        return false;
    // From the last run to the first, so that the view rows of the runs still to go stay valid.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        Visible.erase(Visible.begin() + run->first, Visible.begin() + run->second + 1);
        endRemoveRows();
    }
    return true;
}

// Target holds every row now shown, in the same order, and the new ones among them.
bool XLibraryModel::InsertNewRows(std::vector<int> target) {
    std::vector<std::pair<std::size_t, std::size_t>> runs; // start and end in Target
    std::size_t shown = 0;
    for (std::size_t position = 0; position < target.size(); ++position) {
        // With {0, 2} shown and the target {0, 1, 2, 3}, 0 and 2 match, and the runs are 1 to 2
        // and 3 to 4.
        if (shown < Visible.size() && Visible[shown] == target[position]) {
            ++shown;
            continue;
        }
        if (!runs.empty() && runs.back().second == position)
            runs.back().second = position + 1;
        else
            runs.emplace_back(position, position + 1);
    }
    // A row left unmatched means the target lacks it or has it in another order, which insertions
    // alone cannot mend.
    if (shown != Visible.size() || runs.size() > MostRuns)
        return false;
    // From first to last: once the earlier runs are in, Visible equals the target up to this
    // start, so positions in the target serve for both.
    for (const auto& [start, end] : runs) {
        beginInsertRows({}, int(start), int(end) - 1);
        Visible.insert(Visible.begin() + std::ptrdiff_t(start),
                       target.begin() + std::ptrdiff_t(start),
                       target.begin() + std::ptrdiff_t(end));
        endInsertRows();
    }
    return true;
}

// Null for a view row out of range, including the -1 of an invalid index. The pointer leads into
// Rows and is good only until the rows are replaced.
const XLibraryRow* XLibraryModel::RowAt(int viewRow) const {
    if (viewRow < 0 || viewRow >= int(Visible.size()))
        return nullptr;
    return &Rows[std::size_t(Visible[std::size_t(viewRow)])];
}

// Null also for a row that stands for a file without patches, so callers need no test of their
// own.
const XLibraryPatch* XLibraryModel::PatchAt(int viewRow) const {
    const XLibraryRow* row = RowAt(viewRow);
    return row != nullptr && row->IsPatch() ? &row->Patch : nullptr;
}

int XLibraryModel::RowNumber(int viewRow) const {
    return viewRow >= 0 && viewRow < int(Visible.size()) ? Visible[std::size_t(viewRow)] : -1;
}

// A linear search, and -1 when the search leaves the row out of view.
int XLibraryModel::ViewRowOf(int rowNumber) const {
    const auto found = std::find(Visible.begin(), Visible.end(), rowNumber);
    return found == Visible.end() ? -1 : int(found - Visible.begin());
}

int XLibraryModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(Visible.size());
}

int XLibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString XLibraryModel::Text(const XLibraryRow& row, int column) const {
    const XLibraryPatch& patch = row.Patch;
    switch (column) {
    case NameColumn:
        return ShownName(row);
    case FileColumn:
        return ShownFileName(patch.File);
    case SlotColumn:
        return row.IsPatch() ? SlotName(patch.Slot) : QString();
    case TagsColumn:
        return JoinedTags(patch);
    case FavouriteColumn:
        // The check box shows the favourite, so the cell has no text; FullText puts it in words
        // for tool tips and screen readers.
        return {};
    case DuplicateColumn:
        return row.Duplicates;
    case CategoryColumn:
        return row.Categories.join(QStringLiteral(", "));
    case RatingColumn:
        return Stars(patch.Rating);
    case HiddenColumn:
        return patch.Hidden ? QStringLiteral("hidden") : QString();
    default:
        break;
    }
    const XParameterRow* parameter = ColumnRow(column);
    if (parameter == nullptr || !row.IsPatch())
        return {};
    return ParameterValueText(*parameter, patch.Data[std::size_t(parameter->Byte)]);
}

// What a tool tip and a screen reader give for a cell whose text the column may cut short.
QString XLibraryModel::FullText(const XLibraryRow& row, int column) const {
    if (column == FileColumn)
        return row.Patch.File;
    if (column == NameColumn && !row.IsPatch())
        return row.Error;
    if (column == FavouriteColumn)
        return row.Patch.Favourite ? QStringLiteral("favourite") : QString();
    if (column == RatingColumn && row.Patch.Rating > 0)
        return QStringLiteral("rated %1 of 5").arg(row.Patch.Rating);
    return Text(row, column);
}

QVariant XLibraryModel::data(const QModelIndex& index, int role) const {
    const XLibraryRow* row = RowAt(index.row());
    if (!index.isValid() || row == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(*row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == FavouriteColumn && row->IsPatch())
            return row->Patch.Favourite ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString full = FullText(*row, index.column());
        return full.isEmpty() ? QVariant() : QVariant(full);
    }
    default:
        return {};
    }
}

QVariant XLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Each title must stand at the number of its column constant, as the section picks it by
    // position.
    static const char* const titles[ColumnCount] = {
        "Name",     "File", "Slot",      "Octave",    "Ensemble", "Registration", "Split",
        "Envelope", "Tags", "Favourite", "Duplicate", "Category", "Rating",       "Hidden"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section])
                                                 : QVariant();
}

Qt::ItemFlags XLibraryModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const XLibraryRow* row = RowAt(index.row());
    // A row without a patch can be selected but not dragged, edited or ticked.
    if (!index.isValid() || row == nullptr || !row->IsPatch())
        return result;
    result |= Qt::ItemIsDragEnabled;
    if (index.column() == TagsColumn)
        result |= Qt::ItemIsEditable;
    if (index.column() == FavouriteColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

// Tags and favourites are kept by the patch's bytes, so every row with them changes.
void XLibraryModel::SetTags(const XPatchData& patchData, const QStringList& tags) {
    // Tags are part of the search text, so a kept search may no longer be right. Visible itself is
    // not searched again here, so an edited row stays in view.
    Searches.clear();
    for (std::size_t position = 0; position < Rows.size(); ++position) {
        XLibraryRow& row = Rows[position];
        if (row.IsPatch() && row.Patch.Data == patchData && row.Patch.Tags != tags) {
            row.Patch.Tags = tags;
            // The row's search text must follow its tags, or searches would go on finding the old
            // ones.
            RowText.Replace(row, int(position), SearchText(row));
        }
    }
    // Rows with the same bytes may stand anywhere in the list, so the whole column is announced.
    if (!Visible.empty())
        emit dataChanged(index(0, TagsColumn), index(int(Visible.size()) - 1, TagsColumn));
}

// Goes straight to SetTags and not through setData, so OnTagsEdited is not called for it.
void XLibraryModel::RestoreTags(const XPatchData& patchData, const QStringList& tags) {
    SetTags(patchData, tags);
}

void XLibraryModel::SetFavourite(const XPatchData& patchData, bool favourite) {
    // Kept searches stay, as no kind of filter asks for favourites.
    for (XLibraryRow& row : Rows) {
        if (row.IsPatch() && row.Patch.Data == patchData)
            row.Patch.Favourite = favourite;
    }
    if (!Visible.empty())
        emit dataChanged(index(0, FavouriteColumn),
                         index(int(Visible.size()) - 1, FavouriteColumn));
}

void XLibraryModel::RestoreFavourite(const XPatchData& patchData, bool favourite) {
    SetFavourite(patchData, favourite);
}

void XLibraryModel::RestoreRating(const XPatchData& patchData, int rating) {
    for (XLibraryRow& row : Rows) {
        if (row.IsPatch() && row.Patch.Data == patchData)
            row.Patch.Rating = rating;
    }
    // A kept search may have a rating= filter, whose rows can differ now.
    Searches.clear();
    if (!Visible.empty())
        emit dataChanged(index(0, RatingColumn), index(int(Visible.size()) - 1, RatingColumn));
}

// The list is searched again from its base: a row hidden leaves it, one shown joins it.
void XLibraryModel::RestoreHidden(const XPatchData& patchData, bool hidden) {
    bool changed = false;
    for (XLibraryRow& row : Rows) {
        if (row.IsPatch() && row.Patch.Data == patchData && row.Patch.Hidden != hidden) {
            row.Patch.Hidden = hidden;
            changed = true;
        }
    }
    // Without a change the lists below are still right, and the search need not run again.
    if (!changed)
        return;
    Searches.clear();
    // Unhidden must be rebuilt before Base is asked, or the row would stay as it was in the list.
    KeepUnhidden();
    ShowRows(Narrowed(Base()));
    if (!Visible.empty())
        emit dataChanged(index(0, HiddenColumn), index(int(Visible.size()) - 1, HiddenColumn));
}

// The texts a column can show whatever the rows hold: all of them for slots and parameters, only
// the longest for ratings, and none for columns of free text.
QStringList XLibraryModel::Entries(int column) {
    QStringList texts;
    if (column == SlotColumn) {
        for (int slot = 0; slot < ::PatchCount; ++slot)
            texts.append(SlotName(slot));
        return texts;
    }
    if (column == RatingColumn)
        return {Stars(5)};
    if (column == HiddenColumn)
        return {QStringLiteral("hidden")};
    const XParameterRow* parameter = ColumnRow(column);
    if (parameter == nullptr)
        return texts;
    for (int value = parameter->Min; value <= parameter->Max; ++value)
        texts.append(ParameterValueText(*parameter, std::uint8_t(value)));
    return texts;
}

bool XLibraryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const XLibraryPatch* patch = PatchAt(index.row());
    if (!index.isValid() || patch == nullptr)
        return false;
    // A copy, as the data is still needed for the callback after the rows have been changed.
    const XPatchData patchData = patch->Data;
    if (index.column() == TagsColumn && role == Qt::EditRole) {
        QStringList tags;
        // "pad, , warm " gives the tags "pad" and "warm"; an empty text removes all tags.
        for (const QString& tag : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!tag.trimmed().isEmpty())
                tags.append(tag.trimmed());
        }
        // Taken before SetTags, which overwrites the tags that patch points to. The callback gets
        // them beside the new ones.
        const QStringList previous = patch->Tags;
        SetTags(patchData, tags);
        if (OnTagsEdited)
            OnTagsEdited(patchData, tags, previous);
        return true;
    }
    if (index.column() == FavouriteColumn && role == Qt::CheckStateRole) {
        const bool favourite = value.toInt() == Qt::Checked;
        SetFavourite(patchData, favourite);
        if (OnFavouriteEdited)
            OnFavouriteEdited(patchData, favourite);
        return true;
    }
    return false;
}

// One pass that keeps the few longest so far; the rows of a file follow each other, so its
// name is measured once.
QStringList XLibraryModel::LongestTexts(int column, int count) const {
    const std::size_t kept = std::size_t(std::max(count, 0));
    std::vector<std::pair<qsizetype, int>> longest; // length and row number, longest first
    // The test for kept keeps a count of zero or less from reading the end of an empty list below.
    for (std::size_t position = 0; position < Rows.size() && kept > 0; ++position) {
        const XLibraryRow& row = Rows[position];
        qsizetype length = 0;
        // Columns not named here count every text as length 0, so their first rows are the ones
        // kept.
        if (column == NameColumn)
            length = row.IsPatch() ? row.Patch.Name.size() : row.Error.size();
        else if (column == FileColumn && position > 0 &&
                 row.Patch.File.constData() == Rows[position - 1].Patch.File.constData())
            continue;
        else if (column == FileColumn)
            length = row.Patch.File.size() - row.Patch.File.lastIndexOf(QLatin1Char('/'));
        else if (column == TagsColumn)
            length = JoinedLength(row.Patch.Tags);
        else if (column == DuplicateColumn)
            length = row.Duplicates.size();
        else if (column == CategoryColumn)
            length = JoinedLength(row.Categories);
        // A text no longer than the shortest kept is passed over, so among equal lengths the
        // earlier row wins.
        if (longest.size() == kept && length <= longest.back().first)
            continue;
        // The new text goes behind those of the same length, which keeps the list longest first
        // with ties in row order.
        const auto place =
            std::upper_bound(longest.begin(), longest.end(), length,
                             [](qsizetype value, const auto& each) { return value > each.first; });
        longest.insert(place, {length, int(position)});
        if (longest.size() > kept)
            longest.pop_back();
    }
    QStringList texts;
    for (const auto& [length, position] : longest)
        texts.append(Text(Rows[std::size_t(position)], column));
    return texts;
}

QStringList XLibraryModel::mimeTypes() const {
    return {PatchMimeType};
}

QMimeData* XLibraryModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first index that leads to a patch is dragged, whatever else is selected. With no
    // patch among them the result is null, and Qt starts no drag.
    for (const QModelIndex& index : indexes) {
        if (const XLibraryPatch* patch = PatchAt(index.row()))
            return MakePatchMimeData(MakePatch(patch->Data, patch->Name));
    }
    return nullptr;
}

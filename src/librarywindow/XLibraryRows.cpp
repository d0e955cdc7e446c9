#include "librarywindow/XLibraryRows.h"

#include "library/XCategoryRules.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace {

// Files are made into rows by this many threads at once.
constexpr std::size_t RowThreads = 4;

std::string Folded(const QString& text) {
    return text.toCaseFolded().toStdString();
}

std::string JoinedTags(const QStringList& tags) {
    std::string joined;
    for (const QString& tag : tags)
        joined += '\n' + Folded(tag);
    return joined;
}

// The rank of each key among all (equal keys share one), from one sort.
template <typename Key> std::vector<int> Ranks(const std::vector<Key>& keys) {
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int left, int right) {
        return keys[std::size_t(left)] < keys[std::size_t(right)];
    });
    std::vector<int> ranks(keys.size());
    int current = 0;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (position > 0 &&
            keys[std::size_t(order[position])] != keys[std::size_t(order[position - 1])])
            ++current;
        ranks[std::size_t(order[position])] = current;
    }
    return ranks;
}

// Eight bytes of Text from Start as one number that sorts as the bytes do.
std::uint64_t Prefix(std::string_view text, std::size_t start) {
    std::uint64_t prefix = 0;
    for (std::size_t position = start; position < start + 8; ++position)
        prefix = (prefix << 8) | (position < text.size() ? std::uint8_t(text[position]) : 0);
    return prefix;
}

// A row's folded shown name, with numbers made of its first sixteen bytes (names of a few
// words share eight often), so that sorting compares whole names only where those are equal.
struct XName {
    std::uint64_t First = 0;
    std::uint64_t Second = 0;
    std::string_view Name;
    int Row = 0;

    bool operator<(const XName& other) const {
        if (First != other.First)
            return First < other.First;
        if (Second != other.Second)
            return Second < other.Second;
        return Name < other.Name;
    }
};

// The search text of each row starts with its folded shown name. A few threads sort a run of
// the names each, and the runs are merged.
void RankNames(std::vector<XLibraryRow>& rows, const XLibraryText& text) {
    std::vector<XName> names(rows.size());
    const std::size_t share = std::max<std::size_t>((rows.size() + RowThreads - 1) / RowThreads, 1);
    {
        std::vector<std::jthread> threads;
        for (std::size_t first = 0; first < rows.size(); first += share) {
            threads.emplace_back([&, first] {
                const std::size_t last = std::min(rows.size(), first + share);
                for (std::size_t position = first; position < last; ++position) {
                    const std::string_view all = text.Of(rows[position]);
                    const std::string_view name = all.substr(0, all.find('\n'));
                    names[position] = {Prefix(name, 0), Prefix(name, 8), name, int(position)};
                }
                std::sort(names.begin() + std::ptrdiff_t(first),
                          names.begin() + std::ptrdiff_t(last));
            });
        }
    }
    for (std::size_t width = share; width < names.size(); width *= 2) {
        for (std::size_t start = 0; start + width < names.size(); start += 2 * width)
            std::inplace_merge(names.begin() + std::ptrdiff_t(start),
                               names.begin() + std::ptrdiff_t(start + width),
                               names.begin() +
                                   std::ptrdiff_t(std::min(names.size(), start + 2 * width)));
    }
    int rank = 0;
    for (std::size_t position = 0; position < names.size(); ++position) {
        if (position > 0 && names[position].Name != names[position - 1].Name)
            ++rank;
        rows[std::size_t(names[position].Row)].NameKey = rank;
    }
}

// Rows of one file follow each other, so a file's key is made and sorted once.
void RankFiles(std::vector<XLibraryRow>& rows) {
    std::vector<std::size_t> starts;
    std::vector<QString> keys;
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const QString& path = rows[position].Patch.File;
        if (position > 0 && path == rows[position - 1].Patch.File)
            continue;
        starts.push_back(position);
        keys.push_back(ShownFileName(path).toCaseFolded() + QLatin1Char('\n') +
                       path.toCaseFolded());
    }
    const std::vector<int> ranks = Ranks(keys);
    starts.push_back(rows.size());
    for (std::size_t file = 0; file < ranks.size(); ++file) {
        for (std::size_t position = starts[file]; position < starts[file + 1]; ++position)
            rows[position].FileKey = ranks[file];
    }
}

QString Place(const XLibraryRow& row) {
    return QStringLiteral("%1 in %2").arg(SlotName(row.Patch.Slot), ShownFileName(row.Patch.File));
}

// A patch's bytes as numbers that sort as the bytes do, with its row: sorting these keeps the
// rows themselves out of the cache.
struct XSound {
    std::uint64_t First = 0;
    std::uint64_t Second = 0;
    std::uint8_t Last = 0;
    std::size_t Row = 0;

    bool SameBytes(const XSound& other) const {
        return First == other.First && Second == other.Second && Last == other.Last;
    }
    bool operator<(const XSound& other) const {
        return std::tie(First, Second, Last, Row) <
               std::tie(other.First, other.Second, other.Last, other.Row);
    }
};

std::vector<XSound> SortedSounds(const std::vector<XLibraryRow>& rows) {
    static_assert(PatchByteCount == 17);
    std::vector<XSound> sounds;
    sounds.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (!rows[position].IsPatch())
            continue;
        const XPatchData& data = rows[position].Patch.Data;
        XSound sound;
        for (std::size_t byte = 0; byte < 8; ++byte) {
            sound.First = (sound.First << 8) | data[byte];
            sound.Second = (sound.Second << 8) | data[byte + 8];
        }
        sound.Last = data[16];
        sound.Row = position;
        sounds.push_back(sound);
    }
    std::sort(sounds.begin(), sounds.end());
    return sounds;
}

// Each member of a group of equal sounds names another one: the first names the second, the
// others the first. Groups are found by one sort of the rows by their bytes.
void MarkDuplicates(std::vector<XLibraryRow>& rows) {
    const std::vector<XSound> order = SortedSounds(rows);
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && order[end].SameBytes(order[start]))
            ++end;
        if (end - start > 1) {
            groups.emplace_back();
            for (std::size_t member = start; member < end; ++member)
                groups.back().push_back(order[member].Row);
        }
        start = end;
    }
    std::sort(groups.begin(), groups.end(),
              [](const auto& left, const auto& right) { return left.front() < right.front(); });
    int group = 0;
    for (const std::vector<std::size_t>& members : groups) {
        ++group;
        for (const std::size_t position : members) {
            const std::size_t other = position == members.front() ? members[1] : members.front();
            QString text = QStringLiteral("same sound as ") + Place(rows[other]);
            if (members.size() > 2)
                text += QStringLiteral(" and %1 more").arg(members.size() - 2);
            rows[position].Duplicates = text;
            rows[position].DuplicateKey = group;
        }
    }
}

bool SlotDefaultName(const QString& name) {
    return name.size() == 2 && name[0] >= QLatin1Char('A') && name[0] <= QLatin1Char('C') &&
           name[1] >= QLatin1Char('1') && name[1] <= QLatin1Char('4');
}

// The counted rows' positions in the order of their name keys. Name keys are ranks below the
// row count, so one counting pass puts the rows in their order.
std::vector<std::size_t> OrderByNameKey(const std::vector<XLibraryRow>& rows) {
    const auto counted = [&](const XLibraryRow& row) {
        return row.IsPatch() && !SlotDefaultName(row.Patch.Name);
    };
    std::vector<std::size_t> starts(rows.size() + 1, 0);
    for (const XLibraryRow& row : rows) {
        if (counted(row))
            ++starts[std::size_t(row.NameKey) + 1];
    }
    for (std::size_t key = 1; key < starts.size(); ++key)
        starts[key] += starts[key - 1];
    std::vector<std::size_t> order(starts.back());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (counted(rows[position]))
            order[starts[std::size_t(rows[position].NameKey)]++] = position;
    }
    return order;
}

// Tells each row of one name group which other row holds the other sound.
void MarkGroup(std::vector<XLibraryRow>& rows, std::span<const std::size_t> members,
               std::size_t other, int group) {
    const XLibraryRow& first = rows[members.front()];
    for (const std::size_t member : members) {
        XLibraryRow& row = rows[member];
        const XLibraryRow& named = row.Patch.Data != first.Patch.Data ? first : rows[other];
        QString text =
            QStringLiteral("same name as ") + Place(named) + QStringLiteral(", another sound");
        row.Duplicates =
            row.Duplicates.isEmpty() ? text : row.Duplicates + QStringLiteral("; ") + text;
        if (row.DuplicateKey == 0)
            row.DuplicateKey = group;
    }
}

// Rows of one name (by NameKey) that hold another sound than the first of them name it too:
// two different sounds under one name. A dump's slot name ("A1") is no name of its own.
void MarkSameNames(std::vector<XLibraryRow>& rows, int firstKey) {
    const std::vector<std::size_t> order = OrderByNameKey(rows);
    int group = firstKey;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && rows[order[end]].NameKey == rows[order[start]].NameKey)
            ++end;
        const std::span<const std::size_t> members(order.data() + start, end - start);
        const XLibraryRow& first = rows[members.front()];
        const auto other = std::find_if(members.begin() + 1, members.end(), [&](std::size_t at) {
            return rows[at].Patch.Data != first.Patch.Data;
        });
        if (other != members.end())
            MarkGroup(rows, members, *other, ++group);
        start = end;
    }
}

} // namespace

void XLibraryText::Append(XLibraryRow& row, int rowNumber,
                          std::initializer_list<std::string_view> parts) {
    row.TextStart = Blob.size();
    Segments.emplace_back(Blob.size(), rowNumber);
    for (const std::string_view part : parts)
        Blob += part;
    row.TextSize = Blob.size() - row.TextStart;
    Blob += '\0';
}

void XLibraryText::Replace(XLibraryRow& row, int rowNumber, const std::string& text) {
    const auto old =
        std::lower_bound(Segments.begin(), Segments.end(), std::make_pair(row.TextStart, -1));
    if (old != Segments.end() && old->first == row.TextStart)
        old->second = -1;
    Append(row, rowNumber, {text});
}

QString ShownFileName(const QString& path) {
    // The paths are absolute and name files, so the name is what follows the last slash.
    return path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ShownName(const XLibraryRow& row) {
    if (row.IsPatch())
        return row.Patch.Name;
    const QString name = ShownFileName(row.Patch.File);
    QString reason = row.Error;
    reason.replace(row.Patch.File, name);
    if (reason.startsWith(name + QLatin1Char(':')))
        return reason;
    return name + QStringLiteral(": ") + reason;
}

std::string SearchText(const XLibraryRow& row) {
    return Folded(ShownName(row)) + '\n' + Folded(row.Patch.File) + JoinedTags(row.Patch.Tags);
}

namespace {

// Name case-folded, in UTF-8, in place of what Into held: plain ASCII byte by byte (its
// folding is that of A to Z alone), anything else through Qt's folding of Text, the same name.
void FoldInto(std::string& into, std::string_view utf8, const QString& text) {
    into.clear();
    for (const char byte : utf8) {
        if (std::uint8_t(byte) >= 0x80) {
            into = Folded(text);
            return;
        }
        into += byte >= 'A' && byte <= 'Z' ? char(byte + ('a' - 'A')) : byte;
    }
}

// The categories of sounds, one list for each set of them that a thread meets: making a list
// for every row, and counting every name into it, costs more than the rules themselves.
class XCategoryLists {
public:
    explicit XCategoryLists(const XCategoryRules& categoryRules) : Rules(categoryRules) {}

    QStringList Of(const XPatchData& data) {
        if (std::size_t(Rules.Names().size()) > XCategoryRules::MostBits)
            return Rules.Categories(data);
        const std::uint64_t bits = Rules.Bits(data);
        if (bits == 0)
            return {};
        auto [found, added] = Made.try_emplace(bits);
        if (added)
            found->second = Rules.Named(bits);
        return found->second;
    }

private:
    const XCategoryRules& Rules;
    std::unordered_map<std::uint64_t, QStringList> Made;
};

// The rows of the snapshot's files from First to Last into Rows from First Row on, with their
// texts in a block of their own that starts at zero.
void FillRows(XLibrarySnapshot& snapshot, std::size_t first, std::size_t last,
              std::vector<XLibraryRow>& rows, std::size_t firstRow, XLibraryText& text,
              const XCategoryRules* categories) {
    std::optional<XCategoryLists> lists;
    if (categories != nullptr)
        lists.emplace(*categories);
    text.Segments.reserve(rows.size() / RowThreads + 1);
    text.Blob.reserve((rows.size() / RowThreads + 1) * 64);
    std::size_t next = firstRow;
    std::string name;
    for (std::size_t each = first; each < last; ++each) {
        const XLibraryFile& file = snapshot.Files[each];
        const std::string path = '\n' + Folded(file.Path);
        const auto add = [&](XLibraryRow& row) {
            text.Append(row, int(next++), {name, path, JoinedTags(row.Patch.Tags)});
        };
        const std::size_t patchEnd = snapshot.FirstPatch[each + 1];
        if (snapshot.FirstPatch[each] == patchEnd) {
            XLibraryRow& failed = rows[next];
            failed.Patch.File = file.Path;
            failed.Error = file.Error.isEmpty() ? QStringLiteral("No patches.") : file.Error;
            name = Folded(ShownName(failed));
            add(failed);
        }
        for (std::size_t patch = snapshot.FirstPatch[each]; patch < patchEnd; ++patch) {
            XLibrarySnapshot::XStoredPatch& stored = snapshot.Patches[patch];
            const std::string_view storedName = snapshot.NameOf(stored);
            XLibraryRow& row = rows[next];
            row.Patch = {file.Path,
                         stored.Slot,
                         QString::fromUtf8(storedName.data(), qsizetype(storedName.size())),
                         stored.Data,
                         std::move(stored.Tags),
                         stored.Favourite,
                         stored.Rating,
                         stored.Hidden};
            if (lists)
                row.Categories = lists->Of(row.Patch.Data);
            FoldInto(name, storedName, row.Patch.Name);
            add(row);
        }
    }
}

// Joins the texts of the parts into one block, in order.
void JoinTexts(XLibraryRowSet& set, std::vector<XLibraryText>& parts,
               const std::vector<std::size_t>& firstRows) {
    std::size_t size = 0;
    for (const XLibraryText& part : parts)
        size += part.Blob.size();
    set.Text.Blob.reserve(size);
    set.Text.Segments.reserve(set.Rows.size());
    for (std::size_t part = 0; part < parts.size(); ++part) {
        const std::size_t offset = set.Text.Blob.size();
        set.Text.Blob += parts[part].Blob;
        for (const auto& [start, row] : parts[part].Segments)
            set.Text.Segments.emplace_back(start + offset, row);
        for (std::size_t row = firstRows[part]; row < firstRows[part + 1]; ++row)
            set.Rows[row].TextStart += offset;
    }
}

} // namespace

XLibraryRowSet MakeLibraryRows(std::vector<XLibraryFile> files, const XCategoryRules* categories) {
    return MakeLibraryRows(XLibrarySnapshot::Of(std::move(files)), categories);
}

// Files are made into rows by a few threads at once, each on a run of them, straight into
// their places.
XLibraryRowSet MakeLibraryRows(XLibrarySnapshot snapshot, const XCategoryRules* categories) {
    XLibraryRowSet set;
    const std::size_t fileCount = snapshot.Files.size();
    const std::size_t share = (fileCount + RowThreads - 1) / RowThreads;
    std::vector<std::size_t> firstRows{0};
    std::size_t rowCount = 0;
    for (std::size_t each = 0; each < fileCount; ++each) {
        rowCount +=
            std::max<std::size_t>(snapshot.FirstPatch[each + 1] - snapshot.FirstPatch[each], 1);
        if ((each + 1) % share == 0 || each + 1 == fileCount)
            firstRows.push_back(rowCount);
    }
    set.Rows.resize(rowCount);
    std::vector<XLibraryText> parts(firstRows.size() - 1);
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            threads.emplace_back([&, part] {
                FillRows(snapshot, part * share, std::min(fileCount, (part + 1) * share), set.Rows,
                         firstRows[part], parts[part], categories);
            });
        }
    }
    std::vector<XLibraryRow>& rows = set.Rows;
    {
        // The keys are fields of their own, so they are made at once; only the names need the
        // texts joined.
        const std::jthread duplicates([&rows] { MarkDuplicates(rows); });
        const std::jthread fileKeys([&rows] { RankFiles(rows); });
        JoinTexts(set, parts, firstRows);
        RankNames(rows, set.Text);
    }
    const int soundGroups =
        std::accumulate(rows.begin(), rows.end(), 0,
                        [](int most, const auto& row) { return std::max(most, row.DuplicateKey); });
    MarkSameNames(rows, soundGroups);
    return set;
}

#include "librarywindow/XLibraryRows.h"

#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <thread>
#include <tuple>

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

// The search text of each row starts with its folded shown name. The sort compares numbers
// made of the first sixteen bytes (names of a few words share eight often), and the whole
// names only where those are equal.
void RankNames(std::vector<XLibraryRow>& rows, const XLibraryText& text) {
    struct XName {
        std::uint64_t First;
        std::uint64_t Second;
        std::string_view Name;
        int Row;
    };
    std::vector<XName> names;
    names.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const std::string_view all = text.Of(rows[position]);
        const std::string_view name = all.substr(0, all.find('\n'));
        names.push_back({Prefix(name, 0), Prefix(name, 8), name, int(position)});
    }
    std::sort(names.begin(), names.end(), [](const XName& left, const XName& right) {
        if (left.First != right.First)
            return left.First < right.First;
        if (left.Second != right.Second)
            return left.Second < right.Second;
        return left.Name < right.Name;
    });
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
    return QFileInfo(path).fileName();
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

// Text case-folded, in UTF-8, in place of what Into held: ASCII letter by letter (its folding
// is that of A to Z alone), anything else through Qt's folding.
void FoldInto(std::string& into, const QString& text) {
    into.clear();
    for (const QChar letter : text) {
        const char16_t unit = letter.unicode();
        if (unit >= 0x80) {
            into = Folded(text);
            return;
        }
        into += char(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
    }
}

// The rows of Files from First to Last into Rows from First Row on, with their texts in a
// block of their own that starts at zero.
void FillRows(std::vector<XLibraryFile>& files, std::size_t first, std::size_t last,
              std::vector<XLibraryRow>& rows, std::size_t firstRow, XLibraryText& text) {
    text.Segments.reserve(rows.size() / RowThreads + 1);
    text.Blob.reserve((rows.size() / RowThreads + 1) * 64);
    std::size_t next = firstRow;
    std::string name;
    for (std::size_t each = first; each < last; ++each) {
        XLibraryFile& file = files[each];
        const std::string path = '\n' + Folded(file.Path);
        const auto add = [&](XLibraryRow& row) {
            FoldInto(name, row.IsPatch() ? row.Patch.Name : ShownName(row));
            text.Append(row, int(next), {name, path, JoinedTags(row.Patch.Tags)});
            ++next;
        };
        if (file.Patches.empty()) {
            XLibraryRow& failed = rows[next];
            failed.Patch.File = file.Path;
            failed.Error = file.Error.isEmpty() ? QStringLiteral("No patches.") : file.Error;
            add(failed);
        }
        for (XLibraryPatch& patch : file.Patches) {
            XLibraryRow& row = rows[next];
            row.Patch = std::move(patch);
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

// Files are made into rows by a few threads at once, each on a run of them, straight into
// their places.
XLibraryRowSet MakeLibraryRows(std::vector<XLibraryFile> files) {
    XLibraryRowSet set;
    const std::size_t share = (files.size() + RowThreads - 1) / RowThreads;
    std::vector<std::size_t> firstRows{0};
    std::size_t rowCount = 0;
    for (std::size_t each = 0; each < files.size(); ++each) {
        rowCount += std::max<std::size_t>(files[each].Patches.size(), 1);
        if ((each + 1) % share == 0 || each + 1 == files.size())
            firstRows.push_back(rowCount);
    }
    set.Rows.resize(rowCount);
    std::vector<XLibraryText> parts(firstRows.size() - 1);
    {
        std::vector<std::jthread> threads;
        for (std::size_t part = 0; part < parts.size(); ++part) {
            threads.emplace_back([&, part] {
                FillRows(files, part * share, std::min(files.size(), (part + 1) * share), set.Rows,
                         firstRows[part], parts[part]);
            });
        }
    }
    JoinTexts(set, parts, firstRows);
    std::vector<XLibraryRow>& rows = set.Rows;
    {
        // The keys are fields of their own, so they are made at once.
        const std::jthread duplicates([&rows] { MarkDuplicates(rows); });
        const std::jthread fileKeys([&rows] { RankFiles(rows); });
        RankNames(rows, set.Text);
    }
    return set;
}

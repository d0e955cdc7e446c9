#include "librarywindow/XLibraryRows.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>

namespace {

std::string Folded(const QString& text) {
    return text.toCaseFolded().toStdString();
}

std::string JoinedTags(const QStringList& tags) {
    std::string joined;
    for (const QString& tag : tags)
        joined += '\n' + Folded(tag);
    return joined;
}

// Gives each of Rows the rank of its key among all (equal keys share one), from one sort.
template <typename Key>
void Rank(std::vector<XLibraryRow>& rows, const std::vector<Key>& keys, int XLibraryRow::*rank) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int left, int right) {
        return keys[std::size_t(left)] < keys[std::size_t(right)];
    });
    int current = 0;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (position > 0 &&
            keys[std::size_t(order[position])] != keys[std::size_t(order[position - 1])])
            ++current;
        rows[std::size_t(order[position])].*rank = current;
    }
}

// The first eight bytes of Text as one number that sorts as the bytes do.
std::uint64_t Prefix(std::string_view text) {
    std::uint64_t prefix = 0;
    for (std::size_t position = 0; position < 8; ++position)
        prefix = (prefix << 8) | (position < text.size() ? std::uint8_t(text[position]) : 0);
    return prefix;
}

// The search text of each row starts with its folded shown name. The sort compares a number
// made of the first bytes, and the whole names only where those are equal.
void RankNames(std::vector<XLibraryRow>& rows, const XLibraryText& text) {
    struct XName {
        std::uint64_t Prefix;
        std::string_view Name;
        int Row;
    };
    std::vector<XName> names;
    names.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const std::string_view all = text.Of(rows[position]);
        const std::string_view name = all.substr(0, all.find('\n'));
        names.push_back({Prefix(name), name, int(position)});
    }
    std::sort(names.begin(), names.end(), [](const XName& left, const XName& right) {
        if (left.Prefix != right.Prefix)
            return left.Prefix < right.Prefix;
        return left.Name < right.Name;
    });
    int rank = 0;
    for (std::size_t position = 0; position < names.size(); ++position) {
        if (position > 0 && names[position].Name != names[position - 1].Name)
            ++rank;
        rows[std::size_t(names[position].Row)].NameKey = rank;
    }
}

// Rows of one file follow each other, so a file's key is made once.
void RankFiles(std::vector<XLibraryRow>& rows) {
    std::vector<QString> keys;
    keys.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const QString& path = rows[position].Patch.File;
        if (position > 0 && path == rows[position - 1].Patch.File)
            keys.push_back(keys.back());
        else
            keys.push_back(ShownFileName(path).toCaseFolded() + QLatin1Char('\n') +
                           path.toCaseFolded());
    }
    Rank(rows, keys, &XLibraryRow::FileKey);
}

QString Place(const XLibraryRow& row) {
    return QStringLiteral("%1 in %2").arg(SlotName(row.Patch.Slot), ShownFileName(row.Patch.File));
}

// Each member of a group of equal sounds names another one: the first names the second, the
// others the first. Groups are found by one sort of the rows by their bytes.
void MarkDuplicates(std::vector<XLibraryRow>& rows) {
    std::vector<std::size_t> order;
    order.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (rows[position].IsPatch())
            order.push_back(position);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        const int bytes = std::memcmp(rows[left].Patch.Data.data(), rows[right].Patch.Data.data(),
                                      PatchByteCount);
        return bytes != 0 ? bytes < 0 : left < right;
    });
    std::vector<std::vector<std::size_t>> groups;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() &&
               std::memcmp(rows[order[end]].Patch.Data.data(), rows[order[start]].Patch.Data.data(),
                           PatchByteCount) == 0)
            ++end;
        if (end - start > 1)
            groups.emplace_back(order.begin() + std::ptrdiff_t(start),
                                order.begin() + std::ptrdiff_t(end));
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

// The rows of Files from First to Last, numbered from zero.
XLibraryRowSet RowsOf(std::vector<XLibraryFile>& files, std::size_t first, std::size_t last) {
    XLibraryRowSet set;
    std::size_t count = 0;
    for (std::size_t each = first; each < last; ++each)
        count += std::max<std::size_t>(files[each].Patches.size(), 1);
    set.Rows.reserve(count);
    set.Text.Segments.reserve(count);
    set.Text.Blob.reserve(count * 64);
    for (std::size_t each = first; each < last; ++each) {
        XLibraryFile& file = files[each];
        const std::string path = '\n' + Folded(file.Path);
        const auto add = [&](XLibraryRow row) {
            const QByteArray name =
                (row.IsPatch() ? row.Patch.Name : ShownName(row)).toCaseFolded().toUtf8();
            set.Text.Append(row, int(set.Rows.size()),
                            {std::string_view(name.constData(), std::size_t(name.size())), path,
                             JoinedTags(row.Patch.Tags)});
            set.Rows.push_back(std::move(row));
        };
        if (file.Patches.empty()) {
            XLibraryRow failed;
            failed.Patch.File = file.Path;
            failed.Error = file.Error.isEmpty() ? QStringLiteral("No patches.") : file.Error;
            add(std::move(failed));
        }
        for (XLibraryPatch& patch : file.Patches) {
            XLibraryRow row;
            row.Patch = std::move(patch);
            add(std::move(row));
        }
    }
    return set;
}

void AppendSet(XLibraryRowSet& all, XLibraryRowSet part) {
    const std::size_t textOffset = all.Text.Blob.size();
    const int rowOffset = int(all.Rows.size());
    all.Text.Blob += part.Text.Blob;
    for (const auto& [start, row] : part.Text.Segments)
        all.Text.Segments.emplace_back(start + textOffset, row + rowOffset);
    for (XLibraryRow& row : part.Rows) {
        row.TextStart += textOffset;
        all.Rows.push_back(std::move(row));
    }
}

// Files are made into rows by a few threads at once, each on a run of them.
constexpr std::size_t RowThreads = 4;

} // namespace

XLibraryRowSet MakeLibraryRows(std::vector<XLibraryFile> files) {
    std::vector<XLibraryRowSet> parts(RowThreads);
    {
        std::vector<std::jthread> threads;
        const std::size_t share = (files.size() + RowThreads - 1) / RowThreads;
        for (std::size_t part = 0; part < RowThreads; ++part) {
            const std::size_t first = std::min(files.size(), part * share);
            const std::size_t last = std::min(files.size(), first + share);
            threads.emplace_back(
                [&, part, first, last] { parts[part] = RowsOf(files, first, last); });
        }
    }
    XLibraryRowSet set;
    std::size_t rowCount = 0;
    std::size_t textSize = 0;
    for (const XLibraryRowSet& part : parts) {
        rowCount += part.Rows.size();
        textSize += part.Text.Blob.size();
    }
    set.Rows.reserve(rowCount);
    set.Text.Segments.reserve(rowCount);
    set.Text.Blob.reserve(textSize);
    for (XLibraryRowSet& part : parts)
        AppendSet(set, std::move(part));
    std::vector<XLibraryRow>& rows = set.Rows;
    // The keys are fields of their own, so the duplicates are found beside the ranks.
    std::thread duplicates([&rows] { MarkDuplicates(rows); });
    RankNames(rows, set.Text);
    RankFiles(rows);
    duplicates.join();
    return set;
}

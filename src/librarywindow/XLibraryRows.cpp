#include "librarywindow/XLibraryRows.h"

#include <QFileInfo>
#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace {

struct XDataHash {
    std::size_t operator()(const XPatchData& data) const {
        std::size_t hash = 1469598103934665603ULL;
        for (const std::uint8_t byte : data)
            hash = (hash ^ byte) * 1099511628211ULL;
        return hash;
    }
};

// Gives each row the rank of its text among all rows' (equal texts share one), from one sort.
void Rank(std::vector<XLibraryRow>& rows, const std::vector<QString>& texts,
          int XLibraryRow::*key) {
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int left, int right) {
        return texts[std::size_t(left)] < texts[std::size_t(right)];
    });
    int rank = 0;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (position > 0 &&
            texts[std::size_t(order[position])] != texts[std::size_t(order[position - 1])])
            ++rank;
        rows[std::size_t(order[position])].*key = rank;
    }
}

void RankNames(std::vector<XLibraryRow>& rows) {
    std::vector<QString> names;
    names.reserve(rows.size());
    for (const XLibraryRow& row : rows)
        names.push_back(ShownName(row).toCaseFolded());
    Rank(rows, names, &XLibraryRow::NameKey);
}

// Rows of one file follow each other, so a file's name is folded once.
void RankFiles(std::vector<XLibraryRow>& rows) {
    std::vector<QString> files;
    files.reserve(rows.size());
    QString lastPath;
    QString lastKey;
    for (const XLibraryRow& row : rows) {
        if (files.empty() || row.Patch.File != lastPath) {
            lastPath = row.Patch.File;
            lastKey = ShownFileName(lastPath).toCaseFolded() + QLatin1Char('\n') +
                      lastPath.toCaseFolded();
        }
        files.push_back(lastKey);
    }
    Rank(rows, files, &XLibraryRow::FileKey);
}

QString Place(const XLibraryRow& row) {
    return QStringLiteral("%1 in %2").arg(SlotName(row.Patch.Slot), ShownFileName(row.Patch.File));
}

// Each member of a group of equal sounds names another one: the first names the second, the
// others the first.
void MarkDuplicates(std::vector<XLibraryRow>& rows) {
    std::unordered_map<XPatchData, std::vector<std::size_t>, XDataHash> groups;
    groups.reserve(rows.size());
    for (std::size_t position = 0; position < rows.size(); ++position) {
        if (rows[position].IsPatch())
            groups[rows[position].Patch.Data].push_back(position);
    }
    std::vector<const std::vector<std::size_t>*> shared;
    for (const auto& [data, members] : groups) {
        if (members.size() > 1)
            shared.push_back(&members);
    }
    std::sort(shared.begin(), shared.end(),
              [](const auto* left, const auto* right) { return left->front() < right->front(); });
    int group = 0;
    for (const std::vector<std::size_t>* members : shared) {
        ++group;
        for (const std::size_t position : *members) {
            const std::size_t other =
                position == members->front() ? (*members)[1] : members->front();
            QString text = QStringLiteral("same sound as ") + Place(rows[other]);
            if (members->size() > 2)
                text += QStringLiteral(" and %1 more").arg(members->size() - 2);
            rows[position].Duplicates = text;
            rows[position].DuplicateKey = group;
        }
    }
}

} // namespace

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

void FillSearchText(XLibraryRow& row) {
    const QString name = row.IsPatch() ? row.Patch.Name : QString();
    const QString text = name + QLatin1Char('\n') + row.Patch.File + QLatin1Char('\n') +
                         row.Patch.Tags.join(QLatin1Char('\n'));
    row.SearchText = text.toCaseFolded().toStdString();
}

std::vector<XLibraryRow> MakeLibraryRows(std::vector<XLibraryFile> files) {
    std::vector<XLibraryRow> rows;
    std::size_t count = 0;
    for (const XLibraryFile& file : files)
        count += std::max<std::size_t>(file.Patches.size(), 1);
    rows.reserve(count);
    for (XLibraryFile& file : files) {
        if (file.Patches.empty()) {
            XLibraryRow failed;
            failed.Patch.File = file.Path;
            failed.Error = file.Error.isEmpty() ? QStringLiteral("No patches.") : file.Error;
            rows.push_back(std::move(failed));
        }
        for (XLibraryPatch& patch : file.Patches) {
            XLibraryRow row;
            row.Patch = std::move(patch);
            rows.push_back(std::move(row));
        }
    }
    for (XLibraryRow& row : rows)
        FillSearchText(row);
    RankNames(rows);
    RankFiles(rows);
    MarkDuplicates(rows);
    return rows;
}

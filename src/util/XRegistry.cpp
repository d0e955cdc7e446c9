/*
 * Reads and writes grouped settings through a QSettings object that OpenKey creates; until then,
 * access to the store raises. Reads fetch the raw value, check its kind themselves and fall back
 * to the caller's default, noting the names of unfit values. Writes go to QSettings and then
 * through Written, which commits at once unless HoldWrites has put that off until Commit.
 */
#include "util/XRegistry.h"

#include "util/NumberText.h"

#include <QDir>
#include <stdexcept>

namespace {

[[noreturn]] void Raise(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

} // namespace

QString GroupValueName(const QString& group, const QString& name) {
    return group + QLatin1Char('.') + name;
}

QString IgnoredValuesText(const QString& fileName, const QStringList& valueNames) {
    return QStringLiteral("The settings file \"%1\" holds values of the wrong kind, which are "
                          "taken as missing and replaced at the next save: %2.")
        .arg(QDir::toNativeSeparators(fileName), valueNames.join(QStringLiteral(", ")));
}

XRegistry::XRegistry() = default;
XRegistry::~XRegistry() = default;

// Empty parts are skipped, so a leading backslash does no harm: "\Software\Quillvane\Corvanel"
// gives the organisation "Quillvane" and the application "Corvanel". The list of ignored values
// and a hold in progress carry over to the new key.
void XRegistry::OpenKey(const QString& keyPath) {
    const QStringList elements = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (elements.size() < 2)
        Raise(QStringLiteral("Failed to open key \"%1\"").arg(keyPath));
    Settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           elements[elements.size() - 2], elements.last());
}

QSettings& XRegistry::Store() const {
    if (!Settings)
        Raise(QStringLiteral("No settings key is open"));
    return *Settings;
}

QString XRegistry::FileName() const {
    return Store().fileName();
}

// An invalid QVariant stands for a missing value. One that exists comes back whatever its kind,
// and the readers judge it.
QVariant XRegistry::Stored(const QString& valueName) const {
    if (!Store().contains(valueName))
        return {};
    return Store().value(valueName);
}

// Reads are const yet have to record names here, which is why the list is mutable.
void XRegistry::Ignore(const QString& valueName) const {
    if (!Ignored.contains(valueName))
        Ignored.append(valueName);
}

// A text file store holds every number as text; a store with kinds of its own (the Windows
// registry) gives 32-bit integers as such.
std::int32_t XRegistry::ReadGroupInteger(const QString& group, const QString& name,
                                         std::int32_t fallback) const {
    const QString valueName = GroupValueName(group, name);
    const QVariant stored = Stored(valueName);
    if (!stored.isValid())
        return fallback;
    // The kind is tested before converting, because QVariant would quietly turn unfit text into 0
    // and hide the bad value.
    if (stored.typeId() == QMetaType::Int)
        return stored.toInt();
    std::int32_t value = 0;
    // Shares the parser of files and edits, so a stored "$10" reads as 16.
    if (stored.typeId() == QMetaType::QString && TryStrToInt(stored.toString(), value))
        return value;
    Ignore(valueName);
    return fallback;
}

QString XRegistry::ReadGroupString(const QString& group, const QString& name,
                                   const QString& fallback) const {
    const QString valueName = GroupValueName(group, name);
    const QVariant stored = Stored(valueName);
    if (!stored.isValid())
        return fallback;
    // No conversion from other kinds: a list, which QSettings makes of unquoted text with commas
    // in an INI-style file, is ignored rather than joined.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    Ignore(valueName);
    return fallback;
}

void XRegistry::WriteGroupInteger(const QString& group, const QString& name, std::int32_t value) {
    Store().setValue(GroupValueName(group, name), value);
    Written();
}

void XRegistry::WriteGroupString(const QString& group, const QString& name, const QString& value) {
    Store().setValue(GroupValueName(group, name), value);
    Written();
}

void XRegistry::Written() {
    if (!Holding)
        Commit();
}

void XRegistry::HoldWrites() {
    Holding = true;
}

void XRegistry::Commit() {
    // Cleared before anything can raise, so a failed commit does not leave later writes held back.
    Holding = false;
    Store().sync();
    // sync returns nothing; a failure shows only in the status.
    if (Store().status() != QSettings::NoError)
        Raise(QStringLiteral("Failed to write the settings file \"%1\"")
                  .arg(QDir::toNativeSeparators(FileName())));
}

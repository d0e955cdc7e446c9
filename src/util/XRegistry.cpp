#include "util/XRegistry.h"

#include "util/NumberText.h"

#include <QStringList>
#include <stdexcept>

namespace {

[[noreturn]] void Raise(const QString& Text) {
    throw std::runtime_error(Text.toStdString());
}

} // namespace

QString GroupValueName(const QString& Group, const QString& Name) {
    return Group + QLatin1Char('.') + Name;
}

XRegistry::XRegistry() = default;
XRegistry::~XRegistry() = default;

void XRegistry::OpenKey(const QString& KeyPath) {
    const QStringList Elements = KeyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (Elements.size() < 2)
        Raise(QStringLiteral("Failed to open key \"%1\"").arg(KeyPath));
    Settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           Elements[Elements.size() - 2], Elements.last());
}

QSettings& XRegistry::Store() const {
    if (!Settings)
        Raise(QStringLiteral("No settings key is open"));
    return *Settings;
}

std::int32_t XRegistry::ReadGroupInteger(const QString& Group, const QString& Name,
                                         std::int32_t Default) const {
    const QString ValueName = GroupValueName(Group, Name);
    if (!Store().contains(ValueName))
        return Default;
    const QVariant Stored = Store().value(ValueName);
    std::int32_t Value = 0;
    if (Stored.typeId() == QMetaType::Int)
        return Stored.toInt();
    if (Stored.typeId() != QMetaType::QString || !TryStrToInt(Stored.toString(), Value))
        Raise(QStringLiteral("Invalid data type for '%1'").arg(ValueName));
    return Value;
}

QString XRegistry::ReadGroupString(const QString& Group, const QString& Name,
                                   const QString& Default) const {
    const QString ValueName = GroupValueName(Group, Name);
    if (!Store().contains(ValueName))
        return Default;
    const QVariant Stored = Store().value(ValueName);
    if (Stored.typeId() != QMetaType::QString)
        Raise(QStringLiteral("Invalid data type for '%1'").arg(ValueName));
    return Stored.toString();
}

void XRegistry::WriteGroupInteger(const QString& Group, const QString& Name, std::int32_t Value) {
    const QString ValueName = GroupValueName(Group, Name);
    Store().setValue(ValueName, Value);
    Commit(ValueName);
}

void XRegistry::WriteGroupString(const QString& Group, const QString& Name, const QString& Value) {
    const QString ValueName = GroupValueName(Group, Name);
    Store().setValue(ValueName, Value);
    Commit(ValueName);
}

void XRegistry::Commit(const QString& ValueName) {
    Store().sync();
    if (Store().status() != QSettings::NoError)
        Raise(QStringLiteral("Failed to set data for '%1'").arg(ValueName));
}

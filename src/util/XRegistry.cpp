#include "util/XRegistry.h"

#include "util/NumberText.h"

#include <QStringList>
#include <stdexcept>

namespace {

[[noreturn]] void Raise(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

} // namespace

QString GroupValueName(const QString& group, const QString& name) {
    return group + QLatin1Char('.') + name;
}

XRegistry::XRegistry() = default;
XRegistry::~XRegistry() = default;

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

std::int32_t XRegistry::ReadGroupInteger(const QString& group, const QString& name,
                                         std::int32_t Default) const {
    const QString valueName = GroupValueName(group, name);
    if (!Store().contains(valueName))
        return Default;
    const QVariant stored = Store().value(valueName);
    std::int32_t value = 0;
    if (stored.typeId() == QMetaType::Int)
        return stored.toInt();
    if (stored.typeId() != QMetaType::QString || !TryStrToInt(stored.toString(), value))
        Raise(QStringLiteral("Invalid data type for '%1'").arg(valueName));
    return value;
}

QString XRegistry::ReadGroupString(const QString& group, const QString& name,
                                   const QString& Default) const {
    const QString valueName = GroupValueName(group, name);
    if (!Store().contains(valueName))
        return Default;
    const QVariant stored = Store().value(valueName);
    if (stored.typeId() != QMetaType::QString)
        Raise(QStringLiteral("Invalid data type for '%1'").arg(valueName));
    return stored.toString();
}

void XRegistry::WriteGroupInteger(const QString& group, const QString& name, std::int32_t value) {
    const QString valueName = GroupValueName(group, name);
    Store().setValue(valueName, value);
    Commit(valueName);
}

void XRegistry::WriteGroupString(const QString& group, const QString& name, const QString& value) {
    const QString valueName = GroupValueName(group, name);
    Store().setValue(valueName, value);
    Commit(valueName);
}

void XRegistry::Commit(const QString& valueName) {
    Store().sync();
    if (Store().status() != QSettings::NoError)
        Raise(QStringLiteral("Failed to set data for '%1'").arg(valueName));
}

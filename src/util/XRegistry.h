#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>

// "Group.Name", the stored name of a grouped value (MIDI.Channel, EditorForm.Left).
QString GroupValueName(const QString& Group, const QString& Name);

// A handle on one key of the per-user settings store. The key is a path below the user's root,
// such as "\Software\Quillvane\Corvanel"; its last two elements name the store's organisation
// and application. Errors of the store, and a value of the wrong kind, raise std::runtime_error
// with a text that names the value.
class XRegistry {
public:
    XRegistry();
    ~XRegistry();

    void OpenKey(const QString& KeyPath);

    std::int32_t ReadGroupInteger(const QString& Group, const QString& Name,
                                  std::int32_t Default) const;
    QString ReadGroupString(const QString& Group, const QString& Name,
                            const QString& Default) const;
    void WriteGroupInteger(const QString& Group, const QString& Name, std::int32_t Value);
    void WriteGroupString(const QString& Group, const QString& Name, const QString& Value);

private:
    QSettings& Store() const;
    void Commit(const QString& ValueName);

    std::unique_ptr<QSettings> Settings;
};

#pragma once

#include <QSettings>
#include <QString>
#include <cstdint>
#include <memory>

// "Group.Name", the stored name of a grouped value (MIDI.Channel, EditorForm.Left).
QString GroupValueName(const QString& group, const QString& name);

// A handle on one key of the per-user settings store. The key is a path below the user's root,
// such as "\Software\Quillvane\Corvanel"; its last two elements name the store's organisation
// and application. Errors of the store, and a value of the wrong kind, raise std::runtime_error
// with a text that names the value.
class XRegistry {
public:
    XRegistry();
    ~XRegistry();

    void OpenKey(const QString& keyPath);

    std::int32_t ReadGroupInteger(const QString& group, const QString& name,
                                  std::int32_t Default) const;
    QString ReadGroupString(const QString& group, const QString& name,
                            const QString& Default) const;
    void WriteGroupInteger(const QString& group, const QString& name, std::int32_t value);
    void WriteGroupString(const QString& group, const QString& name, const QString& value);

private:
    QSettings& Store() const;
    void Commit(const QString& valueName);

    std::unique_ptr<QSettings> Settings;
};

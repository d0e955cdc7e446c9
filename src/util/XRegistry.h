#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// "Group.Name", the stored name of a grouped value (MIDI.Channel, EditorForm.Left).
QString GroupValueName(const QString& group, const QString& name);

// A handle on one key of the per-user settings store. The key is a path below the user's root,
// such as "\Software\Quillvane\Corvanel"; its last two elements name the store's organisation
// and application. A stored value of the wrong kind (text that is no 32-bit integer, binary
// data, a list) reads as missing and is remembered in IgnoredValues, so that one bad value
// never keeps a program from starting; the next write of it replaces it with a valid one.
class XRegistry {
public:
    XRegistry();
    ~XRegistry();

    void OpenKey(const QString& keyPath);

    std::int32_t ReadGroupInteger(const QString& group, const QString& name,
                                  std::int32_t fallback) const;
    QString ReadGroupString(const QString& group, const QString& name,
                            const QString& fallback) const;
    // Each write reaches the store at once, unless HoldWrites was called: then the writes stay
    // in memory until Commit, so that a save of several values writes the file once.
    void WriteGroupInteger(const QString& group, const QString& name, std::int32_t value);
    void WriteGroupString(const QString& group, const QString& name, const QString& value);
    void HoldWrites();
    // Puts the values written so far in the store and ends the hold; raises an error naming the
    // file when it cannot be written.
    void Commit();

    // The names of the values that have read as missing because they were of the wrong kind,
    // each once, in the order they were read.
    const QStringList& IgnoredValues() const { return Ignored; }
    // The store's file, or its place in the system's store where it has no file of its own.
    QString FileName() const;

private:
    QSettings& Store() const;
    // The stored value, or nothing when it is missing or of the wrong kind.
    QVariant Stored(const QString& valueName) const;
    void Ignore(const QString& valueName) const;

    void Written();

    std::unique_ptr<QSettings> Settings;
    bool Holding = false;
    mutable QStringList Ignored;
};

// The one report of the values that read as missing, naming the file and each value.
QString IgnoredValuesText(const QString& fileName, const QStringList& valueNames);

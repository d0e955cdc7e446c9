#pragma once

#include "midi/MidiService.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <vector>

// Brings a service's reports of changes to the thread this object lives on (the window
// thread), as queued calls: the signals come in the order the service saw the changes, with a
// burst of device changes folded into one.
class TMidiWatch : public QObject {
    Q_OBJECT

public:
    explicit TMidiWatch(std::shared_ptr<MidiService> service, QObject* owner = nullptr);
    // Returns once no report of the service runs into this object any more.
    ~TMidiWatch() override;

signals:
    void DevicesChanged();
    void ServerGone();
    void ServerBack();

private:
    void Arrived(MidiSystemChange change);
    void Deliver();

    const std::shared_ptr<MidiService> Service;
    std::mutex PendingMutex;
    std::vector<MidiSystemChange> Pending; // guarded by PendingMutex
    // Declared last, so that reports stop before the members above go.
    std::unique_ptr<MidiService::WatchToken> Token;
};

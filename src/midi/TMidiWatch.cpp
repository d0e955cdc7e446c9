/*
 * Carries change reports from the service's thread to this object's thread. Arrived appends each
 * report to Pending and queues a Deliver call when the list was empty; Deliver empties the list
 * and emits the signals in order.
 */
#include "midi/TMidiWatch.h"

#include <QMetaObject>

TMidiWatch::TMidiWatch(std::shared_ptr<MidiService> service, QObject* owner)
    : QObject(owner), Service(std::move(service)),
      Token(Service->Watch([this](MidiSystemChange change) { Arrived(change); })) {}

TMidiWatch::~TMidiWatch() {
    Token.reset();
}

// Runs on the service's thread; one queued call carries everything that arrives before it runs.
void TMidiWatch::Arrived(MidiSystemChange change) {
    std::lock_guard lock(PendingMutex);
    // Folds neighbours only: a device change, ServerGone and another device change stay three
    // entries.
    if (!Pending.empty() && Pending.back() == change && change == MidiSystemChange::DevicesChanged)
        return;
    const bool first = Pending.empty();
    Pending.push_back(change);
    if (first)
        QMetaObject::invokeMethod(
            this, [this] { Deliver(); }, Qt::QueuedConnection);
}

void TMidiWatch::Deliver() {
    std::vector<MidiSystemChange> changes;
    {
        // Swapping under the lock lets slots run without holding up the service's thread.
        std::lock_guard lock(PendingMutex);
        changes.swap(Pending);
    }
    for (const MidiSystemChange change : changes) {
        if (change == MidiSystemChange::DevicesChanged)
            emit DevicesChanged();
        else if (change == MidiSystemChange::ServerGone)
            emit ServerGone();
        else
            emit ServerBack();
    }
}

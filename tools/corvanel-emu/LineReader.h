#pragma once

#include <QString>
#include <functional>
#include <thread>

// Reads lines from a file descriptor on a thread of its own, so that a person typing at the
// panel never holds up the MIDI dialogue. Stop wakes the thread even while it waits for input.
class TLineReader {
public:
    explicit TLineReader(int descriptor);
    ~TLineReader();
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // Both run on the reader's thread; set them before Start. OnEnd runs once, at the end of the
    // input or when it fails, but not after Stop.
    std::function<void(const QString& line)> OnLine;
    std::function<void()> OnEnd;

    void Start();
    // Returns when the thread has ended; no event runs afterwards.
    void Stop();

private:
    void Run();
    // Whether the input is still open: false at its end or on a read error.
    bool ReadAvailable(QByteArray& pending);

    const int Descriptor;
    // A write to WakePipe[1] makes the thread leave its wait; made before the thread starts.
    int WakePipe[2] = {-1, -1};
    std::thread Thread;
};

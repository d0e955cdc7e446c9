#include "LineReader.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

TLineReader::TLineReader(int Descriptor) : Descriptor(Descriptor) {
    if (pipe(WakePipe) != 0)
        throw std::runtime_error(std::string("Cannot make a pipe: ") + std::strerror(errno));
}

TLineReader::~TLineReader() {
    Stop();
    close(WakePipe[0]);
    close(WakePipe[1]);
}

void TLineReader::Start() {
    Thread = std::thread(&TLineReader::Run, this);
}

void TLineReader::Stop() {
    if (!Thread.joinable())
        return;
    const char Wake = 0;
    while (write(WakePipe[1], &Wake, 1) < 0 && errno == EINTR) {
    }
    Thread.join();
}

void TLineReader::Run() {
    QByteArray Pending;
    pollfd Waits[2] = {{Descriptor, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    for (;;) {
        if (poll(Waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (Waits[1].revents != 0)
            return;
        if (Waits[0].revents != 0 && !ReadAvailable(Pending))
            break;
    }
    if (!Pending.isEmpty() && OnLine)
        OnLine(QString::fromUtf8(Pending));
    if (OnEnd)
        OnEnd();
}

bool TLineReader::ReadAvailable(QByteArray& Pending) {
    char Chunk[4096];
    const ssize_t Count = read(Descriptor, Chunk, sizeof Chunk);
    if (Count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (Count == 0)
        return false;
    Pending.append(Chunk, Count);
    for (qsizetype End = Pending.indexOf('\n'); End >= 0; End = Pending.indexOf('\n')) {
        QByteArray Line = Pending.left(End);
        Pending.remove(0, End + 1);
        if (Line.endsWith('\r'))
            Line.chop(1);
        if (OnLine)
            OnLine(QString::fromUtf8(Line));
    }
    return true;
}

/*
 * Waits on the input and on a wake pipe at once, and cuts the bytes that arrive into lines for
 * OnLine. Stop writes to the pipe and joins the thread.
 */
#include "LineReader.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

TLineReader::TLineReader(int descriptor) : Descriptor(descriptor) {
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
    // Also covers a reader that never started and a second Stop, such as the destructor's.
    if (!Thread.joinable())
        return;
    const char wake = 0;
    while (write(WakePipe[1], &wake, 1) < 0 && errno == EINTR) {
    }
    Thread.join();
}

void TLineReader::Run() {
    QByteArray pending;
    pollfd waits[2] = {{Descriptor, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Tested before the input, so that Stop wins over waiting bytes and skips both the
        // unfinished line and OnEnd.
        if (waits[1].revents != 0)
            return;
        // Any event counts, since a closed input may report only a hang-up; read then finds the
        // end.
        if (waits[0].revents != 0 && !ReadAvailable(pending))
            break;
    }
    if (!pending.isEmpty() && OnLine)
        OnLine(QString::fromUtf8(pending));
    if (OnEnd)
        OnEnd();
}

bool TLineReader::ReadAvailable(QByteArray& pending) {
    char chunk[4096];
    const ssize_t count = read(Descriptor, chunk, sizeof chunk);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (count == 0)
        return false;
    pending.append(chunk, count);
    // From "show\r\ndu", "show" goes out and "du" stays for the next read.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (OnLine)
            OnLine(QString::fromUtf8(line));
    }
    return true;
}

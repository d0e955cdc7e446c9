/*
 * Feeds a TLineReader through a pipe and checks how bytes become lines and how reading ends.
 * Callbacks are set before Start, and Stop comes before the results are read, because the reader
 * works alongside the test.
 */
#include "corvanel-emu/LineReader.h"

#include <QStringList>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Pipe {
    Pipe() { EXPECT_EQ(pipe(Ends), 0); }
    ~Pipe() {
        CloseWriteEnd();
        close(Ends[0]);
    }
    void Write(const char* text) {
        ASSERT_EQ(write(Ends[1], text, strlen(text)), ssize_t(strlen(text)));
    }
    void CloseWriteEnd() {
        // The -1 keeps the destructor from closing the descriptor a second time.
        if (Ends[1] >= 0)
            close(std::exchange(Ends[1], -1));
    }
    int Ends[2] = {-1, -1};
};

} // namespace

TEST(EmuLineReader, SplitsLinesAndReportsTheEndOfInput) {
    Pipe input;
    TLineReader reader(input.Ends[0]);
    QStringList lines;
    std::promise<void> ended;
    reader.OnLine = [&](const QString& line) { lines << line; };
    reader.OnEnd = [&] { ended.set_value(); };
    reader.Start();
    // The pieces split a word, and the last line has no line end; both must still come out whole.
    input.Write("cc 70 1\r\nprog");
    input.Write("ram B2\n\nshow");
    input.CloseWriteEnd();
    ASSERT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    reader.Stop();
    EXPECT_EQ(lines, QStringList({"cc 70 1", "program B2", "", "show"}));
}

TEST(EmuLineReader, StopEndsAReaderThatIsStillWaiting) {
    Pipe input;
    TLineReader reader(input.Ends[0]);
    bool ended = false;
    reader.OnEnd = [&] { ended = true; };
    reader.Start();
    // The write end is still open, so only Stop can end the wait.
    reader.Stop();
    EXPECT_FALSE(ended);
}

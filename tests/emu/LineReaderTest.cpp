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
    void Write(const char* Text) {
        ASSERT_EQ(write(Ends[1], Text, strlen(Text)), ssize_t(strlen(Text)));
    }
    void CloseWriteEnd() {
        if (Ends[1] >= 0)
            close(std::exchange(Ends[1], -1));
    }
    int Ends[2] = {-1, -1};
};

} // namespace

TEST(EmuLineReader, SplitsLinesAndReportsTheEndOfInput) {
    Pipe Input;
    TLineReader Reader(Input.Ends[0]);
    QStringList Lines;
    std::promise<void> Ended;
    Reader.OnLine = [&](const QString& Line) { Lines << Line; };
    Reader.OnEnd = [&] { Ended.set_value(); };
    Reader.Start();
    Input.Write("cc 70 1\r\nprog");
    Input.Write("ram B2\n\nshow");
    Input.CloseWriteEnd();
    ASSERT_EQ(Ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Reader.Stop();
    EXPECT_EQ(Lines, QStringList({"cc 70 1", "program B2", "", "show"}));
}

TEST(EmuLineReader, StopEndsAReaderThatIsStillWaiting) {
    Pipe Input;
    TLineReader Reader(Input.Ends[0]);
    bool Ended = false;
    Reader.OnEnd = [&] { Ended = true; };
    Reader.Start();
    Reader.Stop();
    EXPECT_FALSE(Ended);
}

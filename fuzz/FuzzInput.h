#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads a fuzzer's input front to back: a few leading bytes choose settings, the rest is data.
// Past the end every read gives zeros, so any input is a complete case.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* Data, std::size_t Size) : Next(Data), End(Data + Size) {}

    std::uint8_t Byte() { return Next < End ? *Next++ : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    std::size_t Left() const { return static_cast<std::size_t>(End - Next); }

    QByteArray Bytes(std::size_t Count) {
        const std::size_t Taken = Count < Left() ? Count : Left();
        QByteArray Out(reinterpret_cast<const char*>(Next), static_cast<qsizetype>(Taken));
        Next += Taken;
        return Out;
    }
    QByteArray Rest() { return Bytes(Left()); }

private:
    const std::uint8_t* Next;
    const std::uint8_t* End;
};

// A property of the code under test that the input broke: libFuzzer keeps the input as a crash.
inline void FuzzCheck(bool Holds, const char* What) {
    if (Holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", What);
    std::abort();
}

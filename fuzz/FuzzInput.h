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
    TFuzzInput(const std::uint8_t* data, std::size_t size) : Next(data), End(data + size) {}

    std::uint8_t Byte() { return Next < End ? *Next++ : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    std::size_t Left() const { return static_cast<std::size_t>(End - Next); }

    QByteArray Bytes(std::size_t count) {
        const std::size_t taken = count < Left() ? count : Left();
        QByteArray out(reinterpret_cast<const char*>(Next), static_cast<qsizetype>(taken));
        Next += taken;
        return out;
    }
    QByteArray Rest() { return Bytes(Left()); }

private:
    const std::uint8_t* Next;
    const std::uint8_t* End;
};

// A property of the code under test that the input broke: libFuzzer keeps the input as a crash.
inline void FuzzCheck(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Property broken: %s\n", what);
    std::abort();
}

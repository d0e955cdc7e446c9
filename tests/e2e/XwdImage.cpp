#include "XwdImage.h"

#include <QFile>
#include <QtEndian>
#include <array>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace {

// The header is 25 unsigned 32-bit words, in the order of the writer's choice.
enum HeaderWord {
    HeaderSize = 0,
    FileVersion = 1,
    Width = 4,
    Height = 5,
    ByteOrder = 7,
    BitsPerPixel = 11,
    BytesPerLine = 12,
    RedMask = 14,
    GreenMask = 15,
    BlueMask = 16,
    ColourCount = 19,
    HeaderWords = 25,
};
constexpr std::uint32_t XwdVersion = 7;
constexpr int ColourEntrySize = 12;

std::uint32_t WordAt(const QByteArray& Bytes, qsizetype Offset, bool MostSignificantFirst) {
    const char* Start = Bytes.constData() + Offset;
    return MostSignificantFirst ? qFromBigEndian<quint32>(Start)
                                : qFromLittleEndian<quint32>(Start);
}

std::array<std::uint32_t, HeaderWords> ReadHeader(const QByteArray& Bytes) {
    if (Bytes.size() < HeaderWords * 4)
        throw std::runtime_error("window dump too short for its header");
    std::array<std::uint32_t, HeaderWords> Header{};
    for (const bool MostSignificantFirst : {true, false}) {
        for (int Word = 0; Word < HeaderWords; ++Word)
            Header[Word] = WordAt(Bytes, Word * 4, MostSignificantFirst);
        if (Header[FileVersion] == XwdVersion)
            break;
    }
    if (Header[FileVersion] != XwdVersion)
        throw std::runtime_error("not an X window dump");
    return Header;
}

// A mask's value scaled to 0..255, for masks of 8 contiguous bits as 24-bit screens have.
int Channel(std::uint32_t Pixel, std::uint32_t Mask) {
    return int((Pixel & Mask) >> std::countr_zero(Mask)) & 0xFF;
}

} // namespace

QImage ReadXwdImage(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + Path.toStdString());
    const QByteArray Bytes = File.readAll();
    const auto Header = ReadHeader(Bytes);
    if (Header[BitsPerPixel] != 32 || Header[RedMask] == 0 || Header[GreenMask] == 0 ||
        Header[BlueMask] == 0)
        throw std::runtime_error("window dump without 32-bit true-colour pixels");
    const int ImageWidth = int(Header[Width]);
    const int ImageHeight = int(Header[Height]);
    const qsizetype Start = qsizetype(Header[HeaderSize]) + Header[ColourCount] * ColourEntrySize;
    if (Bytes.size() < Start + qsizetype(Header[BytesPerLine]) * ImageHeight)
        throw std::runtime_error("window dump shorter than its pixels");
    const bool MostSignificantFirst = Header[ByteOrder] != 0;
    QImage Image(ImageWidth, ImageHeight, QImage::Format_RGB32);
    for (int Y = 0; Y < ImageHeight; ++Y) {
        const qsizetype Line = Start + qsizetype(Header[BytesPerLine]) * Y;
        for (int X = 0; X < ImageWidth; ++X) {
            const std::uint32_t Pixel =
                WordAt(Bytes, Line + qsizetype(X) * 4, MostSignificantFirst);
            Image.setPixel(X, Y,
                           qRgb(Channel(Pixel, Header[RedMask]), Channel(Pixel, Header[GreenMask]),
                                Channel(Pixel, Header[BlueMask])));
        }
    }
    return Image;
}

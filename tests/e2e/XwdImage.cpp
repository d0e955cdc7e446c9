/*
 * Turns an X window dump into a QImage. ReadHeader finds the byte order of the header and returns
 * its words in native order; ReadXwdImage then checks the pixel format and the file's length, and
 * builds the image pixel by pixel through WordAt and Channel. Every refusal is a
 * std::runtime_error, raised before the image is created.
 */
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
    // The values are word positions, not byte offsets: Width, word 4, starts at byte 16.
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
    // Not a position but the number of words, which makes the fixed part 100 bytes long.
    HeaderWords = 25,
};
constexpr std::uint32_t XwdVersion = 7;
constexpr int ColourEntrySize = 12;

// Does no bounds check, so the caller must know that four bytes follow the offset. The offset need
// not be aligned.
std::uint32_t WordAt(const QByteArray& bytes, qsizetype offset, bool mostSignificantFirst) {
    const char* start = bytes.constData() + offset;
    return mostSignificantFirst ? qFromBigEndian<quint32>(start)
                                : qFromLittleEndian<quint32>(start);
}

std::array<std::uint32_t, HeaderWords> ReadHeader(const QByteArray& bytes) {
    if (bytes.size() < HeaderWords * 4)
        throw std::runtime_error("window dump too short for its header");
    std::array<std::uint32_t, HeaderWords> header{};
    // The version tells the two orders apart: a 7 read in the wrong order becomes 0x07000000,
    // which cannot pass for version 7.
    for (const bool mostSignificantFirst : {true, false}) {
        for (int word = 0; word < HeaderWords; ++word)
            header[word] = WordAt(bytes, word * 4, mostSignificantFirst);
        if (header[FileVersion] == XwdVersion)
            break;
    }
    if (header[FileVersion] != XwdVersion)
        throw std::runtime_error("not an X window dump");
    return header;
}

// A mask's value scaled to 0..255, for masks of 8 contiguous bits as 24-bit screens have.
int Channel(std::uint32_t pixel, std::uint32_t mask) {
    // With mask 0x00FF0000, pixel 0x00123456 gives 0x00120000, shifted by 16 to 0x12. A zero mask
    // would shift by 32, which is undefined, so ReadXwdImage refuses such masks first.
    return int((pixel & mask) >> std::countr_zero(mask)) & 0xFF;
}

} // namespace

QImage ReadXwdImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray bytes = file.readAll();
    const auto header = ReadHeader(bytes);
    if (header[BitsPerPixel] != 32 || header[RedMask] == 0 || header[GreenMask] == 0 ||
        header[BlueMask] == 0)
        throw std::runtime_error("window dump without 32-bit true-colour pixels");
    const int imageWidth = int(header[Width]);
    const int imageHeight = int(header[Height]);
    // The pixels follow the header and the colour table. HeaderSize may exceed 100, as the format
    // counts the window's name in it; with 160 bytes and 256 colours the pixels start at 160 +
    // 3072 = 3232.
    const qsizetype start = qsizetype(header[HeaderSize]) + header[ColourCount] * ColourEntrySize;
    if (bytes.size() < start + qsizetype(header[BytesPerLine]) * imageHeight)
        throw std::runtime_error("window dump shorter than its pixels");
    // The pixels have a byte order of their own, which need not be the one the header was written
    // in.
    const bool mostSignificantFirst = header[ByteOrder] != 0;
    QImage image(imageWidth, imageHeight, QImage::Format_RGB32);
    for (int y = 0; y < imageHeight; ++y) {
        // Steps by BytesPerLine rather than by width times four, because lines may be padded.
        const qsizetype line = start + qsizetype(header[BytesPerLine]) * y;
        for (int x = 0; x < imageWidth; ++x) {
            const std::uint32_t pixel =
                WordAt(bytes, line + qsizetype(x) * 4, mostSignificantFirst);
            image.setPixel(x, y,
                           qRgb(Channel(pixel, header[RedMask]), Channel(pixel, header[GreenMask]),
                                Channel(pixel, header[BlueMask])));
        }
    }
    return image;
}

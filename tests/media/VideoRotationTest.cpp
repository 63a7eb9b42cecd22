/*
 * Builds small nested movie boxes in memory and checks the turn movieRotation reads from them,
 * then checks videoDisplayRotation on paths in the fixture folder. The byte helpers stack: fixed
 * supplies the matrix numbers for trackHeader, and track joins that header to a handler box inside
 * one trak box. Expected turns are clockwise degrees, and input without a usable turn must give 0
 * rather than an error.
 */
#include "media/VideoRotation.h"
#include "MediaFixtures.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace tesk {
namespace {

using testing::MediaFixtures;

QByteArray box(const char* type, const QByteArray& body)
{
    // The size field counts its own eight bytes of size and type, so an empty body is written as 8
    // and a 24-byte body as 32.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size() + 8), out.data());
    return out + QByteArray(type, 4) + body;
}

QByteArray fixed(double value)
{
    QByteArray out(4, '\0');
    // Big-endian 16.16 fixed point: 1 becomes 65536, bytes 00 01 00 00, and -1 becomes FF FF 00
    // 00.
    qToBigEndian<qint32>(static_cast<qint32>(value * 65536.0), out.data());
    return out;
}

// A version 0 track header whose matrix starts with a and b (the turn), then identity rest.
QByteArray trackHeader(double a, double b, int truncateTo = -1)
{
    QByteArray body(40, '\0');
    body += fixed(a) + fixed(b) + QByteArray(4, '\0') + fixed(-b) + fixed(a) + QByteArray(16, '\0');
    body += QByteArray(4, '\x01');
    body += fixed(8) + fixed(8);
    // The cut comes before box() measures the body, so the size field agrees with the shorter
    // body. A cut at 30 ends inside the 40 leading bytes, before the matrix begins.
    if (truncateTo >= 0)
        body.truncate(truncateTo);
    return box("tkhd", body);
}

QByteArray track(const QByteArray& header, const char* handler)
{
    // Exactly four characters are read from `handler`, so it must be a four-letter code.
    const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + QByteArray(handler, 4) + QByteArray(12, '\0'));
    return box("trak", header + box("mdia", box("mdhd", QByteArray(24, '\0')) + hdlr));
}

struct MovieCase {
    const char* name;
    QByteArray movie;
    int rotation;
};

void PrintTo(const MovieCase& value, std::ostream* out)
{
    *out << value.name;
}

class MovieRotation : public ::testing::TestWithParam<MovieCase> { };

TEST_P(MovieRotation, ReadsTheVideoTrackTurn)
{
    EXPECT_EQ(movieRotation(GetParam().movie), GetParam().rotation);
}

INSTANTIATE_TEST_SUITE_P(Table, MovieRotation,
    ::testing::Values(MovieCase{"upright", track(trackHeader(1, 0), "vide"), 0},
        MovieCase{"quarterClockwise", track(trackHeader(0, 1), "vide"), 90},
        MovieCase{"halfTurn", track(trackHeader(-1, 0), "vide"), 180},
        MovieCase{"quarterAnticlockwise", track(trackHeader(0, -1), "vide"), 270},
        MovieCase{"soundTrackTurnIsIgnored", track(trackHeader(0, 1), "soun") + track(trackHeader(-1, 0), "vide"), 180},
        MovieCase{"truncatedHeader", track(trackHeader(0, 1, 30), "vide"), 0},
        MovieCase{"boxLongerThanItsParent", box("trak", QByteArray::fromHex("0000ffff746b6864")), 0},
        MovieCase{"zeroMatrix", track(trackHeader(0, 0), "vide"), 0}, MovieCase{"empty", QByteArray(), 0}),
    [](const ::testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.name); });

struct FileCase {
    const char* name;
    // A function rather than a path, so the fixture is asked for when the test body runs, not when
    // the table is built.
    QString (*file)();
    int rotation;
};

void PrintTo(const FileCase& value, std::ostream* out)
{
    *out << value.name;
}

QString missingFile()
{
    return MediaFixtures::folder() + QStringLiteral("/nowhere.mp4");
}

class FileRotation : public ::testing::TestWithParam<FileCase> { };

TEST_P(FileRotation, ReadsTheFile)
{
    const QString path = GetParam().file();
    EXPECT_EQ(videoDisplayRotation(path), GetParam().rotation);
}

// The tag of the rotated fixture makes ffmpeg itself turn the picture a quarter anticlockwise.
INSTANTIATE_TEST_SUITE_P(Files, FileRotation,
    ::testing::Values(FileCase{"taggedClip", &MediaFixtures::rotatedClip, 270},
        FileCase{"plainClip", &MediaFixtures::greyRamp, 0}, FileCase{"picture", &MediaFixtures::png, 0},
        FileCase{"missing", &missingFile, 0}, FileCase{"folder", &MediaFixtures::folder, 0}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tesk

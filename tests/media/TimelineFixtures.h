#pragma once

#include "MediaFixtures.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

namespace tesk::testing {

// Media for the timeline sample tests, made on first use in the test's scratch folder.
struct TimelineFixtures {
    static constexpr int greyFrames = 30;

    // 320×240, 10 fps, 3 s, no sound; frame n is a flat grey of luma 16 + 7n (lossless).
    static QString greyRamp()
    {
        return fixtures_detail::made(QStringLiteral("grey-ramp.mp4"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("nullsrc=s=320x240:r=10:d=3,format=yuv420p,geq=lum='16+7*N':cb=128:cr=128"),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"), QStringLiteral("0"),
                QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p")});
    }

    // The red level a frame of the ramp has once ffmpeg turns it into full-range RGB.
    static int greyLevel(int frame) { return qRound(7.0 * frame * 255.0 / 219.0); }

    // 2 s of a 440 Hz sine at half of full scale, 16 kHz stereo.
    static QString halfScaleSine()
    {
        return fixtures_detail::made(QStringLiteral("half-sine.wav"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=16000:d=2"), QStringLiteral("-c:a"),
                QStringLiteral("pcm_s16le")});
    }

    // A 64×32 JPEG, left half red and right half blue, whose Exif orientation (6) turns it a
    // quarter clockwise: shown 32×64, red on top. Qt's writer adds no Exif, so the segment is
    // spliced in after the start marker.
    static QString rotatedJpeg()
    {
        const QString path = MediaFixtures::folder() + QStringLiteral("/rotated.jpg");
        QImage picture(64, 32, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                picture.setPixelColor(x, y, Qt::red);
        QByteArray jpeg;
        {
            QFile scratch(path + QStringLiteral(".plain"));
            if (!scratch.open(QIODevice::ReadWrite | QIODevice::Truncate) || !picture.save(&scratch, "JPEG", 95))
                return {};
            scratch.seek(0);
            jpeg = scratch.readAll();
        }
        // Little-endian TIFF: one IFD entry, Orientation (0x0112), SHORT, count 1, value 6.
        const QByteArray tiff = QByteArray::fromHex("49492a0008000000"
                                                    "0100"
                                                    "120103000100000006000000"
                                                    "00000000");
        QByteArray segment = QByteArray::fromHex("ffe1");
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
        char length[2];
        qToBigEndian<quint16>(quint16(body.size() + 2), length);
        segment += QByteArray(length, 2) + body;
        jpeg.insert(2, segment);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(jpeg) != jpeg.size())
            return {};
        return path;
    }
};

} // namespace tesk::testing

#pragma once

#include "../media/MediaFixtures.h"
#include "../support/TestProject.h"
#include "model/Project.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

// The pictures, tables and colour checks of the LUT bake tests.
namespace tesk::test {

// A 2×2×2 table; `invert` turns every colour into its complement, else it leaves it alone.
inline QByteArray cubeTable(bool invert)
{
    QByteArray text = "TITLE \"test\"\nLUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r) {
                const auto value = [invert](int v) { return QByteArray::number(invert ? 1 - v : v); };
                text += value(r) + ' ' + value(g) + ' ' + value(b) + '\n';
            }
        }
    }
    return text;
}

// The colour of the frame of `media` at `atMs`, at its centre.
inline QColor frameColour(const QString& media, const QString& folder, qint64 atMs = 0)
{
    const QString frame = QDir(folder).filePath(QStringLiteral("frame-%1.png").arg(newId()));
    const ToolRun run = runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
        QString::number(double(atMs) / 1000.0), QStringLiteral("-i"), media, QStringLiteral("-frames:v"),
        QStringLiteral("1"), QStringLiteral("-y"), frame});
    EXPECT_TRUE(run.succeeded()) << run.errors.toStdString();
    const QImage image(frame);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

inline void expectColour(const QColor& colour, int red, int green, int blue)
{
    EXPECT_NEAR(colour.red(), red, 14);
    EXPECT_NEAR(colour.green(), green, 14);
    EXPECT_NEAR(colour.blue(), blue, 14);
}

// A flat 0xC83C64 in the three kinds of picture a bake meets: "still" (PNG), "sound" (H.264
// with AAC) and any other kind (H.264 alone), `durationMs` long.
inline QString colourMedia(const QString& kind, qint64 durationMs = 1000)
{
    using testing::MediaFixtures;
    const QString seconds = QString::number(double(durationMs) / 1000.0);
    const QString colour = QStringLiteral("color=c=0xC83C64:size=64x48:rate=25:duration=") + seconds;
    if (kind == QLatin1String("still")) {
        return MediaFixtures::make(QStringLiteral("lut/flat.png"),
                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), colour,
                       QStringLiteral("-frames:v"), QStringLiteral("1")})
            ? MediaFixtures::folder() + QStringLiteral("/lut/flat.png")
            : QString();
    }
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), colour};
    if (kind == QLatin1String("sound"))
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=") + seconds << QStringLiteral("-c:a")
                  << QStringLiteral("aac") << QStringLiteral("-shortest");
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p");
    const QString name = QStringLiteral("lut/flat-%1-%2.mp4").arg(kind).arg(durationMs);
    return MediaFixtures::make(name, arguments) ? MediaFixtures::folder() + QLatin1Char('/') + name : QString();
}

// The asset "flat" on `media` (a still shows for 5 s) and its one main clip "c" of `lengthMs`.
inline Project lutProject(const QString& media, bool still, bool sound, qint64 lengthMs = 1000)
{
    Project project = exportCanvas();
    project.assets << TestAsset(QStringLiteral("flat"), media)
                          .lasting(still ? 5000 : lengthMs)
                          .picture(64, 48)
                          .rate(25)
                          .still(still)
                          .sound(sound);
    Clip clip = mainClip(QStringLiteral("flat"), 0, still ? 1000 : lengthMs, -1);
    clip.id = QStringLiteral("c");
    project.clips << clip;
    return project;
}

} // namespace tesk::test

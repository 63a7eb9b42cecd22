#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tesk::testing {

// A picture as a stroke record stores its selection: Base64 of its PNG.
inline QString pngText(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "PNG"));
    return QString::fromLatin1(bytes.toBase64());
}

// An Alpha8 picture in one value.
inline QImage flatAlpha(int width, int height, int value)
{
    QImage alpha(width, height, QImage::Format_Alpha8);
    alpha.fill(uint(value));
    return alpha;
}

// An Alpha8 picture of seeded noise, with runs of 0 and 255 so extremes and edges show.
inline QImage noiseAlpha(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage alpha(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar* line = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const quint32 pick = random.bounded(6u);
            line[x] = pick == 0 ? 0 : pick == 1 ? 255 : uchar(random.bounded(256u));
        }
    }
    return alpha;
}

// An outline filled into a zero Alpha8 picture with opaque white, antialiased.
inline QImage filledAlpha(const QPainterPath& path, QSize size)
{
    QImage alpha(size, QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter painter(&alpha);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::white);
    return alpha;
}

inline int alphaAt(const QImage& alpha, int x, int y)
{
    return alpha.constScanLine(y)[x];
}

// The smallest box of pixels whose alpha is above the threshold; null when there is none.
inline QRect alphaBounds(const QImage& alpha, int threshold = 127)
{
    QRect box;
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x) {
            if (alphaAt(alpha, x, y) > threshold)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

inline qint64 alphaSum(const QImage& alpha)
{
    qint64 sum = 0;
    for (int y = 0; y < alpha.height(); ++y) {
        for (int x = 0; x < alpha.width(); ++x)
            sum += alphaAt(alpha, x, y);
    }
    return sum;
}

// The largest difference of one channel between two pictures of one size, read as ARGB32.
inline int largestDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// Compares a picture with the reference picture tests/data/mattes/<name>.png, channel by
// channel within `tolerance`. With TESK_WRITE_GOLDENS set, the picture first replaces the
// reference (to be looked at before it is committed).
inline void expectGolden(const QImage& actual, const QString& name, int tolerance)
{
    const QString path = QStringLiteral(TESK_TEST_DATA "/mattes/") + name + QStringLiteral(".png");
    if (qEnvironmentVariableIsSet("TESK_WRITE_GOLDENS")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(actual.convertToFormat(QImage::Format_ARGB32).save(path)) << path.toStdString();
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing reference picture " << path.toStdString();
    ASSERT_EQ(golden.size(), actual.size()) << name.toStdString();
    EXPECT_LE(largestDifference(golden, actual), tolerance) << name.toStdString();
}

} // namespace tesk::testing

/*
 * Checks that each language row from UiLanguage names a flag that is compiled into the program and
 * draws properly. The tests take the rows, turn their qrc URLs into resource paths and render the
 * SVG into a small image whose pixels are then inspected.
 */
#include "app/UiLanguage.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Turns "qrc:/flags/cn.svg" into the resource path ":/flags/cn.svg".
QString resourcePath(const QString& url)
{
    const QUrl parsed(url);
    // Any other scheme gives an empty path, which the caller reports as a failure.
    if (parsed.scheme() != QLatin1String("qrc"))
        return {};
    return QLatin1Char(':') + parsed.path();
}

// A flag covers its whole rectangle (no see-through gaps, even at seams between
// bands) and is not a single flat colour.
bool rendersWithContent(QSvgRenderer& renderer)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; after this fill, spots the flag leaves uncovered keep
    // alpha 0.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        renderer.render(&painter);
    }
    int opaque = 0;
    bool varied = false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255)
                ++opaque;
            if (pixel != first)
                varied = true;
        }
    }
    // All 60 x 40 = 2400 pixels must have alpha 255, so one half-covered pixel at a seam fails the
    // flag.
    return varied && opaque == image.width() * image.height();
}

} // namespace

TEST(LanguageFlags, EveryLanguageRowHasAFlagThatRenders)
{
    UiLanguage language(QStringLiteral(":/i18n/"));
    const QVariantList rows = language.languages();
    ASSERT_EQ(rows.size(), languageCodes().size());
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        const QString code = map.value(QStringLiteral("code")).toString();
        const QString path = resourcePath(map.value(QStringLiteral("flag")).toString());
        // Adds the language code to each failure message from this pass of the loop.
        SCOPED_TRACE(code.toStdString());
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();

        QSvgRenderer renderer(path);
        ASSERT_TRUE(renderer.isValid()) << path.toStdString();
        const QRectF box = renderer.viewBoxF();
        EXPECT_GT(box.width(), box.height()) << "flags are wider than tall";
        EXPECT_TRUE(rendersWithContent(renderer)) << path.toStdString();
    }
}

TEST(LanguageFlags, FlagsOfDifferentLanguagesDiffer)
{
    UiLanguage language(QStringLiteral(":/i18n/"));
    QStringList seen;
    for (const QVariant& row : language.languages())
        seen.append(row.toMap().value(QStringLiteral("flag")).toString());
    seen.removeDuplicates();
    // Equal only if no two rows share a URL; the pictures themselves are not compared.
    EXPECT_EQ(seen.size(), languageCodes().size());
}

TEST(LanguageFlags, TaiwanFlagIsCompiledInBesideTheTable)
{
    // Checked by its fixed path, independent of the rows that languages() returns.
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/flags/tw.svg")));
    QSvgRenderer renderer(QStringLiteral(":/flags/tw.svg"));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_TRUE(rendersWithContent(renderer));
}

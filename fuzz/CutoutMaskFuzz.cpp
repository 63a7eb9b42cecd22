// Feeds arbitrary bytes to the cut-out stroke reader as the identified mask of a smart stroke
// (the PNG that a project file carries in Base64). Whatever they hold, the stroke must draw its
// selection or nothing, without decoding a picture that announces a side above 16384 pixels.
#include "render/CutoutStrokes.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromLatin1(bytes.toBase64());
    const QJsonObject stroke{{"points", QJsonArray{QJsonArray{0.2, 0.5}, QJsonArray{0.8, 0.5}}}, {"size", 20},
        {"erase", false}, {"smart", true}, {"mask", text}, {"previewMask", text}};
    QImage frame(48, 32, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::red);
    tesk::CutoutStrokeCaches strokeCaches;
    const QImage alpha = tesk::cutoutCoverage(
        frame, tesk::readCutoutStrokes(QJsonArray{stroke}, strokeCaches), tesk::CutoutTracking(), -1, strokeCaches);
    if (alpha.size() != frame.size() || alpha.format() != QImage::Format_Alpha8)
        std::abort();
    return 0;
}

#pragma once

// The monitor's text frame read from the settings document evaluated at every tick, as the
// player read it before its frames came from prepared motion: the oracle the prepared frames are
// held to, and the baseline their benchmark measures against.

#include "editor/Text/TextImageUrl.h"
#include "editor/Text/TextLists.h"
#include "model/Project.h"
#include "model/settings/GraphicStyle.h"
#include "model/settings/Keyframes.h"
#include "model/settings/TextLook.h"
#include "model/settings/TextMotion.h"
#include "model/settings/TextStyle.h"
#include "render/GraphicRenderer.h"
#include "render/StyledText.h"

#include <QCache>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace tesk::textdocument {

// A clip evaluated `time` ms after its start and the fade its text motion gives there.
struct Evaluated {
    TextClip clip;
    double fade = 1.0;
};

inline Evaluated evaluated(const TextClip& clip, qint64 time, double width, double height)
{
    Evaluated shown{clip, 1.0};
    shown.clip.transform = evaluatedTransform(clip.transform, time, width, height);
    const QJsonObject& stored = clip.transform.visual;
    if (stored.contains(QLatin1String("textAnimations")) || stored.contains(QLatin1String("textTrackData"))) {
        ClipTransform scratch = clip.transform;
        shown.fade = textMotion(stored).apply(scratch, time, width, height);
    }
    return shown;
}

// The picture's inputs as a document: the drawn keys of the evaluated settings.
struct ImageInputs {
    QJsonObject style;
    QString text;
    double font = 0.0;
    int width = 0;
    int height = 0;
    QStringList words;
    QJsonObject graphic;

    static ImageInputs of(const TextClip& clip, int width, int height)
    {
        ImageInputs inputs;
        const QJsonObject& visual = clip.transform.visual;
        inputs.style = visual;
        for (auto it = visual.constBegin(); it != visual.constEnd(); ++it) {
            const QString key = it.key();
            const bool drawn = textStyleProperty(key)
                || (key == QLatin1String("fxPasses") && it.value().isArray() && !it.value().toArray().isEmpty());
            if (!drawn)
                inputs.style.remove(key);
        }
        inputs.text = displayedText(clip);
        inputs.font = clip.fontSize;
        inputs.width = width;
        inputs.height = height;
        inputs.words = clip.highlights;
        inputs.graphic = clip.subtitle.value(QLatin1String("graphic")).toObject();
        return inputs;
    }

    QString url() const
    {
        const QJsonObject payload{{QStringLiteral("font"), font}, {QStringLiteral("graphic"), graphic},
            {QStringLiteral("h"), height}, {QStringLiteral("style"), style}, {QStringLiteral("text"), text},
            {QStringLiteral("w"), width}, {QStringLiteral("words"), QJsonArray::fromStringList(words)}};
        const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
        return QStringLiteral("image://captions/")
            + QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    bool operator==(const ImageInputs&) const = default;
};

inline size_t qHash(const ImageInputs& inputs, size_t seed = 0)
{
    return qHashMulti(seed, inputs.text, inputs.font, inputs.width, inputs.height, inputs.words, inputs.style.size(),
        inputs.graphic.size());
}

// Addresses by their document inputs, compared key by key on a hit.
class ImageUrls {
public:
    QString url(const TextClip& clip, int width, int height)
    {
        const ImageInputs inputs = ImageInputs::of(clip, width, height);
        if (const QString* cached = m_urls.object(inputs))
            return *cached;
        const QString url = inputs.url();
        m_urls.insert(inputs, new QString(url), 2 * url.size());
        return url;
    }

private:
    QCache<ImageInputs, QString> m_urls{33554432};
};

// The frame map of an evaluated clip, every value read from its document.
inline QVariantMap frameMap(const Evaluated& evaluated, const QString& image)
{
    const TextClip& shown = evaluated.clip;
    const QJsonObject& visual = shown.transform.visual;
    const bool graphic = isGraphic(shown);
    const QSize raster = graphic ? graphicRasterSize(shown) : QSize(0, 0);
    return {
        {QStringLiteral("id"), shown.id},
        {QStringLiteral("graphic"), graphic},
        {QStringLiteral("graphicData"), shown.subtitle.value(QLatin1String("graphic")).toVariant()},
        {QStringLiteral("shapeWidth"), visual.value(QLatin1String("textShapeWidth")).toDouble(320.0)},
        {QStringLiteral("shapeHeight"), visual.value(QLatin1String("textShapeHeight")).toDouble(240.0)},
        {QStringLiteral("rasterWidth"), raster.width()},
        {QStringLiteral("rasterHeight"), raster.height()},
        {QStringLiteral("opacity"), textLayerOpacity(visual, evaluated.fade)},
        {QStringLiteral("start"), shown.startMs},
        {QStringLiteral("length"), shown.durationMs},
        {QStringLiteral("image"), image},
        {QStringLiteral("lane"), shown.lane},
        {QStringLiteral("text"), shown.text},
        {QStringLiteral("transform"), textTransformMap(shown.transform)},
    };
}

// One tick's frame of `clip` at `time` on the project's timeline, the document way.
inline QVariantMap frameAt(const TextClip& clip, qint64 time, int width, int height, ImageUrls& urls)
{
    const Evaluated shown = evaluated(clip, time - clip.startMs, width, height);
    return frameMap(shown, urls.url(shown.clip, width, height));
}

// What the caption image provider draws an address's payload as: the clip it builds, read back
// to typed inputs.
inline TextImageInputs drawnInputs(const QString& url)
{
    const CaptionAddress address = readCaptionAddress(url.mid(QStringLiteral("image://captions/").size()));
    return TextImageInputs::of(address.clip, address.width, address.height);
}

} // namespace tesk::textdocument

/*
 * Packs what a caption picture is drawn from into an image address and reads such an address back
 * into a drawable clip. TextImageInputs doubles as the cache key: TextImageUrlCache looks up the
 * typed inputs first and serialises them only on a miss. The names written by url() and read by
 * readCaptionAddress must stay in step.
 */
#include "editor/Text/TextImageUrl.h"

#include "render/StyledText.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tesk {

TextImageInputs TextImageInputs::of(const TextLook& look, const EffectsLook& effects, const QString& text,
    const QStringList& words, int width, int height)
{
    TextImageInputs inputs;
    inputs.look = look;
    // The layer's opacity blends the picture; equal pictures of other opacities share one address.
    inputs.look.opacity = 1.0;
    inputs.effects = effects;
    inputs.text = text;
    inputs.words = words;
    inputs.width = width;
    inputs.height = height;
    return inputs;
}

TextImageInputs TextImageInputs::of(const TextClip& clip, int width, int height)
{
    return of(textLook(clip), effectsLook(clip.transform.visual), displayedText(clip), clip.highlights, width, height);
}

// Hashes the part of the look that fits its kind. Fields left out can merely cause collisions,
// because equality still compares the members; whatever is hashed must be equal for equal inputs.
size_t qHash(const TextImageInputs& inputs, size_t seed)
{
    const TextLook& look = inputs.look;
    seed = look.graphic ? qHashMulti(seed, look.graphicStyle, look.shape) : qHash(look.style, seed);
    for (const EffectPass& pass : inputs.effects.passes)
        seed = qHashMulti(seed, pass.transition, pass.type, pass.phase, pass.pushOut);
    return qHashMulti(seed, inputs.text, inputs.words, inputs.width, inputs.height);
}

QString TextImageInputs::url() const
{
    QJsonObject style = textStyleDocument(look);
    if (!effects.passes.isEmpty())
        style.insert(QLatin1String("fxPasses"), effectPassesDocument(effects));
    // The JSON object keeps its keys sorted, so equal inputs give the same address. A graphic
    // carries font 0, and a text carries an empty graphic object, which the reader takes as no
    // graphic.
    const QJsonObject payload{
        {QStringLiteral("font"), look.graphic ? 0.0 : look.style.fontSize},
        {QStringLiteral("graphic"), look.graphic ? graphicShapeDocument(look.shape) : QJsonObject{}},
        {QStringLiteral("h"), height},
        {QStringLiteral("style"), style},
        {QStringLiteral("text"), text},
        {QStringLiteral("w"), width},
        {QStringLiteral("words"), QJsonArray::fromStringList(words)},
    };
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return QStringLiteral("image://captions/")
        + QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

CaptionAddress readCaptionAddress(const QString& payload)
{
    // Input that does not decode to a JSON object ends as an empty document, and each lookup below
    // then falls back to its default.
    const QByteArray json = QByteArray::fromBase64(payload.toLatin1(), QByteArray::Base64UrlEncoding);
    const QJsonObject document = QJsonDocument::fromJson(json).object();
    CaptionAddress address;
    TextClip& clip = address.clip;
    clip.startMs = 0;
    clip.durationMs = 3000;
    clip.lane = 0;
    clip.enabled = true;
    clip.text = document.value(QStringLiteral("text")).toString();
    // The fallback of 56 matches the size newTextClip gives, and applies when the address has no
    // numeric font.
    clip.fontSize = document.value(QStringLiteral("font")).toDouble(56);
    for (const QJsonValue& word : document.value(QStringLiteral("words")).toArray())
        clip.highlights.append(word.toString());
    clip.transform.visual = document.value(QStringLiteral("style")).toObject();
    // A graphic caption is drawn by the graphic rasteriser, which finds its description in the
    // clip's subtitle document.
    const QJsonObject graphic = document.value(QStringLiteral("graphic")).toObject();
    if (!graphic.isEmpty()) {
        clip.transform.visual.insert(QStringLiteral("graphic"), graphic);
        clip.subtitle.insert(QStringLiteral("graphic"), graphic);
    }
    address.width = document.value(QStringLiteral("w")).toInt(1920);
    address.height = document.value(QStringLiteral("h")).toInt(1080);
    address.swatch = document.value(QStringLiteral("swatch")).toBool(false);
    return address;
}

QString TextImageUrlCache::url(const TextImageInputs& inputs)
{
    if (const QString* cached = m_urls.object(inputs))
        return *cached;
    ++m_builds;
    const QString url = inputs.url();
    // The cost is two bytes per character: an address of 1000 characters costs 2000. The cache
    // owns the inserted string and may delete it at once if it exceeds the whole budget, so the
    // local copy is returned.
    m_urls.insert(inputs, new QString(url), 2 * url.size());
    return url;
}

} // namespace tesk

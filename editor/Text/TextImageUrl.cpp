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

QString TextImageUrlCache::url(const TextImageInputs& inputs)
{
    if (const QString* cached = m_urls.object(inputs))
        return *cached;
    ++m_builds;
    const QString url = inputs.url();
    m_urls.insert(inputs, new QString(url), 2 * url.size());
    return url;
}

} // namespace tesk

#include "editor/Text/TextImageUrl.h"

#include "model/settings/TextStyle.h"
#include "render/StyledText.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

namespace tesk {

TextImageInputs TextImageInputs::of(const TextClip& clip, int width, int height)
{
    TextImageInputs inputs;
    const QJsonObject& visual = clip.transform.visual;
    for (auto it = visual.constBegin(); it != visual.constEnd(); ++it) {
        if (textStyleProperty(it.key())
            || (it.key() == QLatin1String("fxPasses") && it.value().isArray() && !it.value().toArray().isEmpty()))
            inputs.style.insert(it.key(), it.value());
    }
    inputs.text = displayedText(clip);
    inputs.font = clip.fontSize;
    inputs.width = width;
    inputs.height = height;
    inputs.words = clip.highlights;
    inputs.graphic = clip.subtitle.value(QLatin1String("graphic")).toObject();
    return inputs;
}

size_t qHash(const TextImageInputs& inputs, size_t seed)
{
    return qHashMulti(
        seed, inputs.style, inputs.text, inputs.font, inputs.width, inputs.height, inputs.words, inputs.graphic);
}

QString TextImageInputs::url() const
{
    const QJsonObject payload{
        {QStringLiteral("font"), font},
        {QStringLiteral("graphic"), graphic},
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

QString TextImageUrlCache::url(const TextClip& clip, int width, int height)
{
    const TextImageInputs inputs = TextImageInputs::of(clip, width, height);
    if (const QString* cached = m_urls.object(inputs))
        return *cached;
    const QString url = inputs.url();
    m_urls.insert(inputs, new QString(url), 2 * url.size());
    return url;
}

} // namespace tesk

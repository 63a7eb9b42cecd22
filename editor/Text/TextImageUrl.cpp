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
    // Mostly every key is a style key: the style shares the clip's document, less what is not drawn.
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

size_t qHash(const TextImageInputs& inputs, size_t seed)
{
    // The documents are left to the equality test: hashing every style value costs about as much
    // as building the URL, and captions of one text and size rarely differ in style alone.
    return qHashMulti(seed, inputs.text, inputs.font, inputs.width, inputs.height, inputs.words, inputs.style.size(),
        inputs.graphic.size());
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

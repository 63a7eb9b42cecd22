/*
 * Keeps the subtitle recognition options as one JSON object inside the project's library. A change
 * takes two steps: the raw value is first checked and normalised for its key, then the result is
 * written into a copy of the library, and that write checks nothing itself. Reading fills in
 * defaults for the caller without storing them.
 */
#include "editor/Text/SubtitleOptions.h"

#include <QJsonArray>
#include <QStringList>

namespace tesk {
namespace {

const QString kOptionsKey = QStringLiteral("subtitleOptions");
constexpr qsizetype kMaxWordUnits = 80;
constexpr qsizetype kMaxWords = 100;

bool languageCode(const QString& code)
{
    static const QStringList codes{QStringLiteral("auto"), QStringLiteral("zh"), QStringLiteral("zh-TW"),
        QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("es"), QStringLiteral("fr"),
        QStringLiteral("de"), QStringLiteral("pt"), QStringLiteral("ru"), QStringLiteral("ar"), QStringLiteral("hi"),
        QStringLiteral("id"), QStringLiteral("it"), QStringLiteral("tr"), QStringLiteral("vi")};
    // The match is exact, letter case included: "zh-TW" passes and "zh-tw" does not.
    return codes.contains(code);
}

} // namespace

QVariantMap subtitleOptions(const QJsonObject& library)
{
    QVariantMap options = library.value(kOptionsKey).toObject().toVariantMap();
    // A stored entry wins even when its value is null or empty; the defaults replace missing keys
    // only.
    if (!options.contains(QStringLiteral("sourceLanguage")))
        options.insert(QStringLiteral("sourceLanguage"), QStringLiteral("auto"));
    if (!options.contains(QStringLiteral("targetLanguage")))
        options.insert(QStringLiteral("targetLanguage"), QStringLiteral("en"));
    if (!options.contains(QStringLiteral("vocabulary")))
        options.insert(QStringLiteral("vocabulary"), QStringList());
    return options;
}

std::optional<QJsonValue> subtitleOptionValue(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("sourceLanguage") || key == QLatin1String("targetLanguage")) {
        const QString code = value.toString();
        if (!languageCode(code) || (key == QLatin1String("targetLanguage") && code == QLatin1String("auto")))
            return std::nullopt;
        return QJsonValue::fromVariant(value);
    }
    if (key == QLatin1String("vocabulary")) {
        QStringList words;
        for (const QVariant& entry : value.toList()) {
            const QString word = entry.toString().trimmed();
            // Blank, over-long and repeated words are dropped without refusing the list.
            if (!word.isEmpty() && word.size() <= kMaxWordUnits && !words.contains(word))
                words.append(word);
            // Counted after the filtering, so 100 distinct words plus repeats pass, while a 101st
            // distinct word refuses the whole list.
            if (words.size() > kMaxWords)
                return std::nullopt;
        }
        return QJsonArray::fromStringList(words);
    }
    for (const char* flag : {"translate", "highlight", "clearExisting", "removeFillers", "removePunctuation"}) {
        if (key == QLatin1String(flag))
            return QJsonValue(value.toBool());
    }
    return std::nullopt;
}

QJsonObject withSubtitleOption(QJsonObject library, const QString& key, const QJsonValue& value)
{
    QJsonObject options = library.value(kOptionsKey).toObject();
    options.insert(key, value);
    // The nested object was read as a copy, so it has to be put back for the change to show.
    library.insert(kOptionsKey, options);
    return library;
}

} // namespace tesk

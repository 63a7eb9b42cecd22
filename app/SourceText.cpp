/*
 * Builds messages as trees, a pattern whose fillers are messages again, and renders them by
 * recursion: in the source language through fillPlaceholders, or in the interface language through
 * translated. A verbatim text ends the recursion at once, so the flag is tested before anything
 * else. The variant pair carries a message through a map and back.
 */
#include "app/SourceText.h"

#include "app/TextPatterns.h"
#include "app/UiLanguage.h"

#include <algorithm>

namespace tesk {

SourceText::SourceText(QString source)
    : m_text(std::move(source))
{
}

SourceText::SourceText(QString pattern, QList<SourceText> fillers)
    : m_text(std::move(pattern))
    , m_fillers(std::move(fillers))
{
}

SourceText SourceText::filled(QString pattern, const QStringList& values)
{
    QList<SourceText> fillers;
    fillers.reserve(values.size());
    for (const QString& value : values)
        fillers.append(verbatim(value));
    return SourceText(std::move(pattern), std::move(fillers));
}

SourceText SourceText::verbatim(QString text)
{
    SourceText made(std::move(text));
    made.m_verbatim = true;
    return made;
}

QStringList SourceText::values() const
{
    QStringList values;
    values.reserve(m_fillers.size());
    for (const SourceText& filler : m_fillers)
        values.append(filler.source());
    return values;
}

QString SourceText::source() const
{
    if (m_verbatim || m_fillers.isEmpty())
        return m_text;
    QStringList values = this->values();
    QHash<QString, QString> fills;
    // Fillers count from 0 and placeholders from 1, so the first of two fills "%1" and the second
    // "%2". A placeholder beyond the last filler stays in the text.
    for (qsizetype i = 0; i < values.size(); ++i)
        fills.insert(QLatin1Char('%') + QString::number(i + 1), values.at(i));
    return fillPlaceholders(m_text, fills);
}

QString SourceText::shown() const
{
    if (m_verbatim)
        return m_text;
    if (m_fillers.isEmpty())
        return translated(m_text);
    QStringList values;
    values.reserve(m_fillers.size());
    for (const SourceText& filler : m_fillers)
        values.append(filler.shown());
    return translated(m_text, values);
}

bool SourceText::readsDifferently(const UiLanguage& language) const
{
    if (m_verbatim)
        return false;
    // The pattern may read the same in both languages while a worded filler changes, so the
    // fillers are asked too.
    return language.readsDifferently(m_text)
        || std::any_of(m_fillers.cbegin(), m_fillers.cend(),
            [&language](const SourceText& filler) { return filler.readsDifferently(language); });
}

QVariant SourceText::toVariant() const
{
    // A verbatim text must not become a bare string: fromVariant would read it back as a source
    // text and it would then be translated.
    if (!m_verbatim && m_fillers.isEmpty())
        return m_text;
    return QVariant::fromValue(*this);
}

SourceText SourceText::fromVariant(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<SourceText>())
        return value.value<SourceText>();
    return SourceText(value.toString());
}

} // namespace tesk

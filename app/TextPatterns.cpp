/*
 * Finds placeholders in texts, fills them, and takes a finished text apart again by its template.
 * Finding, filling and matching share one token pattern, so they agree on where a placeholder
 * ends. translateByTemplate joins the steps: it tries the table's template keys in order, recovers
 * the parts with matchTemplate, words them if asked, and puts them into the translation with
 * fillPlaceholders. The first key that matches decides.
 */
#include "app/TextPatterns.h"

#include <QRegularExpression>

namespace tesk {

namespace {

const QRegularExpression& placeholderPattern()
{
    // The digits are taken greedily, so "%10" is one token and not "%1" followed by a zero; "%0"
    // is no placeholder.
    static const QRegularExpression pattern(QStringLiteral("%(?:[1-9][0-9]*|n)"));
    return pattern;
}

} // namespace

bool isTemplate(const QString& key)
{
    // A key whose only placeholder is "%2" is not a template by this test.
    return key.contains(QStringLiteral("%1")) || key.contains(countPlaceholder);
}

QStringList placeholdersOf(const QString& text)
{
    QStringList found;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const QString token = it.next().captured(0);
        if (!found.contains(token))
            found.append(token);
    }
    return found;
}

QString withCount(QString text, qint64 count)
{
    return text.replace(countPlaceholder, QString::number(count));
}

QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values)
{
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    auto it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured(0));
        // Leaving `done` where it is keeps the unnamed token in the next copied stretch: "%1 of
        // %2" with only "%2" given as 5 becomes "%1 of 5".
        if (value == values.constEnd())
            continue;
        result += QStringView(text).mid(done, match.capturedStart() - done);
        result += *value;
        done = match.capturedEnd();
    }
    result += QStringView(text).mid(done);
    return result;
}

std::optional<QHash<QString, QString>> matchTemplate(const QString& key, const QString& source)
{
    // Each placeholder's first occurrence captures; a repeat must match the same
    // text, so capture group i always belongs to placeholder i.
    QStringList order;
    QString pattern;
    qsizetype done = 0;
    auto it = placeholderPattern().globalMatch(key);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Escaped so that a full stop or bracket in the key matches only itself.
        pattern += QRegularExpression::escape(key.mid(done, match.capturedStart() - done));
        const QString token = match.captured(0);
        const qsizetype index = order.indexOf(token);
        if (index < 0) {
            order.append(token);
            // The capture is lazy, so an earlier placeholder takes as little as it can, possibly
            // nothing: "%1: %2" against "a: b: c" gives "a" and "b: c".
            pattern += token == countPlaceholder ? QStringLiteral("(-?[0-9]+)") : QStringLiteral("(.*?)");
        } else {
            // Groups are numbered by first appearance, not by the placeholder's own number: in "%2
            // %1 %2" the last token refers back to group 1.
            pattern += QStringLiteral("\\%1").arg(index + 1);
        }
        done = match.capturedEnd();
    }
    // A key without placeholders gives nothing, even when it equals the source.
    if (order.isEmpty())
        return std::nullopt;
    pattern += QRegularExpression::escape(key.mid(done));
    // The dot must match line breaks too, or a part that spans several lines would keep its
    // template from matching.
    const QRegularExpression expression(
        QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = expression.match(source);
    if (!match.hasMatch())
        return std::nullopt;
    QHash<QString, QString> values;
    for (qsizetype i = 0; i < order.size(); ++i)
        values.insert(order[i], match.captured(int(i + 1)));
    return values;
}

std::optional<QString> translateByTemplate(const QMap<QString, QString>& table, const QString& source,
    const std::function<QString(const QString&)>& wordFiller,
    const std::function<QString(const QString&, qint64)>& countedWording)
{
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (!isTemplate(it.key()))
            continue;
        std::optional<QHash<QString, QString>> values = matchTemplate(it.key(), source);
        if (!values)
            continue;
        if (wordFiller) {
            for (auto part = values->begin(); part != values->end(); ++part) {
                // The count is left out because its digits are read as a number below.
                if (part.key() != countPlaceholder && part.value().size() < source.size())
                    part.value() = wordFiller(part.value());
            }
        }
        const auto count = values->constFind(countPlaceholder);
        // The counted wording may still hold "%n" and the other placeholders, so it is filled like
        // a table entry. For the key "%n files in %1" and the source "3 files in A", it is asked
        // with 3, then filled with "3" and the worded "A". Digits too long for 64 bits ask with 0
        // but are still filled in as written.
        if (count != values->constEnd() && countedWording)
            return fillPlaceholders(countedWording(it.key(), count->toLongLong()), *values);
        return fillPlaceholders(it.value(), *values);
    }
    return std::nullopt;
}

} // namespace tesk

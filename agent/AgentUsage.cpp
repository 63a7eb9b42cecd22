/*
 * Keeps a provider's usage report as JSON and turns it into the label and value rows of the panel.
 * A report either replaces the stored document or is merged into it, and in both cases the rows
 * are rebuilt from the whole document. Labels are fixed in the language at the time of building,
 * so reword has to run after a language change for the rows to follow it.
 */
#include "agent/AgentUsage.h"

#include "app/UiLanguage.h"

#include <QVariantMap>
#include <cmath>

namespace tesk {
namespace {

// Falls back to the source text while no UiLanguage instance exists.
QString shown(const QString& source)
{
    const UiLanguage* language = UiLanguage::instance();
    return language ? language->text(source) : source;
}

// A JSON number with no fractional part, else 0.
qint64 wholeNumber(const QJsonValue& value)
{
    const double number = value.toDouble(0);
    // Up to 9.0e15 a double still holds whole numbers exactly, so the cast loses nothing. Anything
    // else becomes 0, which span takes as no known length.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 9.0e15)
        return 0;
    return static_cast<qint64>(number);
}

// Names a window by its length in the largest unit that divides it evenly: 10080 gives "7d", 300
// gives "5h", 90 gives "90m". Without a usable length the window's own key stands in.
QString span(const QString& window, qint64 minutes)
{
    if (minutes < 1)
        return window;
    if (minutes % 1440 == 0)
        return QString::number(minutes / 1440) + QLatin1Char('d');
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QLatin1Char('h');
    return QString::number(minutes) + QLatin1Char('m');
}

void appendLimit(QVariantList& rows, const QString& id, const QJsonObject& limit)
{
    const QJsonValue nameValue = limit.value(QStringLiteral("limitName"));
    const QString name = nameValue.isString() ? nameValue.toString() : id;
    for (const QString& window : {QStringLiteral("primary"), QStringLiteral("secondary")}) {
        const QJsonObject entry = limit.value(window).toObject();
        const QJsonValue used = entry.value(QStringLiteral("usedPercent"));
        // An absent window reads as an empty object and fails isDouble, so it is skipped just like
        // a figure outside 0 to 100.
        if (!used.isDouble() || !std::isfinite(used.toDouble()) || used.toDouble() < 0 || used.toDouble() > 100)
            continue;
        // The report tells what is used, the row what is left: 37 used gives "63%".
        rows.append(QVariantMap{
            {QStringLiteral("label"),
                name + QStringLiteral(" · ")
                    + span(window, wholeNumber(entry.value(QStringLiteral("windowDurationMins"))))},
            {QStringLiteral("value"), QString::number(100 - used.toDouble(), 'f', 0) + QLatin1Char('%')},
            {QStringLiteral("resetsAt"), wholeNumber(entry.value(QStringLiteral("resetsAt")))},
        });
    }
    const QJsonObject credits = limit.value(QStringLiteral("credits")).toObject();
    const QJsonValue balance = credits.value(QStringLiteral("balance"));
    // Unlimited wins over a balance sent with it. A balance counts only as non-empty text and is
    // cut to 60 characters.
    if (credits.value(QStringLiteral("unlimited")).toBool()) {
        rows.append(QVariantMap{{QStringLiteral("label"), shown(QStringLiteral("点数"))},
            {QStringLiteral("value"), shown(QStringLiteral("不限"))}});
    } else if (credits.value(QStringLiteral("hasCredits")).toBool() && balance.isString()
        && !balance.toString().isEmpty()) {
        rows.append(QVariantMap{{QStringLiteral("label"), shown(QStringLiteral("点数"))},
            {QStringLiteral("value"), balance.toString().left(60)}});
    }
}

} // namespace

QJsonObject mergeUsage(QJsonObject base, const QJsonObject& update)
{
    for (auto it = update.begin(); it != update.end(); ++it) {
        // A null keeps the old value, so merging cannot remove a key: {a: {x: 1, y: 2}} with {a:
        // {x: null, y: 3}} gives {a: {x: 1, y: 3}}.
        if (it.value().isNull())
            continue;
        if (it.value().isObject())
            base.insert(it.key(), mergeUsage(base.value(it.key()).toObject(), it.value().toObject()));
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

QVariantList usageRowsOf(const QJsonObject& usage)
{
    QVariantList rows;
    QJsonObject limits = usage.value(QStringLiteral("rateLimitsByLimitId")).toObject();
    const QJsonObject single = usage.value(QStringLiteral("rateLimits")).toObject();
    // The single form is read only when the keyed one is empty, so a limit sent in both is not
    // listed twice. The key "codex" becomes its label when it has no limitName.
    if (limits.isEmpty() && !single.isEmpty())
        limits.insert(QStringLiteral("codex"), single);
    for (auto it = limits.begin(); it != limits.end(); ++it)
        appendLimit(rows, it.key(), it.value().toObject());

    const QJsonObject account = usage.value(QStringLiteral("accountUsage")).toObject();
    const QJsonValue remaining = account.value(QStringLiteral("remaining"));
    const QString unit = account.value(QStringLiteral("unit")).toString();
    if (remaining.isDouble() && std::isfinite(remaining.toDouble()) && remaining.toDouble() >= 0 && !unit.isEmpty()) {
        const QString label = account.value(QStringLiteral("label")).toString();
        rows.append(QVariantMap{
            {QStringLiteral("label"), label.isEmpty() ? QStringLiteral("WorkBuddy") : label},
            {QStringLiteral("value"),
                QString::number(remaining.toDouble(), 'g', 12) + QLatin1Char(' ') + unit.left(40)},
        });
    }
    return rows;
}

void UsageState::update(const QJsonObject& update, bool merge)
{
    m_usage = merge ? mergeUsage(m_usage, update) : update;
    m_rows = usageRowsOf(m_usage);
}

void UsageState::clear()
{
    m_usage = {};
    m_rows.clear();
}

bool UsageState::reword()
{
    QVariantList rows = usageRowsOf(m_usage);
    // The document is unchanged here, so only wording can differ, and only the credits rows are
    // translated.
    if (rows == m_rows)
        return false;
    m_rows = std::move(rows);
    return true;
}

} // namespace tesk

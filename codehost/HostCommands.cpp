#include "codehost/HostCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace tesk::codehost {

int viewDimension(const char* text)
{
    qint64 value = 0;
    if (text) {
        while (std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        bool negative = false;
        if (*text == '+' || *text == '-')
            negative = *text++ == '-';
        // Past the clamp every further digit changes nothing, so stop counting early.
        while (std::isdigit(static_cast<unsigned char>(*text)) && value <= 4096)
            value = value * 10 + (*text++ - '0');
        if (negative)
            value = -value;
    }
    return int(std::clamp<qint64>(value, 2, 4096));
}

qint64 requestNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < double(std::numeric_limits<qint32>::min())
        || number > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint64(number);
}

qint64 pageTime(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return 0;
    return qint64(number);
}

QByteArray updateScript(const QJsonObject& merged)
{
    return QByteArrayLiteral("window.teskHost.update(") + QJsonDocument(merged).toJson(QJsonDocument::Compact)
        + QByteArrayLiteral(");");
}

CommandBatch coalesceCommands(const QList<QByteArray>& lines)
{
    CommandBatch batch;
    QJsonObject merged;
    QJsonArray actions;
    for (const QByteArray& line : lines) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject object = document.object();
        if (object.contains(QLatin1String("document")))
            actions = QJsonArray();
        const QJsonValue quit = object.value(QLatin1String("quit"));
        if (quit.isBool() && quit.toBool()) {
            batch.quit = true;
            break;
        }
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == QLatin1String("action"))
                actions.append(it.value());
            else
                merged.insert(it.key(), it.value());
        }
    }
    if (!actions.isEmpty())
        merged.insert(QStringLiteral("actions"), actions);
    if (!merged.isEmpty()) {
        batch.request = requestNumber(merged.value(QLatin1String("request")));
        batch.script = updateScript(merged);
    }
    return batch;
}

} // namespace tesk::codehost

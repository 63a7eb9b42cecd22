/*
 * Folds queued JSON command lines into one script call for the page. coalesceCommands parses the
 * lines in order and merges their keys into one object, which updateScript writes out through
 * appendValue and appendString. takenRequest picks out the short acknowledgement lines, which the
 * reader keeps from the queue. The number readers answer 0 for whatever they reject, so a caller
 * can't tell that from a real 0. Nothing here keeps state that changes between calls.
 */
#include "codehost/HostCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace tesk::codehost {

int viewDimension(const char* text)
{
    qint64 value = 0;
    if (text) {
        while (std::isspace(static_cast<unsigned char>(*text)))
            ++text;
        bool negative = false;
        // A sign counts only directly before the digits: "- 5" stops at the blank and reads as 0.
        if (*text == '+' || *text == '-')
            negative = *text++ == '-';
        // Past the clamp every further digit changes nothing, so stop counting early.
        while (std::isdigit(static_cast<unsigned char>(*text)) && value <= 4096)
            value = value * 10 + (*text++ - '0');
        if (negative)
            value = -value;
    }
    // Null text, text without digits and negative numbers all end as 2; "99999" stops counting at
    // 9999 and ends as 4096.
    return int(std::clamp<qint64>(value, 2, 4096));
}

qint64 requestNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is checked before the cast, since converting a double that doesn't fit is
    // undefined. 3.0 passes as 3, while 3.5 gives 0.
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
    // The bound lies just under 2^63, about 9.22e18, so the cast below can't overflow.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return 0;
    return qint64(number);
}

namespace {

// Only a JSON true counts: 1, "true" and a missing key all give false.
bool isTrue(const QJsonValue& value)
{
    return value.isBool() && value.toBool();
}

// Compact JSON of one value. Qt's own writer escapes long strings a character at a time, which
// made a batch carrying a large document cost several times its parse; this one copies the
// runs between characters that need escaping whole.
void appendString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    // `run` marks the first byte not yet copied. Bytes of multi-byte UTF-8 characters are all 0x80
    // or above, so none is mistaken for a character to escape.
    const char* run = utf8.constData();
    const char* end = run + utf8.size();
    for (const char* cursor = run; cursor < end; ++cursor) {
        // Eight plain bytes at a time: none below 0x20, no quote, no backslash.
        while (end - cursor >= 8) {
            quint64 word;
            std::memcpy(&word, cursor, 8);
            constexpr quint64 ones = 0x0101010101010101ULL;
            constexpr quint64 highs = 0x8080808080808080ULL;
            // A byte's high bit ends up set when the byte is below 0x20: 0x0A - 0x20 wraps to
            // 0xEA. Masking with ~word drops bytes from 0x80 up. A borrow can only come from a
            // byte that itself matches, so the test of the whole word is exact.
            const quint64 control = (word - ones * 0x20) & ~word;
            // The XOR turns a matching byte into zero, and zero minus one sets its high bit.
            const quint64 quote = ((word ^ (ones * '"')) - ones) & ~(word ^ (ones * '"'));
            const quint64 slash = ((word ^ (ones * '\\')) - ones) & ~(word ^ (ones * '\\'));
            if ((control | quote | slash) & highs)
                break;
            cursor += 8;
        }
        // A text of 16 plain bytes brings the cursor exactly to the end, with no byte left to
        // examine.
        if (cursor >= end)
            break;
        const unsigned char c = static_cast<unsigned char>(*cursor);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // For ab"cd this copies ab, the switch adds the escaped quote, and the next run starts at
        // c.
        out.append(run, cursor - run);
        run = cursor + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escaped, 6);
        }
        }
    }
    out.append(run, end - run);
    out.append('"');
}

void appendValue(QByteArray& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON has no infinity or NaN.
        if (!std::isfinite(number))
            out.append("null");
        else if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
            out.append(QByteArray::number(qint64(number)));
        else
            out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
        break;
    }
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue& item : value.toArray()) {
            if (!std::exchange(first, false))
                out.append(',');
            appendValue(out, item);
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        out.append('{');
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!std::exchange(first, false))
                out.append(',');
            appendString(out, it.key());
            out.append(':');
            appendValue(out, it.value());
        }
        out.append('}');
        break;
    }
    // Null and undefined values both end here.
    default:
        out.append("null");
    }
}

} // namespace

std::optional<qint64> takenRequest(const QByteArray& line)
{
    // Such a line is short; longer ones are not parsed twice.
    if (line.size() > 64 || !line.contains("taken"))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const QJsonObject object = document.object();
    // A line with any key besides "taken" stays an ordinary command.
    if (!document.isObject() || object.size() != 1 || !object.contains(QLatin1String("taken")))
        return std::nullopt;
    // A "taken" that isn't a valid request number gives 0 rather than nothing, so the line still
    // counts as an acknowledgement and isn't queued.
    return requestNumber(object.value(QLatin1String("taken")));
}

QByteArray updateScript(const QJsonObject& merged)
{
    QByteArray script = QByteArrayLiteral("window.teskHost.update(");
    appendValue(script, merged);
    script.append(");");
    return script;
}

CommandBatch coalesceCommands(const QList<QByteArray>& lines)
{
    CommandBatch batch;
    QJsonObject merged;
    QJsonArray actions;
    // Unless an ordered capture lowers this below, the batch takes every line, including malformed
    // ones and those behind a quit, which are thereby dropped.
    batch.lines = lines.size();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray& line = lines.at(index);
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            continue;
        const QJsonObject object = document.object();
        // Actions gathered for the previous document go, but its other merged keys stay. This runs
        // before the line's own keys are read, so an action beside the new document survives.
        if (object.contains(QLatin1String("document")))
            actions = QJsonArray();
        // The quit line's own keys are not merged, yet what earlier lines left still makes a
        // script.
        if (isTrue(object.value(QLatin1String("quit")))) {
            batch.quit = true;
            break;
        }
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (it.key() == QLatin1String("action"))
                actions.append(it.value());
            else
                merged.insert(it.key(), it.value());
        }
        // Both flags must stand on this very line; values merged from earlier lines don't count.
        // With the capture at index 2 of five lines, `lines` becomes 3 and two wait.
        if (isTrue(object.value(QLatin1String("inOrder"))) && isTrue(object.value(QLatin1String("capture")))) {
            batch.inOrder = true;
            batch.lines = index + 1;
            break;
        }
    }
    // Replaces any "actions" value that a line brought itself.
    if (!actions.isEmpty())
        merged.insert(QStringLiteral("actions"), actions);
    if (!merged.isEmpty()) {
        // The last line that names a request decides; without one the batch carries 0.
        batch.request = requestNumber(merged.value(QLatin1String("request")));
        batch.script = updateScript(merged);
    }
    return batch;
}

} // namespace tesk::codehost

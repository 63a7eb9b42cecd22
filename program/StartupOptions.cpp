/*
 * Looks options up by a linear scan of the argument list on each call, keeping no state, and turns
 * size text into a checked QSize.
 */
#include "program/StartupOptions.h"

namespace tesk {

namespace {

qsizetype firstOccurrence(const QStringList& arguments, const QString& option)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == option)
            return i;
    }
    return -1;
}

} // namespace

bool hasOption(const QStringList& arguments, const QString& option)
{
    return firstOccurrence(arguments, option) >= 0;
}

std::optional<QString> optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype index = firstOccurrence(arguments, option);
    // The next argument is taken as it stands, even another option: "--media --project a" gives
    // "--project" for "--media".
    if (index < 0 || index + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(index + 1);
}

QSize parseWindowSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2)
        return {};
    // toInt gives 0 for text that is no number or does not fit.
    const int width = parts.at(0).toInt(nullptr, 10);
    const int height = parts.at(1).toInt(nullptr, 10);
    // This also rejects the 0 of a failed toInt, so "x600" fails while "480x420" just passes.
    if (width <= 479 || height <= 419)
        return {};
    return QSize(width, height);
}

} // namespace tesk

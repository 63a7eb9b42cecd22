#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace tesk {

// Command-line options are whole arguments, matched exactly and case-sensitively anywhere
// after the program path; only the first occurrence counts.
bool hasOption(const QStringList& arguments, const QString& option);

// The argument after the first occurrence of `option`; none when the option is absent or is
// the last argument.
std::optional<QString> optionValue(const QStringList& arguments, const QString& option);

// "<width>x<height>" in decimal pixels. Parts that are not numbers read as 0; an invalid size
// comes back when the text does not split into exactly two parts or the size is below
// 480 x 420.
QSize parseWindowSize(const QString& text);

} // namespace tesk

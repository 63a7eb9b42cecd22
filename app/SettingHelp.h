#pragma once

#include <QString>

namespace tesk {

// The tooltip of a setting's "?" button, found by the control's label, by its
// key, then by words in the key, in the current interface language. Never empty.
QString settingHelp(const QString& key, const QString& label = QString());

} // namespace tesk

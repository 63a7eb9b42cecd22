#pragma once

#include <QVariantMap>

namespace tesk {

class UiLanguage;

// The interface entries of the clip operations, by clip id, keep their words as source text: the
// operation's name, its stage and a failure's error (a string, or a `SourceText` with its fillers). They are put in the
// interface language only when the view is read, so an entry that outlives a change of language (a long separation, a
// failure note left on a clip) reads in the new language rather than in the one it began in.
QVariantMap shownOperations(QVariantMap view);
// Whether an entry of `view` (in source form) reads differently in `language` than in the
// language just left: a handler of the change announces the view again only then.
bool operationsReadDifferently(const QVariantMap& view, const UiLanguage& language);

} // namespace tesk

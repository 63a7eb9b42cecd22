/*
 * Puts the worded members of each operation entry into the interface language when the view is
 * read, and tells whether a change of language alters any of them. Both functions walk the same
 * list of members, so a member added there is translated and compared alike.
 */
#include "editor/Operations/OperationTexts.h"

#include "app/SourceText.h"
#include "app/UiLanguage.h"

#include <QStringList>
#include <algorithm>

namespace tesk {
namespace {

// The members of an entry that hold words; the rest are flags, numbers and tokens.
const QStringList& wordedMembers()
{
    static const QStringList members{QStringLiteral("operation"), QStringLiteral("stage"), QStringLiteral("error")};
    return members;
}

} // namespace

QVariantMap shownOperations(QVariantMap view)
{
    for (QVariant& value : view) {
        QVariantMap entry = value.toMap();
        for (const QString& member : wordedMembers()) {
            const auto found = entry.find(member);
            if (found != entry.end())
                *found = SourceText::fromVariant(*found).shown();
        }
        // toMap gave a copy, so the entry is stored back for its new words to reach the view.
        value = entry;
    }
    return view;
}

bool operationsReadDifferently(const QVariantMap& view, const UiLanguage& language)
{
    return std::any_of(view.cbegin(), view.cend(), [&language](const QVariant& value) {
        const QVariantMap entry = value.toMap();
        return std::any_of(wordedMembers().cbegin(), wordedMembers().cend(), [&](const QString& member) {
            return SourceText::fromVariant(entry.value(member)).readsDifferently(language);
        });
    });
}

} // namespace tesk

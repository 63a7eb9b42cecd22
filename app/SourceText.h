#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tesk {

class UiLanguage;

// A message the interface keeps in its source language until it is shown: a Chinese source
// text, possibly with placeholders ("%1", "%2", ...), and what fills them. A filler is either
// shown exactly as given (a path, a number, a service's or a program's own words) or is a source
// text of its own, shown in the language of the moment as well. The language table holds the
// whole sentence as one entry, so every language words it in its own order, and a message that
// outlives a change of language (a failure note on a clip, a notice in a conversation) reads in
// the new language when it is read again.
class SourceText {
public:
    SourceText() = default;
    // A source text without fillers; implicit, as every plain source text is one.
    SourceText(QString source); // NOLINT(google-explicit-constructor)
    SourceText(const char* source) // NOLINT(google-explicit-constructor)
        : SourceText(QString::fromUtf8(source))
    {
    }
    // `pattern` filled in order by `fillers`.
    SourceText(QString pattern, QList<SourceText> fillers);

    // `pattern` filled in order by `values`, each shown exactly as given.
    static SourceText filled(QString pattern, const QStringList& values);
    // A text shown exactly as given in every language.
    static SourceText verbatim(QString text);

    bool isEmpty() const { return m_text.isEmpty(); }
    // Shown exactly as given: not a source text at all.
    bool isVerbatim() const { return m_verbatim; }
    // The pattern (or the text itself), as written in the source language.
    const QString& pattern() const { return m_text; }
    // The values of the fillers as written, in order; a worded filler gives its source form.
    QStringList values() const;
    // The whole text in the source language, every placeholder filled.
    QString source() const;
    // The whole text in the interface language of the moment.
    QString shown() const;
    // For a handler of a change of language: whether the text reads differently in `language`
    // than in the language just left.
    bool readsDifferently(const UiLanguage& language) const;

    // For a value kept in a map that QML or a file reads: a plain source text stays a string,
    // a text with fillers is kept whole.
    QVariant toVariant() const;
    // Reads back what `toVariant` gave, or a string as a plain source text.
    static SourceText fromVariant(const QVariant& value);

    friend bool operator==(const SourceText& a, const SourceText& b)
    {
        return a.m_verbatim == b.m_verbatim && a.m_text == b.m_text && a.m_fillers == b.m_fillers;
    }
    friend bool operator!=(const SourceText& a, const SourceText& b) { return !(a == b); }

private:
    QString m_text;
    QList<SourceText> m_fillers;
    // Shown as given in every language: a filler that is a path, a number or outside words.
    bool m_verbatim = false;
};

} // namespace tesk

Q_DECLARE_METATYPE(tesk::SourceText)

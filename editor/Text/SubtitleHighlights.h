#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tesk {

// The words to emphasise in each recognised cue: candidates cut from every cue (numbers with
// units, words, runs of Chinese characters split at stop words and into n-grams), weighted by
// length, by how few cues share them and by the vocabulary, then picked per clause within a
// budget of about a quarter of the clause's characters. At most 3 per clause and 12 per cue.
// One entry per text, in order. Re-entrant.
QList<QStringList> automaticSubtitleHighlights(const QStringList& texts, const QStringList& vocabulary);

namespace subtitlehighlights {

// One proposed highlight of a cue.
struct Candidate {
    // As written in the cue, in its own letter case.
    QString text;
    // Index of its first UTF-16 code unit in the cue text.
    int position = 0;
    // Higher is better.
    double score = 0.0;

    bool operator==(const Candidate&) const = default;
};

// The candidates of one cue text, in the order they are proposed: tokens in text order, inside
// a Chinese run segment by segment.
QList<Candidate> candidates(const QString& text);

// The patterns the highlights read cues with, for measuring against.
QString tokenPattern();
QString clausePattern();

// At most this many highlights come from one clause, and from one cue.
inline constexpr int kClauseHighlights = 3;
inline constexpr int kCueHighlights = 12;
// Longer vocabulary terms are not searched for in the text.
inline constexpr qsizetype kLongestVocabularyTerm = 80;

} // namespace subtitlehighlights

} // namespace tesk

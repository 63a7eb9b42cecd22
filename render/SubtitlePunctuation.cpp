/*
 * Strips punctuation from cue texts and lengthens cues into the gap that follows them. The two
 * functions share no state.
 */
#include "render/SubtitlePunctuation.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tesk {

QString removeSubtitlePunctuation(const QString& text)
{
    static const QRegularExpression punctuation = [] {
        QRegularExpression pattern(QStringLiteral("\\p{P}+"));
        pattern.optimize();
        return pattern;
    }();
    QString spaced = text;
    spaced.replace(punctuation, QStringLiteral(" "));
    return spaced.simplified();
}

void extendSubtitleDisplay(QList<TextClip>& cues, qint64 endLimit)
{
    constexpr double kDisplayFactor = 1.15;
    for (qsizetype i = 0; i < cues.size(); ++i) {
        TextClip& cue = cues[i];
        const auto target = static_cast<qint64>(std::round(static_cast<double>(cue.durationMs) * kDisplayFactor));
        const qint64 room = (i + 1 < cues.size() ? cues.at(i + 1).startMs : endLimit) - cue.startMs;
        // With 1000 ms and 1100 ms of room, the target of 1150 is cut to 1100. The outer max keeps
        // the old length when the room is smaller than that.
        cue.durationMs = std::max(cue.durationMs, std::min(target, room));
    }
}

} // namespace tesk

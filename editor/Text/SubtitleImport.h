#pragma once

#include "model/Project.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tesk {

// The largest subtitle file the import reads (8 MiB).
inline constexpr qint64 kSubtitleFileCap = 8388608;
// The most cues one document may hold, and the most UTF-16 code units of one cue's text.
inline constexpr int kMaxSubtitleCues = 4096;
inline constexpr qsizetype kMaxSubtitleCueUnits = 4000;

// The one sentence every refused document gets.
QString subtitleDocumentError();

// The pattern of one SRT cue (an optional number line, the timing line, the text up to a blank
// line), matched with a dot that also matches a newline.
QString srtCuePattern();

// Reads a subtitle document into imported cues sorted by start (equal starts keep document order).
// `format` is the file's suffix: "lrc" picks the LRC reader, "ass" and "ssa" the ASS reader, any
// other the SRT reader, in any letter case. All or nothing: a document with any bad cue, or with
// no cue at all, gives an empty list and the sentence in `error`. Pure; callable from any thread.
QList<TextClip> parseSubtitleDocument(const QString& text, const QString& format, QString* error = nullptr);

// The text of a subtitle file: decoded as its byte-order mark says (UTF-8, UTF-16 or UTF-32, either
// byte order), else as UTF-8, else as GB18030 when the bytes are that cleanly and look like Chinese
// text, else as Windows-1252; the mark itself is left out. None when the bytes are no text of these
// (a byte that Windows-1252 leaves undefined).
std::optional<QString> decodeSubtitleText(const QByteArray& bytes);

// Puts each cue, in list order, on the first text lane from 0 that is not locked, holds no graphic
// and has no clip overlapping it, adding lanes as needed. False, with `target` possibly half
// changed, when a cue finds no lane among the first 256: the caller works on a copy.
bool placeSubtitleCues(Project& target, const QList<TextClip>& cues);

} // namespace tesk

#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace tesk::speed {

// What one beat detection makes of its music: the clip's new curve and the beats on it, or why
// there is none. Written by the worker, read on the GUI thread only after the worker finished.
struct Result {
    QJsonArray nodes;
    QJsonArray beats;
    QString message;
};

// Where the decoded music lies against the clip, in milliseconds: timeline times, the clip's
// length and the length of its source before any retiming.
struct BeatTiming {
    qint64 overlapStartMs = 0;
    qint64 clipStartMs = 0;
    qint64 clipLengthMs = 0;
    qint64 sourceLengthMs = 0;
};

// Everything the worker of one detection needs, copied when it starts.
struct BeatAnalysisInput {
    // Mono 32-bit little-endian float samples at 8000 Hz, from the start of the overlap.
    QByteArray pcm;
    // The speed settings when the detection started.
    QJsonObject settings;
    BeatTiming timing;
    std::shared_ptr<Result> result;
};

// The frames (5 ms each) where beats start, ascending, at most 160; empty with `message` set
// when there is no clear beat; `interrupted` when `stop` asked for the end before a frame.
struct Onsets {
    QList<int> frames;
    QString message;
    bool interrupted = false;
};

Onsets onsetFrames(const QByteArray& pcm, const QJsonObject& settings, const std::function<bool()>& stop);

// The speed curve that runs fast at every onset and keeps the clip's length: fills the nodes
// and beats of `result`, or its message when no onset falls inside the clip.
void buildBeatCurve(const QList<int>& onsets, const BeatTiming& timing, const QJsonObject& settings, Result& result);

// The worker's whole run: onsets, then the curve. An interrupted run leaves the result alone.
void analyseBeats(const BeatAnalysisInput& input, const std::function<bool()>& stop);

} // namespace tesk::speed

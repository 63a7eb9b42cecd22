#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace tesk {

class NarrationClient;

// What the start of one narration sends to the service.
struct NarrationRequest {
    QString text;
    QString voiceId;
    QString voiceVersion;
    QString language;
    QString path;
    QByteArray referencePcm;
};

// What a reference decoding was started for; its result counts only while the project, the
// timeline and the sign-in are as they were.
struct ReferenceContext {
    QStringList textIds;
    QString language;
    // The clip whose voice is converted; empty when the texts are narrated.
    QString targetId;
    bool targetMusic = false;
    QString projectPath;
    QString timelineId;
};

// Where a generated piece of music goes when it arrives.
struct MusicContext {
    QString projectPath;
    QString timelineId;
    qint64 playheadMs = 0;
    QString caption;
};

// The speech and music jobs that belong to the editor rather than to one clip.
struct SpeechState {
    // One reference recording is decoded at a time.
    bool readingReference = false;
    // The client of the running music generation, and what it last reported.
    QPointer<NarrationClient> music;
    // Set by the client's first report; until then there is nothing to show.
    bool musicShown = false;
    // In source form, put in the interface language when read.
    QString musicStage;
    double musicProgress = -1;
};

} // namespace tesk

#pragma once

#include "model/Project.h"

#include <QCache>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tesk {

// What a caption picture is drawn from: the clip's style keys (with its effect passes), its shown
// text, size, highlights and graphic, and the canvas. Keyframes, animations, tracking, masks,
// grades and clip effects are left out: they move or blend the picture but do not draw it.
struct TextImageInputs {
    QJsonObject style;
    QString text;
    double font = 0.0;
    int width = 0;
    int height = 0;
    QStringList words;
    QJsonObject graphic;

    static TextImageInputs of(const TextClip& clip, int width, int height);
    // "image://captions/" and the inputs as compact JSON in URL-safe Base64 without padding.
    QString url() const;

    bool operator==(const TextImageInputs&) const = default;
};

size_t qHash(const TextImageInputs& inputs, size_t seed = 0);

// Caption URLs by their inputs, least recently used dropped first; each costs its size in bytes,
// 32 MiB in all.
class TextImageUrlCache {
public:
    QString url(const TextClip& clip, int width, int height);

private:
    QCache<TextImageInputs, QString> m_urls{33554432};
};

} // namespace tesk

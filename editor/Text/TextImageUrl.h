#pragma once

#include "model/Project.h"
#include "model/settings/EffectsLook.h"
#include "model/settings/TextLook.h"

#include <QCache>
#include <QString>
#include <QStringList>

namespace tesk {

// What a caption picture is drawn from, typed: the text look (its text style, or its graphic style
// and shape) and its effect passes at the moment, its shown text and highlights, and the canvas.
// Placement, keyframes, animations, tracking, masks and grades are left out: they move or blend
// the picture but do not draw it, and so is the layer's opacity.
struct TextImageInputs {
    TextLook look;
    EffectsLook effects;
    QString text;
    QStringList words;
    int width = 0;
    int height = 0;

    // The inputs of a look at one moment; `text` is the drawn text (`displayedText`).
    static TextImageInputs of(const TextLook& look, const EffectsLook& effects, const QString& text,
        const QStringList& words, int width, int height);
    // The inputs of `clip` as its settings hold it.
    static TextImageInputs of(const TextClip& clip, int width, int height);
    // "image://captions/" and the inputs as compact JSON in URL-safe Base64 without padding: the
    // style written whole from the look ("fxPasses" with it while there are passes), the font
    // size, the graphic's shape, the text, its highlights and the canvas.
    QString url() const;

    bool operator==(const TextImageInputs&) const = default;
};

size_t qHash(const TextImageInputs& inputs, size_t seed = 0);

// A caption address read back: the clip its payload (what follows "image://captions/") draws, its
// canvas, and whether only the picture's middle strip is asked for (the style swatches of the
// resource gallery, whose addresses QML writes). A payload that is not a JSON object in URL-safe
// Base64, with or without its "=" padding, gives the defaults.
struct CaptionAddress {
    TextClip clip;
    int width = 1920;
    int height = 1080;
    bool swatch = false;
};

CaptionAddress readCaptionAddress(const QString& payload);

// Caption URLs by their typed inputs, least recently used dropped first; each costs its size in
// bytes, 32 MiB in all.
class TextImageUrlCache {
public:
    QString url(const TextImageInputs& inputs);
    // How many URLs were built rather than found.
    int builds() const { return m_builds; }

private:
    QCache<TextImageInputs, QString> m_urls{33554432};
    int m_builds = 0;
};

} // namespace tesk

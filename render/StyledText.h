#pragma once

#include "model/Project.h"
#include "model/settings/TextLook.h"

#include <QCache>
#include <QImage>
#include <QString>
#include <QStringList>

namespace tesk {

// The text a clip shows: its text, and for a bilingual subtitle with a different source text,
// that source text on the next line.
QString displayedText(const TextClip& clip);

// Styled text rasters already made, owned by whoever draws the texts (an image provider, a bake)
// and used by one thread at a time.
class StyledTextCache {
public:
    // Everything the raster depends on.
    struct Key {
        QString text;
        int width = 0;
        int height = 0;
        // The application font the raster was laid out with.
        QString font;
        QStringList highlights;
        TextStyleLook style;

        bool operator==(const Key&) const = default;
    };

    StyledTextCache() = default;
    StyledTextCache(const StyledTextCache&) = delete;
    StyledTextCache& operator=(const StyledTextCache&) = delete;

    QCache<Key, QImage> rasters{32768};
};

size_t qHash(const StyledTextCache::Key& key, size_t seed = 0);

// `text` in `style`, the words of `highlights` marked, for a canvas of width x height: 90 % of the
// canvas wide, as tall as the styled text needs (at most the canvas height), premultiplied
// ARGB32. `cache` may be null.
QImage renderStyledText(const QString& text, const QStringList& highlights, const TextStyleLook& style, int width,
    int height, StyledTextCache* cache = nullptr);

// The clip's displayed text in the style its settings hold.
QImage renderStyledText(const TextClip& clip, int width, int height, StyledTextCache* cache = nullptr);

} // namespace tesk

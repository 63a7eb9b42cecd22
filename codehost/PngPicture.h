#pragma once

#include <QByteArray>
#include <optional>

namespace tesk::codehost {

// A picture as the frame block takes it: premultiplied B, G, R, A bytes, rows of width × 4.
struct BgraPicture {
    QByteArray pixels;
    int width = 0;
    int height = 0;
    // Working space of the decoder, kept for the next picture: the inflated rows and, when the
    // stream comes in several chunks, the stream joined.
    QByteArray rows;
    QByteArray compressed;
};

// Decodes the browser's screenshots: a PNG of 8-bit RGB or RGBA without interlacing, at most
// `maxSide` pixels on either side. Nothing when the bytes are not such a picture, are cut off
// or do not inflate to exactly its rows. The stream is inflated whole, in one call, which is
// several times quicker than feeding the rows one by one.
std::optional<BgraPicture> decodePng(const QByteArray& png, int maxSide);

// The same into `picture`, whose pixel buffer is reused from one frame to the next; false
// (the picture's content undefined) where decodePng gives nothing.
bool decodePngInto(const QByteArray& png, int maxSide, BgraPicture& picture);

// The PNG bytes of the browser's answer to a frame with a screenshot (its result's
// "screenshotData", in Base64); empty when the answer holds none.
QByteArray screenshotPng(const QByteArray& reply);

} // namespace tesk::codehost

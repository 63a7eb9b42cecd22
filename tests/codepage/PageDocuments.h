/*
 * Builds, entirely in memory, the JSON documents that page tests feed to the code-animation page,
 * so no model or animation file has to lie on disk. One path packs a cube into a GLB container and
 * embeds it as base64 text in a document the caller supplies. The other writes a document in the
 * HTML form and passes it through the model's migration, so callers get the migrated result. The
 * functions are inline and share no state, so they can be called in any order.
 */
#pragma once
// Documents for the code-animation page that the tests make themselves.
#include "model/settings/CodeAnimation.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace tesk::test {

// A binary glTF of a red cube, 2 units wide, made here.
inline QByteArray redCubeGlb()
{
    // Holds the vertex data first and the index data after it: 24 floats make 96 bytes and 36
    // indices of 2 bytes make 72, 168 in all. The lengths, offsets and counts in the JSON below
    // are written out by hand, so they must change together with these arrays.
    QByteArray binary;
    const float positions[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
    // Three indices make a triangle and two triangles a face, 12 in all. Each is wound
    // counter-clockwise seen from outside, which glTF takes as the front; a reversed triple would
    // turn its triangle inward.
    const quint16 indices[]
        = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    for (float value : positions) {
        // glTF buffers are little-endian, so each value is converted instead of copying the
        // array's memory in host order.
        char bytes[4];
        qToLittleEndian(value, bytes);
        binary.append(bytes, 4);
    }
    for (quint16 value : indices) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        binary.append(bytes, 2);
    }
    const QJsonObject gltf{
        {QStringLiteral("asset"), QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0")}}},
        {QStringLiteral("scene"), 0},
        {QStringLiteral("scenes"), QJsonArray{QJsonObject{{QStringLiteral("nodes"), QJsonArray{0}}}}},
        {QStringLiteral("nodes"), QJsonArray{QJsonObject{{QStringLiteral("mesh"), 0}}}},
        {QStringLiteral("meshes"),
            QJsonArray{QJsonObject{{QStringLiteral("primitives"),
                QJsonArray{QJsonObject{
                    {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("POSITION"), 0}}},
                    {QStringLiteral("indices"), 1},
                    {QStringLiteral("material"), 0},
                }}}}}},
        {QStringLiteral("materials"),
            QJsonArray{QJsonObject{{QStringLiteral("pbrMetallicRoughness"),
                QJsonObject{{QStringLiteral("baseColorFactor"), QJsonArray{1, 0, 0, 1}},
                    {QStringLiteral("metallicFactor"), 0}, {QStringLiteral("roughnessFactor"), 0.6}}}}}},
        {QStringLiteral("buffers"), QJsonArray{QJsonObject{{QStringLiteral("byteLength"), 168}}}},
        {QStringLiteral("bufferViews"),
            QJsonArray{QJsonObject{{QStringLiteral("buffer"), 0}, {QStringLiteral("byteOffset"), 0},
                           {QStringLiteral("byteLength"), 96}, {QStringLiteral("target"), 34962}},
                QJsonObject{{QStringLiteral("buffer"), 0}, {QStringLiteral("byteOffset"), 96},
                    {QStringLiteral("byteLength"), 72}, {QStringLiteral("target"), 34963}}}},
        {QStringLiteral("accessors"),
            QJsonArray{
                QJsonObject{{QStringLiteral("bufferView"), 0}, {QStringLiteral("componentType"), 5126},
                    {QStringLiteral("count"), 8}, {QStringLiteral("type"), QStringLiteral("VEC3")},
                    {QStringLiteral("min"), QJsonArray{-1, -1, -1}}, {QStringLiteral("max"), QJsonArray{1, 1, 1}}},
                QJsonObject{{QStringLiteral("bufferView"), 1}, {QStringLiteral("componentType"), 5123},
                    {QStringLiteral("count"), 36}, {QStringLiteral("type"), QStringLiteral("SCALAR")}}}},
    };
    // GLB chunks must end on a 4-byte boundary. The JSON is padded with spaces, which a parser
    // skips, and the binary with zeros; at 168 bytes the binary is already aligned and gets none.
    QByteArray json = QJsonDocument(gltf).toJson(QJsonDocument::Compact);
    while (json.size() % 4 != 0)
        json.append(' ');
    while (binary.size() % 4 != 0)
        binary.append('\0');
    QByteArray glb;
    const auto word = [&glb](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        glb.append(bytes, 4);
    };
    word(0x46546C67); // "glTF"
    word(2);
    // The total counts the 12-byte file header, an 8-byte header for each of the two chunks and
    // both padded payloads, so it can only be computed after the padding.
    word(quint32(12 + 8 + json.size() + 8 + binary.size()));
    word(quint32(json.size()));
    word(0x4E4F534A); // "JSON"
    glb.append(json);
    word(quint32(binary.size()));
    word(0x004E4942); // "BIN"
    glb.append(binary);
    return glb;
}

// Works on its own copy of the document, so the caller's stays as it was; a model3D entry already
// present is replaced.
inline QJsonObject withModel(QJsonObject document)
{
    document.insert(QStringLiteral("model3D"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("cube.glb")},
            {QStringLiteral("data"), QString::fromLatin1(redCubeGlb().toBase64())}});
    return document;
}

// An animation of the old HTML form: a red box that a CSS animation moves across the canvas.
inline QJsonObject htmlImport()
{
    // The box moves 340 px in 2 s at constant speed, so a frame at 1000 ms should show its left
    // edge at 170 px, and from 2 s on it rests at 340 px.
    const QJsonObject old{{QStringLiteral("version"), 1},
        {QStringLiteral("html"), QStringLiteral("<div class=\"box\"></div>")},
        {QStringLiteral("css"),
            QStringLiteral(
                ".box { position: absolute; left: 0; top: 60px; width: 120px; height: 120px; "
                "background: #ff0000; animation: move 2s linear forwards; } "
                "@keyframes move { from { transform: translateX(0); } to { transform: translateX(340px); } }")},
        {QStringLiteral("js"), QString()}};
    return migrateCodeAnimation(old, 30);
}

} // namespace tesk::test

/*
 * Judges a glTF model from its bytes alone. A binary model is first cut down to its JSON chunk,
 * while text is parsed as it stands; from there both take the same path. The checks run in a fixed
 * order and the first that fails is the answer.
 */
#include "codeanimation/Model3DCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QtEndian>

namespace tesk {

namespace {

constexpr qsizetype kGlbHeader = 20;
constexpr quint32 kGlbVersion = 2;
constexpr quint32 kJsonChunk = 0x4E4F534A;

quint32 word(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The JSON chunk of a binary model; null when the header does not describe this very file.
QByteArray glbJson(const QByteArray& bytes)
{
    // The size test has to come first: word() checks no bounds, and the reads below reach up to
    // byte 19.
    if (bytes.size() < kGlbHeader || !bytes.startsWith("glTF") || word(bytes, 4) != kGlbVersion
        || qint64(word(bytes, 8)) != qint64(bytes.size()) || word(bytes, 16) != kJsonChunk)
        return {};
    // Held in 64 bits, so a huge chunk length stays positive and fails the comparison. A file of
    // 100 bytes may claim at most 80.
    const qint64 length = word(bytes, 12);
    if (length > bytes.size() - kGlbHeader)
        return {};
    return bytes.mid(kGlbHeader, qsizetype(length));
}

bool embedsAll(const QJsonArray& entries)
{
    // An entry with no uri passes, as does an empty or absent list; a uri that is not a string
    // reads as empty and fails.
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const auto uri = object.constFind(QStringLiteral("uri"));
        if (uri != object.constEnd() && !uri->toString().startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

} // namespace

Model3DProblem checkModel3D(const QByteArray& bytes, bool binary)
{
    const QByteArray json = binary ? glbJson(bytes) : bytes;
    if (json.isEmpty())
        return Model3DProblem::Invalid;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return Model3DProblem::Invalid;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("asset")).toObject().value(QStringLiteral("version")) != QStringLiteral("2.0"))
        return Model3DProblem::Invalid;
    if (!embedsAll(root.value(QStringLiteral("buffers")).toArray())
        || !embedsAll(root.value(QStringLiteral("images")).toArray()))
        return Model3DProblem::ExternalFile;
    // Only required extensions count: a model that merely lists one of these as used still passes.
    const QJsonArray required = root.value(QStringLiteral("extensionsRequired")).toArray();
    for (const char* decoder : {"KHR_draco_mesh_compression", "EXT_meshopt_compression", "KHR_texture_basisu"}) {
        if (required.contains(QJsonValue(QString::fromLatin1(decoder))))
            return Model3DProblem::NeedsDecoder;
    }
    return Model3DProblem::None;
}

} // namespace tesk

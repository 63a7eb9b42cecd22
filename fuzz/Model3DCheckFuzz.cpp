// Feeds arbitrary bytes to the embedded 3D model checks, as a binary and as a text model. A
// binary model passes its header check only when the header describes this very file; a text
// model passes only as a glTF 2.0 JSON object; every buffer and image of an accepted model
// carries its data inline.
#include "codeanimation/Model3DCheck.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray glbJson(const QByteArray& bytes)
{
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + 12);
    return bytes.mid(20, qsizetype(length));
}

bool embedded(const QJsonArray& entries)
{
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        if (object.contains(QStringLiteral("uri"))
            && !object.value(QStringLiteral("uri")).toString().startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void checkAccepted(const QByteArray& json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (root.value(QStringLiteral("asset")).toObject().value(QStringLiteral("version")).toString()
        != QStringLiteral("2.0"))
        std::abort();
    if (!embedded(root.value(QStringLiteral("buffers")).toArray())
        || !embedded(root.value(QStringLiteral("images")).toArray()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tesk::Model3DProblem binary = tesk::checkModel3D(bytes, true);
    if (binary != tesk::Model3DProblem::Invalid) {
        if (bytes.size() < 20 || !bytes.startsWith("glTF")
            || qFromLittleEndian<quint32>(bytes.constData() + 8) != quint32(bytes.size()))
            std::abort();
        if (binary == tesk::Model3DProblem::None)
            checkAccepted(glbJson(bytes));
    }
    if (tesk::checkModel3D(bytes, false) == tesk::Model3DProblem::None)
        checkAccepted(bytes);
    return 0;
}

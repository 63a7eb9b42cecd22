/*
 * Checks which animation documents validCodeAnimation accepts, what the default documents and
 * source templates contain, and how migrateCodeAnimation brings older documents to version 2. Most
 * cases start from a valid default document and change one member through the small helpers, so a
 * failing case points at a single rule. The expected migration result is built from the same
 * import template that migration fills in. Converted documents are then passed back to
 * validCodeAnimation, which ties the two functions together: what migration produces has to be
 * accepted.
 */
#include "model/settings/CodeAnimation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <limits>

using namespace tesk;

namespace {

// The document is taken by value, so the caller's object stays as it was and many cases can share
// one base. An existing key is replaced, a new one is added.
QJsonObject withMember(QJsonObject document, const char* key, const QJsonValue& value)
{
    document.insert(QString::fromLatin1(key), value);
    return document;
}

// Works on a copy, like withMember. Removing a key that is not there changes nothing.
QJsonObject withoutMember(QJsonObject document, const char* key)
{
    document.remove(QString::fromLatin1(key));
    return document;
}

// Both arguments are QJsonValue rather than strings, so that a case can also pass a number or an
// array and test the type check.
QJsonObject model(const QJsonValue& name, const QJsonValue& data)
{
    return QJsonObject{{"name", name}, {"data", data}};
}

QJsonObject withModel(const QJsonObject& model)
{
    return withMember(defaultScene3DAnimation(), "model3D", model);
}

// Compact output has no whitespace, and QJsonObject keeps its keys sorted, so equal objects give
// equal bytes. The size tests and the migration tests both rely on that.
QByteArray compact(const QJsonObject& document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// The html, css and js parts contain quotes and braces on purpose: embedding the document in
// source text must keep the JSON escaping intact.
QJsonObject legacyDocument()
{
    return QJsonObject{{"version", 1}, {"html", "<div class=\"ball\"></div>"},
        {"css", "body { background: #000 } .ball { width: 20px }"},
        {"js", "window.render = function (t) { document.querySelector('.ball').textContent = t; };"}};
}

TEST(CodeAnimation, Validation)
{
    const QJsonObject base = defaultCodeAnimation();
    struct Case {
        const char* name;
        QJsonObject document;
        bool valid;
    };
    // The rows come in pairs around each limit. The frame rate may be fractional but must lie in 1
    // to 240, so 29.97 passes and 240.5 fails. A model name may have 255 characters: 251 plus the
    // four of ".glb". Model data is limited by text length, in groups of four: 8388608 bytes need
    // 2796203 groups of three, which makes 11184812 characters, and the next multiple of four,
    // 11184816, is refused. Infinity has no JSON notation, so that row can only be built in
    // memory.
    const QList<Case> cases = {
        {"empty", {}, true},
        {"2D default", base, true},
        {"3D default", defaultScene3DAnimation(), true},
        {"extra keys are not examined", withMember(base, "note", QJsonArray{1, 2}), true},
        {"fps 1", withMember(base, "fps", 1), true},
        {"fps 240", withMember(base, "fps", 240), true},
        {"fps 240.5", withMember(base, "fps", 240.5), false},
        {"fps 0.5", withMember(base, "fps", 0.5), false},
        {"fps 29.97", withMember(base, "fps", 29.97), true},
        {"fps as string", withMember(base, "fps", "30"), false},
        {"fps infinite", withMember(base, "fps", std::numeric_limits<double>::infinity()), false},
        {"fps missing", withoutMember(base, "fps"), false},
        {"engine remotion", withMember(base, "engine", "remotion"), false},
        {"engine missing", withoutMember(base, "engine"), false},
        {"version 1", withMember(base, "version", 1), false},
        {"version 2.0", withMember(base, "version", 2.0), true},
        {"version as string", withMember(base, "version", "2"), false},
        {"props as array", withMember(base, "props", QJsonArray()), false},
        {"props missing", withoutMember(base, "props"), false},
        {"props with values", withMember(base, "props", QJsonObject{{"title", "Hi"}}), true},
        {"source missing", withoutMember(base, "source"), false},
        {"source as number", withMember(base, "source", 1), false},
        {"source 2097152", withMember(base, "source", QString(2097152, QChar(u's'))), true},
        {"source 2097153", withMember(base, "source", QString(2097153, QChar(u's'))), false},
        {"source empty", withMember(base, "source", ""), true},
        {"model glb", withModel(model("robot.glb", "AAAA")), true},
        {"model upper-case GLB", withModel(model("ROBOT.GLB", "AAAA")), true},
        {"model gltf", withModel(model("scene.GlTf", "AAAAAAAA")), true},
        {"model third member", withModel(withMember(model("robot.glb", "AAAA"), "size", 3)), false},
        {"model one member", withModel(QJsonObject{{"name", "robot.glb"}}), false},
        {"model as string", withMember(base, "model3D", "robot.glb"), false},
        {"model name with slash", withModel(model("models/robot.glb", "AAAA")), false},
        {"model name with backslash", withModel(model("models\\robot.glb", "AAAA")), false},
        {"model name obj", withModel(model("robot.obj", "AAAA")), false},
        {"model name empty", withModel(model("", "AAAA")), false},
        {"model name only extension", withModel(model(".glb", "AAAA")), true},
        {"model name 255", withModel(model(QString(251, QChar(u'n')) + ".glb", "AAAA")), true},
        {"model name 256", withModel(model(QString(252, QChar(u'n')) + ".glb", "AAAA")), false},
        {"model name as number", withModel(model(5, "AAAA")), false},
        {"model data 4", withModel(model("robot.glb", "AAAA")), true},
        {"model data 6", withModel(model("robot.glb", "AAAAAA")), false},
        {"model data empty", withModel(model("robot.glb", "")), false},
        {"model data as array", withModel(model("robot.glb", QJsonArray{})), false},
        {"model data 8 MiB", withModel(model("robot.glb", QString(11184812, QChar(u'A')))), true},
        {"model data over 8 MiB", withModel(model("robot.glb", QString(11184816, QChar(u'A')))), false},
    };
    for (const Case& c : cases) {
        // All rows share one EXPECT line, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validCodeAnimation(c.document), c.valid);
    }
}

TEST(CodeAnimation, TheRestOfTheDocumentIsLimitedTo3MiB)
{
    // The model is not counted; everything else is.
    const auto sized = [](qsizetype bytes) {
        // The empty note is inserted before measuring, so that its key, quotes and comma are
        // already part of the base size.
        QJsonObject document = withMember(defaultCodeAnimation(), "note", "");
        const qsizetype base = compact(document).size();
        // Each 'n' adds exactly one byte to the compact form, since it is ASCII and needs no
        // escape. Filling up with bytes - base characters therefore hits the requested size
        // exactly.
        return withMember(document, "note", QString(bytes - base, QChar(u'n')));
    };
    // Checks the helper first: the two limit checks below mean something only if the size is exact
    // to the byte.
    EXPECT_EQ(compact(sized(3145728)).size(), 3145728);
    EXPECT_TRUE(validCodeAnimation(sized(3145728)));
    EXPECT_FALSE(validCodeAnimation(sized(3145729)));
    // The other members already use the full 3145728 bytes, so this passes only if the model is
    // left out of the sum. Its 4096 characters are a multiple of four, so the data itself is
    // valid.
    EXPECT_TRUE(validCodeAnimation(withMember(sized(3145728), "model3D", model("a.glb", QString(4096, 'A')))));
}

TEST(CodeAnimation, DefaultDocuments)
{
    const QJsonObject plain = defaultCodeAnimation();
    // Together with the five values below, the count pins the whole document; a sixth member, such
    // as a model3D, would fail here.
    EXPECT_EQ(plain.size(), 5);
    EXPECT_EQ(plain.value("version"), QJsonValue(2));
    EXPECT_EQ(plain.value("engine"), QJsonValue("tesk"));
    EXPECT_EQ(plain.value("fps"), QJsonValue(30));
    EXPECT_EQ(plain.value("props"), QJsonValue(QJsonObject()));
    EXPECT_EQ(plain.value("source"), QJsonValue(codeAnimation2DTemplate()));

    const QJsonObject scene = defaultScene3DAnimation();
    // The 3D default may differ from the 2D one in its source alone.
    EXPECT_EQ(withoutMember(scene, "source"), withoutMember(plain, "source"));
    EXPECT_EQ(scene.value("source"), QJsonValue(codeAnimation3DTemplate()));
}

TEST(CodeAnimation, TemplatesImportTheRuntimeAndExportTheirProps)
{
    const QString plain = codeAnimation2DTemplate();
    for (const char* part : {"from \"@tesk/animation\"", "import React from \"react\"", "export const defaultProps",
             "title: \"TESK\"", "subtitle: \"Create with code\"", "color: \"#87edc4\"", "fontSize: 120", "damping: 18",
             "[80, 0]", "fontWeight: 800", "export default function Animation"}) {
        EXPECT_TRUE(plain.contains(QLatin1String(part))) << part;
    }
    // The check for "@tesk/animation" above includes the closing quote, so it says nothing about
    // the longer 3D path; that needs its own check.
    EXPECT_FALSE(plain.contains(QLatin1String("@tesk/animation/3d")));

    const QString scene = codeAnimation3DTemplate();
    for (const char* part : {"from \"@tesk/animation/3d\"", "import * as THREE from \"three\"", "rotationSpeed: 45",
             "cameraDistance: 5", "cameraHeight: 1.6", "lightIntensity: 3", "modelScale: 1", "modelAnimation: 0",
             "0x48536b, 1.6", "TorusKnotGeometry(0.7, 0.24, 96, 16)", "metalness: 0.22, roughness: 0.33",
             "position.set(4, 5, 3)", "Math.trunc(modelAnimation)", "<Scene3D"}) {
        EXPECT_TRUE(scene.contains(QLatin1String(part))) << part;
    }

    const QString imported = codeAnimationHtmlImportTemplate();
    // QString::replace substitutes each occurrence, so a second placeholder would embed the old
    // document twice.
    EXPECT_EQ(imported.count(QLatin1String("__ORIGINAL_SOURCE__")), 1);
    EXPECT_TRUE(imported.startsWith(QLatin1String("// ")));
    for (const char* part : {"useRef", "useLayoutEffect", "attachShadow", "adoptedStyleSheets", "\"tesktime\"",
             "new Function(", "\"window\"", "\"document\"", "controller.abort()", "overflow: \"hidden\""}) {
        EXPECT_TRUE(imported.contains(QLatin1String(part))) << part;
    }
}

TEST(CodeAnimation, MigratesAVersionOneDocument)
{
    // The extra title must not become a member of the new document, but it does stay inside the
    // embedded JSON, which holds the old document complete.
    const QJsonObject legacy = withMember(legacyDocument(), "title", "dropped");
    // A rate of 25 differs from the default 30, which shows that the argument is used.
    const QJsonObject migrated = migrateCodeAnimation(legacy, 25);

    QString expectedSource = codeAnimationHtmlImportTemplate();
    expectedSource.replace(QLatin1String("__ORIGINAL_SOURCE__"), QString::fromUtf8(compact(legacy)));
    const QJsonObject expected{
        {"version", 2}, {"engine", "tesk"}, {"fps", 25}, {"props", QJsonObject()}, {"source", expectedSource}};
    EXPECT_EQ(migrated, expected);
    EXPECT_TRUE(migrated.value("source").toString().contains(QString::fromUtf8(compact(legacy))));
    EXPECT_FALSE(migrated.value("source").toString().contains(QLatin1String("__ORIGINAL_SOURCE__")));
    EXPECT_TRUE(validCodeAnimation(migrated));

    // The embedded text is the old document itself.
    const QString source = migrated.value("source").toString();
    // 17 is the length of "const original = ", so start is the first character of the JSON. The
    // end marker is searched from there on.
    const qsizetype start = source.indexOf(QLatin1String("const original = ")) + 17;
    const qsizetype end = source.indexOf(QLatin1String(" as {html"), start);
    EXPECT_EQ(QJsonDocument::fromJson(source.mid(start, end - start).toUtf8()).object(), legacy);

    // Version 1.0 is version 1, and the frame rate may be fractional.
    const QJsonObject fractional = migrateCodeAnimation(withMember(legacyDocument(), "version", 1.0), 29.97);
    EXPECT_EQ(fractional.value("fps"), QJsonValue(29.97));
    EXPECT_EQ(fractional.value("version"), QJsonValue(2));
}

TEST(CodeAnimation, MigrationLeavesWhatItCannotConvert)
{
    // A current document under an older engine name. The extra member shows that renaming the
    // engine keeps the rest.
    const QJsonObject remotion = withMember(withMember(defaultCodeAnimation(), "engine", "remotion"), "extra", 7);
    const QJsonObject notJson = withMember(defaultCodeAnimation(), "engine", "other");
    // 524288 characters is the longest part that still converts; the html row below adds one more.
    const QString large(524288, QChar(u'x'));
    struct Case {
        const char* name;
        QJsonObject document;
    };
    // Each row misses the conditions for conversion in one way. In the last row html and css are
    // each within their own limit but together make 1048576 characters, so the remaining members
    // push the document over 1 MiB.
    const QList<Case> unchanged = {
        {"empty", {}},
        {"current", defaultCodeAnimation()},
        {"current with another engine", notJson},
        {"no version", withoutMember(legacyDocument(), "version")},
        {"version 3", withMember(legacyDocument(), "version", 3)},
        {"version as string", withMember(legacyDocument(), "version", "1")},
        {"version 1 without css", withoutMember(legacyDocument(), "css")},
        {"version 1 with numeric js", withMember(legacyDocument(), "js", 5)},
        {"version 1 with html too long", withMember(legacyDocument(), "html", large + "x")},
        {"version 1 over 1 MiB", withMember(withMember(legacyDocument(), "html", large), "css", large)},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(migrateCodeAnimation(c.document, 30), c.document);
    }
    // Migration reports no error of its own: an input it cannot convert comes back as it was, and
    // it is the validator that then refuses it.
    EXPECT_FALSE(validCodeAnimation(migrateCodeAnimation(withoutMember(legacyDocument(), "css"), 30)));

    // A part of exactly the largest length still converts.
    const QJsonObject longest = withMember(legacyDocument(), "html", large);
    EXPECT_EQ(migrateCodeAnimation(longest, 30).value("version"), QJsonValue(2));

    const QJsonObject renamed = migrateCodeAnimation(remotion, 30);
    // Only the engine changes here; version, source and the extra member are kept.
    EXPECT_EQ(renamed, withMember(remotion, "engine", "tesk"));
    EXPECT_TRUE(validCodeAnimation(renamed));
}

} // namespace

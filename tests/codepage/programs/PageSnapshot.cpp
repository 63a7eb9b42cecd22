// Saves one frame of each code-animation template, drawn by the real host and its page, as
// PNG files for a person to look at: tesk_code_animation_snapshot OUT_DIR
#include "PageDocuments.h"
#include "RealCodeHost.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

using namespace tesk;
using namespace tesk::test;

// Starts a host of its own for each picture, so no document or event carries over from the one
// before. False means that the host did not start, the page did not get ready, no frame came or
// the file could not be written.
bool snapshot(const QJsonObject& document, qint64 time, const QString& path)
{
    const QSize view(960, 540);
    RealHost host(QStringLiteral(TESK_CODE_HOST), QStringLiteral(TESK_CODE_ANIMATION_PAGE), view);
    if (!host.started() || host.waitForEvent("{\"event\":\"ready\"}").isEmpty())
        return false;
    // The document goes along with the first request because a fresh page has none yet. The
    // request number 1 is the one frameOf waits for below, so the two must agree.
    const QJsonObject line{{QStringLiteral("time"), time}, {QStringLiteral("duration"), 4000},
        {QStringLiteral("request"), 1}, {QStringLiteral("capture"), false}, {QStringLiteral("document"), document},
        {QStringLiteral("revision"), 1}};
    host.send(QJsonDocument(line).toJson(QJsonDocument::Compact));
    const std::optional<Frame> frame = host.frameOf(1, false);
    if (!frame)
        return false;
    // QImage only wraps these bytes and does not copy them, so the frame must stay alive until the
    // picture has been drawn. Rows are packed at 4 bytes a pixel.
    const QImage picture(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->width, frame->height,
        frame->width * 4, QImage::Format_ARGB32_Premultiplied);
    // Transparent areas show as the dark backdrop of the editor's player.
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(QColor(0x19, 0x1c, 0x21));
    QPainter painter(&shown);
    painter.drawImage(0, 0, picture);
    painter.end();
    // Errors the page reported are printed but do not fail the picture, since a frame drawn
    // despite an error is still worth looking at.
    for (const QByteArray& event : host.lines())
        if (event.contains("\"error\""))
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), event.constData());
    host.quit();
    return shown.save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tesk_code_animation_snapshot OUT_DIR\n");
        // Exit status 2 stands for wrong usage, 1 for at least one failed picture and 0 for a full
        // set.
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const struct {
        const char* name;
        QJsonObject document;
        qint64 time;
    } pictures[] = {
        {"code-animation-2d", defaultCodeAnimation(), 1500},
        {"code-animation-3d", defaultScene3DAnimation(), 1000},
        {"code-animation-3d-model", withModel(defaultScene3DAnimation()), 1000},
        {"code-animation-html-import", htmlImport(), 1000},
    };
    // A failed picture is counted and the loop goes on, so one broken template does not cost the
    // others. The output folder has to exist already, as QImage::save does not create it.
    int failed = 0;
    for (const auto& picture : pictures) {
        if (!snapshot(picture.document, picture.time, out + QLatin1Char('/') + QLatin1String(picture.name) + ".png")) {
            std::fprintf(stderr, "%s: no frame\n", picture.name);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

// A stand-in code host for the renderer client's tests, started as the real one is (block name,
// width, height, page path). Its "page" is a JSON script of how to behave:
//   exitCode  N     end at once with N, before making the block
//   silent    true  never write a frame
//   blockWidth N    make the block (and write frames) N pixels wide instead of the width given
//   pidFile   true  write its process id to "host.pid" beside the page as it starts
// It appends every line it reads to "lines.log" beside the page, answers each frame or capture
// request with a frame of that request whose pixels are all the request's number (mod 256), and
// writes the "lines" of an action of type "emit" to its standard output, one event per line; an
// action of type "flood" writes "bytes" bytes of "x" with no line end.
// Captures asked for in order ("inOrder" true) go into the block one at a time, each once the
// one before has been taken ({"taken":N}), and are announced with a "frame" event. A live frame
// the editor's copy of the one before kept out of the block is painted again shortly after, as a
// page paints again.
#include "codehost/SharedFrameWriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// How often a live frame kept out of the block is painted again, 2 ms apart.
constexpr int kRepaints = 500;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const QString page = QString::fromUtf8(argv[4]);
    QFile script(page);
    if (!script.open(QIODevice::ReadOnly))
        return 7;
    const QJsonObject behaviour = QJsonDocument::fromJson(script.readAll()).object();
    if (behaviour.contains(QStringLiteral("exitCode")))
        return behaviour.value(QStringLiteral("exitCode")).toInt();
    if (behaviour.value(QStringLiteral("pidFile")).toBool()) {
        std::ofstream((QFileInfo(page).absolutePath() + QStringLiteral("/host.pid")).toStdString())
            << QCoreApplication::applicationPid() << std::flush;
    }
    const bool silent = behaviour.value(QStringLiteral("silent")).toBool();
    const int width = behaviour.value(QStringLiteral("blockWidth")).toInt(std::atoi(argv[2]));
    const int height = std::atoi(argv[3]);

    tesk::codehost::SharedFrameWriter writer;
    if (!writer.open(QString::fromUtf8(argv[1]), width, height))
        return 3;
    std::ofstream record((QFileInfo(page).absolutePath() + QStringLiteral("/lines.log")).toStdString(),
        std::ios::app | std::ios::binary);
    // Queued captures not yet in the block, and whether the one in it waits to be taken.
    std::deque<std::pair<qint64, qint64>> queued;
    bool awaitingTake = false;
    const auto writeQueued = [&] {
        if (awaitingTake || queued.empty())
            return;
        const auto [request, time] = queued.front();
        queued.pop_front();
        const std::vector<uchar> pixels(size_t(width) * size_t(height) * 4, uchar(request % 256));
        awaitingTake = writer.writeInOrder(pixels.data(), width, height, request, time);
        std::cout << "{\"event\":\"frame\",\"request\":" << request << '}' << std::endl;
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        record << line << '\n' << std::flush;
        const QJsonObject command = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (command.value(QStringLiteral("quit")).toBool())
            break;
        if (command.contains(QStringLiteral("taken"))) {
            awaitingTake = false;
            writer.taken(command.value(QStringLiteral("taken")).toInteger());
            writeQueued();
            continue;
        }
        if (command.value(QStringLiteral("inOrder")).toBool() && !silent) {
            queued.emplace_back(command.value(QStringLiteral("request")).toInteger(),
                command.value(QStringLiteral("time")).toInteger());
            writeQueued();
            continue;
        }
        if (command.contains(QStringLiteral("action"))) {
            const QJsonObject action = command.value(QStringLiteral("action")).toObject();
            if (action.value(QStringLiteral("type")).toString() == QLatin1String("flood")) {
                const std::string chunk(65536, 'x');
                for (qint64 left = action.value(QStringLiteral("bytes")).toInteger(); left > 0;
                     left -= qint64(chunk.size()))
                    std::cout.write(chunk.data(), std::streamsize(std::min<qint64>(left, qint64(chunk.size()))));
                std::cout.flush();
            }
            if (action.value(QStringLiteral("type")).toString() == QLatin1String("emit")) {
                for (const QJsonValue& event : action.value(QStringLiteral("lines")).toArray())
                    std::cout << QJsonDocument(event.toObject()).toJson(QJsonDocument::Compact).toStdString()
                              << std::endl;
            }
            continue;
        }
        const qint64 request = command.value(QStringLiteral("request")).toInteger();
        if (silent || request == 0)
            continue;
        const std::vector<uchar> pixels(size_t(width) * size_t(height) * 4, uchar(request % 256));
        const bool capture = command.value(QStringLiteral("capture")).toBool();
        const qint64 time = command.value(QStringLiteral("time")).toInteger();
        // A live frame kept out while the editor copies the one before is painted again, as the
        // page's next paint brings it; the stand-in paints nothing on its own.
        bool lockBusy = false;
        for (int tries = 0; !writer.writeFrame(pixels.data(), width, height, capture, request, time, &lockBusy)
             && lockBusy && !writer.awaitingTake() && tries < kRepaints;
             ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    writer.close();
    return 0;
}

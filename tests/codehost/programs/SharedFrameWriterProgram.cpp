// A stand-in host for the frame-block tests: creates the block as the host does and writes
// frames on command, one command per line on standard input, one answer per line.
//   paint REQUEST TIME BYTE     a live paint whose pixels are all BYTE
//   capture REQUEST TIME BYTE   an explicit screenshot
//   highest REQUEST             raises the highest request handed to the page
//   quit                        closes the block and ends
// Answers "ready" once the block exists, then "written" or "dropped" per frame.
#include "codehost/SharedFrameWriter.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    tesk::codehost::SharedFrameWriter writer;
    if (!writer.open(QString::fromUtf8(argv[1]), width, height))
        return 3;
    std::cout << "ready" << std::endl;
    std::string verb;
    while (std::cin >> verb) {
        if (verb == "quit")
            break;
        if (verb == "highest") {
            long long request = 0;
            std::cin >> request;
            writer.raiseHighestRequest(request);
            std::cout << "ok" << std::endl;
            continue;
        }
        long long request = 0;
        long long time = 0;
        int value = 0;
        std::cin >> request >> time >> value;
        const std::vector<uchar> pixels(size_t(width) * size_t(height) * 4, uchar(value));
        const bool written = writer.writeFrame(pixels.data(), width, height, verb == "capture", request, time);
        std::cout << (written ? "written" : "dropped") << std::endl;
    }
    writer.close();
    return 0;
}

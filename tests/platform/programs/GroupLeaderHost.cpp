// A stand-in editor for the process-group tests: starts the program and arguments it is given
// the way the editor starts an agent CLI, writes the child's process id as a line, and runs on
// until it is killed.
#include "platform/ProcessPriority.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    QProcess child;
    tesk::platform::endWithEditorAsGroup(child);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(arguments.takeFirst(), arguments);
    if (!child.waitForStarted(10000))
        return 3;
    std::printf("%lld\n", static_cast<long long>(child.processId()));
    std::fflush(stdout);
    return application.exec();
}

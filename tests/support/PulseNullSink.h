#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace tesk::test {

class ScopedEnvironment;

// A private PulseAudio daemon with null sinks (outputs that play into nothing, in real time),
// living in a runtime folder of its own under the temporary folder and stopped when this
// object goes. Nothing of the machine's own sound setup is read or touched. Works as root.
//
//     PulseNullSink sound;
//     ASSERT_TRUE(sound.start()) << sound.errorText();
//     process.setProcessEnvironment(sound.environment()); // a child plays into the null sink
//     sound.useInThisProcess();                           // or this process's own streams do
class PulseNullSink {
public:
    // Sink names (letters, digits and '_'); the first is the server's default sink.
    explicit PulseNullSink(QStringList sinkNames = {QStringLiteral("tesk_null")});

    // Also offers a microphone that hears silence in real time (the server's default
    // source), so a recording can start and stop; call before start().
    void addNullMicrophone() { m_microphone = true; }
    ~PulseNullSink();
    PulseNullSink(const PulseNullSink&) = delete;
    PulseNullSink& operator=(const PulseNullSink&) = delete;

    // Starts the daemon and waits until it accepts clients; false with errorText() otherwise.
    bool start();
    // Ends the daemon (and undoes useInThisProcess); the runtime folder goes with the object.
    void stop();
    bool running() const;
    // Kills the daemon at once, as a sound server that crashes: its clients' streams fail.
    void crash();
    QString errorText() const { return m_error; }

    // "unix:" + the daemon's socket: the value of PULSE_SERVER for its clients.
    QString serverAddress() const;
    QStringList sinkNames() const { return m_sinkNames; }
    // The calling environment plus what makes a PulseAudio client use this daemon and never
    // spawn one of its own.
    QProcessEnvironment environment() const;
    // Points the PulseAudio clients of this process at the daemon until stop().
    void useInThisProcess();

    // Runs pactl against the daemon; its standard output, or an empty array with *ok false.
    QByteArray pactl(const QStringList& arguments, bool* ok = nullptr) const;
    // What the daemon wrote to its standard error so far, for failure messages.
    QByteArray log();

private:
    QStringList m_sinkNames;
    bool m_microphone = false;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_log;
    QString m_error;
    std::vector<std::unique_ptr<ScopedEnvironment>> m_inProcess;
};

} // namespace tesk::test

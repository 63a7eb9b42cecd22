/*
 * Finds a working video encoder by letting ffmpeg encode one small picture with each candidate in
 * turn. probeEncoder starts a test for the first candidate, and probeFinished either settles on it
 * or drops it and calls probeEncoder again, until the list is empty and libx264 is taken. One
 * process object is shared by all tests, so a single test runs at a time.
 */
#include "app/Preferences.h"

#include "platform/FfmpegLocator.h"
#include "platform/ProcessPriority.h"

#include <QSettings>
#include <QTimer>

namespace tesk {

namespace {

const char candidateProperty[] = "probeCandidate";

QStringList hardwareEncoders()
{
    // Tried in this order, and the first that works ends the search, so the order is the
    // preference.
    return {QStringLiteral("h264_nvenc"), QStringLiteral("h264_qsv"), QStringLiteral("h264_amf")};
}

} // namespace

void Preferences::startHardwareEncoderProbe()
{
    m_encoderCandidates = hardwareEncoders();
    probeEncoder();
}

void Preferences::probeEncoder()
{
    if (m_probeProcess->state() != QProcess::NotRunning)
        return; // the running test calls back here when it ends
    if (m_encoderCandidates.isEmpty()) {
        // The software encoder is taken without a test of its own.
        settleEncoder(QStringLiteral("libx264"));
        return;
    }
    m_encoderProbing = true;
    emit changed();

    const QString candidate = m_encoderCandidates.first();
    // The result is credited to the encoder the process was started with, even
    // when the candidate list is replaced while it runs.
    m_probeProcess->setProperty(candidateProperty, candidate);
    // Numbers this run, so that a timer left over from an earlier test can't kill a later one in
    // the same process object.
    const quint64 serial = ++m_probeSerial;
    platform::endWithEditor(*m_probeProcess);
    // Encodes a single generated 128x128 frame and discards the output, so no file is read or
    // written and the exit code is the whole answer.
    m_probeProcess->start(platform::ffmpegExecutable(),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=s=128x128:r=1"),
            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-an"), QStringLiteral("-c:v"), candidate,
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        QIODevice::ReadWrite);
    // A hanging test is killed and so ends without a normal exit, which probeFinished counts as a
    // failure. With the process as context, the timer is dropped if the process is destroyed
    // first.
    QTimer::singleShot(m_probeTimeoutMs, Qt::CoarseTimer, m_probeProcess, [this, serial] {
        if (serial == m_probeSerial && m_probeProcess->state() != QProcess::NotRunning)
            m_probeProcess->kill();
    });
}

void Preferences::probeFinished(int exitCode, QProcess::ExitStatus status)
{
    const QString tested = m_probeProcess->property(candidateProperty).toString();
    if (exitCode != 0 || status != QProcess::NormalExit) {
        // Removed by name, not by position, because the list may have been refilled since this
        // test began.
        m_encoderCandidates.removeOne(tested);
        probeEncoder();
        return;
    }
    m_encoderCandidates.clear();
    settleEncoder(tested);
}

void Preferences::probeFailedToStart(QProcess::ProcessError error)
{
    // QProcess reports no finish after a failed start, so the probe has to end here; other errors
    // are left to probeFinished. As ffmpeg itself did not run, the remaining candidates are
    // dropped, and the encoder held and stored so far stays.
    if (error != QProcess::FailedToStart)
        return;
    m_encoderCandidates.clear();
    m_encoderProbing = false;
    emit changed();
}

void Preferences::settleEncoder(const QString& encoder)
{
    m_encoderProbing = false;
    m_encoder = encoder;
    QSettings().setValue(QStringLiteral("preferences/availableEncoder"), encoder);
    emit changed();
}

} // namespace tesk

/*
 * Holds the transport's mode changes against one table written by hand, in two passes. The first
 * asks the plain step function for the next mode, the effects and the acceptance of a row. The
 * second sends the same event to a Transport on fake players and a fake mix, then compares the
 * recorded calls, timers and signals with what the row's effects call for. ModeRig supplies the
 * fakes and brings a fresh transport into the starting mode, and actsOf turns effects into
 * expected calls. The remaining tests cover the interface flags, the fallback clock, timers and
 * plans, the source player and the swap of the two timeline players.
 */
#include "FakeTransportHost.h"
#include "FakeTransportPlayer.h"
#include "TimelineBuilder.h"
#include "TransportProbe.h"
#include "editor/Transport/Transport.h"
#include "media/audio/AudioLevelMeter.h"
#include "media/scrub/ScrubPreview.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace tesk {

namespace {

using test::FakeClock;
using transport::Effects;
using transport::Event;
using transport::Mode;
using namespace transport;

// One case: `event` arriving in `mode` leads to `next` and asks for `effects`. A new mode or event
// needs its rows here, because both passes over the table check only what it lists.
struct ModeRow {
    // Printed when a check fails, so it should identify the row by itself.
    const char* reason;
    Mode mode;
    Event event;
    Mode next;
    // Bit flags joined with |, as in EndAxis | PrepareMix when play is pressed on the hover axis.
    Effects effects;
    // Not the same as a change of mode: moving the axis is accepted with no effect and no new
    // mode. In the refused rows the mode stays and the effects are NoEffect.
    bool accepted;
};

// Every mode change of the transport, with what it asks of the players, the mix and the monitor.
const ModeRow kModeRows[] = {
    {"play waits for the mix", Mode::Idle, Event::Play, Mode::PreparingAudio, PrepareMix, true},
    {"play again while preparing stops", Mode::PreparingAudio, Event::Play, Mode::Idle, EndTransient, true},
    {"play again while playing pauses", Mode::Playing, Event::Play, Mode::Idle, EndTransient, true},
    {"play from the hover axis ends the axis", Mode::AxisPreview, Event::Play, Mode::PreparingAudio,
        EndAxis | PrepareMix, true},
    {"play during a scrub plays from the scrubbed time", Mode::Scrubbing, Event::Play, Mode::PreparingAudio, PrepareMix,
        true},
    {"play during a trim preview plays from the playhead", Mode::TrimPreview, Event::Play, Mode::PreparingAudio,
        PrepareMix, true},
    {"the play key drives the source player", Mode::AssetPreview, Event::Play, Mode::AssetPreview, ToggleSource, true},

    {"a ready mix starts the output", Mode::PreparingAudio, Event::MixPrepared, Mode::PreparingAudio, PlayMix, true},
    {"a ready mix lets the axis audition", Mode::AxisPreview, Event::MixPrepared, Mode::AxisPreview, StartAudition,
        true},
    {"a background mix changes nothing at rest", Mode::Idle, Event::MixPrepared, Mode::Idle, NoEffect, false},
    {"a mix during playback is not played twice", Mode::Playing, Event::MixPrepared, Mode::Playing, NoEffect, false},
    {"the output's start is the clock's", Mode::PreparingAudio, Event::OutputStarted, Mode::Playing, StartClock, true},
    {"a late output start after a stop is ignored", Mode::Idle, Event::OutputStarted, Mode::Idle, NoEffect, false},

    {"stop ends playback", Mode::Playing, Event::Stop, Mode::Idle, EndTransient, true},
    {"stop ends the wait for the mix", Mode::PreparingAudio, Event::Stop, Mode::Idle, EndTransient, true},
    {"stop ends the hover axis", Mode::AxisPreview, Event::Stop, Mode::Idle, EndTransient, true},
    {"stop ends a scrub", Mode::Scrubbing, Event::Stop, Mode::Idle, EndTransient, true},
    {"stop ends a trim preview", Mode::TrimPreview, Event::Stop, Mode::Idle, EndTransient, true},
    {"stop leaves an asset preview", Mode::AssetPreview, Event::Stop, Mode::AssetPreview, NoEffect, false},
    {"stop at rest is nothing", Mode::Idle, Event::Stop, Mode::Idle, NoEffect, false},

    {"hovering at rest shows the axis", Mode::Idle, Event::AxisShown, Mode::AxisPreview, PauseVideo, true},
    {"moving the axis stays on the axis", Mode::AxisPreview, Event::AxisShown, Mode::AxisPreview, NoEffect, true},
    {"no axis while playing", Mode::Playing, Event::AxisShown, Mode::Playing, NoEffect, false},
    {"no axis while preparing", Mode::PreparingAudio, Event::AxisShown, Mode::PreparingAudio, NoEffect, false},
    {"no axis over an asset preview", Mode::AssetPreview, Event::AxisShown, Mode::AssetPreview, NoEffect, false},
    {"no axis during a scrub", Mode::Scrubbing, Event::AxisShown, Mode::Scrubbing, NoEffect, false},
    {"no axis during a trim preview", Mode::TrimPreview, Event::AxisShown, Mode::TrimPreview, NoEffect, false},
    {"leaving the axis shows the playhead again", Mode::AxisPreview, Event::AxisEnded, Mode::Idle,
        EndAxis | RefreshPlayhead | StartMixRefresh, true},
    {"leaving an axis that is not shown is nothing", Mode::Idle, Event::AxisEnded, Mode::Idle, NoEffect, false},

    {"a scrub at rest starts", Mode::Idle, Event::ScrubMoved, Mode::Scrubbing, EndTransient | PauseVideo, true},
    {"a scrub stops playback", Mode::Playing, Event::ScrubMoved, Mode::Scrubbing, EndTransient | PauseVideo, true},
    {"a scrub ends the axis", Mode::AxisPreview, Event::ScrubMoved, Mode::Scrubbing, EndTransient | PauseVideo, true},
    {"a scrub ends an asset preview", Mode::AssetPreview, Event::ScrubMoved, Mode::Scrubbing,
        EndAsset | EndTransient | PauseVideo, true},
    {"a scrub moving on stays a scrub", Mode::Scrubbing, Event::ScrubMoved, Mode::Scrubbing, NoEffect, true},
    {"the end of a scrub shows the playhead", Mode::Scrubbing, Event::ScrubEnded, Mode::Idle,
        RefreshPlayhead | StartMixRefresh, true},
    {"the end of no scrub is nothing", Mode::Playing, Event::ScrubEnded, Mode::Playing, NoEffect, false},

    {"an asset preview at rest", Mode::Idle, Event::AssetShown, Mode::AssetPreview, NoEffect, true},
    {"an asset preview stops playback", Mode::Playing, Event::AssetShown, Mode::AssetPreview, EndTransient, true},
    {"an asset preview ends the axis", Mode::AxisPreview, Event::AssetShown, Mode::AssetPreview, EndTransient, true},
    {"an asset preview ends a trim preview", Mode::TrimPreview, Event::AssetShown, Mode::AssetPreview, EndTransient,
        true},
    {"another asset stays an asset preview", Mode::AssetPreview, Event::AssetShown, Mode::AssetPreview, NoEffect, true},
    {"the end of an asset preview shows the playhead", Mode::AssetPreview, Event::AssetEnded, Mode::Idle,
        EndAsset | RefreshPlayhead, true},
    {"the end of no asset preview is nothing", Mode::Idle, Event::AssetEnded, Mode::Idle, NoEffect, false},

    {"a trim preview at rest", Mode::Idle, Event::TrimShown, Mode::TrimPreview, NoEffect, true},
    {"a trim preview replaces the axis", Mode::AxisPreview, Event::TrimShown, Mode::TrimPreview, EndAxis, true},
    {"no trim preview while playing", Mode::Playing, Event::TrimShown, Mode::Playing, NoEffect, false},
    {"no trim preview over an asset preview", Mode::AssetPreview, Event::TrimShown, Mode::AssetPreview, NoEffect,
        false},
    {"the trim edge moving on", Mode::TrimPreview, Event::TrimShown, Mode::TrimPreview, NoEffect, true},
    {"the end of a trim preview shows the playhead", Mode::TrimPreview, Event::TrimEnded, Mode::Idle, RefreshPlayhead,
        true},
};

// A transport on fake players and a fake mix over two main clips of one second each, cut from
// one asset whose file is not on this machine; the playhead rests in the second clip.
struct ModeRig {
    // The fake clock holds the address of this value, so it is declared before the transport and
    // outlives it. The fakes below come before the transport for the same reason: members are
    // destroyed in reverse order.
    qint64 now = 0;
    test::FakeTransportHost host;
    test::FakeTransportMix mix;
    ScrubPreview frames;
    AudioLevelMeter meter;
    test::FakePlayers players;
    // hand() supplies the transport's players, while the rig still reads their recorded calls
    // through `players`.
    Transport transport{std::make_unique<FakeClock>(&now), players.hand()};

    ModeRig()
    {
        // Clip a covers 0 to 1000 and clip b 1000 to 2000. The playhead at 1500 is therefore in
        // the clip with index 1, which is where "mix prepare 1500" and "follow 1" in actsOf come
        // from. Changing these times means changing those strings.
        host.project
            = Timeline().clip(QStringLiteral("a"), 0, 0, 1000).clip(QStringLiteral("b"), 0, 1000, 1000).project;
        host.project.previewAxis = true;
        host.project.previewAxisAudio = true;
        host.limit = 5000;
        transport.attach(host, mix, frames, meter);
        transport.setPlayhead(1500);
    }
    // Reaches `mode` from rest through events of the table itself.
    void walkTo(Mode mode)
    {
        // Expects a transport at rest. From another mode the same events could be refused or lead
        // elsewhere: AxisShown does nothing while playing, for example.
        switch (mode) {
        case Mode::Idle:
            break;
        case Mode::PreparingAudio:
            transport.handle(Event::Play);
            break;
        case Mode::Playing:
            transport.handle(Event::Play);
            // Play alone only reaches PreparingAudio; the output's start is what makes it Playing.
            transport.handle(Event::OutputStarted);
            break;
        case Mode::AxisPreview:
            transport.handle(Event::AxisShown);
            break;
        case Mode::Scrubbing:
            transport.handle(Event::ScrubMoved);
            break;
        case Mode::AssetPreview:
            transport.handle(Event::AssetShown);
            break;
        case Mode::TrimPreview:
            transport.handle(Event::TrimShown);
            break;
        }
    }
    // Everything asked of the mix, the players and the editor since the last look, sorted.
    QStringList take()
    {
        // Reading also empties the records, so a second call returns only what happened in
        // between. Tests use this to drop the calls made while setting up.
        QStringList acts;
        for (const QString& call : mix.take())
            acts << QStringLiteral("mix ") + call;
        // The labels belong to the first and second fake, not to their current roles. They are
        // right only while the two have not been swapped, and no test on this rig calls
        // swapPlayers.
        for (const QString& call : players.first->take())
            acts << QStringLiteral("active ") + call;
        for (const QString& call : players.second->take())
            acts << QStringLiteral("warm ") + call;
        for (const QString& call : players.source->take())
            acts << QStringLiteral("source ") + call;
        // std::exchange leaves the list empty, in step with the fakes' own take().
        for (const int clip : std::exchange(host.followed, {}))
            acts << QStringLiteral("follow %1").arg(clip);
        // Sorting leaves the order of calls out of the comparison but keeps repeats, so two pauses
        // of one player still count as two.
        acts.sort();
        return acts;
    }
};

// What each effect asks of the mix, the players and the editor in the rig, by hand.
QStringList actsOf(Effects effects)
{
    // The two effects with empty lists only start a timer. The test checks those timers directly,
    // since they leave no recorded call.
    const struct {
        Effect effect;
        QStringList acts;
    } kActs[] = {
        // The sound pauses, the warm player lets its cut go and the picture holds.
        {EndTransient, {"mix pause", "warm pause", "active pause"}},
        {EndAxis, {"mix pause"}},
        {EndAsset, {"source close"}},
        {PrepareMix, {"mix prepare 1500"}},
        {PlayMix, {"mix play 1500"}},
        // The clock runs from the output's start; with no file to show, the warm player holds
        // nothing for the next cut.
        {StartClock, {"warm pause"}},
        {PauseVideo, {"active pause"}},
        // The playhead's clip is followed and asked of the player, which has no file to open.
        {RefreshPlayhead, {"follow 1", "active pause"}},
        {StartMixRefresh, {}},
        {ToggleSource, {"source play"}},
        {StartAudition, {}},
    };
    // The calls of the effects are added up without removing repeats. EndTransient | PauseVideo
    // gives "active pause" twice, then "mix pause" and "warm pause", so the transport has to pause
    // the active player once for each of the two effects.
    QStringList acts;
    for (const auto& act : kActs) {
        if (effects & act.effect)
            acts << act.acts;
    }
    // Has to be sorted in the same way as ModeRig::take(), because the two lists are compared item
    // by item.
    acts.sort();
    return acts;
}

// For the failure messages.
const char* modeName(Mode mode)
{
    switch (mode) {
    case Mode::Idle:
        return "Idle";
    case Mode::PreparingAudio:
        return "PreparingAudio";
    case Mode::Playing:
        return "Playing";
    case Mode::AxisPreview:
        return "AxisPreview";
    case Mode::Scrubbing:
        return "Scrubbing";
    case Mode::AssetPreview:
        return "AssetPreview";
    case Mode::TrimPreview:
        return "TrimPreview";
    }
    // Reached only by a value that is none of the listed modes. With no default label in the
    // switch, compilers can warn when a new mode has no name here.
    return "?";
}

} // namespace

TEST(TransportModes, EveryModeChangeAndWhatItAsksFor)
{
    for (const ModeRow& row : kModeRows) {
        // The namespace is needed: within its own initialiser, a plain `step` would already mean
        // the new variable. No Transport exists here, so a failure in this test lies in the rules
        // and not in how they are carried out.
        const Step step = transport::step(row.mode, row.event);
        EXPECT_EQ(step.mode, row.next) << row.reason << ": " << modeName(step.mode);
        EXPECT_EQ(step.effects, row.effects) << row.reason;
        EXPECT_EQ(step.accepted, row.accepted) << row.reason;
    }
}

TEST(TransportModes, TheTransportCarriesOutWhatEachRowAsksAndAnnouncesOnlyChanges)
{
    for (const ModeRow& row : kModeRows) {
        // A new rig for each row keeps timers, calls and plans of one row out of the next.
        ModeRig rig;
        rig.walkTo(row.mode);
        // If the walk went wrong, the checks after it would test another row, so the test ends
        // here.
        ASSERT_EQ(rig.transport.mode(), row.mode) << row.reason;
        // Drops the calls made on the way to the starting mode; only those caused by the row's
        // event should remain.
        rig.take();
        // Remembered because an event that leaves playback going, such as a second MixPrepared,
        // must also leave the tick running.
        const bool ticking = rig.transport.tick().isActive();
        // Stopped by hand, so if the timer is active afterwards, the event under test has started
        // it.
        rig.transport.mixRefresh().stop();
        QSignalSpy changes(&rig.transport, &Transport::modeChanged);

        const Step step = rig.transport.handle(row.event);
        EXPECT_EQ(rig.transport.mode(), row.next) << row.reason;
        EXPECT_EQ(step.effects, row.effects) << row.reason;
        // An effect without a new mode must stay silent: play during an asset preview toggles the
        // source player but emits no modeChanged.
        EXPECT_EQ(changes.count(), row.next == row.mode ? 0 : 1) << row.reason;
        EXPECT_EQ(rig.take(), actsOf(row.effects)) << row.reason;
        // The timers each effect starts or stops.
        EXPECT_EQ(rig.transport.tick().isActive(), (row.effects & StartClock) || (ticking && row.next == Mode::Playing))
            << row.reason;
        EXPECT_EQ(rig.transport.audition().isActive(), bool(row.effects & StartAudition)) << row.reason;
        // Ending playback also schedules a mix refresh, except when a scrub begins. Stop while
        // playing is EndTransient alone and starts the timer; ScrubMoved while playing adds
        // PauseVideo and leaves it stopped until ScrubEnded brings StartMixRefresh.
        const bool refreshes
            = (row.effects & StartMixRefresh) || ((row.effects & EndTransient) && !(row.effects & PauseVideo));
        EXPECT_EQ(rig.transport.mixRefresh().isActive(), refreshes) << row.reason;
    }
}

TEST(TransportModes, TheFlagsTheInterfaceReadsComeFromTheMode)
{
    ModeRig rig;
    Transport& transport = rig.transport;
    EXPECT_FALSE(transport.isPlaying());
    transport.handle(Event::Play);
    // Waiting for the mix already counts as playing. Only isAudioPreparing tells the two apart,
    // and it drops once the output starts.
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_TRUE(transport.isAudioPreparing());
    transport.handle(Event::OutputStarted);
    EXPECT_TRUE(transport.isPlaying());
    EXPECT_FALSE(transport.isAudioPreparing());
    // Back to rest first, because the axis is refused while playing.
    transport.handle(Event::Stop);

    transport.handle(Event::AxisShown);
    EXPECT_TRUE(transport.isAxisPreviewActive());
    EXPECT_FALSE(transport.isAudioPreparing());
    // The axis has no preparing mode of its own, so this flag carries the wait. It counts only in
    // AxisPreview: leaving the axis ends it, and setting it at rest has no visible result.
    transport.setAxisAudioPending(true);
    EXPECT_TRUE(transport.isAudioPreparing()) << "the axis waits for its mix";
    EXPECT_FALSE(transport.isPlaying());
    transport.handle(Event::AxisEnded);
    EXPECT_FALSE(transport.isAudioPreparing()) << "the wait ends with the axis";
    transport.setAxisAudioPending(true);
    EXPECT_FALSE(transport.isAudioPreparing()) << "only the axis waits for axis audio";
}

TEST(TransportModes, TheFallbackClockRunsFromTheOutputsStart)
{
    // Starting at 5000 shows that the clock counts from its start and does not return the raw
    // time. Started at 1200, it gives 1200 + (5250 - 5000) = 1450 after 250 ms.
    qint64 now = 5000;
    Transport transport(std::make_unique<FakeClock>(&now), test::FakePlayers().hand());
    transport.startClock(1200);
    EXPECT_EQ(transport.clockTime(), 1200);
    now += 250;
    EXPECT_EQ(transport.clockTime(), 1450);
    // A second start takes a new origin at 5250 and forgets the old one, so 40 ms later the result
    // is 40 and not 1490.
    transport.startClock(0);
    now += 40;
    EXPECT_EQ(transport.clockTime(), 40);
}

TEST(TransportModes, LeavingAModeStopsItsTimersAndForgetsItsPlan)
{
    ModeRig rig;
    Transport& transport = rig.transport;
    transport.handle(Event::Play);
    transport.handle(Event::OutputStarted);
    // Started by hand, so the check after Stop does not depend on OutputStarted having done it.
    transport.tick().start();
    transport.handle(Event::Stop);
    EXPECT_FALSE(transport.tick().isActive()) << "the tick runs only while playing";

    transport.handle(Event::AxisShown);
    transport.audition().start();
    // This goes straight from the axis to the trim preview without passing through rest, so the
    // audition timer has to be stopped on this path too and not just on AxisEnded.
    transport.handle(Event::TrimShown);
    EXPECT_FALSE(transport.audition().isActive()) << "auditions belong to the axis";
    // Set through the probe, because the bare TrimShown event brings no plan with it. A plan that
    // stayed valid after TrimEnded would outlast the preview it was made for.
    TransportProbe::state(transport).trimPreviewPlan.valid = true;
    transport.handle(Event::TrimEnded);
    EXPECT_FALSE(transport.trimPlan().valid);
}

TEST(TransportModes, TheSourcePlayerTakesThePlayKeyOnlyDuringAnAssetPreview)
{
    ModeRig rig;
    Transport& transport = rig.transport;
    test::FakePlayers& players = rig.players;
    transport.toggleSource();
    EXPECT_EQ(transport.mode(), Transport::Mode::Idle) << "the key does not start the timeline from here";
    EXPECT_NE(transport.sourcePlayer().playbackState(), QMediaPlayer::PlayingState);
    // take() also empties the record, so the later comparisons see only the calls of their own key
    // press.
    EXPECT_TRUE(players.source->take().isEmpty());
    transport.handle(Event::AssetShown);
    // Stands for a start that is still outstanding. The press must clear it, or the asset could
    // start again after the user has already taken control.
    TransportProbe::state(transport).assetPreviewPending = true;
    transport.toggleSource();
    EXPECT_EQ(transport.mode(), Transport::Mode::AssetPreview);
    EXPECT_FALSE(TransportProbe::state(transport).assetPreviewPending) << "a press takes over from the pending start";
    EXPECT_EQ(players.source->take(), QStringList{QStringLiteral("play")});
    // The same call now pauses, because the first press left the source player playing.
    transport.toggleSource();
    EXPECT_EQ(players.source->take(), QStringList{QStringLiteral("pause")});
    EXPECT_TRUE(players.first->take().isEmpty()) << "the timeline players rest";
}

TEST(TransportModes, ACutSwapsTheTwoTimelinePlayers)
{
    // The default constructor makes real Qt players; the other tests here pass in fakes.
    Transport transport;
    TransportPlayer* active = transport.activePlayer();
    TransportPlayer* warm = transport.warmPlayer();
    ASSERT_NE(active, warm);
    EXPECT_NE(active->mediaPlayer(), nullptr) << "without fakes the players are Qt's, which the monitor attaches to";
    EXPECT_EQ(warm->videoSink(), &transport.warmSink()) << "the warm player's frames are watched";
    // Only the roles change hands: the same two objects remain, so pointers taken before the swap
    // can be compared after it.
    transport.swapPlayers();
    EXPECT_EQ(transport.activePlayer(), warm);
    EXPECT_EQ(transport.warmPlayer(), active);
    EXPECT_TRUE(transport.isTimelinePlayer(active));
    // The source player stays outside the pair, so code that asks isTimelinePlayer can tell its
    // signals from theirs.
    EXPECT_FALSE(transport.isTimelinePlayer(&transport.sourcePlayer()));
}

} // namespace tesk

#include "codeanimation/CodeAnimations.h"

#include "app/UiLanguage.h"
#include "codeanimation/CodeAnimationRenderer.h"
#include "codeanimation/Model3DCheck.h"
#include "model/Project.h"
#include "model/settings/CodeAnimation.h"
#include "model/settings/JsonChecks.h"
#include "platform/LocalFiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tesk {

namespace {

// Typing is written this long after the last keystroke.
constexpr int kDraftDelayMs = 160;
// Commits of one clip this close together share one undo point.
constexpr qint64 kUndoRunMs = 900;
// A clip starting this soon after the preview time gets its host started ahead of time.
constexpr qint64 kLookAheadMs = 1500;
// Idle hosts kept alive for clips that become active again.
constexpr qsizetype kIdleRenderers = 4;
// An embedded model's file, read whole into the document.
constexpr qint64 kModel3DCap = 8 * 1024 * 1024;

const QString kClipId = QStringLiteral("clipId");
const QString kModel3D = QStringLiteral("model3D");
const QString kVersion = QStringLiteral("version");

const QSet<QString>& nodeCommands()
{
    static const QSet<QString> types{QStringLiteral("select"), QStringLiteral("pick"), QStringLiteral("add"),
        QStringLiteral("patch"), QStringLiteral("remove"), QStringLiteral("preview")};
    return types;
}

// The page's node tree as the inspector lists it: depth-first, each node with its depth.
void flattenNodes(const QJsonArray& nodes, int depth, QVariantList& into)
{
    for (const QJsonValue& value : nodes) {
        QJsonObject node = value.toObject();
        const QJsonArray children = node.take(QStringLiteral("children")).toArray();
        if (!node.contains(QStringLiteral("depth")))
            node.insert(QStringLiteral("depth"), depth);
        into.append(node.toVariantMap());
        flattenNodes(children, depth + 1, into);
    }
}

bool versionTwo(const QJsonObject& document)
{
    return document.value(kVersion).toDouble() == 2.0;
}

QString model3DMessage(Model3DProblem problem)
{
    switch (problem) {
    case Model3DProblem::None:
        break;
    case Model3DProblem::Invalid:
        return translated(QStringLiteral("3D 模型文件无效，仅支持 glTF 2.0"));
    case Model3DProblem::ExternalFile:
        return translated(QStringLiteral("模型引用了外部文件，请先导出为内嵌资源的 GLB 或 glTF"));
    case Model3DProblem::NeedsDecoder:
        return translated(QStringLiteral("该模型需要额外的压缩解码器，请导出为未压缩的 GLB 或 glTF"));
    }
    return {};
}

// The frame rate the page draws a document at: its "fps" when that lies in 1 to 240, else 30.
double pageFrameRate(const QJsonObject& document)
{
    const QJsonValue fps = document.value(QLatin1StringView("fps"));
    const double rate = fps.isDouble() ? fps.toDouble() : 0;
    return std::isfinite(rate) && rate >= 1 && rate <= 240 ? rate : 30;
}

// The last frame the page shows of an animation `duration` ms long; none without a duration.
qint64 lastPageFrame(double fps, qint64 duration)
{
    if (duration <= 0)
        return std::numeric_limits<qint64>::max();
    return std::max<qint64>(1, static_cast<qint64>(std::floor(double(duration) * fps / 1000 + 0.5))) - 1;
}

// The frame the page shows at `time` ms, rounded to the nearest and held at `lastFrame`, as the
// page reckons it. A whole rate (`wholeFps`, else 0) reckons in integers: with time and rate
// whole, time * fps / 1000 + 1/2 is a multiple of 1/2000, so its floor is the integer quotient.
qint64 pageFrame(double fps, qint64 wholeFps, qint64 time, qint64 lastFrame)
{
    const qint64 frame = wholeFps > 0 && time >= 0
        ? (2 * time * wholeFps + 1000) / 2000
        : static_cast<qint64>(std::floor(std::max<double>(0, double(time) * fps / 1000 + 0.5)));
    return std::min(frame, lastFrame);
}

// Both names of one text, most often the same shared string or both empty, told without
// comparing characters.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData() || a == b);
}

} // namespace

CodeAnimations::CodeAnimations(CodeAnimationHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_draftTimer.setSingleShot(true);
    m_draftTimer.setInterval(kDraftDelayMs);
    connect(&m_draftTimer, &QTimer::timeout, this, &CodeAnimations::flushDraft);
    CodeAnimationSignals& editor = host.animationSignals();
    connect(&editor, &CodeAnimationSignals::changed, this, [this] {
        sync();
        emit changed();
    });
    connect(&editor, &CodeAnimationSignals::selectionChanged, this, [this] {
        flushDraft();
        sync();
        emit changed();
    });
    connect(&editor, &CodeAnimationSignals::previewPositionChanged, this, &CodeAnimations::sync);
    connect(&editor, &CodeAnimationSignals::visualPropertiesChanged, this, &CodeAnimations::sync);
}

CodeAnimations::~CodeAnimations()
{
    m_draftTimer.stop();
    m_launcher.forget(m_retireAtTurnEnd);
    disconnect(&m_host.animationSignals(), nullptr, this, nullptr);
    // Retired renderers still waiting for their host, those let go of and those made ahead are
    // children too; each waits for its host.
    const QList<CodeAnimationRenderer*> owned = findChildren<CodeAnimationRenderer*>(Qt::FindDirectChildrenOnly);
    m_renderers.clear();
    m_prepared.clear();
    m_letGo.clear();
    for (CodeAnimationRenderer* renderer : owned) {
        disconnect(renderer, nullptr, this, nullptr);
        delete renderer;
    }
}

const Clip* CodeAnimations::openClip(const QString& clipId) const
{
    if (clipId.isEmpty())
        return nullptr;
    for (const Clip& clip : m_host.animationProject().clips) {
        if (clip.id == clipId)
            return &clip;
    }
    return nullptr;
}

bool CodeAnimations::locked(const Clip& clip) const
{
    return m_host.animationBusy() || m_host.animationProject().track(false, clip.lane).locked;
}

QString CodeAnimations::selected() const
{
    if (!m_host.animationEditing())
        return {};
    const Clip* clip = openClip(m_host.animationSoleSelectedClip());
    return clip && !clip->codeAnimation.isEmpty() ? clip->id : QString();
}

QVariantMap CodeAnimations::state() const
{
    const QString id = selected();
    QVariantMap map{{QStringLiteral("available"), !id.isEmpty()}, {QStringLiteral("id"), id},
        {QStringLiteral("visualEditing"), m_visualEditing}};
    const Clip* clip = openClip(id);
    if (!clip)
        return map;
    QJsonObject document = clip->codeAnimation;
    map.insert(
        QStringLiteral("modelName"), document.value(kModel3D).toObject().value(QStringLiteral("name")).toString());
    document.remove(kModel3D);
    map.insert(QStringLiteral("document"), document.toVariantMap());
    map.insert(QStringLiteral("locked"), locked(*clip));
    map.insert(QStringLiteral("duration"), clip->length());
    map.insert(QStringLiteral("start"), clip->startMs);
    map.insert(QStringLiteral("in"), clip->inMs);
    map.insert(QStringLiteral("sourceDuration"), clip->outMs);
    const CodeAnimationRenderer* renderer = m_renderers.value(id);
    if (!renderer)
        return map;
    const QJsonObject& page = renderer->pageState();
    map.insert(QStringLiteral("error"), renderer->error());
    map.insert(QStringLiteral("selected"), page.value(QStringLiteral("selected")).toString());
    map.insert(QStringLiteral("props"), page.value(QStringLiteral("props")).toVariant());
    map.insert(QStringLiteral("component"), page.value(QStringLiteral("component")).toString());
    map.insert(QStringLiteral("rect"), page.value(QStringLiteral("rect")).toVariant());
    QVariantList nodes;
    flattenNodes(page.value(QStringLiteral("nodes")).toArray(), 0, nodes);
    map.insert(QStringLiteral("nodes"), nodes);
    map.insert(QStringLiteral("frames"), renderer->frames());
    map.insert(QStringLiteral("frameTime"), renderer->frameTime());
    return map;
}

QVariantMap CodeAnimations::selectionRect() const
{
    const CodeAnimationRenderer* renderer = m_renderers.value(selected());
    if (!renderer)
        return {};
    return renderer->pageState().value(QStringLiteral("rect")).toObject().toVariantMap();
}

QImage CodeAnimations::frame(const QString& clipId) const
{
    const CodeAnimationRenderer* renderer = m_renderers.value(clipId);
    return renderer ? renderer->frame() : QImage();
}

void CodeAnimations::setVisualEditing(bool visual)
{
    if (visual == m_visualEditing)
        return;
    m_visualEditing = visual;
    emit changed();
}

void CodeAnimations::finishEdit()
{
    m_lastCommitClip.clear();
}

void CodeAnimations::stageSource(const QVariantMap& source)
{
    if (!m_host.animationEditing())
        return;
    const QString id = source.value(kClipId).toString();
    if (id.isEmpty() || id != selected())
        return;
    m_draft = source;
    m_draftProjectPath = m_host.animationProjectPath();
    m_draftTimelineId = m_host.animationProject().timelineId;
    if (m_host.animationPlaying())
        m_host.animationStopPlayback();
    m_draftTimer.start();
}

void CodeAnimations::dropDraft()
{
    m_draftTimer.stop();
    m_draft.clear();
}

void CodeAnimations::flushDraft()
{
    m_draftTimer.stop();
    QVariantMap draft;
    draft.swap(m_draft);
    // A draft never lands in another project or timeline than the one it was typed in.
    if (draft.isEmpty() || m_draftProjectPath != m_host.animationProjectPath()
        || m_draftTimelineId != m_host.animationProject().timelineId)
        return;
    const QString clipId = draft.take(kClipId).toString();
    QJsonObject document = QJsonObject::fromVariantMap(draft);
    complete(document, clipId);
    commit(document, clipId);
}

void CodeAnimations::complete(QJsonObject& document, const QString& clipId) const
{
    if (!document.contains(kVersion))
        document.insert(kVersion, 2);
    if (!document.contains(QStringLiteral("engine")))
        document.insert(QStringLiteral("engine"), QStringLiteral("tesk"));
    // A source edit never loses the embedded model.
    if (const Clip* clip = openClip(clipId); clip && clip->codeAnimation.contains(kModel3D))
        document.insert(kModel3D, clip->codeAnimation.value(kModel3D));
}

bool CodeAnimations::setSource(const QVariantMap& map)
{
    dropDraft();
    QJsonObject document = QJsonObject::fromVariantMap(map);
    const QString id = selected();
    if (document.contains(kClipId) && document.take(kClipId).toString() != id)
        return false;
    complete(document, id);
    return commit(document, id);
}

QJsonObject CodeAnimations::currentDocument() const
{
    const Clip* clip = openClip(selected());
    if (!clip || !versionTwo(clip->codeAnimation))
        return {};
    return clip->codeAnimation;
}

bool CodeAnimations::setProps(const QVariantMap& values)
{
    flushDraft();
    QJsonObject document = currentDocument();
    if (document.isEmpty())
        return false;
    QJsonObject props = document.value(QStringLiteral("props")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it)
        props.insert(it.key(), QJsonValue::fromVariant(it.value()));
    document.insert(QStringLiteral("props"), props);
    return commit(document, {});
}

bool CodeAnimations::setFps(double fps)
{
    flushDraft();
    QJsonObject document = currentDocument();
    if (document.isEmpty())
        return false;
    // The document's validation keeps the rate within its range.
    document.insert(QStringLiteral("fps"), fps);
    return commit(document, {});
}

bool CodeAnimations::clearModel3D()
{
    flushDraft();
    const QString id = selected();
    const Clip* clip = openClip(id);
    if (!clip || !clip->codeAnimation.contains(kModel3D))
        return false;
    QJsonObject document = clip->codeAnimation;
    document.remove(kModel3D);
    return commit(document, id);
}

QString CodeAnimations::importModel3D(const QUrl& file)
{
    flushDraft();
    const QString id = selected();
    const Clip* clip = openClip(id);
    if (!clip || locked(*clip))
        return translated(QStringLiteral("请先选中未锁定的代码动画片段"));
    const QString path = file.toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("glb") && suffix != QLatin1String("gltf"))
        return translated(QStringLiteral("请选择 GLB 或 glTF 文件"));
    // Only a regular file is opened, and never more of it than the cap.
    const platform::FileRead read = platform::readRegularFile(path, kModel3DCap);
    if (read.error == platform::FileReadError::TooLarge)
        return translated(QStringLiteral("3D 模型不能超过 8 MiB"));
    if (!read.ok())
        return translated(QStringLiteral("无法读取 3D 模型"));
    if (const Model3DProblem problem = checkModel3D(read.bytes, suffix == QLatin1String("glb"));
        problem != Model3DProblem::None)
        return model3DMessage(problem);
    clip = openClip(id);
    if (!clip)
        return translated(QStringLiteral("请先选中代码动画片段"));
    QJsonObject document = clip->codeAnimation;
    document.insert(kModel3D,
        QJsonObject{{QStringLiteral("name"), QFileInfo(path).fileName()},
            {QStringLiteral("data"), QString::fromLatin1(read.bytes.toBase64())}});
    // The import is an undo step of its own.
    m_lastCommitClip.clear();
    const bool stored = commit(document, id);
    m_lastCommitClip.clear();
    return stored ? QString() : translated(QStringLiteral("无法将 3D 模型保存到当前片段"));
}

bool CodeAnimations::command(const QVariantMap& command)
{
    const QString id = selected();
    const Clip* clip = openClip(id);
    if (!clip || locked(*clip))
        return false;
    if (!nodeCommands().contains(command.value(QStringLiteral("type")).toString()))
        return false;
    if (m_host.animationPlaying())
        m_host.animationStopPlayback();
    ensure(id)->action(QJsonObject::fromVariantMap(command));
    return true;
}

bool CodeAnimations::add(qint64 time)
{
    const Project& project = m_host.animationProject();
    return m_host.animationLibraryAction(QVariantMap{{QStringLiteral("action"), QStringLiteral("commit")},
        {QStringLiteral("kind"), QStringLiteral("code-animation")},
        {QStringLiteral("name"), translated(QStringLiteral("代码动画"))},
        {QStringLiteral("time"), time >= 0 ? time : m_host.animationPlayhead()},
        {QStringLiteral("row"), project.textTracks.size()}, {QStringLiteral("insertion"), true}});
}

bool CodeAnimations::commit(const QJsonObject& document, const QString& clipId)
{
    const QString id = clipId.isEmpty() ? selected() : clipId;
    if (id.isEmpty() || m_host.animationBusy())
        return false;
    if (document.isEmpty() || !validCodeAnimation(document))
        return false;
    Project candidate = m_host.animationProject();
    bool replaced = false;
    for (Clip& clip : candidate.clips) {
        if (clip.id != id || clip.codeAnimation.isEmpty())
            continue;
        if (candidate.track(false, clip.lane).locked)
            return false;
        // An unchanged document is no edit: no undo point, no announcement.
        if (clip.codeAnimation == document)
            return true;
        clip.codeAnimation = document;
        replaced = true;
    }
    if (!replaced || !m_host.animationEditing())
        return false;
    const bool newUndoPoint
        = m_lastCommitClip != id || !m_commitTimer.isValid() || m_commitTimer.elapsed() > kUndoRunMs;
    if (!m_host.animationCommit(candidate, newUndoPoint))
        return false;
    m_lastCommitClip = id;
    m_commitTimer.restart();
    emit changed();
    return true;
}

CodeAnimationRenderer* CodeAnimations::ensure(const QString& clipId)
{
    const qsizetype before = m_renderers.size();
    CodeAnimationRenderer* renderer = ensureLaidOut(clipId);
    // A clip asked for from outside the pass may be one the laid-out clips no longer hold: the
    // next pass looks again for renderers of clips the project lost.
    if (m_renderers.size() != before)
        m_syncSweep = true;
    return renderer;
}

CodeAnimationRenderer* CodeAnimations::ensureLaidOut(const QString& clipId)
{
    if (CodeAnimationRenderer* existing = m_renderers.value(clipId))
        return existing;
    CodeAnimationRenderer* renderer = m_prepared.take(clipId);
    if (!renderer)
        renderer = makeRenderer(clipId);
    m_renderers.insert(clipId, renderer);
    return renderer;
}

CodeAnimationRenderer* CodeAnimations::makeRenderer(const QString& clipId)
{
    auto* renderer = new CodeAnimationRenderer(this, m_launcher);
    // A renderer let go of and not yet retired no longer speaks for its clip.
    const auto inPool = [this, clipId, renderer] { return m_renderers.value(clipId) == renderer; };
    connect(renderer, &CodeAnimationRenderer::frameChanged, this, [this, clipId, inPool] {
        if (inPool())
            emit frameChanged(clipId);
    });
    connect(renderer, &CodeAnimationRenderer::rectChanged, this, [this, clipId, inPool] {
        if (inPool() && clipId == selected())
            emit rectChanged();
    });
    connect(renderer, &CodeAnimationRenderer::stateChanged, this, [this, clipId, inPool] {
        if (inPool() && clipId == selected())
            emit changed();
    });
    connect(
        renderer, &CodeAnimationRenderer::remotionSourceChanged, this, [this, clipId, inPool](const QString& source) {
            if (inPool())
                onSourceChanged(clipId, source);
        });
    return renderer;
}

void CodeAnimations::prepareRenderers()
{
    // Nothing is made ahead for a project no longer edited, whose clips a later pass reads afresh.
    if (!m_syncPrepared || !m_host.animationEditing())
        return;
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (m_syncIndex.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_prepared.erase(it);
    }
    // A clip hidden or disabled has its renderer made when it is selected.
    for (const SyncClip& clip : std::as_const(m_syncClips)) {
        if (clip.shown && !m_renderers.contains(clip.id) && !m_prepared.contains(clip.id))
            m_prepared.insert(clip.id, makeRenderer(clip.id));
    }
}

void CodeAnimations::onSourceChanged(const QString& clipId, const QString& source)
{
    // The page rewrote the source after a node command: the clip keeps what the page shows.
    const QString id = selected();
    const Clip* clip = openClip(id);
    if (clipId != id || !clip)
        return;
    QJsonObject document = clip->codeAnimation;
    document.insert(QStringLiteral("source"), source);
    commit(document, id);
}

void CodeAnimations::retire(const QString& clipId)
{
    CodeAnimationRenderer* renderer = m_renderers.take(clipId);
    if (!renderer)
        return;
    // A renderer made later may take its address: what it was asked is forgotten with it. Only
    // its own clip's layout can hold it.
    if (const qsizetype index = m_syncIndex.value(clipId, -1); index >= 0 && m_syncClips.at(index).sentTo == renderer)
        m_syncClips[index].sentTo = nullptr;
    m_letGo.append({clipId, renderer});
    m_launcher.atTurnEnd(m_retireAtTurnEnd);
}

void CodeAnimations::retireLetGo()
{
    const QList<std::pair<QString, CodeAnimationRenderer*>> letGo = std::exchange(m_letGo, {});
    for (const auto& [clipId, renderer] : letGo)
        renderer->retire();
    // The clips that are still shown get a renderer ready for the next time they are near.
    prepareRenderers();
}

void CodeAnimations::retireAll()
{
    const QList<QString> ids = m_renderers.keys();
    for (const QString& id : ids)
        retire(id);
    m_lastUse.clear();
    // The next pass stamps the clips it finds active afresh.
    m_activeFrom = m_activeTo = 0;
    // The renderers made ahead served the project, timeline or editing that ends here; the next
    // pass lays out the clips it finds and makes theirs.
    qDeleteAll(m_prepared);
    m_prepared.clear();
    m_syncPrepared = false;
}

void CodeAnimations::sync()
{
    // A signal raised during a pass asks for one more pass instead of a nested one.
    if (m_syncRunning) {
        m_syncAgain = true;
        return;
    }
    m_syncRunning = true;
    do {
        m_syncAgain = false;
        const bool editing = m_host.animationEditing();
        const QString path = m_host.animationProjectPath();
        const QString& timeline = m_host.animationProject().timelineId;
        if (!editing || !sameText(path, m_syncProjectPath) || !sameText(timeline, m_syncTimelineId)) {
            retireAll();
            m_syncProjectPath = path;
            m_syncTimelineId = timeline;
            m_lastCommitClip.clear();
        }
        if (!editing)
            break;
        syncPass();
    } while (m_syncAgain);
    m_syncRunning = false;
}

void CodeAnimations::prepareSyncClips(const Project& shown)
{
    m_syncSource = shown.clips;
    m_syncLanes = shown.videoLaneStates;
    m_syncMainShown = shown.videoTrack.visible;
    m_syncPrepared = true;
    m_syncSweep = true;
    m_syncClips.clear();
    m_syncIndex.clear();
    m_syncBoundaries.clear();
    m_activeClips.clear();
    m_activeFrom = m_activeTo = 0;
    for (const Clip& clip : shown.clips) {
        if (clip.codeAnimation.isEmpty())
            continue;
        m_syncIndex.insert(clip.id, m_syncClips.size());
        SyncClip prepared{clip.id, clip.startMs, clip.length(), clip.inMs, clip.outMs, clip.reversed,
            clip.enabled && shown.track(false, clip.lane).visible, clip.codeAnimation};
        prepared.fps = pageFrameRate(clip.codeAnimation);
        prepared.wholeFps = settings::wholeNumber(prepared.fps) ? qint64(prepared.fps) : 0;
        prepared.lastFrame = lastPageFrame(prepared.fps, clip.outMs);
        // Just ahead is (0, kLookAheadMs] before the start, under is [start, start + length).
        prepared.near = clip.startMs - kLookAheadMs;
        prepared.far = std::max(clip.startMs, clip.startMs + prepared.length);
        if (prepared.shown)
            m_syncBoundaries << prepared.near << prepared.far;
        m_syncClips.append(prepared);
    }
    std::sort(m_syncBoundaries.begin(), m_syncBoundaries.end());
    m_syncBoundaries.erase(std::unique(m_syncBoundaries.begin(), m_syncBoundaries.end()), m_syncBoundaries.end());
    prepareRenderers();
}

void CodeAnimations::findActiveClips(qint64 t, const QString& selected)
{
    const auto next = std::upper_bound(m_syncBoundaries.cbegin(), m_syncBoundaries.cend(), t);
    m_activeFrom = next == m_syncBoundaries.cbegin() ? std::numeric_limits<qint64>::min() : *(next - 1);
    m_activeTo = next == m_syncBoundaries.cend() ? std::numeric_limits<qint64>::max() : *next;
    m_activeSelected = selected;
    m_activeClips.clear();
    for (qsizetype i = 0; i < m_syncClips.size(); ++i) {
        SyncClip& clip = m_syncClips[i];
        const bool near = clip.shown && clip.near <= t && t < clip.far;
        if (!near && (selected.isEmpty() || clip.id != selected))
            continue;
        m_activeClips.append(i);
        // Use stamps order the idle renderers, which were all last used when the active clips
        // last changed.
        m_lastUse.insert(clip.id, ++m_useCounter);
    }
}

const QString& CodeAnimations::stepSelected()
{
    const QString sole = m_host.animationSoleSelectedClip();
    const QList<Clip>& clips = m_host.animationProject().clips;
    if (!sameText(sole, m_stepSole) || !clips.isSharedWith(m_stepSoleClips)) {
        m_stepSole = sole;
        m_stepSoleClips = clips;
        m_stepSelected = selected();
    }
    return m_stepSelected;
}

// Runs on every playhead step: within the span of times over which the same clips stay active it
// looks at those alone, and asks a renderer only for a frame the page has not been asked for yet.
void CodeAnimations::syncPass()
{
    const Project& shown = m_host.animationVisualProject();
    if (!m_syncPrepared || !shown.clips.isSharedWith(m_syncSource) || !shown.videoLaneStates.isSharedWith(m_syncLanes)
        || shown.videoTrack.visible != m_syncMainShown)
        prepareSyncClips(shown);
    // Nothing more is read of the shown project: a renderer's signal may replace it meanwhile.
    const QSize canvas(shown.canvasWidth, shown.canvasHeight);
    const qint64 t = m_host.animationPreviewPosition();
    const QString& sel = stepSelected();
    if (t < m_activeFrom || t >= m_activeTo || !sameText(sel, m_activeSelected))
        findActiveClips(t, sel);
    const qsizetype active = m_activeClips.size();
    for (const qsizetype index : std::as_const(m_activeClips)) {
        SyncClip& clip = m_syncClips[index];
        CodeAnimationRenderer* renderer = clip.sentTo ? clip.sentTo : ensureLaidOut(clip.id);
        // A host draws at one canvas size for its whole life.
        const QSize hosted = renderer->canvas();
        if (hosted.width() >= 0 && hosted.height() >= 0 && hosted != canvas) {
            retire(clip.id);
            renderer = ensureLaidOut(clip.id);
        }
        const qint64 span = std::max<qint64>(0, clip.length - 1);
        const qint64 offset = std::clamp<qint64>(t - clip.start, 0, span);
        const qint64 time = clip.reversed ? clip.out - 1 - offset : clip.in + offset;
        const qint64 frame = pageFrame(clip.fps, clip.wholeFps, time, clip.lastFrame);
        const bool asked = renderer == clip.sentTo && renderer->error().isEmpty();
        if (asked && frame == clip.sentFrame)
            continue;
        if (asked)
            renderer->requestTime(clip.document, time, clip.out);
        else
            renderer->request(clip.document, canvas, time, clip.out);
        clip.sentTo = renderer;
        clip.sentFrame = frame;
    }
    // A draft of a clip deleted or undone away has nowhere to go.
    if (!m_draft.isEmpty() && !m_syncIndex.contains(m_draft.value(kClipId).toString()))
        dropDraft();
    if (std::exchange(m_syncSweep, false)) {
        const QList<QString> ids = m_renderers.keys();
        for (const QString& id : ids) {
            if (!m_syncIndex.contains(id)) {
                m_lastUse.remove(id);
                retire(id);
            }
        }
    }
    const qsizetype bound = std::max(active, kIdleRenderers);
    if (m_renderers.size() <= bound)
        return;
    // The active clips are few, and each was just asked through its renderer in the pool:
    // looked through by renderer rather than gathered into a set of ids.
    const auto busy = [this](const CodeAnimationRenderer* renderer) {
        return std::any_of(m_activeClips.cbegin(), m_activeClips.cend(),
            [&](qsizetype index) { return m_syncClips.at(index).sentTo == renderer; });
    };
    while (m_renderers.size() > bound) {
        QString oldest;
        quint64 oldestUse = 0;
        bool found = false;
        for (auto it = m_renderers.cbegin(); it != m_renderers.cend(); ++it) {
            if (busy(it.value()))
                continue;
            const quint64 use = m_lastUse.value(it.key(), 0);
            if (!found || use < oldestUse) {
                oldest = it.key();
                oldestUse = use;
                found = true;
            }
        }
        if (!found)
            break;
        retire(oldest);
        m_lastUse.remove(oldest);
    }
}

} // namespace tesk

/*
 * Builds, upgrades and checks code-animation documents: JSON objects that carry a TSX source next
 * to their version, engine, fps and props. The template functions return source text, and the
 * default functions wrap one of them into a version-2 document. Migration turns a version-1
 * document into a version-2 one by embedding it whole, as JSON, in the HTML import template. It
 * reports no failure but hands the document back, so validation, which accepts only version 2 with
 * the "tesk" engine, has to run after it. The functions keep no state between calls.
 */
#include "model/settings/CodeAnimation.h"

#include <QJsonDocument>
#include <cmath>

namespace tesk {

namespace {

// Counted in UTF-16 units, as QString::size() gives them, while the document limit below counts
// UTF-8 bytes. A source of 1,500,000 characters that take three bytes each passes here, yet its
// 4,500,000 bytes fail the document limit.
constexpr qsizetype maxSourceLength = 2097152;
// 8 MiB is 8388608 bytes, which makes 2796203 groups of three when rounded up, and each group
// becomes four characters: 11184812.
constexpr qsizetype maxModelDataLength = 11184812; // the Base64 length of 8 MiB
constexpr qsizetype maxModelNameLength = 255;
constexpr qsizetype maxDocumentBytes = 3145728;
// Applies to html, css and js one by one. Three parts at this limit would come to 1572864
// characters, so the limit on the whole legacy document is reached before all three are full.
constexpr qsizetype maxLegacyPartLength = 524288;
constexpr qsizetype maxLegacyDocumentBytes = 1048576;

// Has to match the token in the HTML import template letter for letter, or the replacement finds
// nothing and the migrated source keeps the bare token.
const QString placeholder = QStringLiteral("__ORIGINAL_SOURCE__");

// The size limits are measured on this form, so indentation never counts towards them. The result
// is UTF-8.
QByteArray compactJson(const QJsonObject& document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool numberEquals(const QJsonValue& value, double expected)
{
    return value.isDouble() && value.toDouble() == expected;
}

// Takes a bare file name with a model extension; a missing or non-string name arrives here as an
// empty string and is refused.
bool validModelName(const QString& name)
{
    if (name.isEmpty() || name.size() > maxModelNameLength)
        return false;
    // Both separators are refused on every platform, so a name never carries a folder part.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // The case of the extension does not matter: "Robot.GLB" passes.
    return name.endsWith(QLatin1String(".glb"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".gltf"), Qt::CaseInsensitive);
}

// Accepts exactly {"name", "data"}. The caller leaves this object out of the document size limit,
// so an extra key would otherwise add data that no limit covers.
bool validModel3D(const QJsonValue& value)
{
    // A value that is no object becomes an empty one here and fails the key count.
    const QJsonObject model = value.toObject();
    if (model.size() != 2)
        return false;
    if (!validModelName(model.value(QStringLiteral("name")).toString()))
        return false;
    const QString data = model.value(QStringLiteral("data")).toString();
    // Looks at the length only and decodes nothing. Padded Base64 comes in groups of four
    // characters, so 12 characters pass and 10 do not; data that is no string reads as empty and
    // is refused.
    return !data.isEmpty() && data.size() % 4 == 0 && data.size() <= maxModelDataLength;
}

// An empty string is a valid part, but a missing key is not, because its undefined value is no
// string.
bool legacyPart(const QJsonObject& document, const QString& key)
{
    const QJsonValue part = document.value(key);
    return part.isString() && part.toString().size() <= maxLegacyPartLength;
}

// Each refusal returns the document as it came, still version 1, which validCodeAnimation then
// rejects. On success the result is a new object, so further keys of the old document live on only
// inside the embedded JSON.
QJsonObject migratedLegacyDocument(const QJsonObject& document, double frameRate)
{
    for (const QString& key : {QStringLiteral("html"), QStringLiteral("css"), QStringLiteral("js")}) {
        if (!legacyPart(document, key))
            return document;
    }
    const QByteArray json = compactJson(document);
    if (json.size() > maxLegacyDocumentBytes)
        return document;
    QString source = codeAnimationHtmlImportTemplate();
    // JSON is also a valid JavaScript expression, so the text takes the token's place without
    // quotes or further escaping. The replacement does not search the text it inserts, so a page
    // that contains the token itself stays intact.
    source.replace(placeholder, QString::fromUtf8(json), Qt::CaseSensitive);
    // The frame rate is stored unchecked; the range test in validCodeAnimation decides whether it
    // is acceptable.
    return QJsonObject{
        {QStringLiteral("version"), 2},
        {QStringLiteral("engine"), QStringLiteral("tesk")},
        {QStringLiteral("fps"), frameRate},
        {QStringLiteral("props"), QJsonObject()},
        {QStringLiteral("source"), source},
    };
}

} // namespace

// One spring value drives the whole animation: it is the opacity of both lines and is mapped from
// 0…1 to a vertical offset of the title from 80 px to 0.
QString codeAnimation2DTemplate()
{
    // The source starts right after the opening delimiter, because a line break there would become
    // its first character.
    return QStringLiteral(R"tsx(import React from "react";
import {AbsoluteFill, interpolate, spring, useCurrentFrame, useVideoConfig} from "@tesk/animation";

export const defaultProps = {
  title: "TESK",
  subtitle: "Create with code",
  color: "#87edc4",
  fontSize: 120,
};

export type AnimationProps = typeof defaultProps;

export default function Animation({title, subtitle, color, fontSize}: AnimationProps) {
  const frame = useCurrentFrame();
  const {fps} = useVideoConfig();
  const progress = spring({frame, fps, config: {damping: 18}});
  const y = interpolate(progress, [0, 1], [80, 0]);

  return (
    <AbsoluteFill style={{justifyContent: "center", alignItems: "center", fontFamily: "sans-serif"}}>
      <div style={{color, fontSize, fontWeight: 800, opacity: progress, transform: `translateY(${y}px)`}}>
        {title}
      </div>
      <div style={{color: "white", fontSize: 32, marginTop: 24, opacity: progress}}>{subtitle}</div>
    </AbsoluteFill>
  );
}
)tsx");
}

// What setup stores in stage.userData (key light, sample mesh or mixer) is what animate reads
// back. Each frame is computed from the time instead of being added to the last one, so frames can
// be drawn in any order: at 45 degrees per second, time 2 gives 90 degrees. The clip index starts
// at -1 so that the first frame with clip 0 counts as a change and starts it.
QString codeAnimation3DTemplate()
{
    return QStringLiteral(R"tsx(import React from "react";
import * as THREE from "three";
import {Scene3D} from "@tesk/animation/3d";

export const defaultProps = {
  color: "#87edc4",
  rotationSpeed: 45,
  cameraDistance: 5,
  cameraHeight: 1.6,
  lightIntensity: 3,
  modelScale: 1,
  modelAnimation: 0,
};

export type AnimationProps = typeof defaultProps;

type SetupContext = {scene: THREE.Scene; stage: THREE.Group; model?: THREE.Object3D | null};
type FrameContext = {stage: THREE.Group; camera: THREE.PerspectiveCamera; clips: THREE.AnimationClip[]; time: number};

function setup({scene, stage, model}: SetupContext) {
  scene.add(new THREE.HemisphereLight(0xffffff, 0x48536b, 1.6));
  const keyLight = new THREE.DirectionalLight(0xffffff, 3);
  keyLight.position.set(4, 5, 3);
  scene.add(keyLight);
  stage.userData.keyLight = keyLight;

  if (model) {
    stage.userData.mixer = new THREE.AnimationMixer(model);
    stage.userData.clipIndex = -1;
  } else {
    const sample = new THREE.Mesh(
      new THREE.TorusKnotGeometry(0.7, 0.24, 96, 16),
      new THREE.MeshStandardMaterial({metalness: 0.22, roughness: 0.33}),
    );
    stage.add(sample);
    stage.userData.sample = sample;
  }
}

export default function Animation(props: AnimationProps) {
  const {color, rotationSpeed, cameraDistance, cameraHeight, lightIntensity, modelScale, modelAnimation} = props;

  const animate = ({stage, camera, clips, time}: FrameContext) => {
    stage.rotation.y = THREE.MathUtils.degToRad(time * rotationSpeed);
    stage.scale.setScalar(Math.max(0.01, modelScale));
    camera.position.set(0, cameraHeight, Math.max(0.1, cameraDistance));
    camera.lookAt(0, 0, 0);

    const keyLight = stage.userData.keyLight as THREE.DirectionalLight | undefined;
    if (keyLight) keyLight.intensity = Math.max(0, lightIntensity);

    const sample = stage.userData.sample as THREE.Mesh<THREE.BufferGeometry, THREE.MeshStandardMaterial> | undefined;
    if (sample) sample.material.color.set(color);

    const mixer = stage.userData.mixer as THREE.AnimationMixer | undefined;
    if (mixer) {
      const index = Math.trunc(modelAnimation);
      if (index !== stage.userData.clipIndex) {
        mixer.stopAllAction();
        const clip = clips[index];
        if (clip) mixer.clipAction(clip).play();
        stage.userData.clipIndex = index;
      }
      mixer.setTime(time);
    }
  };

  return <Scene3D setup={setup} animate={animate} />;
}
)tsx");
}

// The generated component has two layout effects whose order matters, as React runs them in the
// order they are declared. The first fills a shadow root with the page, runs its script and stores
// the root and scope in refs; the second needs those refs to show a frame. It pauses the
// animations and sets their time in milliseconds, while render() gets seconds: frame 45 at 30 fps
// gives 1500 and 1.5.
QString codeAnimationHtmlImportTemplate()
{
    // The script sees proxies in place of window and document. Assignments through window land in
    // the scope object, not on the real window, and listeners added there are bound to an abort
    // signal, so unmounting removes them. A render function assigned to window wins over a
    // declared one. The selector loop repeats until nothing changes, so "html body" becomes ":host
    // :host" and then ":host".
    return QStringLiteral(R"tsx(// Imported from a TESK HTML animation; its earlier source follows below.
// New animations should use JSX and frame-driven expressions.
import React, {useLayoutEffect, useRef} from "react";
import {AbsoluteFill, useCurrentFrame, useVideoConfig} from "@tesk/animation";

const original = __ORIGINAL_SOURCE__ as {html: string; css: string; js: string};

type Scope = Record<PropertyKey, unknown>;

// html, body and :root name the page itself; inside the shadow root that is the host.
function hostSelector(selector: string): string {
  let result = selector
    .replace(/(?<![\w.#-])(?:html|body)(?![\w-])/g, ":host")
    .replace(/:root(?![\w-])/g, ":host");
  let previous = "";
  while (previous !== result) {
    previous = result;
    result = result.replace(/:host\s+:host/g, ":host");
  }
  return result;
}

function rewriteRules(rules: CSSRuleList) {
  for (const rule of Array.from(rules)) {
    if (rule instanceof CSSStyleRule) rule.selectorText = hostSelector(rule.selectorText);
    const nested = (rule as CSSGroupingRule).cssRules;
    if (nested) rewriteRules(nested);
  }
}

// Methods need their real receiver; constructors (capitalised) keep their statics unbound.
function bound(target: object, prop: PropertyKey) {
  const value = Reflect.get(target, prop, target);
  const method = typeof value === "function" && !(typeof prop === "string" && /^[A-Z]/.test(prop));
  return method ? value.bind(target) : value;
}

function documentProxy(host: HTMLElement, shadow: ShadowRoot): Document {
  return new Proxy(document, {
    get(target, prop) {
      if (prop === "body" || prop === "documentElement") return host;
      if (prop === "querySelector")
        return (selector: string) =>
          selector === "body" || selector === "html" || selector === ":root" ? host : shadow.querySelector(selector);
      if (prop === "querySelectorAll" || prop === "getElementById" || prop === "getAnimations")
        return bound(shadow, prop);
      return bound(target, prop);
    },
  });
}

function windowProxy(scope: Scope, signal: AbortSignal): Window {
  return new Proxy(window, {
    get(target, prop) {
      if (prop in scope) return scope[prop];
      if (prop === "addEventListener")
        return (type: string, listener: EventListenerOrEventListenerObject, options?: boolean | AddEventListenerOptions) => {
          const base = typeof options === "boolean" ? {capture: options} : options ?? {};
          target.addEventListener(type, listener, {...base, signal});
        };
      return bound(target, prop);
    },
    set(_target, prop, value) {
      scope[prop] = value;
      return true;
    },
    has(target, prop) {
      return prop in scope || prop in target;
    },
  });
}

export default function Animation() {
  const frame = useCurrentFrame();
  const {fps, durationInFrames} = useVideoConfig();
  const hostRef = useRef<HTMLDivElement>(null);
  const shadowRef = useRef<ShadowRoot | null>(null);
  const scopeRef = useRef<Scope | null>(null);

  useLayoutEffect(() => {
    const host = hostRef.current;
    if (!host) return undefined;
    const shadow = host.shadowRoot ?? host.attachShadow({mode: "open"});
    shadow.innerHTML = original.html;

    const sheet = new CSSStyleSheet();
    sheet.replaceSync(original.css);
    rewriteRules(sheet.cssRules);
    shadow.adoptedStyleSheets = [sheet];

    const controller = new AbortController();
    const doc = documentProxy(host, shadow);
    const scope: Scope = {document: doc, render: undefined};
    const run = new Function(
      "window",
      "document",
      original.js + "\n;return typeof render === \"function\" ? render : undefined;",
    );
    const declared = run(windowProxy(scope, controller.signal), doc);
    if (typeof scope.render !== "function" && typeof declared === "function") scope.render = declared;
    shadowRef.current = shadow;
    scopeRef.current = scope;

    return () => {
      controller.abort();
      shadow.adoptedStyleSheets = [];
      shadow.innerHTML = "";
      shadowRef.current = null;
      scopeRef.current = null;
    };
  }, []);

  useLayoutEffect(() => {
    const shadow = shadowRef.current;
    if (!shadow) return;
    const time = (frame * 1000) / fps;
    for (const animation of shadow.getAnimations()) {
      animation.pause();
      animation.currentTime = time;
    }
    const render = scopeRef.current?.render;
    if (typeof render === "function") render(frame / fps, durationInFrames / fps);
    window.dispatchEvent(new CustomEvent("tesktime", {detail: {time, duration: (durationInFrames * 1000) / fps}}));
  }, [frame, fps, durationInFrames]);

  return (
    <AbsoluteFill>
      <div
        ref={hostRef}
        style={{position: "absolute", inset: 0, width: "100%", height: "100%", margin: 0, overflow: "hidden"}}
      />
    </AbsoluteFill>
  );
}
)tsx");
}

QJsonObject defaultCodeAnimation()
{
    // Fills in every field that validCodeAnimation asks for, so a new document passes as it is;
    // props has to be present even when empty.
    return QJsonObject{
        {QStringLiteral("version"), 2},
        {QStringLiteral("engine"), QStringLiteral("tesk")},
        {QStringLiteral("fps"), 30},
        {QStringLiteral("props"), QJsonObject()},
        {QStringLiteral("source"), codeAnimation2DTemplate()},
    };
}

QJsonObject defaultScene3DAnimation()
{
    QJsonObject document = defaultCodeAnimation();
    // Inserting under an existing key replaces its value, so the 2D source is gone afterwards.
    document.insert(QStringLiteral("source"), codeAnimation3DTemplate());
    return document;
}

// Running this on its own result changes nothing, since that is version 2 with the "tesk" engine.
// The frame rate matters for version 1 only.
QJsonObject migrateCodeAnimation(const QJsonObject& document, double frameRate)
{
    const QJsonValue version = document.value(QStringLiteral("version"));
    if (numberEquals(version, 2)) {
        // Just this one engine name is rewritten, with source, fps and props kept. A version-2
        // document with another engine comes back as it is.
        if (document.value(QStringLiteral("engine")) != QJsonValue(QStringLiteral("remotion")))
            return document;
        QJsonObject migrated = document;
        migrated.insert(QStringLiteral("engine"), QStringLiteral("tesk"));
        return migrated;
    }
    if (numberEquals(version, 1))
        return migratedLegacyDocument(document, frameRate);
    return document;
}

// The cheap field tests come first and the serialisation of the whole document last.
bool validCodeAnimation(const QJsonObject& document)
{
    // An empty object is accepted before any field is required.
    if (document.isEmpty())
        return true;
    if (!numberEquals(document.value(QStringLiteral("version")), 2))
        return false;
    // Comparing JSON values also refuses an engine that is missing or no string.
    if (document.value(QStringLiteral("engine")) != QJsonValue(QStringLiteral("tesk")))
        return false;
    const QJsonValue source = document.value(QStringLiteral("source"));
    if (!source.isString() || source.toString().size() > maxSourceLength)
        return false;
    if (!document.value(QStringLiteral("props")).isObject())
        return false;
    const QJsonValue fps = document.value(QStringLiteral("fps"));
    // The finite test is needed on its own: NaN is neither below 1 nor above 240 and would pass
    // the range test. Fractions such as 29.97 are allowed.
    if (!fps.isDouble() || !std::isfinite(fps.toDouble()) || fps.toDouble() < 1 || fps.toDouble() > 240)
        return false;
    // Works on a copy because take() removes the model. The model has its own, larger limit and
    // would by itself break the one for the rest of the document.
    QJsonObject rest = document;
    // The model is optional, and without this test a missing one would reach validModel3D as an
    // undefined value and be refused.
    if (rest.contains(QStringLiteral("model3D"))) {
        if (!validModel3D(rest.take(QStringLiteral("model3D"))))
            return false;
    }
    // Keys that no test above names are allowed, but they count towards this limit.
    return compactJson(rest).size() <= maxDocumentBytes;
}

} // namespace tesk

/*
 * Chooses the help text for a setting from its key and its visible label. Exact matches come
 * first, by label and then by key, from two fixed tables; after them the lowercased key is tested
 * for telling fragments, and a general sentence built from the label closes the list. The first
 * match wins, so the order of the tests is part of the result. The Chinese source texts go through
 * translated() before they are returned.
 */
#include "app/SettingHelp.h"

#include "app/TextPatterns.h"
#include "app/UiLanguage.h"

#include <QMap>

namespace tesk {

namespace {

// Help by exact setting key, case included. The entries "opacity", "scale" and "rotation" also
// serve whole families of keys in settingHelp, which would return an empty text for those families
// if the entries were removed.
const QMap<QString, QString>& tips()
{
    // One static map handed out by reference: settingHelp compares an iterator from one call with
    // the end from another, which is valid only if both calls give the same map.
    static const QMap<QString, QString> table = {
        {QStringLiteral("fontPercent"), QStringLiteral("调整界面文字的大小，100% 为默认大小。")},
        {QStringLiteral("sourceLanguage"),
            QStringLiteral("指定识别音频的语言；自动检测由识别模型判断，不改变原音频。")},
        {QStringLiteral("vocabulary"), QStringLiteral("添加人名、品牌和专业术语，辅助模型识别；不保证强制替换原文。")},
        {QStringLiteral("translate"), QStringLiteral("识别后将字幕翻译为所选目标语言，保留原文与时间戳。")},
        {QStringLiteral("highlight"), QStringLiteral("在字幕中突出重要词语，不修改声音。")},
        {QStringLiteral("removeFillers"), QStringLiteral("从字幕文本中过滤独立语气词和填充语，不裁剪音频。")},
        {QStringLiteral("removePunctuation"), QStringLiteral("移除字幕标点；相邻文字之间的标点替换为空格，时间不变。")},
        {QStringLiteral("clearExisting"), QStringLiteral("开始识别后替换识别范围内同来源的自动字幕，保留其他字幕。")},
        {QStringLiteral("audioOutput"),
            QStringLiteral("选择播放器、素材预览和时间线使用的输出设备；设备断开时回到系统默认。")},
        {QStringLiteral("audioInput"), QStringLiteral("选择录音使用的麦克风；录音中请先停止录音再切换。")},
        {QStringLiteral("cacheDirectory"),
            QStringLiteral("下载资源和视频代理存放在所选目录下的 TeskMediaCache 子目录。原始素材与工程不受清理影响。")},
        {QStringLiteral("cacheLimitGB"),
            QStringLiteral("自动清理开启时，优先移除较旧的闲置缓存以控制占用；使用中的代理会保留。")},
        {QStringLiteral("autoClear"), QStringLiteral("启动与手动刷新时，清理超过保存天数或容量上限的闲置缓存。")},
        {QStringLiteral("cacheDays"), QStringLiteral("缓存超过此天数且未在当前工程使用时，可由自动清理移除。")},
        {QStringLiteral("hardwareEncoding"),
            QStringLiteral("导出优先使用已验证的 GPU H.264 编码器；不可用或编码失败时自动回退软件编码。")},
        {QStringLiteral("gpuUi"),
            QStringLiteral("控制 Qt 界面绘制使用 GPU 还是软件渲染。修改后重启生效，不改变导出质量。")},
        {QStringLiteral("proxy"), QStringLiteral("代理是可重建的低分辨率预览副本；导出和 AI 分析始终使用原素材。")},
        {QStringLiteral("frameRate"),
            QStringLiteral("时间线每秒帧数；29.97 和 59.94 为 30000/1001、60000/1001。改变帧率不改变素材原始时长。")},
        {QStringLiteral("opacity"), QStringLiteral("100% 完全不透明，0% 完全透明；可通过关键帧随时间变化。")},
        {QStringLiteral("scale"), QStringLiteral("以画布适配后的大小为基准缩放；等比开启时宽高同时变化。")},
        {QStringLiteral("position"), QStringLiteral("X 向右为正、Y 向下为正，以画布中心为原点。")},
        {QStringLiteral("rotation"), QStringLiteral("绕素材中心旋转，单位为度；支持关键帧。")},
        {QStringLiteral("radius"), QStringLiteral("裁切素材四角的圆角半径；可单独调整四角，不修改原文件。")},
        {QStringLiteral("gain"), QStringLiteral("以分贝调整素材声音幅度；过高可能产生削波，请观察双声道峰值。")},
        {QStringLiteral("fadeIn"), QStringLiteral("从片段开头逐渐增加音量的时长，不能与淡出越界重叠。")},
        {QStringLiteral("fadeOut"), QStringLiteral("在片段末尾逐渐减小音量的时长。")},
        {QStringLiteral("blendMode"),
            QStringLiteral("将当前画面与下方可见画面按所选算法混合；下方无素材时背景为黑色。")},
        {QStringLiteral("colorSpace"), QStringLiteral("保存工程色彩空间标识；当前预览按 SDR 链路显示。")},
        {QStringLiteral("floatPipeline"), QStringLiteral("保存浮点处理偏好；当前预览仍使用现有 SDR 处理链路。")},
        {QStringLiteral("freeLayers"),
            QStringLiteral("开启可自由交错排列视频和音频轨道；关闭后视频轨道排在音频轨道上方。")},
        {QStringLiteral("importMode"),
            QStringLiteral("引用保留源位置；复制模式会在关闭工程时把使用的媒体复制到工程素材目录。")},
        {QStringLiteral("previewQuality"), QStringLiteral("控制播放器预览分辨率，原画保持源画质；不改变导出设置。")},
        {QStringLiteral("autosaveMinutes"), QStringLiteral("工程有改动时按此间隔自动保存；没有改动不重复写入。")},
        {QStringLiteral("horizontalScrollSpeed"), QStringLiteral("调整 Alt／Shift 加滚轮时的时间线横向移动步幅。")},
        {QStringLiteral("verticalScrollSpeed"), QStringLiteral("调整时间线纵向滚轮移动步幅。")},
        {QStringLiteral("waveformRatio"),
            QStringLiteral("视频片段预览中音频波形的高度占比；纯音频素材仍使用整个可用区域。")},
    };
    return table;
}

// Help by visible label, for controls whose wording says more than their key. The label must equal
// the Chinese source text character for character, so rewording a label in the interface means
// changing its entry here too.
const QMap<QString, QString>& parameterTips()
{
    static const QMap<QString, QString> table = {
        {QStringLiteral("亮度"), QStringLiteral("整体提高或降低画面的明亮程度。")},
        {QStringLiteral("对比度"), QStringLiteral("拉开或收拢亮部与暗部的差异。")},
        {QStringLiteral("饱和度"), QStringLiteral("调整所有颜色的鲜艳程度；降低到最低为黑白。")},
        {QStringLiteral("自然饱和度"), QStringLiteral("优先增强较淡的颜色，减少对已鲜艳颜色和肤色的影响。")},
        {QStringLiteral("色温"), QStringLiteral("在偏蓝的冷色与偏黄的暖色之间调整白平衡。")},
        {QStringLiteral("色调"), QStringLiteral("在绿色与洋红之间补偿画面偏色。")},
        {QStringLiteral("高光"), QStringLiteral("调整画面较亮区域，尽量保留中间调和暗部。")},
        {QStringLiteral("阴影"), QStringLiteral("调整较暗区域的细节与明亮程度。")},
        {QStringLiteral("白色"), QStringLiteral("调整最亮区域的白场。")},
        {QStringLiteral("黑色"), QStringLiteral("调整最暗区域的黑场。")},
        {QStringLiteral("锐化"), QStringLiteral("增强边缘细节；过高可能出现光晕。")},
        {QStringLiteral("清晰"), QStringLiteral("增强局部细节与中间调对比。")},
        {QStringLiteral("颗粒"), QStringLiteral("添加胶片颗粒纹理，不改变原始素材。")},
        {QStringLiteral("褪色"), QStringLiteral("抬高暗部并降低画面的厚重感。")},
        {QStringLiteral("暗角"), QStringLiteral("使画面边缘变暗，引导注意力到中心。")},
        {QStringLiteral("强度"), QStringLiteral("控制此项效果与原画面混合的程度。")},
        {QStringLiteral("大小"), QStringLiteral("调整当前效果或工具的尺寸。")},
        {QStringLiteral("羽化"), QStringLiteral("柔化遮罩边界；数值越高过渡越宽。")},
        {QStringLiteral("扩展"), QStringLiteral("向外扩张或向内收缩遮罩边界。")},
        {QStringLiteral("距离"), QStringLiteral("设置投影与素材边缘之间的偏移距离。")},
        {QStringLiteral("角度"), QStringLiteral("设置当前效果的方向，单位为度。")},
        {QStringLiteral("模糊度"), QStringLiteral("增加投影边缘的柔和程度。")},
        {QStringLiteral("半音"), QStringLiteral("改变音高；12 个半音相当于一个八度。")},
        {QStringLiteral("音分"), QStringLiteral("微调音高；100 音分相当于一个半音。")},
        {QStringLiteral("左右声道"), QStringLiteral("将声音向左或右声道平移，居中保持平衡。")},
        {QStringLiteral("倍速"), QStringLiteral("改变所选片段的播放速度，同时更新片段时长。")},
        {QStringLiteral("响度统一"), QStringLiteral("分析并匹配听感响度，减少不同片段间的音量跳变。")},
        {QStringLiteral("音频降噪"), QStringLiteral("降低录音中的背景噪声；处理结果不覆盖原文件。")},
        {QStringLiteral("人声美化"), QStringLiteral("改善人声的音色与清晰程度。")},
        {QStringLiteral("仅保留人声"), QStringLiteral("通过分离模型提取人声，去除伴奏；视频片段替换音频部分。")},
        {QStringLiteral("仅保留背景声"), QStringLiteral("通过分离模型保留伴奏与背景声音，去除人声。")},
        {QStringLiteral("磨皮"), QStringLiteral("保留面部主要轮廓并平滑已选对象的皮肤纹理。")},
        {QStringLiteral("美白"), QStringLiteral("提亮已选对象的皮肤区域，尽量保留原有细节与光影。")},
        {QStringLiteral("等比缩放"), QStringLiteral("同步改变素材的宽和高，保持画面比例。")},
        {QStringLiteral("工程名称"), QStringLiteral("单击编辑，回车或点击其他位置提交；与窗口顶部名称同步。")},
        {QStringLiteral("应用对象"), QStringLiteral("当前时间线的名称；编辑后与时间线标签同步。")},
        {QStringLiteral("比例"), QStringLiteral("设置当前时间线画布的宽高比，与播放器比例菜单同步。")},
        {QStringLiteral("分辨率"), QStringLiteral("适应沿用当前画布；自定义可以输入 2–8192 的偶数宽高。")},
        {QStringLiteral("字号"), QStringLiteral("调整所选文字片段的字体大小。")},
        {QStringLiteral("文字内容"), QStringLiteral("编辑所选文字片段的文本，时间和其他字幕保持不变。")},
        {QStringLiteral("重点词（用逗号分隔）"), QStringLiteral("将指定词语作为此字幕的重点词，以逗号分隔多个词。")},
    };
    return table;
}

QString filled(const char* templateText, const QString& value)
{
    // The template and the value are handed over separately, so the text to translate stays the
    // same whatever label is put in for %1.
    return translated(QString::fromUtf8(templateText), {value});
}

} // namespace

// `label` is expected in its Chinese source form, since it is compared with Chinese text before
// being translated. It may be empty, in which case the key alone decides.
QString settingHelp(const QString& key, const QString& label)
{
    // Used for the fragment tests only; the table lookups keep the key's own spelling.
    const QString lower = key.toLower();
    // The label 阴影 names both a tonal range and a drop shadow. This test has to precede the label
    // table, whose entry describes the tonal range and would otherwise win. A key such as
    // "shadowEnabled" stops here, while "gradeShadows" with the same label goes on to the table.
    if ((lower.startsWith(QLatin1String("shadow")) || lower.startsWith(QLatin1String("maskshadow")))
        && label == QStringLiteral("阴影"))
        return translated(QStringLiteral("在素材轮廓外添加投影，由颜色、模糊、距离和角度共同决定外观。"));
    // A known label outranks the key: "opacity" labelled 强度 gets the text for 强度, not the one for
    // opacity.
    if (const auto it = parameterTips().constFind(label); it != parameterTips().constEnd())
        return translated(*it);
    // These three keys are in the table as well, so they must be caught before the plain lookup
    // below, which would return their text without the second line about downloaded resources.
    if (key == QLatin1String("cacheLimitGB") || key == QLatin1String("autoClear") || key == QLatin1String("cacheDays"))
        return translated(tips().value(key)) + QLatin1Char('\n')
            + translated(QStringLiteral("已下载的资源只在手动清理时移除。"));
    // Exact keys go before the fragments. Otherwise "frameRate" would match "rate" and be
    // described as clip speed, and "colorSpace" would match "color" and get the colour picker
    // hint.
    if (const auto it = tips().constFind(key); it != tips().constEnd())
        return translated(*it);

    const QString translatedLabel = translated(label);
    // What a value measures is tested before the effect it belongs to, so "shadowOpacity" gets the
    // opacity text and not the drop shadow one.
    if (lower.contains(QLatin1String("opacity")))
        return translated(tips().value(QStringLiteral("opacity")));
    if (lower.contains(QLatin1String("scale")))
        return translated(tips().value(QStringLiteral("scale")));
    // "angle" counts only at the end of the key: "shadowAngle" matches, "angleStep" does not.
    if (lower.contains(QLatin1String("rotation")) || lower.endsWith(QLatin1String("angle")))
        return translated(tips().value(QStringLiteral("rotation")));
    if (lower.contains(QLatin1String("feather")))
        return translated(QStringLiteral("柔化遮罩边缘，数值越大边界越柔和；会保留原画面分辨率。"));
    // Ahead of the effect tests too, so "strokeColor" explains the picker and not the outline.
    if (lower.contains(QLatin1String("color")))
        return translated(QStringLiteral("点击打开拾色器，可输入 HEX、选择预设或拾取屏幕颜色。"));
    if (lower.contains(QLatin1String("speed")) || lower.contains(QLatin1String("rate")))
        return translated(QStringLiteral("调整所选片段的播放速度与时长，不改变其他轨道。"));
    // Must stay above the shadow test: "gradeShadows" with a label missing from the table is a
    // colour adjustment, and would otherwise be described as a drop shadow.
    if (lower.startsWith(QLatin1String("grade")))
        return filled("调节当前素材的%1，预览实时更新；栏目开启后生效，支持的项目可添加关键帧。", translatedLabel);
    // A key that gets here names some other part of a shadow. "shadowBlur" labelled 模糊 gives the
    // sentence with the translated label in place of %1.
    if (lower.contains(QLatin1String("shadow")))
        return filled("调整投影的%1，阴影方向由角度决定；距离越大越远离素材。", translatedLabel);
    if (lower.contains(QLatin1String("stroke")))
        return filled("调整沿素材或遮罩边界的%1；开启栏目后应用。", translatedLabel);
    // These fragments may stand anywhere in the key, unlike "grade", which has to begin it.
    if (lower.contains(QLatin1String("beauty")) || lower.contains(QLatin1String("body")))
        return filled("对已选中的人脸或人体调整%1。绿色框为选中对象，未识别或未选中时不能应用。", translatedLabel);
    // The last resort, so a key that matches nothing still gets a sentence. With an empty label
    // the translated key takes its place, or the sentence would begin with a bare colon.
    return filled("%1：修改当前所选对象的此项设置；栏目关闭或对象不可编辑时不会生效。",
        label.isEmpty() ? translated(key) : translatedLabel);
}

} // namespace tesk

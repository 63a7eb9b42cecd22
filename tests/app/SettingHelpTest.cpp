/*
 * Checks which help text settingHelp picks for a setting's key and label, and how that text
 * reaches the user. One parameterized test runs over a table of keys, labels and expected Chinese
 * texts; two plain tests cover the Preferences wrapper and the interface language. The table
 * expects the Chinese wording, so it holds only while the shared UiLanguage is set to Chinese.
 */
#include "app/SettingHelp.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

const char* const dropShadow = "在素材轮廓外添加投影，由颜色、模糊、距离和角度共同决定外观。";
// With the key maskShadowBlur this label gets the text about soft edges, while 阴影 with the same
// key gets dropShadow: the label decides between them.
const char* const shadowOfLabel = "模糊度";

struct HelpCase {
    const char* key;
    const char* label;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its key and
// label; without it the struct's raw bytes are printed.
std::ostream& operator<<(std::ostream& out, const HelpCase& c)
{
    return out << c.key << " " << c.label;
}

class HelpRules : public ::testing::TestWithParam<HelpCase> { };

TEST_P(HelpRules, PicksTheFirstRuleThatApplies)
{
    const HelpCase& c = GetParam();
    // Both sides become std::string so that a mismatch is printed as readable UTF-8.
    EXPECT_EQ(settingHelp(QString::fromUtf8(c.key), QString::fromUtf8(c.label)).toStdString(), std::string(c.expected));
}

// Order matters, as a key can fit several rules. FrameRate misses the case-sensitive key frameRate
// and falls through to the word rule that audioRate meets, so it gets the text on playback speed.
INSTANTIATE_TEST_SUITE_P(Table, HelpRules,
    ::testing::Values(
        // Drop shadow before everything, by key prefix and the exact label.
        HelpCase{"shadowAngle", "阴影", dropShadow}, HelpCase{"maskShadowBlur", "阴影", dropShadow},
        HelpCase{"ShadowColor", "阴影", dropShadow},
        // A known label wins over the key.
        HelpCase{"gradeShadows", "阴影", "调整较暗区域的细节与明亮程度。"},
        HelpCase{"maskShadowBlur", shadowOfLabel, "增加投影边缘的柔和程度。"},
        HelpCase{"fontPercent", "亮度", "整体提高或降低画面的明亮程度。"},
        // Cache keys carry the note about downloaded resources.
        HelpCase{"cacheDays", "",
            "缓存超过此天数且未在当前工程使用时，可由自动清理移除。\n已下载的资源只在手动清理时移除。"},
        HelpCase{"autoClear", "",
            "启动与手动刷新时，清理超过保存天数或容量上限的闲置缓存。\n已下载的资源只在手动清理时移除。"},
        HelpCase{"cacheLimitGB", "",
            "自动清理开启时，优先移除较旧的闲置缓存以控制占用；使用中的代理会保留。\n已下载的资源只在手动清理时移除。"},
        // Keys of the table, exact and case-sensitive.
        HelpCase{
            "frameRate", "", "时间线每秒帧数；29.97 和 59.94 为 30000/1001、60000/1001。改变帧率不改变素材原始时长。"},
        HelpCase{"gpuUi", "未知标签", "控制 Qt 界面绘制使用 GPU 还是软件渲染。修改后重启生效，不改变导出质量。"},
        HelpCase{"FrameRate", "", "调整所选片段的播放速度与时长，不改变其他轨道。"},
        // Word rules, in order.
        HelpCase{"maskShadowOpacity", "", "100% 完全不透明，0% 完全透明；可通过关键帧随时间变化。"},
        HelpCase{"textScaleX", "", "以画布适配后的大小为基准缩放；等比开启时宽高同时变化。"},
        HelpCase{"textRotation", "", "绕素材中心旋转，单位为度；支持关键帧。"},
        HelpCase{"gradeHueAngle", "", "绕素材中心旋转，单位为度；支持关键帧。"},
        HelpCase{"cutoutFeather", "", "柔化遮罩边缘，数值越大边界越柔和；会保留原画面分辨率。"},
        HelpCase{"textShapeFillColor", "", "点击打开拾色器，可输入 HEX、选择预设或拾取屏幕颜色。"},
        HelpCase{"audioRate", "", "调整所选片段的播放速度与时长，不改变其他轨道。"},
        HelpCase{"motionSpeed", "", "调整所选片段的播放速度与时长，不改变其他轨道。"},
        HelpCase{
            "gradeTemperatureX", "冷暖", "调节当前素材的冷暖，预览实时更新；栏目开启后生效，支持的项目可添加关键帧。"},
        HelpCase{"textShadowBlur", "柔和", "调整投影的柔和，阴影方向由角度决定；距离越大越远离素材。"},
        HelpCase{"strokeSize", "", "调整沿素材或遮罩边界的；开启栏目后应用。"},
        HelpCase{
            "beautySlimFace", "瘦脸", "对已选中的人脸或人体调整瘦脸。绿色框为选中对象，未识别或未选中时不能应用。"},
        HelpCase{"bodyLegs", "腿长", "对已选中的人脸或人体调整腿长。绿色框为选中对象，未识别或未选中时不能应用。"},
        HelpCase{"chromaCleanup", "", "chromaCleanup：修改当前所选对象的此项设置；栏目关闭或对象不可编辑时不会生效。"},
        HelpCase{"chromaCleanup", "清理", "清理：修改当前所选对象的此项设置；栏目关闭或对象不可编辑时不会生效。"},
        // A label with a placeholder of its own is inserted as it is.
        HelpCase{"chromaSpill", "%1 溢色", "%1 溢色：修改当前所选对象的此项设置；栏目关闭或对象不可编辑时不会生效。"}));

TEST(SettingHelp, PreferencesAnswersBothForms)
{
    Preferences preferences;
    EXPECT_EQ(preferences.help(QStringLiteral("gain")), settingHelp(QStringLiteral("gain")));
    // The key x decides nothing here; the label alone selects the text.
    EXPECT_EQ(preferences.help(QStringLiteral("x"), QStringLiteral("亮度")),
        QStringLiteral("整体提高或降低画面的明亮程度。"));
}

TEST(SettingHelp, TextsFollowTheInterfaceLanguage)
{
    UiLanguage* language = UiLanguage::instance();
    ASSERT_NE(language, nullptr);
    // The program's own tables: every text without a translation stays Chinese.
    language->setLanguage(QStringLiteral("en"));
    EXPECT_FALSE(settingHelp(QStringLiteral("unknownKey"), QStringLiteral("标签")).isEmpty());
    // Compared with the table's own answer, not a fixed English sentence, so rewording the
    // translation does not break the test.
    EXPECT_EQ(settingHelp(QStringLiteral("gain")),
        language->text(QStringLiteral("以分贝调整素材声音幅度；过高可能产生削波，请观察双声道峰值。")));
    // The instance is shared by the whole process: left in English, later tests would read
    // translated texts.
    language->setLanguage(QStringLiteral("zh"));
}

} // namespace

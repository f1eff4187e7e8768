#include "vokari/ui/voice_page_texts.hpp"

#include <array>
#include <utility>

namespace vokari::ui {

namespace {

using Pair = std::pair<const char*, const char*>;

constexpr std::array<Pair, 14> kReference{{
    {"无法读取这个音频文件", "Unable to read this audio file"},
    {"参考音频必须小于 10 MB", "Reference audio must be smaller than 10 MB"},
    {"WAV 文件无效或不完整", "The WAV file is invalid or incomplete"},
    {"请选择单声道、16 位 PCM WAV", "Choose a mono, 16-bit PCM WAV file"},
    {"音频没有声音，请重新录制或选择文件", "The audio is silent. Record again or choose another file"},
    {"千问参考音频的采样率至少为 24 kHz", "Qwen reference audio requires a sample rate of at least 24 kHz"},
    {"千问参考音频至少需要 3 秒", "Qwen reference audio requires at least 3 seconds"},
    {"千问参考音频最长为 60 秒", "Qwen reference audio must not exceed 60 seconds"},
    {"无法打开所选麦克风，请检查音频设置", "Unable to open the selected microphone. Check audio settings"},
    {"录音丢失了音频或设备已变化，请重新录制", "Audio was lost or the device changed. Record again"},
    {"无法打开所选物理扬声器试听", "Unable to open the selected physical speaker for preview"},
    {"试听已中断，请检查输出设备后重试", "Preview was interrupted. Check the output device and try again"},
    {"音频任务无法启动，请重试", "Unable to start the audio task. Try again"},
    {"千问音频编码后的 Data URI 必须小于 10 MB", "The encoded Qwen audio Data URI must be smaller than 10 MB"},
}};

constexpr std::array<Pair, 18> kCreation{{
    {"请先配置当前服务的 API key", "Configure an API key for this service first"},
    {"请检查名称、音色 ID、语言和文本长度", "Check the name, voice ID, language and text length"},
    {"请返回并准备可用的参考音频", "Return and prepare valid reference audio"},
    {"结果保存失败，请重试保存；不会重复创建音色", "Could not save the result. Retry saving; the voice will not be created again."},
    {"此豆包音色已启用，不能重新训练", "This Doubao voice is active and cannot be retrained"},
    {"此音色正在训练，请查询状态", "This voice is training. Query its status."},
    {"此槽位没有剩余训练次数", "This slot has no training attempts left"},
    {"已有未启用音色；请确认重新训练会消耗训练次数", "An unused voice already exists. Confirm that retraining uses a training attempt."},
    {"创建结果未知，不会自动重试。豆包可查询槽位；千问请在服务控制台核对账号记录。",
     "The creation result is unknown and will not be retried automatically. Query the Doubao slot or check your Qwen account in its console."},
    {"服务请求失败，请检查账号权限与配置", "Service request failed. Check account permissions and settings."},
    {"回执保存失败，未上传音频或发起创建", "Could not save the receipt. No audio was uploaded and no creation was requested."},
    {"账号配置已变化；创建记录已保留，请在原账号核对音色", "Account settings changed. The creation record was kept; check the voice in the original account."},
    {"请输入显示名称，最多 80 字符，不含控制字符", "Enter a display name of up to 80 characters without control characters"},
    {"千问名称前缀须为 1–16 位英文字母、数字或下划线", "The Qwen name prefix must contain 1–16 ASCII letters, digits or underscores"},
    {"请填写有效的豆包音色槽位 ID 或后付费自定义名称", "Enter a valid Doubao slot ID or postpaid custom name"},
    {"参考文本可选，填写时最多 2000 字符", "Reference text is optional; use at most 2000 characters"},
    {"试听文本可选，填写时须为 4–300 字符", "Preview text is optional; use 4–300 characters when provided"},
    {"业务空间配置有误，请在千问设置中检查 Space ID 或 API URL；尚未上传音频",
     "Invalid workspace configuration. Check the Space ID or API URL in Qwen settings. Audio has not been uploaded."},
}};

template <std::size_t N>
QString pick(const std::array<Pair, N>& table, int code, bool english) {
    if (code < 1 || static_cast<std::size_t>(code) > N) return {};
    const auto& p = table[static_cast<std::size_t>(code - 1)];
    return QString::fromUtf8(english ? p.second : p.first);
}

}  // namespace

QString reference_message(int code, bool english) { return pick(kReference, code, english); }
QString creation_message(int code, bool english) { return pick(kCreation, code, english); }

QString training_state_message(int state, bool english) {
    static constexpr std::array<Pair, 4> kStates{{
        {"音色已就绪并保存，请到音色库选择使用", "Voice ready and saved. Select it in your voice library."},
        {"音色正在训练；可关闭页面，稍后查询状态", "Voice is training. You can close this page and query its status later."},
        {"音色训练失败；请检查参考音频", "Voice training failed. Check the reference audio."},
        {"槽位尚未创建音色", "No voice has been created in this slot"},
    }};
    const std::size_t row = state >= 2 && state <= 4 ? static_cast<std::size_t>(state - 2) : 3;
    return QString::fromUtf8(english ? kStates[row].second : kStates[row].first);
}

}  // namespace vokari::ui

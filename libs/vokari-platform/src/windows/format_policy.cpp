#include "vokari/platform/format_policy.hpp"

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "wide.hpp"

namespace vokari::platform {
namespace {

// The policy-configuration interface has no SDK declaration; this is its documented method
// order after IUnknown. ResetDeviceFormat is declared only to keep SetDeviceFormat in place.
struct IPolicyConfig : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetMixFormat(PCWSTR device, WAVEFORMATEX** format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceFormat(PCWSTR device, INT use_default, WAVEFORMATEX** format) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetDeviceFormat(PCWSTR device) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDeviceFormat(PCWSTR device, WAVEFORMATEX* endpoint, WAVEFORMATEX* mix) = 0;
};

const CLSID kPolicyConfigClass{0x870AF99C, 0x171D, 0x4F9E, {0xAF, 0x0D, 0xE6, 0x3D, 0xF4, 0x0C, 0x2B, 0xC9}};
const IID kPolicyConfigInterface{0xF8679F50, 0x850A, 0x41CF, {0x9C, 0x72, 0x43, 0x0F, 0x29, 0x02, 0x90, 0xC8}};

std::string hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// The system's message for the code and the code, or the code alone.
std::string hresult_text(HRESULT hr) {
    wchar_t* wide = nullptr;
    DWORD len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
    if (len == 0 || wide == nullptr) return hex(hr);
    while (len > 0 && (wide[len - 1] == L'\r' || wide[len - 1] == L'\n' || wide[len - 1] == L' ')) --len;
    std::string msg = detail::to_utf8(std::wstring_view(wide, len));
    LocalFree(wide);
    return msg + " (" + hex(hr) + ")";
}

template <class T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    void** out() { return reinterpret_cast<void**>(&p); }
};

// One multithreaded apartment for the scope; nothing is done when the thread is in another.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

// WAVEFORMATEX's fixed part, whatever the compiler's padding of the struct.
constexpr std::size_t kWaveFormatHeader = 18;

// Windows' format copied (its first 18 + cbSize bytes), then freed.
Result<WaveFormat, Error> take_format(WAVEFORMATEX* raw) {
    if (raw == nullptr) return Err(ErrorCode::AudioFormatUnreadable, "Audio format was empty");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(raw);
    WaveFormat f;
    f.bytes.assign(bytes, bytes + kWaveFormatHeader + raw->cbSize);
    CoTaskMemFree(raw);
    return f;
}

// WaveFormat bytes as Windows reads them; the copy keeps the alignment Windows expects.
std::vector<std::uint64_t> wave_buffer(const WaveFormat& f) {
    std::vector<std::uint64_t> buf((f.bytes.size() + 7) / 8 + 3, 0);
    std::memcpy(buf.data(), f.bytes.data(), f.bytes.size());
    return buf;
}

Result<IAudioClient*, Error> activate_client(IMMDeviceEnumerator* enumerator, std::string_view endpoint_id) {
    const std::wstring id = detail::to_wide(endpoint_id);
    ComPtr<IMMDevice> device;
    HRESULT hr = enumerator->GetDevice(id.c_str(), &device.p);
    if (FAILED(hr)) return Err(ErrorCode::AudioEndpointNotFound, hresult_text(hr));
    IAudioClient* client = nullptr;
    hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    if (FAILED(hr)) return Err(ErrorCode::AudioFormatUnreadable, hresult_text(hr));
    return client;
}

class WindowsFormatPolicy final : public FormatPolicy {
public:
    Result<void, Error> open() {
        if (FAILED(com_.result())) return Err(ErrorCode::AudioFormatPolicyUnavailable, hresult_text(com_.result()));
        HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                      enumerator_.out());
        if (FAILED(hr)) return Err(ErrorCode::AudioFormatPolicyUnavailable, hresult_text(hr));
        hr = CoCreateInstance(kPolicyConfigClass, nullptr, CLSCTX_ALL, kPolicyConfigInterface, policy_.out());
        if (FAILED(hr)) return Err(ErrorCode::AudioFormatPolicyUnavailable, hresult_text(hr));
        return {};
    }

    Result<WaveFormat, Error> device_format(std::string_view endpoint_id) override {
        const std::wstring id = detail::to_wide(endpoint_id);
        WAVEFORMATEX* raw = nullptr;
        const HRESULT hr = policy_->GetDeviceFormat(id.c_str(), 0, &raw);
        if (FAILED(hr)) return Err(ErrorCode::AudioFormatUnreadable, "Read audio format: HRESULT(" + hex(hr) + ")");
        return take_format(raw);
    }

    Result<WaveFormat, Error> mix_format(std::string_view endpoint_id) override {
        const std::wstring id = detail::to_wide(endpoint_id);
        WAVEFORMATEX* raw = nullptr;
        const HRESULT hr = policy_->GetMixFormat(id.c_str(), &raw);
        if (FAILED(hr)) return Err(ErrorCode::AudioFormatUnreadable, "Read audio format: HRESULT(" + hex(hr) + ")");
        return take_format(raw);
    }

    Result<void, Error> activate(std::string_view endpoint_id) override {
        const std::string id(endpoint_id);
        if (clients_.count(id) != 0) return {};
        auto client = activate_client(enumerator_.p, endpoint_id);
        if (!client) return Err(client.error());
        clients_[id].p = *client;
        return {};
    }

    bool supports(std::string_view endpoint_id, const WaveFormat& format) override {
        if (!activate(endpoint_id)) return false;
        auto buf = wave_buffer(format);
        return clients_[std::string(endpoint_id)]->IsFormatSupported(
                   AUDCLNT_SHAREMODE_EXCLUSIVE, reinterpret_cast<WAVEFORMATEX*>(buf.data()), nullptr) == S_OK;
    }

    Result<void, Error> set_format(std::string_view endpoint_id, const WaveFormat& device,
                                   const WaveFormat& mix) override {
        const std::wstring id = detail::to_wide(endpoint_id);
        auto device_buf = wave_buffer(device);
        auto mix_buf = wave_buffer(mix);
        const HRESULT hr = policy_->SetDeviceFormat(id.c_str(), reinterpret_cast<WAVEFORMATEX*>(device_buf.data()),
                                                    reinterpret_cast<WAVEFORMATEX*>(mix_buf.data()));
        if (FAILED(hr)) return Err(ErrorCode::AudioFormatNotSet, hresult_text(hr));
        return {};
    }

private:
    // Declared first: the apartment outlives the objects created in it.
    ComScope com_;
    ComPtr<IMMDeviceEnumerator> enumerator_;
    ComPtr<IPolicyConfig> policy_;
    std::map<std::string, ComPtr<IAudioClient>> clients_;
};

}  // namespace

Result<std::unique_ptr<FormatPolicy>, Error> open_format_policy() {
    auto policy = std::make_unique<WindowsFormatPolicy>();
    if (auto opened = policy->open(); !opened) return Err(opened.error());
    return std::unique_ptr<FormatPolicy>(std::move(policy));
}

Result<void, Error> check_engine_format(const std::vector<std::string>& endpoint_ids) {
    ComScope com;
    if (FAILED(com.result())) return Err(ErrorCode::AudioFormatPolicyUnavailable, hresult_text(com.result()));
    ComPtr<IMMDeviceEnumerator> enumerator;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                  enumerator.out());
    if (FAILED(hr)) return Err(ErrorCode::AudioFormatPolicyUnavailable, hresult_text(hr));

    std::vector<std::unique_ptr<ComPtr<IAudioClient>>> started;
    for (const auto& id : endpoint_ids) {
        auto client = activate_client(enumerator.p, id);
        if (!client) return Err(client.error());
        auto& held = *started.emplace_back(std::make_unique<ComPtr<IAudioClient>>());
        held.p = *client;
        WAVEFORMATEX* raw = nullptr;
        hr = held->GetMixFormat(&raw);
        if (FAILED(hr)) return Err(ErrorCode::AudioFormatUnreadable, hresult_text(hr));
        auto mix = take_format(raw);
        if (!mix) return Err(mix.error());
        if (mix->rate() != 48000 || mix->channels() != 2) {
            return Err(ErrorCode::AudioEngineFormatMismatch, "Audio engine format did not update to stereo 48 kHz");
        }
        auto buf = wave_buffer(*mix);
        constexpr REFERENCE_TIME kBuffer = 1'000'000;  // 100 ms in 100 ns units
        hr = held->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, kBuffer, 0, reinterpret_cast<WAVEFORMATEX*>(buf.data()),
                              nullptr);
        if (FAILED(hr)) return Err(ErrorCode::AudioEngineFormatMismatch, "Open audio stream: " + hresult_text(hr));
        hr = held->Start();
        if (FAILED(hr)) return Err(ErrorCode::AudioEngineFormatMismatch, "Start audio stream: " + hresult_text(hr));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto& held : started) {
        hr = (*held)->Stop();
        if (FAILED(hr)) return Err(ErrorCode::AudioEngineFormatMismatch, hresult_text(hr));
    }
    return {};
}

}  // namespace vokari::platform

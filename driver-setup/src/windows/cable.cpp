// VB-CABLE through the configuration manager, the audio endpoints and SetupAPI.
#include <windows.h>
#include <cfgmgr32.h>
#include <mmdeviceapi.h>
#include <newdev.h>
#include <propsys.h>
#include <setupapi.h>

#include <memory>
#include <vector>

#include "vokari/cables/cable_names.hpp"
#include "vokari/driver_setup/setup.hpp"
#include "windows/windows_text.hpp"

namespace vokari::driver_setup {

namespace {

namespace win = small_programs::win;

constexpr wchar_t kHardwareId[] = L"VBAudioVACWDM";

// The step label, ": Windows error " and the calling thread's last error, read right away.
Error windows_error(const std::string& label) {
    return failure(label + ": Windows error " + std::to_string(GetLastError()));
}

bool equal_ignoring_ascii_case(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The NUL-separated strings of a multi-string buffer of `units` UTF-16 units.
std::vector<std::wstring> split_multi_string(const wchar_t* buffer, std::size_t units) {
    std::vector<std::wstring> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= units; ++i) {
        if (i == units || buffer[i] == L'\0') {
            if (i > start) out.emplace_back(buffer + start, i - start);
            start = i + 1;
        }
    }
    return out;
}

bool has_cable_id(const wchar_t* buffer, std::size_t units) {
    for (const auto& id : split_multi_string(buffer, units)) {
        if (equal_ignoring_ascii_case(id, kHardwareId)) return true;
    }
    return false;
}

// ---- detection --------------------------------------------------------------------------------

template <class T>
struct ComRelease {
    void operator()(T* p) const {
        if (p) p->Release();
    }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

constexpr PROPERTYKEY kDeviceFormatKey{{0xf19f064d, 0x082c, 0x4e27, {0xbc, 0x73, 0x68, 0x82, 0xa1, 0xbb, 0x8e, 0x4c}}, 0};

}  // namespace

Result<std::vector<audio::AudioDevice>, Error> list_audio_endpoints() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const bool uninit = SUCCEEDED(com);
    std::vector<audio::AudioDevice> endpoints;
    IMMDeviceEnumerator* raw = nullptr;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                  reinterpret_cast<void**>(&raw));
    ComPtr<IMMDeviceEnumerator> enumerator(raw);
    IMMDeviceCollection* rawlist = nullptr;
    if (SUCCEEDED(hr)) hr = enumerator->EnumAudioEndpoints(eAll, DEVICE_STATE_ACTIVE, &rawlist);
    ComPtr<IMMDeviceCollection> collection(rawlist);
    UINT count = 0;
    if (SUCCEEDED(hr)) hr = collection->GetCount(&count);
    for (UINT i = 0; SUCCEEDED(hr) && i < count; ++i) {
        IMMDevice* rawdev = nullptr;
        if (FAILED(collection->Item(i, &rawdev))) continue;
        ComPtr<IMMDevice> device(rawdev);
        audio::AudioDevice e;
        LPWSTR id = nullptr;
        if (FAILED(device->GetId(&id))) continue;
        e.id = win::to_utf8(id);
        CoTaskMemFree(id);
        IMMEndpoint* rawend = nullptr;
        if (SUCCEEDED(device->QueryInterface(__uuidof(IMMEndpoint), reinterpret_cast<void**>(&rawend)))) {
            ComPtr<IMMEndpoint> endpoint(rawend);
            EDataFlow flow = eCapture;
            if (SUCCEEDED(endpoint->GetDataFlow(&flow))) {
                e.direction = flow == eRender ? audio::DeviceDirection::Output : audio::DeviceDirection::Input;
            }
        }
        IPropertyStore* rawstore = nullptr;
        if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &rawstore))) {
            ComPtr<IPropertyStore> store(rawstore);
            PROPVARIANT value;
            PropVariantInit(&value);
            if (SUCCEEDED(store->GetValue(kDeviceFormatKey, &value)) && value.vt == VT_BLOB &&
                value.blob.cbSize >= sizeof(WAVEFORMATEX)) {
                const auto* format = reinterpret_cast<const WAVEFORMATEX*>(value.blob.pBlobData);
                e.channels = format->nChannels;
                e.rate = format->nSamplesPerSec;
            }
            PropVariantClear(&value);
        }
        endpoints.push_back(std::move(e));
    }
    enumerator.reset();
    collection.reset();
    if (uninit) CoUninitialize();
    if (FAILED(hr)) return Err(failure("Cannot list Windows audio endpoints"));
    return endpoints;
}

// ---- installation -----------------------------------------------------------------------------

namespace {

struct DeviceSet {
    HDEVINFO handle = INVALID_HANDLE_VALUE;
    ~DeviceSet() {
        if (handle != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(handle);
    }
};

using UpdateDriverFn = BOOL(WINAPI*)(HWND, LPCWSTR, LPCWSTR, DWORD, PBOOL);

}  // namespace

Result<Outcome, Error> install_vbcable(const std::filesystem::path& bundle_dir) {
    const std::wstring inf = (bundle_dir / "vbMmeCable64_win10.inf").wstring();
    GUID class_guid{};
    wchar_t class_name[128] = {};
    if (!SetupDiGetINFClassW(inf.c_str(), &class_guid, class_name, 128, nullptr)) return Err(windows_error("read signed INF"));

    {
        DeviceSet present;
        present.handle = SetupDiGetClassDevsW(&class_guid, nullptr, nullptr, DIGCF_PRESENT);
        if (present.handle == INVALID_HANDLE_VALUE) return Err(windows_error("enumerate audio adapters"));
        for (DWORD index = 0;; ++index) {
            SP_DEVINFO_DATA data{};
            data.cbSize = sizeof data;
            if (!SetupDiEnumDeviceInfo(present.handle, index, &data)) {
                if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
                return Err(windows_error("enumerate adapter"));
            }
            std::vector<wchar_t> hw(2048, L'\0');
            if (!SetupDiGetDeviceRegistryPropertyW(present.handle, &data, SPDRP_HARDWAREID, nullptr,
                                                   reinterpret_cast<PBYTE>(hw.data()), 4096, nullptr)) {
                continue;
            }
            if (!has_cable_id(hw.data(), hw.size())) continue;
            // An existing device is judged, never replaced.
            ULONG status = 0, problem = 0;
            if (CM_Get_DevNode_Status(&status, &problem, data.DevInst, 0) != CR_SUCCESS || problem != 0 ||
                (status & DN_STARTED) == 0) {
                return Err(failure("Existing VB-CABLE device is not healthy; check Device Manager or restart Windows. "
                                   "No driver was replaced."));
            }
            return Outcome{false};
        }
    }

    // The driver update lives in newdev.dll, taken from the system folder only.
    HMODULE newdev = small_programs::win::load_system_library(L"newdev.dll");
    auto* update = newdev ? reinterpret_cast<UpdateDriverFn>(
                                reinterpret_cast<void*>(GetProcAddress(newdev, "UpdateDriverForPlugAndPlayDevicesW")))
                          : nullptr;
    if (update == nullptr) return Err(windows_error("install signed cable"));

    DeviceSet created;
    created.handle = SetupDiCreateDeviceInfoList(&class_guid, nullptr);
    if (created.handle == INVALID_HANDLE_VALUE) return Err(windows_error("create device list"));
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiCreateDeviceInfoW(created.handle, class_name, &class_guid, nullptr, nullptr, DICD_GENERATE_ID, &data)) {
        return Err(windows_error("create cable device"));
    }
    // The id and two NULs: 15 UTF-16 units.
    wchar_t multi[15] = {};
    std::copy(std::begin(kHardwareId), std::end(kHardwareId) - 1, multi);
    if (!SetupDiSetDeviceRegistryPropertyW(created.handle, &data, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(multi),
                                           sizeof multi)) {
        return Err(windows_error("set cable hardware identity"));
    }
    if (!SetupDiCallClassInstaller(DIF_REGISTERDEVICE, created.handle, &data)) {
        return Err(windows_error("register cable device"));
    }
    BOOL reboot = FALSE;
    if (!update(nullptr, kHardwareId, inf.c_str(), 0, &reboot)) {
        const Error error = windows_error("install signed cable");
        SetupDiCallClassInstaller(DIF_REMOVE, created.handle, &data);
        return Err(error);
    }
    return Outcome{reboot != FALSE};
}

// The driver creates its endpoints when Windows starts it again.
Result<Outcome, Error> complete_vbcable(const std::filesystem::path&) { return Outcome{true}; }

}  // namespace vokari::driver_setup

#include "vokari/platform/device_tree.hpp"

#include <windows.h>
#include <cfgmgr32.h>
#include <mmdeviceapi.h>
#include <propsys.h>
#include <propvarutil.h>

#include "wide.hpp"

namespace vokari::platform {
namespace {

// PKEY_AudioEndpoint_FormFactor.
const PROPERTYKEY kFormFactorKey{{0x1DA5D803, 0xD492, 0x4EDD, {0x8C, 0x23, 0xE0, 0xC0, 0xFF, 0xEE, 0x7F, 0x0E}}, 0};

class ConfigManagerTree final : public DeviceTree {
public:
    DeviceIdList present_device_ids() override {
        ULONG len = 0;
        if (CM_Get_Device_ID_List_SizeW(&len, nullptr, CM_GETIDLIST_FILTER_PRESENT) != CR_SUCCESS) {
            return {DeviceIdList::Outcome::SizeFailed, {}};
        }
        std::wstring buf(len, L'\0');
        if (CM_Get_Device_ID_ListW(nullptr, len == 0 ? nullptr : buf.data(), len, CM_GETIDLIST_FILTER_PRESENT) !=
            CR_SUCCESS) {
            return {DeviceIdList::Outcome::Changed, {}};
        }
        return {DeviceIdList::Outcome::Ok, split(buf)};
    }
    std::optional<DevNode> locate(std::string_view instance_id) override {
        std::wstring id = detail::to_wide(instance_id);
        DEVINST inst = 0;
        if (CM_Locate_DevNodeW(&inst, id.data(), CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS) return std::nullopt;
        return inst;
    }
    std::vector<std::string> hardware_ids(DevNode node) override {
        std::wstring buf(2048, L'\0');
        ULONG bytes = 4096;
        ULONG type = 0;
        if (CM_Get_DevNode_Registry_PropertyW(static_cast<DEVINST>(node), CM_DRP_HARDWAREID, &type, buf.data(),
                                              &bytes, 0) != CR_SUCCESS) {
            return {};
        }
        return split(buf);
    }
    std::optional<DevNodeStatus> status(DevNode node) override {
        ULONG st = 0, problem = 0;
        if (CM_Get_DevNode_Status(&st, &problem, static_cast<DEVINST>(node), 0) != CR_SUCCESS) return std::nullopt;
        return DevNodeStatus{st, problem};
    }
    std::optional<DevNode> parent(DevNode node) override {
        DEVINST p = 0;
        if (CM_Get_Parent(&p, static_cast<DEVINST>(node), 0) != CR_SUCCESS) return std::nullopt;
        return p;
    }
    std::optional<std::uint32_t> endpoint_form_factor(std::string_view endpoint_id) override {
        const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::optional<std::uint32_t> out;
        IMMDeviceEnumerator* enumerator = nullptr;
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                       __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator)))) {
            std::wstring id = detail::to_wide(endpoint_id);
            IMMDevice* device = nullptr;
            if (SUCCEEDED(enumerator->GetDevice(id.c_str(), &device))) {
                IPropertyStore* store = nullptr;
                if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, &store))) {
                    PROPVARIANT value;
                    PropVariantInit(&value);
                    ULONG form = 0;
                    if (SUCCEEDED(store->GetValue(kFormFactorKey, &value)) &&
                        SUCCEEDED(PropVariantToUInt32(value, &form))) {
                        out = form;
                    }
                    PropVariantClear(&value);
                    store->Release();
                }
                device->Release();
            }
            enumerator->Release();
        }
        if (init == S_OK || init == S_FALSE) CoUninitialize();
        return out;
    }

private:
    static std::vector<std::string> split(const std::wstring& list) {
        std::vector<std::string> out;
        std::size_t pos = 0;
        while (pos < list.size()) {
            const std::size_t end = list.find(L'\0', pos);
            const std::size_t stop = end == std::wstring::npos ? list.size() : end;
            if (stop == pos) break;
            out.push_back(detail::to_utf8(std::wstring_view(list).substr(pos, stop - pos)));
            pos = stop + 1;
        }
        return out;
    }
};

}  // namespace

std::unique_ptr<DeviceTree> open_device_tree() { return std::make_unique<ConfigManagerTree>(); }

std::optional<std::uint32_t> sound_server_run() { return 0; }

}  // namespace vokari::platform

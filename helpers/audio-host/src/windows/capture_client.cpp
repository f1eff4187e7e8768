// Process-loopback capture: the whole system less the main program's tree, or one process tree,
// through an audio client activated on the virtual loopback device.
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <objidl.h>
#include <propidl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <variant>

#include "process_loopback.hpp"
#include "vokari/audio_host/host.hpp"
#include "windows_error.hpp"

namespace vokari::audio_host {

namespace {

// One message from Windows' activation thread to the waiting main thread.
struct ActivationSlot {
    // Guards message and abandoned, which the activation callback and the waiting thread both
    // touch.
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<std::variant<IAudioClient*, Error>> message;
    // Set once the waiter has stopped listening; from then on send() must dispose of whatever
    // arrives.
    bool abandoned = false;

    // Takes over `client`'s reference; dropped when the waiter has gone.
    void send(std::variant<IAudioClient*, Error> m) {
        std::lock_guard<std::mutex> lock(mutex);
        // The first message wins. A client that nobody will collect is released here, or its
        // reference would leak.
        if (abandoned || message) {
            if (auto* client = std::get_if<IAudioClient*>(&m); client && *client) (*client)->Release();
            return;
        }
        message = std::move(m);
        ready.notify_all();
    }
};

// Receives the activation result on a thread chosen by Windows. It shares ownership of the slot,
// so a callback arriving after the waiter timed out still finds valid memory. The private
// destructor leaves Release as the way to destroy it.
class ActivationHandler final : public IActivateAudioInterfaceCompletionHandler, public IAgileObject {
public:
    ActivationHandler(std::shared_ptr<ActivationSlot> slot, loopback::ActivationParams params)
        : slot_(std::move(slot)), params_(params) {}

    // Aggregates the free-threaded marshaler, which lets other apartments call this object
    // directly. Must succeed before the handler is passed to Windows.
    HRESULT init() { return CoCreateFreeThreadedMarshaler(static_cast<IActivateAudioInterfaceCompletionHandler*>(this), &marshaler_); }
    loopback::ActivationParams* params() { return &params_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // Both bases derive from IUnknown, so identity queries must use the same one each time;
        // COM compares objects by that pointer.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IActivateAudioInterfaceCompletionHandler))) {
            *out = static_cast<IActivateAudioInterfaceCompletionHandler*>(this);
        } else if (IsEqualIID(riid, IID_IAgileObject)) {
            *out = static_cast<IAgileObject*>(this);
        } else if (IsEqualIID(riid, IID_IMarshal) && marshaler_ != nullptr) {
            // Returns without AddRef below: the aggregated marshaler counts the IMarshal reference
            // on this object itself.
            return marshaler_->QueryInterface(riid, out);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE ActivateCompleted(IActivateAudioInterfaceAsyncOperation* operation) override {
        slot_->send(result_of(operation));
        // Failures travel through the slot as an Error, so the callback itself reports success.
        return S_OK;
    }

private:
    ~ActivationHandler() {
        if (marshaler_ != nullptr) marshaler_->Release();
    }

    // Turns the finished operation into one owned IAudioClient reference or an error. Two codes
    // need checking: hr tells whether the result could be fetched, activation whether the
    // activation itself worked.
    static std::variant<IAudioClient*, Error> result_of(IActivateAudioInterfaceAsyncOperation* operation) {
        if (operation == nullptr) return failure("activation operation missing");
        HRESULT activation = S_OK;
        IUnknown* activated = nullptr;
        const HRESULT hr = operation->GetActivateResult(&activation, &activated);
        if (FAILED(hr)) return hresult_failure("activation result", hr);
        if (FAILED(activation)) {
            if (activated != nullptr) activated->Release();
            return hresult_failure("process-loopback activation (requires supported Windows build)", activation);
        }
        if (activated == nullptr) return failure("activated interface missing");
        IAudioClient* client = nullptr;
        const HRESULT query = activated->QueryInterface(__uuidof(IAudioClient), reinterpret_cast<void**>(&client));
        // QueryInterface gave client its own reference, so the generic one is dropped whether or
        // not the query succeeded.
        activated->Release();
        if (FAILED(query) || client == nullptr) return hresult_failure("audio client", FAILED(query) ? query : E_NOINTERFACE);
        return client;
    }

    // Starts at 1 for the creator, which must give that reference up with Release.
    std::atomic<ULONG> refs_{1};
    std::shared_ptr<ActivationSlot> slot_;
    // Lives in the handler because the activation blob points at it, and the handler outlasts the
    // call that starts the activation.
    loopback::ActivationParams params_;
    IUnknown* marshaler_ = nullptr;
};

using ActivateFn = HRESULT(WINAPI*)(LPCWSTR, REFIID, PROPVARIANT*, IActivateAudioInterfaceCompletionHandler*,
                                    IActivateAudioInterfaceAsyncOperation**);

// Starts the asynchronous activation and blocks until the handler reports or kActivationLimit
// passes. With include_tree the capture is the tree of pid, without it everything except that
// tree. The caller owns the returned reference.
Result<IAudioClient*, Error> activate_process_loopback(DWORD pid, bool include_tree) {
    HMODULE mmdevapi = small_programs::win::load_system_library(L"mmdevapi.dll");
    auto* activate = mmdevapi ? reinterpret_cast<ActivateFn>(
                                    reinterpret_cast<void*>(GetProcAddress(mmdevapi, "ActivateAudioInterfaceAsync")))
                              : nullptr;
    if (activate == nullptr) return Err(last_error_failure("activate process loopback"));

    auto slot = std::make_shared<ActivationSlot>();
    const loopback::ActivationParams params{
        loopback::kActivationTypeProcessLoopback,
        {pid, include_tree ? loopback::kIncludeTargetProcessTree : loopback::kExcludeTargetProcessTree}};
    auto* handler = new ActivationHandler(slot, params);
    if (const HRESULT hr = handler->init(); FAILED(hr)) {
        // Drops the creator's reference, taking the count from 1 to 0 and deleting the handler.
        handler->Release();
        return Err(hresult_failure("activate process loopback", hr));
    }
    PROPVARIANT variant;
    PropVariantInit(&variant);
    variant.vt = VT_BLOB;
    variant.blob.cbSize = sizeof(loopback::ActivationParams);
    // The blob borrows memory inside the handler. PropVariantClear must not be called on this
    // variant, as it would try to free that memory.
    variant.blob.pBlobData = reinterpret_cast<BYTE*>(handler->params());
    IActivateAudioInterfaceAsyncOperation* operation = nullptr;
    const HRESULT hr = activate(loopback::kDevice, __uuidof(IAudioClient), &variant, handler, &operation);
    handler->Release();  // Windows holds its own reference while the activation runs
    if (FAILED(hr) || operation == nullptr) {
        return Err(hresult_failure("activate process loopback", FAILED(hr) ? hr : E_POINTER));
    }
    std::unique_lock<std::mutex> lock(slot->mutex);
    // The predicate covers spurious wakeups and an answer that came before the wait began. The
    // lock is released while waiting, so send() can get in.
    const bool answered = slot->ready.wait_for(lock, kActivationLimit, [&] { return slot->message.has_value(); });
    std::optional<std::variant<IAudioClient*, Error>> message = std::move(slot->message);
    // Taking the message and setting the flag under one lock leaves no gap: a result is either
    // collected here or released by a later send().
    slot->abandoned = true;
    lock.unlock();
    operation->Release();
    if (!answered || !message) return Err(failure("process-loopback activation timed out"));
    if (auto* error = std::get_if<Error>(&*message)) return Err(std::move(*error));
    return std::get<IAudioClient*>(*message);
}

// Owns the COM initialisation, both audio interfaces and the event. open() comes first, then
// start(), then rounds of wait, next_packet_size, get_buffer and release_buffer.
class WasapiCapture final : public CaptureClient {
public:
    ~WasapiCapture() override { stop(); }

    Status open(const CaptureRequest& request) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (FAILED(com)) return Err(hresult_failure("COM MTA", com));
        // Recorded only after success, so that stop() balances exactly one CoUninitialize. That
        // call is per thread, so stop() belongs on the thread that ran open().
        com_ = true;
        // Without a target, the excluded pid becomes the root of the tree to leave out.
        const DWORD pid = request.target_pid ? *request.target_pid : request.excluded_pid;
        VOKARI_TRY(client_, activate_process_loopback(pid, request.target_pid.has_value()));

        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        format.nChannels = kCaptureChannels;
        format.nSamplesPerSec = kCaptureRate;
        format.nAvgBytesPerSec = kCaptureRate * kCaptureChannels * sizeof(float);
        // Bytes per frame across all channels: two channels of 4-byte floats would make 8. The
        // average byte rate is this times the sample rate, and the two must agree.
        format.nBlockAlign = kCaptureChannels * sizeof(float);
        format.wBitsPerSample = 32;
        format.cbSize = 0;
        const DWORD flags = AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_EVENTCALLBACK |
                            AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM;
        // Initialize must precede the buffer size, service and event calls below. Zero durations
        // leave the buffer size to the audio engine.
        HRESULT hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, &format, nullptr);
        if (FAILED(hr)) return Err(hresult_failure("initialize float32 process capture", hr));
        UINT32 frames = 0;
        hr = client_->GetBufferSize(&frames);
        if (FAILED(hr)) return Err(hresult_failure("capture buffer size", hr));
        buffer_frames_ = frames;
        hr = client_->GetService(__uuidof(IAudioCaptureClient), reinterpret_cast<void**>(&capture_));
        if (FAILED(hr) || capture_ == nullptr) return Err(hresult_failure("capture service", FAILED(hr) ? hr : E_POINTER));
        // Auto-reset: a successful wait consumes the signal.
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (event_ == nullptr) return Err(last_error_failure("capture event"));
        // Event-driven streams need their event before Start, which fails without it.
        hr = client_->SetEventHandle(event_);
        if (FAILED(hr)) return Err(hresult_failure("set capture event", hr));
        return {};
    }

    std::string_view backend() const override { return "wasapi-process-loopback"; }
    std::uint32_t buffer_frames() const override { return buffer_frames_; }

    Status start() override {
        const HRESULT hr = client_->Start();
        if (FAILED(hr)) return Err(hresult_failure("start process capture", hr));
        return {};
    }

    // Works after a partly failed open() and can be called repeatedly, because each member is
    // checked and then cleared. The destructor relies on both.
    void stop() override {
        if (client_ != nullptr) {
            client_->Stop();
            client_->Release();
            client_ = nullptr;
        }
        if (event_ != nullptr) {
            CloseHandle(event_);
            event_ = nullptr;
        }
        if (capture_ != nullptr) {
            capture_->Release();
            capture_ = nullptr;
        }
        // Comes last: the interfaces must be released while COM is still initialised on this
        // thread.
        if (com_) {
            CoUninitialize();
            com_ = false;
        }
    }

    Wake wait(std::chrono::milliseconds limit) override {
        const DWORD result = WaitForSingleObject(event_, static_cast<DWORD>(limit.count()));
        if (result == WAIT_OBJECT_0) return Wake::Signalled;
        if (result == WAIT_TIMEOUT) return Wake::TimedOut;
        return Wake::Failed;
    }

    // Zero means no packet is waiting.
    Result<std::uint32_t, Error> next_packet_size() override {
        UINT32 frames = 0;
        const HRESULT hr = capture_->GetNextPacketSize(&frames);
        if (FAILED(hr)) return Err(hresult_failure("next capture packet", hr));
        return frames;
    }

    // The data pointer is borrowed from the audio engine and stays valid until release_buffer.
    // Copy the samples before that call. The flags are passed on untouched for the caller to
    // interpret.
    Result<CapturePacket, Error> get_buffer() override {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        const HRESULT hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        if (FAILED(hr)) return Err(hresult_failure("read capture packet", hr));
        return CapturePacket{reinterpret_cast<const float*>(data), frames, flags};
    }

    // Takes the frame count get_buffer returned, or 0 to leave the packet unread.
    Status release_buffer(std::uint32_t frames) override {
        const HRESULT hr = capture_->ReleaseBuffer(frames);
        if (FAILED(hr)) return Err(hresult_failure("release capture packet", hr));
        return {};
    }

private:
    bool com_ = false;
    IAudioClient* client_ = nullptr;
    IAudioCaptureClient* capture_ = nullptr;
    HANDLE event_ = nullptr;
    std::uint32_t buffer_frames_ = 0;
};

}  // namespace

Result<std::unique_ptr<CaptureClient>, Error> open_capture_client(const CaptureRequest& request) {
    auto capture = std::make_unique<WasapiCapture>();
    // If open() fails, destroying the object releases whatever had been acquired so far.
    VOKARI_TRY_STATUS(capture->open(request));
    return std::unique_ptr<CaptureClient>(std::move(capture));
}

}  // namespace vokari::audio_host

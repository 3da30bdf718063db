#include "platform/screen_reader.h"

#include <windows.h>
#include <oleauto.h>
#include <uiautomationcore.h>

#include <cstddef>
#include <iterator>

// Narrator and NVDA speak UI Automation notifications whatever has the focus.
// The call for them came with Windows 10 1709, so it is looked up at run time:
// on older systems, and where the library lacks it (Wine), announcements are
// left to the accessible elements Qt serves.

namespace platform {

namespace {

// As UIAutomationCoreApi.h of the Windows 10 1709 SDK declares them; older
// SDKs and MinGW's headers lack them.
constexpr int notificationKindOther = 4;
constexpr int notificationProcessingAll = 2;  // queued, none dropped for a later one

using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR,
                                                BSTR);
using ClientsAreListening = BOOL(WINAPI*)();

struct UiaCore {
    HostProviderFromHwnd hostProviderFromHwnd = nullptr;
    RaiseNotificationEvent raiseNotificationEvent = nullptr;
    ClientsAreListening clientsAreListening = nullptr;
};

template <typename Function>
Function lookUp(HMODULE library, const char* name)
{
    // Through the generic function pointer type, which converts to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

const UiaCore& uiaCore()
{
    static const UiaCore core = [] {
        UiaCore found;
        // From the system folder only, never from the program's or the
        // current folder. Loaded for the program's life, as Qt loads it too.
        HMODULE library =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library)
            return found;
        found.hostProviderFromHwnd = lookUp<HostProviderFromHwnd>(library, "UiaHostProviderFromHwnd");
        found.raiseNotificationEvent =
            lookUp<RaiseNotificationEvent>(library, "UiaRaiseNotificationEvent");
        found.clientsAreListening = lookUp<ClientsAreListening>(library, "UiaClientsAreListening");
        return found;
    }();
    return core;
}

class Bstr {
public:
    Bstr(const wchar_t* text, std::size_t length)
        : m_text(SysAllocStringLen(text, static_cast<UINT>(length)))
    {
    }
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return m_text; }

private:
    BSTR m_text;
};

}  // namespace

void announceToScreenReaders(std::uintptr_t window, std::u16string_view text)
{
    const UiaCore& uia = uiaCore();
    if (!uia.hostProviderFromHwnd || !uia.raiseNotificationEvent || !window || text.empty())
        return;
    if (uia.clientsAreListening && !uia.clientsAreListening())
        return;  // no screen reader runs: nothing to build the event for

    // The window's own provider, which UI Automation merges with the one Qt
    // serves for the same window; a notification needs an element to come from.
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(uia.hostProviderFromHwnd(reinterpret_cast<HWND>(window), &provider)) || !provider)
        return;
    // wchar_t is UTF-16 on Windows, as char16_t is.
    const Bstr display(reinterpret_cast<const wchar_t*>(text.data()), text.size());
    static const wchar_t activity[] = L"Talvenor.Countdown.Announcement";
    const Bstr activityId(activity, std::size(activity) - 1);
    if (display.get() && activityId.get())
        uia.raiseNotificationEvent(provider, notificationKindOther, notificationProcessingAll,
                                   display.get(), activityId.get());
    provider->Release();
}

// UI Automation needs no connection made ahead.
std::future<void> connectForScreenReadersAhead()
{
    return {};
}

}  // namespace platform

#include "platform/http_get.h"

#include "platform/owned_handle.h"
#include "platform/unicode_text.h"
#include "entry_point_lookup.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <memory>

namespace {

// How often a request's caller is asked whether to stop.
constexpr DWORD kStopPollMs = 50;

// The WinINet calls made here, each one Windows XP's WinINet has.
#define VANTREL_WININET_CALLS(X)                                                                   \
    X(InternetOpenW)                                                                               \
    X(InternetSetOptionW)                                                                          \
    X(InternetOpenUrlW)                                                                            \
    X(HttpQueryInfoW)                                                                              \
    X(InternetReadFile)                                                                            \
    X(InternetCloseHandle)

// WinINet loaded from the system folder and its calls bound; freed with it.
struct WinInet {
#define VANTREL_WININET_MEMBER(name) decltype(&::name) name = nullptr;
    VANTREL_WININET_CALLS(VANTREL_WININET_MEMBER)
#undef VANTREL_WININET_MEMBER
    HMODULE module = nullptr;

    WinInet() = default;
    WinInet(const WinInet&) = delete;
    WinInet& operator=(const WinInet&) = delete;
    ~WinInet() {
        if (module != nullptr)
            FreeLibrary(module);
    }

    bool load(std::string& error) {
        wchar_t folder[MAX_PATH];
        const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            error = "the system folder is not known";
            return false;
        }
        module = LoadLibraryW((std::wstring(folder, length) + L"\\wininet.dll").c_str());
        if (module == nullptr) {
            error = "the system's WinINet (wininet.dll) could not be loaded";
            return false;
        }
#define VANTREL_WININET_BIND(name)                                                                 \
    if (!lookUpEntryPoint(module, #name, name)) {                                                  \
        error = "the system's WinINet has no " #name;                                              \
        return false;                                                                              \
    }
        VANTREL_WININET_CALLS(VANTREL_WININET_BIND)
#undef VANTREL_WININET_BIND
        return true;
    }
};

// What the request's thread and its caller share. Whichever lets go last
// frees it, so a request still running after its time limit never touches
// freed memory; the session handle is closed once, by whichever takes it.
struct Request {
    WinInet winInet;
    std::wstring url;
    size_t mostBytes = 0;
    HINTERNET session = nullptr;
    HttpFile file;
    // Set once `file` is final: closing an answer can take long (WinINet
    // reads out the rest of a body it was not asked for), and what was
    // decided by then stands.
    volatile LONG decided = 0;

    void closeSession() {
        void* const taken = InterlockedExchangePointer(&session, nullptr);
        if (taken != nullptr)
            winInet.InternetCloseHandle(taken);
    }
};

// Wine's WinINet hands a reset in the middle of a body on as Winsock's own
// WSAECONNRESET, not as its ERROR_INTERNET_CONNECTION_RESET.
constexpr DWORD kWinsockConnectionReset = 10054;

std::string failureText(DWORD code) {
    switch (code) {
    case ERROR_INTERNET_TIMEOUT:
        return "the server did not answer in time";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return "the server's name could not be looked up (no network?)";
    case ERROR_INTERNET_CANNOT_CONNECT:
        return "no connection to the server (no network, or a proxy that is not there?)";
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
    case kWinsockConnectionReset:
        return "the connection was broken off";
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
        return "the server's answer is not HTTP";
    case ERROR_INTERNET_INVALID_URL:
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        return "the address is not one WinINet takes";
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
    case ERROR_INTERNET_INVALID_CA:
        return "the server's certificate is not trusted";
    default:
        return "WinINet error " + std::to_string(code);
    }
}

// "503 Service Unavailable", in the server's own words after the number.
std::string statusText(const WinInet& winInet, HINTERNET answer, DWORD status) {
    wchar_t reason[128];
    DWORD size = sizeof reason;
    std::string text = std::to_string(status);
    if (winInet.HttpQueryInfoW(answer, HTTP_QUERY_STATUS_TEXT, reason, &size, nullptr) && size > 0)
        text += " " + utf8Of(std::wstring(reason, size / sizeof(wchar_t)));
    return text;
}

void takeBody(Request& request, HINTERNET answer) {
    const WinInet& winInet = request.winInet;
    HttpFile& file = request.file;
    const std::string tooLarge =
        "the server's answer is larger than " + std::to_string(request.mostBytes) + " bytes";
    DWORD announced = 0, size = sizeof announced;
    const bool lengthKnown =
        winInet.HttpQueryInfoW(answer, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                               &announced, &size, nullptr) != 0;
    if (lengthKnown && announced > request.mostBytes) {
        file.what = tooLarge;
        return;
    }
    uint8_t block[8192];
    for (;;) {
        DWORD got = 0;
        if (!winInet.InternetReadFile(answer, block, sizeof block, &got)) {
            file.what = failureText(GetLastError());
            file.bytes.clear();
            return;
        }
        if (got == 0)
            break;
        if (file.bytes.size() + got > request.mostBytes) {
            file.what = tooLarge;
            file.bytes.clear();
            return;
        }
        file.bytes.insert(file.bytes.end(), block, block + got);
    }
    // WinINet ends a body at the connection's close, wherever that comes.
    if (lengthKnown && file.bytes.size() != announced) {
        file.what = "the server's answer was cut short: " + std::to_string(file.bytes.size()) +
                    " of the " + std::to_string(announced) + " bytes it announced";
        file.bytes.clear();
        return;
    }
    file.answer = HttpFile::Answer::Fetched;
}

// The answer's handle, open, for the caller to close.
HINTERNET fetch(Request& request) {
    const WinInet& winInet = request.winInet;
    HttpFile& file = request.file;
    // Always from the server, never into the user's cache or cookies, and
    // never a dialog (a proxy's password, a certificate).
    const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                        INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
    HINTERNET answer =
        winInet.InternetOpenUrlW(request.session, request.url.c_str(), nullptr, 0, flags, 0);
    if (answer == nullptr) {
        file.what = failureText(GetLastError());
        return nullptr;
    }
    DWORD status = 0, size = sizeof status;
    if (!winInet.HttpQueryInfoW(answer, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                                &size, nullptr))
        file.what = "the server's answer has no HTTP status";
    else if (status == 0) // WinINet's word for a connection reset before the status line
        file.what = failureText(ERROR_INTERNET_CONNECTION_RESET);
    else if (status == 404)
        file.answer = HttpFile::Answer::NotFound;
    else if (status != 200)
        file.what = "the server answered HTTP " + statusText(winInet, answer, status);
    else
        takeBody(request, answer);
    return answer;
}

DWORD WINAPI requestThread(void* parameter) {
    const std::unique_ptr<std::shared_ptr<Request>> held(
        static_cast<std::shared_ptr<Request>*>(parameter));
    Request& request = **held;
    HINTERNET answer = fetch(request);
    InterlockedExchange(&request.decided, 1);
    if (answer != nullptr)
        request.winInet.InternetCloseHandle(answer);
    request.closeSession();
    return 0;
}

HttpFile unreached(std::string what) {
    HttpFile file;
    file.what = std::move(what);
    return file;
}

// Waits for the request's thread until the time limit passes or the caller
// asks to stop; true when the thread ended.
bool waitForRequest(HANDLE thread, unsigned timeLimitMilliseconds, HttpStopAsked stopAsked,
                    bool& stopped) {
    const DWORD started = GetTickCount();
    for (;;) {
        const DWORD waited = GetTickCount() - started;
        if (waited >= timeLimitMilliseconds)
            return false;
        const DWORD slice = std::min<DWORD>(timeLimitMilliseconds - waited, kStopPollMs);
        if (WaitForSingleObject(thread, stopAsked ? slice : timeLimitMilliseconds - waited) ==
            WAIT_OBJECT_0)
            return true;
        if (stopAsked != nullptr && stopAsked()) {
            stopped = true;
            return false;
        }
    }
}

} // namespace

HttpFile httpGet(const std::string& url, size_t mostBytes, unsigned timeLimitMilliseconds,
                 HttpStopAsked stopAsked) {
    const auto request = std::make_shared<Request>();
    std::string error;
    if (!request->winInet.load(error))
        return unreached(error);
    request->url = widen(url);
    request->mostBytes = mostBytes;
    request->session = request->winInet.InternetOpenW(L"vantrel-host", INTERNET_OPEN_TYPE_PRECONFIG,
                                                      nullptr, nullptr, 0);
    if (request->session == nullptr)
        return unreached("WinINet could not start: " + failureText(GetLastError()));
    // WinINet's own limits, where it keeps them; the watchdog below is the one
    // that holds.
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                         INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        DWORD limit = timeLimitMilliseconds;
        request->winInet.InternetSetOptionW(request->session, option, &limit, sizeof limit);
    }

    auto* const threadShare = new std::shared_ptr<Request>(request);
    const OwnedHandle thread(CreateThread(nullptr, 0, requestThread, threadShare, 0, nullptr));
    if (!thread.valid()) {
        delete threadShare;
        request->closeSession();
        return unreached("the request could not be started");
    }
    bool stopped = false;
    if (!waitForRequest(thread.get(), timeLimitMilliseconds, stopAsked, stopped)) {
        // Closing the session ends what WinINet is waiting for; a request
        // that does not end even then is left to itself with its share.
        request->closeSession();
        if (stopped) {
            HttpFile file;
            file.answer = HttpFile::Answer::Cancelled;
            file.what = "the request was cancelled";
            return file;
        }
        WaitForSingleObject(thread.get(), 1000);
    }
    if (InterlockedCompareExchange(&request->decided, 1, 1) == 0)
        return unreached("no answer from the server within " +
                         std::to_string(timeLimitMilliseconds / 1000) + " s");
    return request->file;
}

#include "support/message_box_catcher.h"

namespace {

// The boxes of the catcher that owns the hook; tests are single-threaded.
std::vector<CaughtMessageBox>* activeBoxes = nullptr;

// The window property that marks a box as caught; one atom for all of them.
LPCSTR caughtMark() {
    static const ATOM mark = GlobalAddAtomA("VantrelTestCaught");
    return MAKEINTATOM(mark);
}

std::string windowText(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool isMessageBox(HWND window) {
    // Wine reports other processes' activations to this hook too; their
    // dialogs (with unnamed statics of id 65535) are none of ours.
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return false;
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0 && GetDlgItem(window, 0xFFFF) != nullptr;
}

CaughtMessageBox readBox(HWND box) {
    CaughtMessageBox caught{};
    caught.caption = windowText(box);
    // The text is a static control with id 65535.
    caught.text = windowText(GetDlgItem(box, 0xFFFF));
    caught.owner = GetWindow(box, GW_OWNER);
    for (int id = IDOK; id <= IDCONTINUE; ++id) {
        const HWND button = GetDlgItem(box, id);
        // The box itself is not visible yet at activation; its buttons are.
        if (button != nullptr && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE))
            caught.buttons.push_back(id);
    }
    caught.hasIcon = false;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[16] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Static") == 0 &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageA(child, STM_GETICON, 0, 0) != 0)
            caught.hasIcon = true;
    }
    return caught;
}

} // namespace

MessageBoxCatcher::MessageBoxCatcher() {
    activeBoxes = &boxes_;
    hook_ = SetWindowsHookExA(WH_CBT, hookProc, nullptr, GetCurrentThreadId());
}

MessageBoxCatcher::~MessageBoxCatcher() {
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    activeBoxes = nullptr;
}

LRESULT CALLBACK MessageBoxCatcher::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && activeBoxes != nullptr) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        // A box can be activated more than once while it is open (another
        // process's window took the focus meanwhile): it is caught once.
        if (window != nullptr && isMessageBox(window) && !GetPropA(window, caughtMark())) {
            SetPropA(window, caughtMark(), reinterpret_cast<HANDLE>(1));
            activeBoxes->push_back(readBox(window));
            // Posted, not sent: a sent click would re-activate the box from
            // inside this hook.
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

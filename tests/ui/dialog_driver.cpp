#include "ui/dialog_driver.h"

#include <gtest/gtest.h>

namespace {

// Tests are single-threaded: one driver at a time owns the hook.
DialogDriver* activeDriver = nullptr;

// Long enough for any script under Wine; ends a dialog that a faulty product
// left open, so the test fails instead of hanging.
constexpr UINT kWatchdogMs = 10000;
constexpr UINT kStepDelayMs = 10;

// Wine reports activations of other processes' windows to this thread's hook
// too (window handles are shared): only this thread's own dialogs count.
bool isOwnDialog(HWND window) {
    if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return false;
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0;
}

} // namespace

DialogDriver::DialogDriver(std::vector<DialogStep> script) : script_(std::move(script)) {
    activeDriver = this;
    hook_ = SetWindowsHookExA(WH_CBT, hookProc, nullptr, GetCurrentThreadId());
}

DialogDriver::~DialogDriver() {
    if (timer_ != 0)
        KillTimer(nullptr, timer_);
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    activeDriver = nullptr;
}

LRESULT CALLBACK DialogDriver::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogDriver* driver = activeDriver;
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (driver != nullptr && code == HCBT_ACTIVATE && window != nullptr &&
        window != driver->dialog_ && isOwnDialog(window))
        driver->begin(window);
    if (driver != nullptr && code == HCBT_DESTROYWND && window == driver->dialog_)
        driver->dialog_ = nullptr;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void DialogDriver::begin(HWND dialog) {
    dialog_ = dialog;
    ++dialogsSeen_;
    lastOwner_ = GetWindow(dialog, GW_OWNER);
    nextStep_ = 0;
    runNextStep();
}

void CALLBACK DialogDriver::timerProc(HWND, UINT, UINT_PTR, DWORD) {
    if (activeDriver != nullptr)
        activeDriver->runNextStep();
}

void DialogDriver::runNextStep() {
    if (timer_ != 0) {
        KillTimer(nullptr, timer_);
        timer_ = 0;
    }
    if (dialog_ == nullptr || !IsWindow(dialog_))
        return;
    if (nextStep_ < script_.size()) {
        script_[nextStep_++](dialog_);
        // Timer messages come only once the posted ones are handled.
        timer_ = SetTimer(nullptr, 0, nextStep_ < script_.size() ? kStepDelayMs : kWatchdogMs,
                          timerProc);
        return;
    }
    ADD_FAILURE() << "the dialog was still open after its script";
    EndDialog(dialog_, kAbandoned);
}

void postClick(HWND dialog, int controlId) {
    const HWND control = GetDlgItem(dialog, controlId);
    EXPECT_NE(nullptr, control) << "no control " << controlId << " to click";
    PostMessageA(control, BM_CLICK, 0, 0);
}

void postKey(HWND dialog, UINT virtualKey) {
    // To the focused control, as the keyboard sends it; to the dialog itself
    // while another process's window holds the display's focus. The modal
    // loop's dialog-message handling takes it from either.
    const HWND focus = GetFocus();
    const HWND target = focus != nullptr && IsChild(dialog, focus) ? focus : dialog;
    const UINT scanCode = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1 | scanCode << 16);
    PostMessageA(target, WM_KEYUP, virtualKey, 1 | scanCode << 16 | 0xC0000000u);
}

void postEscapeKey(HWND dialog) {
    postKey(dialog, VK_ESCAPE);
}

HWND focusedControl(HWND dialog) {
    // Another process's window may have taken the activation; the dialog
    // gives the focus back to the control it had when it is activated again.
    if (GetActiveWindow() != dialog)
        SetActiveWindow(dialog);
    return GetFocus();
}

void postCloseBox(HWND dialog) {
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void postCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    PostMessageA(dialog, WM_COMMAND, wParam, lParam);
}

std::string controlText(HWND dialog, int controlId) {
    char text[1024] = "";
    GetDlgItemTextA(dialog, controlId, text, sizeof text);
    return text;
}

bool isChecked(HWND dialog, int controlId) {
    return IsDlgButtonChecked(dialog, controlId) == BST_CHECKED;
}

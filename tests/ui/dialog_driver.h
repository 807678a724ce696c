// Drives the real modal dialogs that the calling thread opens, as a user
// would: a CBT hook sees each dialog as it is activated (initialised, not yet
// shown) and runs the first step of a script on it; every further step runs
// from a thread timer once the messages posted by the step before have been
// handled. Steps read controls and post clicks and keys, never send them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using DialogStep = std::function<void(HWND dialog)>;

class DialogDriver {
  public:
    // The same script runs on every dialog opened while the driver lives.
    explicit DialogDriver(std::vector<DialogStep> script);
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    int dialogsSeen() const { return dialogsSeen_; }
    HWND lastOwner() const { return lastOwner_; }

    // The result a dialog ends with when its script left it open too long.
    static constexpr INT_PTR kAbandoned = 0x7A7A;

  private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD);
    void begin(HWND dialog);
    void runNextStep();

    std::vector<DialogStep> script_;
    HHOOK hook_ = nullptr;
    HWND dialog_ = nullptr;
    size_t nextStep_ = 0;
    UINT_PTR timer_ = 0;
    int dialogsSeen_ = 0;
    HWND lastOwner_ = nullptr;
};

// What a user does, posted to the dialog's queue.
void postClick(HWND dialog, int controlId); // BM_CLICK on the control
void postKey(HWND dialog, UINT virtualKey);
void postEscapeKey(HWND dialog);
void postCloseBox(HWND dialog); // the title bar's close box: SC_CLOSE
void postCommand(HWND dialog, WPARAM wParam, LPARAM lParam = 0);

// What a user sees.
std::string controlText(HWND dialog, int controlId);
bool isChecked(HWND dialog, int controlId);
HWND focusedControl(HWND dialog);

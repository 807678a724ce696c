// Catches the message boxes that the calling thread shows: a CBT hook reads
// each box as it is activated and presses its OK button, so the product's real
// MessageBoxA runs and returns as if a user had closed it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct CaughtMessageBox {
    std::string caption;
    std::string text;
    HWND owner;
    // Ids of the buttons that exist and are visible (IDOK, IDCANCEL, ...).
    std::vector<int> buttons;
    bool hasIcon;
};

class MessageBoxCatcher {
  public:
    MessageBoxCatcher();
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    const std::vector<CaughtMessageBox>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

  private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    HHOOK hook_;
    std::vector<CaughtMessageBox> boxes_;
};

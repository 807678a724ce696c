/*
 * Turns the raw bytes of a dialog resource into a DialogTemplate. loadDialogTemplate finds the
 * resource, then pulls the fields one after another, in stored order, from a TemplateReader whose
 * position moves on with each read. A read past the end sets a failure flag that stays set and
 * yields zeros from then on, so the loader need not test every field: it asks for the flag in the
 * control loop and once at the end.
 */
#include "ui/dialog_template.h"

namespace {

class TemplateReader {
  public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool failed() const { return failed_; }

    uint16_t word() {
        if (!have(2))
            return 0;
        const uint16_t value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t dword() {
        // The low word is read in a statement of its own: two word() calls in one expression could
        // run in either order and swap the halves.
        const uint32_t low = word();
        return low | static_cast<uint32_t>(word()) << 16;
    }
    int16_t shortValue() { return static_cast<int16_t>(word()); }
    // x, y, width, height in dialog units, as dialogs and controls store them.
    void rectangle(int16_t& x, int16_t& y, int16_t& width, int16_t& height) {
        x = shortValue();
        y = shortValue();
        width = shortValue();
        height = shortValue();
    }

    std::string text() {
        std::wstring wide;
        // A failed read returns 0, which ends the text like its terminator, so the loop cannot run
        // on past the data.
        while (!failed_) {
            const wchar_t c = static_cast<wchar_t>(word());
            if (c == 0)
                break;
            wide += c;
        }
        return narrow(wide);
    }

    // 0x0000: none; 0xFFFF: an ordinal follows; else a text.
    TemplateName name() {
        TemplateName result;
        if (!have(2))
            return result;
        // Looks at the first word without consuming it. If it is not 0xFFFF, text() reads it again
        // as the first character, and a 0x0000 then gives an empty text.
        const uint16_t first = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        if (first == 0xFFFF) {
            word();
            result.isOrdinal = true;
            result.ordinal = word();
        } else {
            result.text = text();
        }
        return result;
    }

    // Offset 18 becomes 20, and 20 stays. The result may lie past the end; the next read notices
    // that.
    void alignToDword() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
    void skip(size_t bytes) {
        if (have(bytes))
            at_ += bytes;
    }

  private:
    bool have(size_t bytes) {
        if (failed_ || at_ + bytes > size_) {
            failed_ = true;
            return false;
        }
        return true;
    }
    static std::string narrow(const std::wstring& wide) {
        if (wide.empty())
            return {};
        char buffer[1024] = "";
        const int length =
            WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), buffer,
                                sizeof buffer, nullptr, nullptr);
        return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool failed_ = false;
};

} // namespace

bool loadDialogTemplate(HMODULE module, int id, LANGID language, DialogTemplate& dialog,
                        std::string& error) {
    const HRSRC resource = FindResourceExA(module, reinterpret_cast<LPCSTR>(RT_DIALOG),
                                           MAKEINTRESOURCEA(id), language);
    if (resource == nullptr) {
        error = "no dialog " + std::to_string(id) + " in language " + std::to_string(language);
        return false;
    }
    const HGLOBAL loaded = LoadResource(module, resource);
    const auto* data = static_cast<const uint8_t*>(LockResource(loaded));
    TemplateReader reader(data, SizeofResource(module, resource));

    // Clears what an earlier call left, above all the controls, which are appended below.
    dialog = DialogTemplate{};
    dialog.style = reader.dword();
    dialog.extendedStyle = reader.dword();
    const uint16_t count = reader.word();
    reader.rectangle(dialog.x, dialog.y, dialog.width, dialog.height);
    dialog.menu = reader.name();
    dialog.className = reader.name();
    dialog.caption = reader.text();
    // Size and face are stored only under this style bit; reading them without it would eat into
    // the first control.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = reader.word();
        dialog.faceName = reader.text();
    }
    for (uint16_t i = 0; i < count && !reader.failed(); ++i) {
        reader.alignToDword();
        TemplateControl control;
        control.style = reader.dword();
        control.extendedStyle = reader.dword();
        reader.rectangle(control.x, control.y, control.width, control.height);
        control.id = reader.word();
        control.className = reader.name();
        control.text = reader.name();
        control.extraBytes = reader.word();
        reader.skip(control.extraBytes);
        dialog.controls.push_back(control);
    }
    if (reader.failed()) {
        error = "dialog " + std::to_string(id) + " runs past its resource";
        return false;
    }
    return true;
}

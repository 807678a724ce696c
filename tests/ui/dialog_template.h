// A DIALOG (not DIALOGEX) template read from a module's resources, with every
// field bounds-checked against the resource's size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// A class or text field: an ordinal, or a text in the ANSI code page.
struct TemplateName {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string text;
};

struct TemplateControl {
    uint32_t style = 0;
    uint32_t extendedStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint16_t id = 0;
    TemplateName className;
    TemplateName text;
    uint16_t extraBytes = 0;
};

struct DialogTemplate {
    uint32_t style = 0;
    uint32_t extendedStyle = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    TemplateName menu;
    TemplateName className;
    std::string caption;
    uint16_t pointSize = 0;
    std::string faceName;
    std::vector<TemplateControl> controls;
};

// The template of dialog id in exactly this language (no fallback); false,
// with the reason in error, when it is missing or does not parse.
bool loadDialogTemplate(HMODULE module, int id, LANGID language, DialogTemplate& dialog,
                        std::string& error);

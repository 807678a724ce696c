// The module's message boxes: no owner, caption "Vantrel", one OK button.
#pragma once

void showPlugInMessage(const char* text);

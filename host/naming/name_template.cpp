/*
 * Parses a name template into parts, each a run of literal and field pieces, and later expands
 * them with one track's texts into a path. Parsing splits at the separators and checks each part
 * as it closes, so expansion can count on no empty part and on %folder% standing alone before the
 * file name. Expansion cleans text twice, first each field and then the joined part, because
 * joining can create a name that its pieces did not. Only a successfully parsed template should be
 * expanded, since a failure can leave the parts accepted so far in the result.
 */
#include "naming/name_template.h"

#include "naming/safe_file_name.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Built from the same list as NameField, so a field's enum value is its index here; pieceTexts
// relies on that.
constexpr const char* const kNameFieldFallbacks[] = {
#define VANTREL_NAME_FIELD_FALLBACK(member, name, fallback) fallback,
    VANTREL_NAME_FIELDS(VANTREL_NAME_FIELD_FALLBACK)
#undef VANTREL_NAME_FIELD_FALLBACK
};

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// What no file or folder name may hold; the separators split the template.
bool forbiddenInName(unsigned char c) {
    return c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr;
}

bool sameNameIgnoringCase(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    // Only the template's side is lowered, so the names in VANTREL_NAME_FIELDS must stay lower
    // case to be found.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

bool findField(std::string_view name, NameField& field) {
    for (size_t i = 0; i < kNameFieldCount; ++i)
        if (sameNameIgnoringCase(name, kNameFieldNames[i])) {
            field = static_cast<NameField>(i);
            return true;
        }
    return false;
}

void appendLiteral(std::vector<NamePiece>& part, char c) {
    // Neighbouring literal characters gather in one piece, which is what lets isDotPart recognise
    // ".." by looking at a single piece.
    if (part.empty() || part.back().isField)
        part.push_back(NamePiece{});
    part.back().text += c;
}

// A part of only literal text may still climb out of the output folder.
bool isDotPart(const std::vector<NamePiece>& part) {
    return part.size() == 1 && !part[0].isField && (part[0].text == "." || part[0].text == "..");
}

bool isFolderField(const NamePiece& piece) {
    return piece.isField && piece.field == NameField::folder;
}

// The part that is %folder% alone, which stands for whole folders.
bool isFoldersPart(const std::vector<NamePiece>& part) {
    return part.size() == 1 && isFolderField(part[0]);
}

Outcome checkPart(const std::vector<NamePiece>& part, bool isFileName) {
    if (part.empty())
        return Outcome::failure("the template has an empty folder name (a separator at its start "
                                "or end, or two in a row)");
    if (isDotPart(part))
        return Outcome::failure("the template's folder \"" + part[0].text +
                                "\" would leave the output folder");
    const bool hasFolderField = std::any_of(part.begin(), part.end(), isFolderField);
    if (hasFolderField && (isFileName || !isFoldersPart(part)))
        return Outcome::failure("%folder% stands for whole folders: give it a folder of its own "
                                "in the template (\"%folder%/%track% - %title%\")");
    return Outcome::success();
}

// The texts of one part's pieces; an empty string for a field left out.
std::vector<std::string> pieceTexts(const std::vector<NamePiece>& part, const NameFields& fields,
                                    std::vector<bool>& leftOut) {
    std::vector<std::string> texts;
    leftOut.assign(part.size(), false);
    for (size_t i = 0; i < part.size(); ++i) {
        if (!part[i].isField) {
            texts.push_back(part[i].text);
            continue;
        }
        std::string text = safeFileNamePart(fields[part[i].field]);
        // Tested after cleaning, so a text of dots alone counts as empty too: an artist "..."
        // becomes "Unknown Artist".
        if (text.empty())
            text = kNameFieldFallbacks[static_cast<size_t>(part[i].field)];
        leftOut[i] = text.empty();
        texts.push_back(text);
    }
    return texts;
}

// An empty field without a fallback takes the text that joins it to its
// neighbouring field with it.
void leaveOutJoiningText(const std::vector<NamePiece>& part, std::vector<bool>& leftOut) {
    // A copy, so that the loop looks only at fields found empty and not at the literal pieces it
    // marks itself.
    const std::vector<bool> emptyFields = leftOut;
    for (size_t i = 0; i < part.size(); ++i) {
        if (!emptyFields[i])
            continue;
        size_t before = i;
        while (before > 0 && !part[before - 1].isField)
            --before;
        // A field stands before the text: in "%track% - %title%" an empty title at piece 2 drops
        // piece 1, " - ", and leaves "07".
        if (before > 0) {
            for (size_t k = before; k < i; ++k)
                leftOut[k] = true;
            continue;
        }
        size_t after = i + 1;
        while (after < part.size() && !part[after].isField)
            ++after;
        // With no field on either side the text stays: "%title% live" without a title gives
        // "live", its leading blank removed by the later cleaning.
        if (after < part.size())
            for (size_t k = i + 1; k < after; ++k)
                leftOut[k] = true;
    }
}

// Each folder of %folder% made safe on its own; none for an empty one.
std::vector<std::string> expandFolders(const std::string& folders) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = start;
        while (end < folders.size() && !isSeparator(folders[end]))
            ++end;
        // Leading, trailing and doubled separators give empty runs, which add no folder.
        if (end > start) {
            const std::string name =
                safeFileNamePart(folders.substr(start, end - start), kMaxNamePart, kMaxNameBytes);
            // A folder named ".." is cleaned to nothing and becomes "_", so it keeps its level and
            // cannot climb.
            names.push_back(name.empty() ? "_" : name);
        }
        start = end + 1;
    }
    return names;
}

std::string expandPart(const std::vector<NamePiece>& part, const NameFields& fields,
                       size_t maxBytes) {
    std::vector<bool> leftOut;
    const std::vector<std::string> texts = pieceTexts(part, fields, leftOut);
    leaveOutJoiningText(part, leftOut);
    std::string joined;
    for (size_t i = 0; i < part.size(); ++i)
        if (!leftOut[i])
            joined += texts[i];
    // Cleaned again as a whole: artist "CO" in "%artist%N" makes "CON", a device name neither
    // piece was, and the joined length must fit this part's limits.
    std::string name = safeFileNamePart(joined, kMaxNamePart, maxBytes);
    // A part left empty falls back on the track number, and on "_" when that is empty too.
    if (name.empty())
        name = safeFileNamePart(fields[NameField::track]);
    return name.empty() ? "_" : name;
}

} // namespace

NameFields nameFieldsOfTrack(int trackNumber) {
    // At least two digits, so 7 gives "07" and sorts before "10", while 100 stays "100".
    char number[16];
    std::snprintf(number, sizeof number, "%02d", trackNumber);
    NameFields fields;
    fields[NameField::track] = number;
    return fields;
}

Outcome parseNameTemplate(std::string_view text, NameTemplate& parsed) {
    parsed = NameTemplate{};
    if (text.empty())
        return Outcome::failure("the template is empty");
    std::vector<NamePiece> part;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isSeparator(c)) {
            const Outcome checked = checkPart(part, false);
            if (!checked.ok)
                return checked;
            parsed.parts.push_back(part);
            part.clear();
        } else if (c == '%') {
            const size_t close = text.find('%', i + 1);
            // Two percent signs in a row are a literal one; otherwise the text up to the next sign
            // must name a field.
            if (close == i + 1) {
                appendLiteral(part, '%');
            } else {
                NameField field = NameField::title;
                const std::string_view name = close == std::string_view::npos
                                                  ? text.substr(i)
                                                  : text.substr(i + 1, close - i - 1);
                if (close == std::string_view::npos || !findField(name, field))
                    return Outcome::failure(
                        close == std::string_view::npos
                            ? "the template's % at character " + std::to_string(i + 1) +
                                  " opens no field (write %% for a percent sign)"
                            : "the template has no field %" + std::string(name) + "% (there are " +
                                  nameFieldList() + "; write %% for a percent sign)");
                NamePiece piece;
                piece.isField = true;
                piece.field = field;
                part.push_back(piece);
            }
            // Moves to the closing sign, and the loop's own step goes past it.
            i = close;
        } else if (forbiddenInName(static_cast<unsigned char>(c))) {
            const std::string what = static_cast<unsigned char>(c) < 0x20
                                         ? std::string("a control character")
                                         : std::string("'") + c + "'";
            return Outcome::failure("the template holds " + what + ", which no file name may hold");
        } else {
            appendLiteral(part, c);
        }
    }
    // The last part has no separator to close it; after a trailing separator it is empty and is
    // refused here.
    const Outcome checked = checkPart(part, true);
    if (!checked.ok)
        return checked;
    parsed.parts.push_back(part);
    return Outcome::success();
}

std::string expandNameTemplate(const NameTemplate& parsed, const NameFields& fields) {
    std::vector<std::string> names;
    for (size_t i = 0; i < parsed.parts.size(); ++i) {
        if (isFoldersPart(parsed.parts[i])) {
            const std::vector<std::string> folders = expandFolders(fields[NameField::folder]);
            names.insert(names.end(), folders.begin(), folders.end());
            continue;
        }
        const bool fileName = i + 1 == parsed.parts.size();
        // The extension is added after the cut, so a file name gets 255 - 4 = 251 bytes and a
        // folder all 255.
        const size_t maxBytes = kMaxNameBytes - (fileName ? std::strlen(kOutputExtension) : 0);
        names.push_back(expandPart(parsed.parts[i], fields, maxBytes));
    }
    std::string path;
    // No name is empty here, since expandPart and expandFolders give "_" at the least, so no
    // doubled separator can arise.
    for (const std::string& name : names)
        path += (path.empty() ? "" : "\\") + name;
    return path + kOutputExtension;
}

std::string nameFieldList() {
    std::string list;
    for (const char* name : kNameFieldNames)
        list += (list.empty() ? "%" : ", %") + std::string(name) + "%";
    return list;
}

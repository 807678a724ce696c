// Output names from a template (--name "%artist%/%album%/%track% - %title%"):
// fields in percent signs, folders split by '/' (or '\'), every field's text
// made safe as a title in a file name is (safe_file_name.h), so that no text
// of a sheet or a tag can add a folder or leave the output folder. The
// default template gives the names the host has always given. No Windows
// calls.
#pragma once

#include "core/outcome.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// X(member, name in the template, fallback for an empty field). Each field's
// text is made safe on its own; a field left empty by that takes its
// fallback. %title% and %track% have none: an empty one is left out together
// with the text that joins it to the field before it (the one after it, when
// it comes first in its part), so "%track% - %title%" gives "07" for a track
// without a title, and a part left with nothing becomes the track number.
// %folder% is whole folders, the disc's own below the folder searched
// ("Rock/Band/Album" for lib/Rock/Band/Album/disc.cue): it stands alone in a
// folder part of the template, each of its folders made safe on its own, and
// a disc with none (named itself, or lying in the folder searched) leaves
// that part out.
#define VANTREL_NAME_FIELDS(X)                                                                     \
    X(artist, "artist", "Unknown Artist")                                                          \
    X(album, "album", "Unknown Album")                                                             \
    X(title, "title", "")                                                                          \
    X(track, "track", "")                                                                          \
    X(disc, "disc", "1")                                                                           \
    X(genre, "genre", "Unknown Genre")                                                             \
    X(year, "year", "Unknown Year")                                                                \
    X(folder, "folder", "")

enum class NameField {
#define VANTREL_NAME_FIELD_ENUM(member, name, fallback) member,
    VANTREL_NAME_FIELDS(VANTREL_NAME_FIELD_ENUM)
#undef VANTREL_NAME_FIELD_ENUM
};

constexpr const char* const kNameFieldNames[] = {
#define VANTREL_NAME_FIELD_NAME(member, name, fallback) name,
    VANTREL_NAME_FIELDS(VANTREL_NAME_FIELD_NAME)
#undef VANTREL_NAME_FIELD_NAME
};
constexpr size_t kNameFieldCount = sizeof kNameFieldNames / sizeof kNameFieldNames[0];

constexpr const char* kDefaultNameTemplate = "%track% - %title%";
constexpr const char* kOutputExtension = ".mp3";
// One folder or file name of an expanded template, in characters; each is
// cut shorter still where its UTF-8 bytes would pass kMaxNameBytes, a file
// name before its extension.
constexpr size_t kMaxNamePart = 240;

// One track's texts in UTF-8, unsafe as they come; `track` is its number,
// `folder` split by '/' (or '\').
struct NameFields {
    std::array<std::string, kNameFieldCount> texts;
    std::string& operator[](NameField field) { return texts[static_cast<size_t>(field)]; }
    const std::string& operator[](NameField field) const {
        return texts[static_cast<size_t>(field)];
    }
};
NameFields nameFieldsOfTrack(int trackNumber);

struct NamePiece {
    bool isField = false;
    NameField field = NameField::title;
    std::string text; // a literal piece
};

struct NameTemplate {
    std::vector<std::vector<NamePiece>> parts; // folders, then the file name
};

// Fails with the reason for: an unknown field ("%artst%"), a percent sign
// that opens no field (a literal one is written "%%"), text that no file
// name may hold (<>:"|?* or control characters), an empty folder part
// (leading, trailing or doubled separators), the parts "." and "..", and
// %folder% beside other text or as the file name.
Outcome parseNameTemplate(std::string_view text, NameTemplate& parsed);

// The output's path below the output folder, folders split by '\', with
// the extension; never empty, never absolute, no part "." or "..", every
// part within kMaxNameBytes (safe_file_name.h): the names as they will be
// on disk.
std::string expandNameTemplate(const NameTemplate& parsed, const NameFields& fields);

// "%artist%, %album%, ..." for a usage text or an error.
std::string nameFieldList();

// Output names from --name templates, and the check that a batch's outputs
// are distinct files.
#include "naming/name_template.h"
#include "naming/output_collisions.h"
#include "naming/safe_file_name.h"

#include <gtest/gtest.h>

namespace {

// Runs templates through parsing and expansion and compares the whole resulting path, then checks
// that a batch's planned outputs do not meet on one file. Most tests are tables: fields() builds
// the values of one track, expand() parses the template and fills it in, and the expected path
// shows cleaning, fallbacks and length limits acting together. Refused templates go to the parser
// directly, since expand() expects success. The collision test needs no template and works on
// finished paths, each with a label that the error must repeat.
NameFields fields(int track, const char* title, const char* artist = "", const char* album = "",
                  const char* genre = "", const char* year = "", const char* disc = "") {
    // The track number comes in through nameFieldsOfTrack, the other fields as plain text where ""
    // means the disc gave none. The folder field is not set here, so a test of %folder% assigns it
    // afterwards.
    NameFields result = nameFieldsOfTrack(track);
    result[NameField::title] = title;
    result[NameField::artist] = artist;
    result[NameField::album] = album;
    result[NameField::genre] = genre;
    result[NameField::year] = year;
    result[NameField::disc] = disc;
    return result;
}

std::string expand(const std::string& text, const NameFields& values) {
    NameTemplate parsed;
    const Outcome result = parseNameTemplate(text, parsed);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do. After a failed parse the expansion still runs, and the message names the
    // template at fault.
    EXPECT_TRUE(result.ok) << text << ": " << result.error;
    return expandNameTemplate(parsed, values);
}

// The default template: the track's number and its title, which names one
// file in the output folder whatever the title holds.
TEST(NameTemplate, TheDefaultKeepsEveryTitleInTheOutputFolder) {
    // Separators and other forbidden characters turn into "_", and trailing dots and blanks go.
    // The device name test looks at what is left: "nul. ." shrinks to "nul" and gets a "_" in
    // front, while "NUL:" has become "NUL_" and needs none. COM10 is no device, but COM with a
    // superscript two is. A title with nothing left, such as "...", takes the " - " with it. The
    // lone byte E9 is not valid UTF-8 and still passes unchanged.
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Intro", "03 - Intro.mp3"},
        {"AC/DC: Live?", "03 - AC_DC_ Live_.mp3"},
        {"..\\..\\Windows\\evil", "03 - .._.._Windows_evil.mp3"},
        {"a<b>c|d*e\"f", "03 - a_b_c_d_e_f.mp3"},
        {"tab\there\x01", "03 - tab_here_.mp3"},
        {"  Padded. . .  ", "03 - Padded.mp3"},
        {"...", "03.mp3"},
        {"", "03.mp3"},
        {"CON", "03 - _CON.mp3"},
        {"lpt1.txt", "03 - _lpt1.txt.mp3"},
        {"COM10", "03 - COM10.mp3"},
        {"NUL:", "03 - NUL_.mp3"},
        {"nul. .", "03 - _nul.mp3"},
        {"COM\xC2\xB2", "03 - _COM\xC2\xB2.mp3"},
        {"Caf\xE9", "03 - Caf\xE9.mp3"},
        {"Caf\xC3\xA9 \xE5\xA4\x9C/\xD0\x9A", "03 - Caf\xC3\xA9 \xE5\xA4\x9C_\xD0\x9A.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, expand(kDefaultNameTemplate, fields(3, c.title)))
            << "title \"" << c.title << "\"";

    // The number is padded to two digits, so 9 gives "09" and names sort in track order up to 99.
    const struct {
        int track;
        const char* name;
    } numbers[] = {{1, "01 - Intro.mp3"},
                   {9, "09 - Intro.mp3"},
                   {10, "10 - Intro.mp3"},
                   {99, "99 - Intro.mp3"}};
    for (const auto& n : numbers)
        EXPECT_EQ(n.name, expand(kDefaultNameTemplate, fields(n.track, "Intro")));

    const std::string longTitle(300, 'x');
    EXPECT_EQ("03 - " + std::string(120, 'x') + ".mp3",
              expand(kDefaultNameTemplate, fields(3, longTitle.c_str())))
        << "a title gives at most 120 characters";
}

// Empty fields behave in two ways: artist, album, genre and year fall back to an "Unknown" text
// and disc to 1, but an empty title vanishes together with its joining text. The fallback follows
// cleaning, so the album ".." ends as "Unknown Album". Field names match in either case, and both
// slashes in a template separate folders.
TEST(NameTemplate, FieldsFoldersAndFallbacks) {
    const struct {
        const char* templateText;
        NameFields values;
        const char* path;
    } cases[] = {
        {"%artist%/%album%/%track% - %title%", fields(7, "Song", "Band", "Album"),
         "Band\\Album\\07 - Song.mp3"},
        {"%artist%\\%year% - %album%\\%disc%-%track% %title%",
         fields(12, "Song", "Band", "Album", "Rock", "1999", "2"),
         "Band\\1999 - Album\\2-12 Song.mp3"},
        {"%genre%/%artist%/%album%/%track%", fields(1, "", "", "", "", "", ""),
         "Unknown Genre\\Unknown Artist\\Unknown Album\\01.mp3"},
        {"%album% (%year%)/CD%disc%/%title%", fields(3, "", "", "", "", "", ""),
         "Unknown Album (Unknown Year)\\CD1\\03.mp3"},
        // A field's text never makes a folder, names a device or leaves the output folder.
        {"%artist%/%album%/%title%", fields(2, "CON", "AC/DC", "..", "", "", ""),
         "AC_DC\\Unknown Album\\_CON.mp3"},
        {"%artist%/%title%", fields(2, "x", "..\\..\\evil", "", "", "", ""), ".._.._evil\\x.mp3"},
        // An empty title takes its joining text with it, before or after it.
        {"%title% - %track%", fields(4, "", "", "", "", "", ""), "04.mp3"},
        {"%artist% - %title%", fields(4, "", "Band", "", "", "", ""), "Band.mp3"},
        {"%TRACK%. %Title% %%", fields(5, "Five", "", "", "", "", ""), "05. Five %.mp3"},
        // What is left of a part is cleaned as a whole: no trailing dots, no blanks at its ends.
        {" %album%. /%track%", fields(6, "", "", "Album", "", "", ""), "Album\\06.mp3"},
        {"%artist%/nul", fields(6, "", "B", "", "", "", ""), "B\\_nul.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.path, expand(c.templateText, c.values)) << c.templateText;
}

// %folder%: the disc's folders below the one searched, each made safe alone,
// and none at all for a disc that lies in it.
TEST(NameTemplate, FolderIsWholeFoldersEachMadeSafe) {
    // Here slashes in the value do make folders, unlike those in an artist or title. In
    // "a:b/CON/x?. ./.." each piece is cleaned alone: "a_b", "_CON", "x_" after its dots and
    // blanks go, and "_" for "..", so the depth stays four and no piece climbs upward. An empty
    // folder drops its separator too, or the path would start with a backslash.
    const struct {
        const char* templateText;
        const char* folder;
        const char* path;
    } cases[] = {
        {"%folder%/%track% - %title%", "Rock/Band/Album", "Rock\\Band\\Album\\07 - Song.mp3"},
        {"%folder%/%track% - %title%", "Rock\\Band", "Rock\\Band\\07 - Song.mp3"},
        {"%folder%/%track% - %title%", "", "07 - Song.mp3"},
        {"%artist%/%FOLDER%/%title%", "A", "Band\\A\\Song.mp3"},
        {"%folder%/%track%", "a:b/CON/x?. ./..", "a_b\\_CON\\x_\\_\\07.mp3"},
        {"%folder%/%track%", "Caf\xC3\xA9/\xE5\xA4\x9C", "Caf\xC3\xA9\\\xE5\xA4\x9C\\07.mp3"},
    };
    for (const auto& c : cases) {
        NameFields values = fields(7, "Song", "Band");
        values[NameField::folder] = c.folder;
        EXPECT_EQ(c.path, expand(c.templateText, values)) << c.templateText << " in " << c.folder;
    }
}

// The string constructor repeats only a single char, and the characters needed below are three or
// four bytes long.
std::string repeated(const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Each part within 255 bytes of UTF-8 (what Linux, and so Wine, keeps of a
// name), the file's before its extension, cut between characters and
// cleaned again at its new end.
TEST(NameTemplate, APartIsCutToWhatANameMayHold) {
    const std::string night = "\xE5\xA4\x9C";    // three bytes, one UTF-16 unit
    const std::string clef = "\xF0\x9D\x84\x9E"; // four bytes, two UTF-16 units
    const std::string a(200, 'a'), b(200, 'b'), t(200, 't');
    // The first row stops at 120 + 1 + 119 = 240 characters, well before the byte limit. In the
    // others bytes decide: 255 less 4 for ".mp3" leaves 251, and "07 - " takes 5, so 246 bytes
    // hold 82 characters of three bytes or 61 of four. Those 61 are 122 UTF-16 units, so the 120
    // limit of a title is not counted in units. A folder has no extension and fills all 255 bytes
    // with 85 characters.
    const struct {
        const char* templateText;
        NameFields values;
        std::string path;
    } cases[] = {
        {"%artist% %album% %title%", fields(1, t.c_str(), a.c_str(), b.c_str()),
         std::string(120, 'a') + " " + std::string(119, 'b') + ".mp3"},
        // 85 characters and a letter: 256 bytes, and 5 more before them.
        {"zz - %title%", fields(1, (repeated(night, 85) + "A").c_str()),
         "zz - " + repeated(night, 82) + ".mp3"},
        {kDefaultNameTemplate, fields(7, repeated(night, 84).c_str()),
         "07 - " + repeated(night, 82) + ".mp3"},
        {kDefaultNameTemplate, fields(7, repeated(clef, 70).c_str()),
         "07 - " + repeated(clef, 61) + ".mp3"},
        // A cut that ends in a blank or a dot drops it too.
        {kDefaultNameTemplate, fields(2, (repeated(night, 81) + "xx. y").c_str()),
         "02 - " + repeated(night, 81) + "xx.mp3"},
        {"%album%/%title%", fields(3, "Song", "", repeated(night, 90).c_str()),
         repeated(night, 85) + "\\Song.mp3"},
    };
    for (const auto& c : cases) {
        const std::string path = expand(c.templateText, c.values);
        EXPECT_EQ(c.path, path) << c.templateText;
        size_t start = 0;
        // Measures each part between backslashes, the last one with its extension. The break below
        // is needed: after the last part end is npos, npos + 1 wraps to 0, and the walk would
        // start over without end.
        for (size_t end = path.find('\\'); start <= path.size();
             start = end + 1, end = path.find('\\', start)) {
            const size_t bytes = (end == std::string::npos ? path.size() : end) - start;
            EXPECT_LE(bytes, kMaxNameBytes) << path;
            if (end == std::string::npos)
                break;
        }
    }
}

// Each row needs only a fragment of the error, enough to show that the template failed for the
// intended reason. In "100% %title%" the first percent sign opens a field that the next one
// closes, so the unknown name is a single blank. %folder% must be a whole part and not the last
// one, because the last part names the file.
TEST(NameTemplate, RefusesTemplatesThatCannotNameAFile) {
    const struct {
        const char* templateText;
        const char* errorPart;
    } cases[] = {
        {"", "empty"},
        {"%artst%/%title%",
         "no field %artst% (there are %artist%, %album%, %title%, %track%, %disc%, "
         "%genre%, %year%, %folder%; write %% for a percent sign)"},
        {"%folder% - %album%/%title%", "%folder% stands for whole folders"},
        {"%folder%%folder%/%title%", "%folder% stands for whole folders"},
        {"%artist%/%folder%", "%folder% stands for whole folders"},
        {"%title", "opens no field"},
        {"100% %title%", "no field % "},
        {"/%title%", "empty folder name"},
        {"%artist%//%title%", "empty folder name"},
        {"%artist%/", "empty folder name"},
        {"../%title%", "\"..\" would leave the output folder"},
        {"./%title%", "\".\" would leave"},
        {"C:/%title%", "':'"},
        {"%title%?", "'?'"},
        {"a\tb %title%", "a control character"},
    };
    for (const auto& c : cases) {
        NameTemplate parsed;
        const Outcome result = parseNameTemplate(c.templateText, parsed);
        EXPECT_FALSE(result.ok) << c.templateText;
        EXPECT_NE(std::string::npos, result.error.find(c.errorPart))
            << c.templateText << ": the error was \"" << result.error << "\"";
    }
}

TEST(OutputCollisions, TwoTracksOnOneFileAreNamedBoth) {
    // Sharing a file name across folders, or a folder across file names, is no collision; the
    // whole path counts.
    const std::vector<PlannedOutput> distinct = {
        {"out\\Band\\A\\01 - One.mp3", "track 1 of a.cue"},
        {"out\\Band\\B\\01 - One.mp3", "track 1 of b.cue"},
        {"out\\Band\\A\\02 - One.mp3", "track 2 of a.cue"},
    };
    EXPECT_TRUE(checkOutputsDistinct(distinct).ok);

    // Spellings that Windows takes for one file must meet: other letter case, either slash,
    // doubled separators and a "." part. The last row starts with the double backslash of a
    // network share.
    const struct {
        const char* first;
        const char* second;
    } same[] = {
        {"out\\Band\\A\\01 - One.mp3", "out\\Band\\A\\01 - One.mp3"},
        {"out\\Band\\A\\01 - One.mp3", "out/band/a/01 - ONE.MP3"},
        {"out\\A\\01.mp3", "out\\\\A\\.\\01.mp3"},
        {"\\\\server\\share\\01.mp3", "\\\\server\\SHARE\\01.mp3"},
    };
    for (const auto& c : same) {
        // The clashing pair sits at the second-to-last step apart, with an unrelated output
        // between, so comparing neighbours alone would miss it. The error must give both labels in
        // list order and the path as the first of the two spelled it.
        const std::vector<PlannedOutput> outputs = {distinct[1],
                                                    {c.first, "track 5 of c.cue"},
                                                    distinct[2],
                                                    {c.second, "track 9 of d.cue"}};
        const Outcome result = checkOutputsDistinct(outputs);
        ASSERT_FALSE(result.ok) << c.second;
        EXPECT_NE(std::string::npos,
                  result.error.find(std::string("track 5 of c.cue and track 9 of d.cue would both "
                                                "be written to ") +
                                    c.first))
            << result.error;
    }
    // A key function passed as second argument replaces the default comparison: two plainly
    // different paths collide once both map to "same".
    EXPECT_FALSE(checkOutputsDistinct({{"a\\x.mp3", "one"}, {"b\\x.mp3", "two"}},
                                      [](const std::string&) { return std::string("same"); })
                     .ok)
        << "the caller's key decides";
}

} // namespace

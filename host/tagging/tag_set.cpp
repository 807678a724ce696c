/*
 * Turns the two tag set names into TagSet and back; an unknown name leaves set unchanged.
 */
#include "tagging/tag_set.h"

bool tagSetNamed(const std::string& name, TagSet& set) {
    if (name == "id3v1")
        set = TagSet::Id3v1;
    else if (name == "id3v2")
        set = TagSet::Id3v2;
    else
        return false;
    return true;
}

const char* tagSetName(TagSet set) {
    return set == TagSet::Id3v1 ? "id3v1" : "id3v2";
}

// What the host puts in an MP3 file around the plug-in's frames and ID3v1
// tag (`--tags`): nothing (the file as Movrane would have it), or what
// players read: the Info frame that makes playback gapless.
#pragma once

#include <string>

enum class TagSet { Id3v1, Id3v2 };

// "id3v1", "id3v2"; false for another name.
bool tagSetNamed(const std::string& name, TagSet& set);
const char* tagSetName(TagSet set);

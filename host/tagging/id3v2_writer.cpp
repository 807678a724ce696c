/*
 * Builds a whole ID3v2.4 tag in memory from a track's texts and cover, and sets user texts in the
 * tag of a file already on disk. UserTextsAddition carries path_, file_ and tag_ through its
 * steps, so open, render and write must run in that order, each after the one before succeeded.
 * Until write, the changes exist in tag_ alone and the file keeps its old tag. Both ways set their
 * TXXX frames through setUserText.
 */
#include "tagging/id3v2_writer.h"

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>

#include "formats/id3v2_tag.h"
#include "platform/system_path.h"
#include "platform/windows_error.h"

#include <windows.h>

#include <string>

namespace {

TagLib::String utf8(const std::string& text) {
    return TagLib::String(text, TagLib::String::UTF8);
}

void addText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
    // numberOf returns an empty text for an unknown number, so TRCK and TPOS drop out here as
    // well.
    if (text.empty())
        return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(utf8(text));
    tag.addFrame(frame); // the tag owns it
}

// "3/12", "3", or nothing when the number is not known.
std::string numberOf(int number, int count) {
    // The count matters only beside a known number: (0, 12) gives nothing, (3, 0) gives "3".
    if (number <= 0)
        return "";
    return std::to_string(number) + (count > 0 ? "/" + std::to_string(count) : "");
}

// Replaces a TXXX frame of the same description, or adds one.
void setUserText(TagLib::ID3v2::Tag& tag, const std::string& description,
                 const std::string& value) {
    using TagLib::ID3v2::UserTextIdentificationFrame;
    // A second TXXX frame would leave two values under one description. When the user texts list a
    // description twice, the last value stays.
    if (UserTextIdentificationFrame* old =
            UserTextIdentificationFrame::find(&tag, utf8(description)))
        tag.removeFrame(old);
    auto* frame = new UserTextIdentificationFrame(TagLib::String::UTF8);
    frame->setDescription(utf8(description));
    frame->setText(utf8(value));
    tag.addFrame(frame);
}

// Takes its position from the OVERLAPPED record, not from the file pointer, so reads need no seek
// and no order. The offset is split into two 32-bit halves.
bool readAt(HANDLE file, uint64_t offset, void* bytes, size_t count) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // ReadFile also succeeds when the file ends early, so a short read shows only in the count.
    return ReadFile(file, bytes, static_cast<DWORD>(count), &got, &at) && got == count;
}

} // namespace

std::vector<uint8_t> id3v2TagBytes(const TrackTexts& texts, const CoverPicture& cover,
                                   const UserTexts& userTexts) {
    TagLib::ID3v2::Tag tag;
    addText(tag, "TIT2", texts.title);
    addText(tag, "TPE1", texts.artist);
    addText(tag, "TALB", texts.album);
    addText(tag, "TPE2", texts.albumArtist);
    addText(tag, "TDRC", texts.date);
    addText(tag, "TCON", texts.genre);
    addText(tag, "TRCK", numberOf(texts.track, texts.trackCount));
    addText(tag, "TPOS", numberOf(texts.disc, texts.discCount));
    addText(tag, "TSRC", texts.isrc);
    if (!texts.comment.empty()) {
        auto* comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        // COMM needs a three-letter language code; this one is written whatever language the
        // comment is in.
        comment->setLanguage("eng");
        comment->setText(utf8(texts.comment));
        tag.addFrame(comment);
    }
    if (!cover.bytes.empty()) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setTextEncoding(TagLib::String::UTF8);
        picture->setMimeType(cover.mimeType);
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setPicture(TagLib::ByteVector(reinterpret_cast<const char*>(cover.bytes.data()),
                                               static_cast<unsigned int>(cover.bytes.size())));
        tag.addFrame(picture);
    }
    for (const auto& [description, value] : userTexts)
        setUserText(tag, description, value);
    // TagLib pads the tag with zero bytes after its frames, the room that
    // UserTextsAddition::render later draws on.
    const TagLib::ByteVector bytes = tag.render(TagLib::ID3v2::v4);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The handle stays in file_ from here until write closes it, so the file checked is the very file
// written. As deletion is not shared either, the file cannot be renamed or deleted meanwhile.
Outcome UserTextsAddition::open(const std::string& path, const FileIdentity& identity) {
    path_ = path;
    // Shared for reading alone: no one writes the file meanwhile.
    file_.reset(CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_.valid())
        return Outcome::failure("cannot open " + path + ": " + windowsErrorText(GetLastError()));
    BY_HANDLE_FILE_INFORMATION information;
    // The identity comes from the open handle, not the path: another file put at the same path has
    // a different index and is refused before its content is read.
    if (!GetFileInformationByHandle(file_.get(), &information) ||
        !(FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                       information.nFileIndexLow} == identity))
        return Outcome::failure(path +
                                " is no longer the file this rip wrote; it was left as it is");
    uint8_t head[kId3v2HeaderBytes];
    Id3v2Header header;
    // The header is read alone first because it tells how long the tag is; the second read takes
    // the tag from offset 0, header included, as TagLib parses it.
    if (!readAt(file_.get(), 0, head, sizeof head) || !parseId3v2Header(head, sizeof head, header))
        return Outcome::failure(path + " starts with no ID3v2 tag any more");
    tag_.resize(static_cast<size_t>(header.totalBytes()));
    if (!readAt(file_.get(), 0, tag_.data(), tag_.size()))
        return Outcome::failure("cannot read " + path + ": " + windowsErrorText(GetLastError()));
    return Outcome::success();
}

// Works on tag_ alone and never touches the file. On failure tag_ stays as open read it.
Outcome UserTextsAddition::render(const UserTexts& userTexts) {
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(tag_.data(), static_cast<unsigned int>(tag_.size())));
    // False: no audio properties are looked for, since the stream holds a tag and no MPEG frames.
    TagLib::MPEG::File tagFile(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    // The tag belongs to tagFile and is gone with it, so it is rendered within this function.
    TagLib::ID3v2::Tag* tag = tagFile.isValid() ? tagFile.ID3v2Tag() : nullptr;
    if (tag == nullptr)
        return Outcome::failure(path_ + "'s ID3v2 tag cannot be read");
    for (const auto& [description, value] : userTexts)
        setUserText(*tag, description, value);
    const TagLib::ByteVector rendered = tag->render(TagLib::ID3v2::v4);
    // The audio starts right behind the tag, so the length must match exactly. If 2048 bytes were
    // read and 3072 rendered, writing them would run over the first 1024 bytes of audio; a shorter
    // tag would leave old bytes behind it.
    if (rendered.size() != tag_.size())
        return Outcome::failure(path_ + "'s ID3v2 tag has no room left for the new frames");
    tag_.assign(rendered.begin(), rendered.end());
    return Outcome::success();
}

Outcome UserTextsAddition::write() {
    // A zeroed OVERLAPPED means offset 0, where the tag starts.
    OVERLAPPED at{};
    DWORD written = 0;
    // The flush makes success mean that Windows has sent the bytes on to the disk, not just to its
    // cache.
    if (!WriteFile(file_.get(), tag_.data(), static_cast<DWORD>(tag_.size()), &written, &at) ||
        written != tag_.size() || !FlushFileBuffers(file_.get()))
        return Outcome::failure("cannot write " + path_ + ": " + windowsErrorText(GetLastError()));
    // Closing lets other programs write the file again; another addition has to begin with open.
    file_.reset();
    return Outcome::success();
}

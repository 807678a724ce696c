#include "tagging/id3v2_writer.h"

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2tag.h>
#include <textidentificationframe.h>

#include <string>

namespace {

TagLib::String utf8(const std::string& text) {
    return TagLib::String(text, TagLib::String::UTF8);
}

void addText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
    if (text.empty())
        return;
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(utf8(text));
    tag.addFrame(frame); // the tag owns it
}

// "3/12", "3", or nothing when the number is not known.
std::string numberOf(int number, int count) {
    if (number <= 0)
        return "";
    return std::to_string(number) + (count > 0 ? "/" + std::to_string(count) : "");
}

} // namespace

std::vector<uint8_t> id3v2TagBytes(const TrackTexts& texts, const CoverPicture& cover) {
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
    const TagLib::ByteVector bytes = tag.render(TagLib::ID3v2::v4);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

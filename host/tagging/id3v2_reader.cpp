/*
 * Parses an ID3v2 tag held in memory with TagLib and lists its frames in TagLib's order, each as
 * its ID and one line of text. textOf chooses the form of that line by the frame's class, with
 * joined and described putting the parts together as UTF-8.
 */
#include "tagging/id3v2_reader.h"

#include <attachedpictureframe.h>
#include <commentsframe.h>
#include <id3v2frame.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>

namespace {

// True asks TagLib for UTF-8; without it the text would come back as Latin-1.
std::string utf8(const TagLib::String& text) {
    return text.to8Bit(true);
}

std::string joined(const TagLib::StringList& values) {
    std::string text;
    // The separator depends on the text so far, not on the position: "a", "b" gives "a / b", while
    // an empty first value leaves no separator before the second.
    for (const TagLib::String& value : values)
        text += (text.empty() ? "" : " / ") + utf8(value);
    return text;
}

// "description: text" where the frame has a description.
std::string described(const TagLib::String& description, const std::string& text) {
    return description.isEmpty() ? text : utf8(description) + ": " + text;
}

std::string textOf(const TagLib::ID3v2::Frame& frame) {
    using namespace TagLib::ID3v2;
    // This class derives from TextIdentificationFrame, so it must be tested first; otherwise the
    // description would be joined in as if it were a value. A description "MOOD" with the values
    // "calm" and "slow" gives "MOOD: calm / slow".
    if (const auto* user = dynamic_cast<const UserTextIdentificationFrame*>(&frame)) {
        TagLib::StringList values = user->fieldList();
        if (!values.isEmpty())
            values.erase(values.begin()); // the description
        return described(user->description(), joined(values));
    }
    if (const auto* text = dynamic_cast<const TextIdentificationFrame*>(&frame))
        return joined(text->fieldList());
    if (const auto* comment = dynamic_cast<const CommentsFrame*>(&frame))
        return described(comment->description(), utf8(comment->text()));
    if (const auto* picture = dynamic_cast<const AttachedPictureFrame*>(&frame))
        return (picture->type() == AttachedPictureFrame::FrontCover ? "front cover, "
                                                                    : "picture, ") +
               utf8(picture->mimeType()) + ", " + std::to_string(picture->picture().size()) +
               " bytes";
    return "(" + std::to_string(frame.size()) + " bytes)";
}

} // namespace

std::vector<ShownFrame> id3v2FramesShown(const std::vector<uint8_t>& tag) {
    TagLib::ByteVector bytes(reinterpret_cast<const char*>(tag.data()),
                             static_cast<unsigned int>(tag.size()));
    TagLib::ByteVectorStream stream(bytes);
    // The file reads through the stream without owning it, so the stream is declared first and
    // outlives it. False skips the audio properties, which a tag alone does not have.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    std::vector<ShownFrame> shown;
    const TagLib::ID3v2::Tag* id3v2 = file.isValid() ? file.ID3v2Tag() : nullptr;
    if (id3v2 == nullptr)
        return shown;
    // The frames belong to the file object, so their IDs and texts are copied into strings before
    // it goes.
    for (const TagLib::ID3v2::Frame* frame : id3v2->frameList())
        shown.push_back(
            {std::string(frame->frameID().data(), frame->frameID().size()), textOf(*frame)});
    return shown;
}

// A GIF's comment, put in after FFmpeg has written the GIF: its muxer
// writes none. For the files of this folder alone.
#pragma once

#include <filesystem>
#include <string>

namespace kresmar {

// Copies the GIF `from` into `to` with a comment extension holding `text`
// after the header and the global colour table, where FFmpeg's reader and
// other programs look for it. False when a read or write fails.
bool CopyGifWithComment(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::string& text);

}  // namespace kresmar

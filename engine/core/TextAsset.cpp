/*
 * Reads a whole file from below the asset folder into a string, up to a size limit. The path is
 * checked before the disk is touched, and each failure returns nullopt with the reason in error.
 */
#include "engine/core/TextAsset.h"

#include <fstream>

namespace Engine {

namespace {
// Relative, and no part of it steps up or names a root: the result stays inside the folder.
bool StaysInside(const std::filesystem::path& relative) {
    // On Windows "/x" has a root directory without being absolute, and joining it would drop the
    // asset folder.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return false;
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}
}  // namespace

std::optional<std::string> LoadTextAsset(const std::filesystem::path& assetRoot, std::string_view relativePath,
                                         std::string& error) {
    const std::filesystem::path relative(relativePath);
    // An embedded null character could cut the name short in the system call.
    if (relativePath.find('\0') != std::string_view::npos || !StaysInside(relative)) {
        error = "the text asset \"" + std::string(relativePath) + "\" must be a path inside the asset folder";
        return std::nullopt;
    }
    const std::filesystem::path file = assetRoot / relative;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no text asset at " + file.string();
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(kMaxTextAssetBytes + 1, '\0');  // one byte more than allowed tells an oversized file
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets both eof and fail, which is the normal case.
    if (in.bad() || (!in && !in.eof())) {
        error = "cannot read the text asset " + file.string();
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    // With a limit of 10 the buffer holds 11: a 10-byte file passes, a longer one fills all 11.
    if (text.size() > kMaxTextAssetBytes) {
        error = "the text asset " + file.string() + " is larger than " + std::to_string(kMaxTextAssetBytes) + " bytes";
        return std::nullopt;
    }
    return text;
}

}  // namespace Engine

#pragma once
// Text files of the asset folder (labels, help texts), named by a path relative to that folder.
// A name comes from a scene file, so it is checked like any outside input: it must be relative,
// must not climb out of the folder, and must name a regular file of at most kMaxTextAssetBytes.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

constexpr size_t kMaxTextAssetBytes = 64 * 1024;

/// The text of `relativePath` under `assetRoot`; none, with the reason in `error`, when the name
/// is refused or the file cannot be read.
std::optional<std::string> LoadTextAsset(const std::filesystem::path& assetRoot, std::string_view relativePath,
                                         std::string& error);

}  // namespace Engine

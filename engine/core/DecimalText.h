#pragma once
// Numbers written as decimal text (stored settings, scene texts): read strictly, written in the
// shortest form that reads back the same.
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// `text` without white space at either end.
std::string_view TrimSpace(std::string_view text);
/// A whole decimal number with an optional sign and white space around it; none otherwise.
std::optional<int> ParseDecimalInt(std::string_view text);
/// A finite decimal number ("0.25", ".10", "1e-2") with the same allowances; none otherwise.
std::optional<float> ParseDecimalFloat(std::string_view text);
/// The shortest decimal text that reads back as `value` ("0.1", "0.25", "1").
std::string FloatText(float value);

}  // namespace Engine

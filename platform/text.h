#pragma once

// Window text as the Linux window systems take it.

#include <string>

namespace Platform::Text {

// UTF-16 (the platform's titles) as UTF-8; a surrogate pair becomes one
// character, a lone surrogate is written as it stands.
std::string to_utf8(const std::u16string& text);

}  // namespace Platform::Text

// What the option table gives besides the parser: the text of --help, the
// options of the manual page and the completions of bash, zsh and fish.
// Plain C++.
#pragma once

#include <string>
#include <string_view>

namespace kresmar {

// The manual page: `page` with its line "@OPTIONS@" replaced by the
// options, group by group, in roff.
std::string ManPageWithOptions(std::string_view page);

// The completion scripts of kresmar-render.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

}  // namespace kresmar

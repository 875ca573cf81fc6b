// What a file is, told from its first bytes: the containers the renderer
// reads recipes from. Plain C++.
#pragma once

#include <cstddef>
#include <string_view>

namespace kresmar {

// Svg is told by the plotter's own look at the text (plot_figure.h), which
// the reader of a recipe's file asks when the signatures say Other.
enum class Container { Png, Mp4, WebM, Gif, Svg, Other };

// How many bytes tell every container apart.
inline constexpr std::size_t kSniffBytes = 12;

// The container whose signature `head` (the file's first bytes, kSniffBytes
// or fewer when the file is shorter) begins with; Other for anything else,
// such as a recipe text.
Container SniffContainer(std::string_view head);

inline bool IsVideo(Container container) {
  return container == Container::Mp4 || container == Container::WebM || container == Container::Gif;
}

}  // namespace kresmar

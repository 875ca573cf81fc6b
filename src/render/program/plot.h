// Figures for pen plotters from the command line: written as SVG, and an
// SVG checked against its recipe.
#pragma once

#include <cstdint>
#include <string>

#include "engine/recipe.h"
#include "render/render_options.h"

namespace kresmar {

// The figure for a pen plotter, written as SVG to the output, and its
// summary on standard error.
int Plot(const RenderOptions& options, const Recipe& recipe, std::uint64_t passes);

// --verify of an SVG (its bytes): the figure drawn again from its recipe and
// settings must give the file byte for byte.
int VerifySvg(const RenderOptions& options, const std::string& svg);

}  // namespace kresmar

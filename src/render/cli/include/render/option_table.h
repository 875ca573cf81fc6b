// The options of kresmar-render, each defined once as a row of one table:
// its name, its value, its help and manual texts, its group, how its value
// is read and what it does not go with. The parser, --help, the manual page
// and the shells' completions are all made from the rows. Plain C++.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"
#include "render/animation.h"
#include "render/render_options.h"

namespace kresmar {

// The part of --help (and of the manual) an option is listed in, in the
// order they are shown.
enum class OptionGroup { Settings, Drawing, Style, Output, Plot, Program, Animation, Explore };

// What an option is for. Settings and the drawing's length make no sense
// where the recipe alone decides the picture (--verify, --print-recipe).
enum class OptionUse { Setting, Output, Check, Any };

// The outputs an option fits: any, a single picture, or an animation.
enum class OptionFit { Any, Picture, Animation };

// The kind of picture an option fits: any, one of pixels (PNG, BMP), or the
// lines of an SVG for a pen plotter.
enum class OptionOutput { Any, Pixels, Svg };

// What an option's value is, for the shells' completion.
enum class OptionValue { Text, File };

// A value the shells offer, with a line about it (may be empty).
struct OptionChoice {
  std::string value;
  std::string about;
};

// Another option this one does not go with, and the message when both are
// given.
struct OptionConflict {
  std::string_view other;
  std::string message;
};

// Reads an option's value into the options: a success, or what it expects
// (Czech, to follow "nelze použít, "). An option without a value is given
// an empty one.
using OptionReader = std::function<Result<void>(std::string_view value, RenderOptions&)>;

struct OptionRow {
  std::string_view name;            // "--size"
  std::string_view shortName = {};  // "-h"
  // The value's name in --help ("ŠxV"); empty when the option takes none.
  std::string value = {};
  // What --help shows in place of the name and value: the option's entry
  // there under another option's name (--margin under --print).
  std::string helpLabel = {};
  // The lines of --help beside the name, '\n' between them, as wrapped.
  std::string help = {};
  // One line about the option for the completions; empty: help's first line.
  std::string about = {};
  // The value in the manual, in roff ("\\fIW\\fRx\\fIH\\fR"); empty: the
  // value's name, in bold when it lists its choices, else in italics.
  std::string manValue = {};
  // The manual's paragraph, in roff; empty: the row is described with the
  // row above it, under one heading.
  std::string man = {};
  OptionGroup group = OptionGroup::Settings;
  OptionUse use = OptionUse::Setting;
  OptionFit fit = OptionFit::Any;
  OptionOutput output = OptionOutput::Any;
  bool withEncode = false;  // may go with --encode
  // Given again it adds (--animate); any other option given twice takes the
  // last value.
  bool repeats = false;
  // The setting whose --animate leaves no room for this option.
  std::optional<AnimatedSetting> swept = {};
  std::vector<OptionConflict> conflicts = {};
  OptionValue kind = OptionValue::Text;
  std::vector<OptionChoice> choices = {};  // the values the shells offer
  OptionReader read = {};
};

// A group's title and texts in --help (Czech) and in the manual (roff).
struct OptionGroupText {
  OptionGroup group;
  std::string title = {};      // empty: the group has no title line
  std::string footnote = {};   // lines right below the group's options
  std::string afterword = {};  // a paragraph after the group's options
  std::string manTitle = {};
  std::string manIntro = {};  // a paragraph before the group's options
};

// Every option in the order --help lists them.
const std::vector<OptionRow>& RenderOptionTable();
const std::vector<OptionGroupText>& RenderOptionGroups();

// The row of `name` (long or short); null when there is none.
const OptionRow* FindOption(std::string_view name);

// The text before the groups in --help and the text after them.
std::string RenderHelpHeader();
std::string RenderHelpFooter();

}  // namespace kresmar

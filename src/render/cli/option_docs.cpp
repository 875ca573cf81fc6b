/*
 * Builds the option texts that people and shells read: --help, the options part of the man page,
 * and completion scripts for bash, zsh and fish. Each public function walks RenderOptionTable(),
 * directly or group by group through RowsOf, and returns a string; no state is kept between calls.
 * Each target syntax has its own quoting helper below, and a row's text must pass through the one
 * for the place it lands in. A new row shows up in the three scripts by itself, and in the help
 * and man page if its group is in RenderOptionGroups().
 */
#include "render/option_docs.h"

#include <vector>

#include "render/option_table.h"
#include "render/render_options.h"

namespace kresmar {

namespace {

// The column --help starts an option's text in.
constexpr std::size_t kHelpColumn = 24;

// Characters (code points) of a UTF-8 text, as a terminal lines them up.
std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: Š is two bytes but one
    // column.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

// Splits at newlines into views of `text`, which must outlive them. There is at least one line,
// even for an empty text, so front() is valid.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos <= text.size();) {
    // Without a further newline find gives npos, which min turns into the end of the text.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// The pointers stay valid because the table is static and constant; rows keep the table's order.
std::vector<const OptionRow*> RowsOf(OptionGroup group) {
  std::vector<const OptionRow*> rows;
  for (const OptionRow& row : RenderOptionTable()) {
    if (row.group == group) rows.push_back(&row);
  }
  return rows;
}

// An option's name in roff, where a minus is written \-.
std::string RoffName(std::string_view name) {
  std::string roff;
  for (const char c : name) {
    if (c == '-') {
      roff += "\\-";
    } else {
      roff += c;
    }
  }
  return roff;
}

std::string ManHeading(const OptionRow& row) {
  std::string heading;
  if (!row.shortName.empty()) heading += "\\fB" + RoffName(row.shortName) + "\\fR, ";
  heading += "\\fB" + RoffName(row.name) + "\\fR";
  if (row.value.empty()) return heading;
  if (!row.manValue.empty()) return heading + " " + row.manValue;
  // A value such as 0|1 is typed literally and set in bold; a placeholder such as N is set in
  // italics.
  const bool listsChoices = row.value.find('|') != std::string::npos;
  return heading + (listsChoices ? " \\fB" : " \\fI") + row.value + "\\fR";
}

// One line about an option for the shells.
std::string About(const OptionRow& row) {
  return row.about.empty() ? std::string(Lines(row.help).front()) : row.about;
}

// Short and long name joined by |, which a bash case pattern reads as either.
std::string Names(const OptionRow& row) {
  std::string names(row.name);
  if (!row.shortName.empty()) names = std::string(row.shortName) + "|" + names;
  return names;
}

// A text in single quotes of bash or zsh.
std::string SingleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again, as no escape works inside
      // them.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// A text in single quotes of fish, where \' and \\ are escapes.
std::string FishQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// A text for zsh's option descriptions and messages: [, ], : and \ escaped.
std::string ZshEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A name for a shell function: letters, digits and underscores.
std::string FunctionName(std::string_view option) {
  std::string name = "_kresmar_render";
  for (const char c : option) {
    if (c != '-') {
      // A run of dashes gives one underscore: --colour-scheme becomes
      // _kresmar_render_colour_scheme.
      name += c;
    } else if (!name.ends_with('_')) {
      name += '_';
    }
  }
  return name;
}

}  // namespace

std::string RenderHelpText() {
  std::string text = RenderHelpHeader() + "\n";
  for (const OptionGroupText& group : RenderOptionGroups()) {
    if (!group.title.empty()) text += group.title + "\n";
    for (const OptionRow* row : RowsOf(group.group)) {
      std::string label = "  ";
      // helpLabel replaces both names and value, as for --margin, which is shown under --print.
      if (!row->helpLabel.empty()) {
        label += row->helpLabel;
      } else {
        if (!row->shortName.empty()) label += std::string(row->shortName) + ", ";
        label += row->name;
        if (!row->value.empty()) label += " " + row->value;
      }
      if (row->help.empty()) {
        text += label + "\n";
        continue;
      }
      // A name too long for its column has its text on the lines below.
      const std::size_t width = Width(label);
      text += label;
      // A label of 24 columns or more moves its text to a new line, so at least one space parts
      // the two. "  --size ŠxV" is 12 columns wide and gets 12 spaces.
      text += width < kHelpColumn ? std::string(kHelpColumn - width, ' ')
                                  : "\n" + std::string(kHelpColumn, ' ');
      const std::vector<std::string_view> lines = Lines(row->help);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += std::string(kHelpColumn, ' ');
        text += std::string(lines[i]) + "\n";
      }
    }
    // The newline is added after an empty footnote too, which makes the blank line between groups.
    text += group.footnote + "\n";
    if (!group.afterword.empty()) text += group.afterword + "\n";
  }
  return text + RenderHelpFooter();
}

// Returns `page` with its marker line replaced by the options in roff; a page without the marker
// comes back unchanged.
std::string ManPageWithOptions(std::string_view page) {
  std::string options;
  std::vector<std::string_view> adding;
  for (const OptionRow& row : RenderOptionTable()) {
    if (row.repeats) adding.push_back(row.name);
  }
  options += "An option given more than once takes the last value given";
  if (adding.empty()) {
    options += ".\n";
  } else {
    options += "; each\n";
    for (std::size_t i = 0; i < adding.size(); ++i) {
      if (i > 0) options += "or\n";
      options += ".B " + RoffName(adding[i]) + "\n";
    }
    options += "adds one more.\n";
  }
  for (const OptionGroupText& group : RenderOptionGroups()) {
    options += ".SS " + group.manTitle + "\n";
    if (!group.manIntro.empty()) options += group.manIntro + "\n";
    const std::vector<const OptionRow*> rows = RowsOf(group.group);
    // A row without a paragraph of its own shares the heading of the row
    // above it.
    for (std::size_t i = 0; i < rows.size();) {
      std::string heading = ManHeading(*rows[i]);
      std::size_t next = i + 1;
      // The man text of --red thus stands under one heading with --green and --blue, whose own is
      // empty. The first row is taken whatever its text, so the loop moves on.
      for (; next < rows.size() && rows[next]->man.empty(); ++next) {
        heading += ", " + ManHeading(*rows[next]);
      }
      options += ".TP\n" + heading + "\n" + rows[i]->man + "\n";
      i = next;
    }
  }
  std::string text(page);
  constexpr std::string_view kMarker = "@OPTIONS@\n";
  const std::size_t at = text.find(kMarker);
  if (at != std::string::npos) text.replace(at, kMarker.size(), options);
  return text;
}

// Collects the option names for words that start with a dash, and one case branch for each option
// with a value, chosen by the previous word.
std::string BashCompletion() {
  std::string words;
  std::string cases;
  for (const OptionRow& row : RenderOptionTable()) {
    words += (words.empty() ? "" : " ") + std::string(row.name);
    if (!row.shortName.empty()) words += " " + std::string(row.shortName);
    if (row.value.empty()) continue;
    cases += "    " + Names(row) + ")\n";
    if (row.kind == OptionValue::File) {
      cases += "      compopt -o filenames\n      COMPREPLY=($(compgen -f -- \"$cur\"))\n";
    } else if (!row.choices.empty()) {
      std::string values;
      bool open = false;  // a value that goes on (SETTING=)
      for (const OptionChoice& choice : row.choices) {
        values += (values.empty() ? "" : " ") + choice.value;
        // One choice ending in = turns off the added space for the whole option, so the value can
        // be typed on.
        open = open || choice.value.ends_with('=');
      }
      if (open) cases += "      compopt -o nospace\n";
      cases += "      COMPREPLY=($(compgen -W " + SingleQuoted(values) + " -- \"$cur\"))\n";
    }
    // Returning here keeps a value without choices, such as a number, from being completed with
    // file names.
    cases += "      return;;\n";
  }
  // For --format=p the words are --format, = and p: the previous word is =, so the option is taken
  // from two words back.
  return "# bash completion of kresmar-render, made from its option table.\n"
         "_kresmar_render() {\n"
         "  local cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
         "  local prev=\"\"\n"
         "  ((COMP_CWORD > 0)) && prev=\"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
         "  # --option=value comes as three words: the option, = and the value.\n"
         "  if [[ \"$cur\" == = ]]; then\n"
         "    cur=\"\"\n"
         "  elif [[ \"$prev\" == = ]] && ((COMP_CWORD > 1)); then\n"
         "    prev=\"${COMP_WORDS[COMP_CWORD - 2]}\"\n"
         "  fi\n"
         "  case \"$prev\" in\n" +
         cases +
         "  esac\n"
         "  if [[ \"$cur\" == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W " +
         SingleQuoted(words) +
         " -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  compopt -o filenames\n"
         "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "}\n"
         "complete -F _kresmar_render kresmar-render\n";
}

// Writes one _arguments spec for each row, and a helper function for each value with choices,
// which the spec names as its action.
std::string ZshCompletion() {
  std::string functions;
  std::string specs;
  for (const OptionRow& row : RenderOptionTable()) {
    const std::string about = "[" + ZshEscaped(About(row)) + "]";
    const std::string repeat = row.repeats ? "*" : "";
    std::string value;
    if (!row.value.empty()) {
      value = ":" + ZshEscaped(row.value) + ":";
      if (row.kind == OptionValue::File) {
        value += "_files";
      } else if (!row.choices.empty()) {
        const std::string function = FunctionName(row.name);
        value += function;
        std::string items;
        bool open = false;
        for (const OptionChoice& choice : row.choices) {
          std::string item;
          for (const char c : choice.value) {
            // _describe splits an item at its first bare colon, so colons in the value are escaped
            // before the description is joined on.
            if (c == ':') item += '\\';
            item += c;
          }
          if (!choice.about.empty()) item += ":" + choice.about;
          items += "    " + SingleQuoted(item) + "\n";
          open = open || choice.value.ends_with('=');
        }
        functions += function + "() {\n  local -a values=(\n" + items + "  )\n  _describe " +
                     SingleQuoted(row.value) + " values" + (open ? " -S ''" : "") + "\n}\n";
      } else {
        // A single space as the action shows the message but offers no matches.
        value += " ";
      }
    }
    const std::string equals = row.value.empty() ? "" : "=";
    if (row.shortName.empty()) {
      specs +=
          "  " + SingleQuoted(repeat + std::string(row.name) + equals + about + value) + " \\\n";
    } else {
      // "(- *)" rules out everything else on the line. The braces stay outside the quotes so that
      // zsh expands them into two specs. The repeat mark and = are left out, as --help and
      // --version, the rows with a short name, need neither.
      specs += "  " + SingleQuoted("(- *)") + "{" + std::string(row.shortName) + "," +
               std::string(row.name) + "}" + SingleQuoted(about + value) + " \\\n";
    }
  }
  return "#compdef kresmar-render\n"
         "# zsh completion of kresmar-render, made from its option table.\n" +
         functions + "_arguments -s -S \\\n" + specs + "  '*:VÝSTUP:_files'\n";
}

// Writes one complete line for each row, and one function that prints the choices of the option it
// is given.
std::string FishCompletion() {
  std::string values;
  std::string lines;
  for (const OptionRow& row : RenderOptionTable()) {
    std::string line = "complete -c kresmar-render";
    // fish takes the names without their dashes: one is cut from the short name, two from the
    // long.
    if (!row.shortName.empty()) line += " -s " + std::string(row.shortName.substr(1));
    line += " -l " + std::string(row.name.substr(2));
    if (row.kind == OptionValue::File) {
      line += " -r -F";
    } else if (!row.value.empty()) {
      // -x asks for a value and turns file names off, while -r -F above asks for one and offers
      // files.
      line += " -x";
      if (!row.choices.empty()) {
        const std::string option(row.name.substr(2));
        values += "    case " + option + "\n        printf '%s\\n'";
        for (const OptionChoice& choice : row.choices) {
          // fish shows what follows a tab as the description of the candidate.
          const std::string item =
              choice.about.empty() ? choice.value : choice.value + "\t" + choice.about;
          values += " " + FishQuoted(item);
        }
        values += "\n";
        // The single quotes delay the call until completion is asked for.
        line += " -a '(__kresmar_render_values " + option + ")'";
      }
    }
    lines += line + " -d " + FishQuoted(About(row)) + "\n";
  }
  return "# fish completion of kresmar-render, made from its option table.\n"
         "function __kresmar_render_values\n"
         "    switch $argv[1]\n" +
         values +
         "    end\n"
         "end\n" +
         lines;
}

}  // namespace kresmar

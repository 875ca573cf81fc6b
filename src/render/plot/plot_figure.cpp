/*
 * Turns the points a recipe draws into an SVG for a pen plotter, one layer per pen, and reads back
 * the recipe and settings stored inside such an SVG. PlotFigure replays the passes in blocks,
 * turns the points on the canvas into page millimetres, picks pen colours, then joins, simplifies,
 * thins, sorts and orders the strokes before WriteSvg puts them out as text. The Page, made by
 * PictureAsPage or FitOnPaper, holds the scale and offsets used for that conversion. The optional
 * Look callback is called between and during the long steps. WriteSettings and ReadSettings share
 * one line format, so a change to either has to be made in both.
 */
#include "render/plot_figure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "canvas/pixel_rules.h"
#include "engine/figure_run.h"
#include "engine/pass_tables.h"
#include "engine/random.h"
#include "engine/render_pass.h"
#include "engine/vector_state.h"
#include "engine/version.h"

namespace kresmar::plot {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr std::string_view kRecipeElement = "kresmar:recipe";
constexpr std::string_view kSettingsElement = "kresmar:plot";

// A length with three decimals (a micrometre), as C writes it whatever the
// locale; the text has room for the largest double.
void Append(std::string& out, double value) {
  char text[std::numeric_limits<double>::max_exponent10 + 16];
  // Rounding can leave a negative zero, and adding 0.0 makes it positive: -0.0004 comes out as
  // "0", not "-0".
  const double rounded = std::round(value * 1000) / 1000 + 0.0;  // no -0
  const auto end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
  // Trailing zeros and a trailing point say nothing.
  char* last = end.ptr;
  while (last > text && last[-1] == '0') --last;
  // Three decimals are always printed for a finite value, so the point stops the loop above before
  // it reaches the whole part: 12.5 goes from "12.500" to "12.5", and 100 from "100.000" through
  // "100." to "100".
  if (last > text && last[-1] == '.') --last;
  out.append(text, last);
}

// A value that reads back as the same double.
std::string Exact(double value) {
  // to_chars without a precision gives the shortest text that from_chars turns back into the same
  // double; that is at most 24 characters, so the buffer cannot run out.
  char text[48];
  const auto end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// Quotes stay as they are, because the result is placed between tags and not inside an attribute.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
}

// Reverses AppendEscaped, and also takes the quote entities and numeric references that another
// XML writer may have put in. Whatever it does not recognise is copied through unchanged instead
// of failing.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semicolon = text.find(';', i);
    // An ampersand with no semicolon after it cannot start an entity, so the rest of the text is
    // copied as it stands.
    if (semicolon == std::string_view::npos) return out + std::string(text.substr(i));
    const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
    if (entity == "amp") {
      out += '&';
    } else if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity == "apos") {
      out += '\'';
    } else if (entity.size() > 1 && entity[0] == '#') {
      unsigned code = 0;
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      const std::string_view digits = entity.substr(hex ? 2 : 1);
      const auto read =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // The number must use up all its digits and lie within Unicode, otherwise the reference
      // stays as text. Valid codes become UTF-8 of one to four bytes: "&#x20AC;" takes the
      // three-byte branch and gives E2 82 AC.
      if (read.ec != std::errc() || read.ptr != digits.data() + digits.size() || code > 0x10FFFF) {
        out += text.substr(i, semicolon - i + 1);
      } else if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
    } else {
      out += text.substr(i, semicolon - i + 1);
    }
    // Stands on the semicolon, so the loop's own increment moves to the character after the
    // entity.
    i = semicolon;
  }
  return out;
}

// Finds the element by plain text search, without parsing the XML, and returns the content of the
// first match. An absent, self-closed or unclosed element gives nullopt, whereas an element with
// nothing between its tags gives an empty string.
std::optional<std::string> ElementText(std::string_view svg, std::string_view name) {
  const std::string open = "<" + std::string(name);
  std::size_t at = svg.find(open);
  while (at != std::string_view::npos) {
    // The name has to end here, otherwise searching for "kresmar:plot" would also stop at a longer
    // name such as "kresmar:plotter".
    const char after = at + open.size() < svg.size() ? svg[at + open.size()] : '\0';
    if (after == '>' || after == ' ' || after == '\n' || after == '\t' || after == '\r') break;
    at = svg.find(open, at + 1);
  }
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = svg.find('>', at);
  // A slash just before the bracket means a self-closed element, which has no content to return.
  if (start == std::string_view::npos || svg[start - 1] == '/') return std::nullopt;
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t end = svg.find(close, start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view body = svg.substr(start + 1, end - start - 1);
  // A recipe kept as character data by another program.
  if (body.starts_with("<![CDATA[") && body.ends_with("]]>")) {
    // Drops the 9 characters of the opening mark and the 3 of the closing one, 12 in all. Entities
    // are not decoded here, since character data holds its text literally.
    return std::string(body.substr(9, body.size() - 12));
  }
  return Unescaped(body);
}

std::string Hex(std::int32_t colour) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  // Red sits in the lowest byte and is written first, so 0x336699 becomes "#996633".
  for (const int channel : {0, 8, 16}) {
    const int value = (colour >> channel) & 0xFF;
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text;
}

// Every stroke must have at least one point, because the first one is read unconditionally. Within
// a layer the strokes keep the order of the vector, so the ordering done by PlotFigure is the
// order in the file.
std::string WriteSvg(const std::vector<Stroke>& strokes, const std::vector<std::int32_t>& pens,
                     const Settings& settings, const Page& page, const std::string& recipe,
                     const Look& look) {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
      "xmlns:kresmar=\"urn:x-kresmar:plot\" width=\"";
  // The view box repeats the page size given in millimetres, which makes one user unit one
  // millimetre; coordinates and the pen width can then be written without scaling.
  Append(out, page.width);
  out += "mm\" height=\"";
  Append(out, page.height);
  out += "mm\" viewBox=\"0 0 ";
  Append(out, page.width);
  out += ' ';
  Append(out, page.height);
  out += "\">\n<metadata>\n<";
  out += kRecipeElement;
  out += '>';
  AppendEscaped(out, recipe);
  out += "</";
  out += kRecipeElement;
  out += ">\n<";
  out += kSettingsElement;
  out += '>';
  AppendEscaped(out, WriteSettings(settings, page));
  out += "</";
  out += kSettingsElement;
  out += ">\n</metadata>\n";
  // Pens count from 0 in the strokes but from 1 in labels and ids. A pen that no stroke uses still
  // gets its empty layer.
  for (std::size_t pen = 0; pen < pens.size(); ++pen) {
    const std::string colour = Hex(pens[pen]);
    out += "<g inkscape:groupmode=\"layer\" inkscape:label=\"" + std::to_string(pen + 1) + " " +
           colour + "\" id=\"pen" + std::to_string(pen + 1) +
           "\" style=\"fill:none;stroke:" + colour + ";stroke-width:";
    Append(out, settings.penWidth);
    out += ";stroke-linecap:round;stroke-linejoin:round\">\n";
    for (std::size_t at = 0; at < strokes.size(); ++at) {
      // Asked before the pen test, so the callback also comes at its regular pace while strokes of
      // other pens are being skipped.
      if (look && at % 4096 == 0) look();
      const Stroke& stroke = strokes[at];
      if (stroke.pen != static_cast<int>(pen)) continue;
      out += "<path d=\"M";
      const Vertex& first = stroke.points.front();
      // With a pen 0.4 wide and a point at x 10, the path starts at 9.9 and runs 0.2 to the right,
      // ending at 10.1.
      if (stroke.points.size() == 1) {
        // A dot: a dash of half the pen's width, centred on the point.
        Append(out, first.x - settings.penWidth / 4);
        out += ',';
        Append(out, first.y);
        out += "h";
        Append(out, settings.penWidth / 2);
        out += "\"/>\n";
        continue;
      }
      Append(out, first.x);
      out += ',';
      Append(out, first.y);
      out += 'L';
      for (std::size_t i = 1; i < stroke.points.size(); ++i) {
        if (i > 1) out += ' ';
        Append(out, stroke.points[i].x);
        out += ',';
        Append(out, stroke.points[i].y);
      }
      out += "\"/>\n";
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace

// The page is exactly the size of the canvas: at 254 dpi a pixel is 0.1 mm, so a canvas side of
// 1000 gives 100 mm. The offsets keep the values a new Page has. dpi is a divisor and must be
// positive.
Page PictureAsPage(const Recipe& recipe, int dpi) {
  Page page;
  page.mmPerPixel = kMillimetresPerInch / dpi;
  page.width = CanvasAreaSide(recipe.pictureWidth) * page.mmPerPixel;
  page.height = CanvasAreaSide(recipe.pictureHeight) * page.mmPerPixel;
  return page;
}

// Scales the canvas by the tighter of the two directions and centres it in the other. On 210 × 297
// with margin 10 the room is 190 × 277; a 1000 × 1000 canvas gets 0.19 mm per pixel, offsetX 10
// and offsetY 10 + (277 - 190) / 2 = 53.5.
std::optional<Page> FitOnPaper(const Recipe& recipe, double width, double height, double margin) {
  const double roomX = width - 2 * margin;
  const double roomY = height - 2 * margin;
  // Written as a negation so that a NaN size or margin is refused together with margins that leave
  // nothing.
  if (!(roomX > 0 && roomY > 0)) return std::nullopt;
  const double w = CanvasAreaSide(recipe.pictureWidth);
  const double h = CanvasAreaSide(recipe.pictureHeight);
  Page page;
  page.width = width;
  page.height = height;
  page.mmPerPixel = std::min(roomX / w, roomY / h);
  page.offsetX = margin + (roomX - w * page.mmPerPixel) / 2;
  page.offsetY = margin + (roomY - h * page.mmPerPixel) / 2;
  return page;
}

Plotted PlotFigure(const Recipe& recipe, std::uint64_t passes, const Settings& settings,
                   const Page& page, const Look& look) {
  const auto lookNow = [&look] {
    if (look) look();
  };
  const FigureRun run = FigureRunOf(recipe, passes);
  Plotted result;
  // Any deviation other than zero turns dots on even when the settings do not ask for them; the
  // negated comparison counts NaN as a deviation too.
  result.dots = settings.dots || !(run.Inputs().deviationX == 0) || !(run.Inputs().deviationY == 0);

  const float width = static_cast<float>(CanvasAreaSide(recipe.pictureWidth));
  const float height = static_cast<float>(CanvasAreaSide(recipe.pictureHeight));
  std::vector<Point> points;
  constexpr std::size_t kBlock = 4096;
  std::vector<PlottedPoint> block(kBlock);
  PassTables tables;
  ClearUpperVectorHalves();
  for (const PassRange& range : run.ToDraw()) {
    // Each range starts from its own state, which StartAt sets for the range's first pass, so
    // nothing carries over from the range before.
    DrawingParams p;
    RenderState s;
    Random r(0);
    run.StartAt(range.first, p, s, r);
    for (std::uint64_t done = 0; done < range.count;) {
      // The minimum is taken in 64 bits and only then narrowed. A range of 10000 passes runs as
      // blocks of 4096, 4096 and 1808.
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, range.count - done));
      lookNow();
      RenderPasses(tables, p, s, run.Inputs(), r, block.data(), n);
      for (std::size_t i = 0; i < n; ++i) {
        const PlottedPoint& q = block[i];
        // Points off the canvas are left out only after their pass has run, so the passes that
        // follow are not affected. The test is in pixels and has to come before the change to
        // millimetres.
        if (!CanvasPointInside(q.x, q.y, width, height)) continue;
        points.push_back({page.offsetX + static_cast<double>(q.x) * page.mmPerPixel,
                          page.offsetY + static_cast<double>(q.y) * page.mmPerPixel, q.colour});
      }
      done += n;
    }
  }
  DrawingParams endParams;
  Random endRandom;
  run.EndState(endParams, endRandom);
  // The stored recipe is the caller's with the state after the last pass put in. It must be
  // complete before WriteSvg below, which embeds it in the file.
  result.drawn = recipe;
  result.drawn.passes = passes;
  result.drawn.changed = false;
  result.drawn.c1 = run.EndC1();
  result.drawn.c2 = run.EndC2();
  result.drawn.atSave = SaveStateOf(endParams, endRandom);
  result.drawn.programVersion = std::string(ProgramVersion());

  // Zero pens asks for the default number. The settings themselves are not touched, so the SVG
  // records the 0 that was given.
  int pens = settings.pens;
  if (pens == 0) pens = kDefaultPens;
  lookNow();
  const std::vector<std::int32_t> penColours = ChoosePens(points, pens, look);
  lookNow();
  std::vector<Stroke> strokes =
      MakeStrokes(points, penColours, settings.joinDistance, result.dots, look);
  points = {};
  Simplify(strokes, settings.tolerance, look);
  GuardInk(strokes, settings.maxOverlap, look);
  lookNow();
  // The pens' layers in their order, each stroke after the one before it.
  std::stable_sort(strokes.begin(), strokes.end(),
                   [](const Stroke& a, const Stroke& b) { return a.pen < b.pen; });
  // Measured after the sort by pen but before OrderStrokes, so the difference from penUp shows
  // what the ordering alone saved.
  result.penUpUnordered = PenUpLength(strokes);
  OrderStrokes(strokes, look);
  lookNow();
  result.penUp = PenUpLength(strokes);
  result.penDown = PenDownLength(strokes);
  // A dot is drawn as a dash half a pen wide.
  for (const Stroke& s : strokes) {
    // Counts the same length WriteSvg draws for a dot: ten dots with a 0.4 pen add 2 mm.
    if (s.points.size() == 1) result.penDown += settings.penWidth / 2;
  }
  result.strokes = strokes.size();
  result.svg = WriteSvg(strokes, penColours, settings, page, WriteRecipe(result.drawn), look);
  return result;
}

// Counts passes, not the points kept: PlotFigure may drop some that fall off the canvas.
std::uint64_t PointsToPlot(const Recipe& recipe, std::uint64_t passes) {
  return PassesToDraw(recipe, passes);
}

// Writes a name, one blank and a value on each line. The names must match the table in
// ReadSettings, and Exact lets the numbers return unchanged.
std::string WriteSettings(const Settings& s, const Page& page) {
  return "JoinDistance " + Exact(s.joinDistance) + "\nPens " + std::to_string(s.pens) +
         "\nPenWidth " + Exact(s.penWidth) + "\nTolerance " + Exact(s.tolerance) + "\nMaxOverlap " +
         std::to_string(s.maxOverlap) + "\nDots " + (s.dots ? "1" : "0") + "\nPageWidth " +
         Exact(page.width) + "\nPageHeight " + Exact(page.height) + "\nOffsetX " +
         Exact(page.offsetX) + "\nOffsetY " + Exact(page.offsetY) + "\nMillimetresPerPixel " +
         Exact(page.mmPerPixel) + "\n";
}

// Accepts the lines in any order and skips empty ones, but an unknown name, a malformed number or
// a value out of range makes the whole text fail; no partly read settings are returned.
std::optional<std::pair<Settings, Page>> ReadSettings(std::string_view text) {
  Settings s;
  Page page;
  // Exactly one of the two pointers is set in each entry, and it decides whether the value is read
  // as a double or as a whole number.
  struct Field {
    std::string_view name;
    double* number;
    int* whole;
  };
  // The table has no pointer to bool, so the flag is read as a number, checked to be 0 or 1 and
  // converted at the end.
  int dots = 0;
  const Field fields[] = {
      {"JoinDistance", &s.joinDistance, nullptr},
      {"Pens", nullptr, &s.pens},
      {"PenWidth", &s.penWidth, nullptr},
      {"Tolerance", &s.tolerance, nullptr},
      {"MaxOverlap", nullptr, &s.maxOverlap},
      {"Dots", nullptr, &dots},
      {"PageWidth", &page.width, nullptr},
      {"PageHeight", &page.height, nullptr},
      {"OffsetX", &page.offsetX, nullptr},
      {"OffsetY", &page.offsetY, nullptr},
      {"MillimetresPerPixel", &page.mmPerPixel, nullptr},
  };
  std::size_t seen = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Without a further newline the line runs to the end of the text, and the next position then
    // lies past it, which ends the loop.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, blank);
    const std::string_view value = line.substr(blank + 1);
    bool known = false;
    for (const Field& f : fields) {
      if (f.name != name) continue;
      known = true;
      const auto read = f.number != nullptr
                            ? std::from_chars(value.data(), value.data() + value.size(), *f.number)
                            : std::from_chars(value.data(), value.data() + value.size(), *f.whole);
      // The value must be used up to its last character: "Pens 2.5" stops at the point and is
      // refused.
      if (read.ec != std::errc() || read.ptr != value.data() + value.size()) return std::nullopt;
      ++seen;
    }
    if (!known) return std::nullopt;
  }
  // A text with one of the eleven lines missing counts only 10 and is refused, so no field
  // silently keeps its default.
  if (seen != std::size(fields)) return std::nullopt;
  // from_chars also accepts "nan", and the negated comparisons are there to refuse it: a plain
  // test for a negative value would let it pass.
  if (!(s.joinDistance >= 0) || s.pens < 0 || s.pens > kMaxPens || !(s.penWidth > 0) ||
      !(s.tolerance >= 0) || s.maxOverlap < 0 || (dots != 0 && dots != 1) ||
      !(page.mmPerPixel > 0) || !std::isfinite(page.width) || !std::isfinite(page.height)) {
    return std::nullopt;
  }
  s.dots = dots == 1;
  return std::pair{s, page};
}

std::optional<std::string> SvgRecipe(std::string_view svg) {
  return ElementText(svg, kRecipeElement);
}
std::optional<std::string> SvgSettings(std::string_view svg) {
  return ElementText(svg, kSettingsElement);
}

// Looks only at the beginning, after an optional byte order mark and white space. Any XML
// declaration is enough, so true does not prove that the content is SVG.
bool LooksLikeSvg(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() &&
         (bytes[0] == ' ' || bytes[0] == '\n' || bytes[0] == '\r' || bytes[0] == '\t')) {
    bytes.remove_prefix(1);
  }
  return bytes.starts_with("<?xml") || bytes.starts_with("<svg");
}

}  // namespace kresmar::plot

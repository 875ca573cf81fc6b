// Writes what the option table gives the package: the manual page of
// kresmar-render from its page with the line "@OPTIONS@", and the
// completions of bash, zsh and fish.
//
//   kresmar-render-docs PAGE.in FOLDER
//
// writes FOLDER/kresmar-render.1, FOLDER/kresmar-render (bash),
// FOLDER/_kresmar-render (zsh) and FOLDER/kresmar-render.fish. A tool of the
// build, not installed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "render/option_docs.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::cerr << "kresmar-render-docs: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kresmar-render-docs PAGE.in FOLDER\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::cerr << "kresmar-render-docs: cannot read " << argv[1] << "\n";
    return 1;
  }
  if (page.find("@OPTIONS@\n") == std::string::npos) {
    std::cerr << "kresmar-render-docs: " << argv[1] << " has no line @OPTIONS@\n";
    return 1;
  }
  const std::string folder = std::string(argv[2]) + "/";
  const bool written = Write(folder + "kresmar-render.1", kresmar::ManPageWithOptions(page)) &&
                       Write(folder + "kresmar-render", kresmar::BashCompletion()) &&
                       Write(folder + "_kresmar-render", kresmar::ZshCompletion()) &&
                       Write(folder + "kresmar-render.fish", kresmar::FishCompletion());
  return written ? 0 : 1;
}

#include "tests/layers/include_rules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <string_view>

namespace layers {
namespace {

namespace fs = std::filesystem;

// The folders of the game program's code, lowest first.
constexpr std::array<std::string_view, 4> kCodeFolders = {"platform", "vexal", "music", "game"};

// What of Vexal the game state may include: the application layer (log, clocks, random
// numbers, sound, input, window) and picture files with the graphs they load into, which
// the game state's picture hook defaults to. The rest of Vexal draws: the draw state and
// calls, the screen and its presentation, fonts, the mask, and the backend rows in ddraw/,
// raster/ and d3d/. A new folder of Vexal counts as drawing until it is named here.
constexpr std::array<std::string_view, 3> kVexalThatDoesNotDraw = {"vexal/app/", "vexal/graphics/pictures/",
                                                                   "vexal/graphics/graphs/"};

// The game's own drawing: the windows that show the state.
constexpr std::string_view kGameWindows = "game/text/";

std::vector<std::string> SplitList(const std::string& line) {
  std::vector<std::string> items;
  std::stringstream in(line);
  for (std::string item; std::getline(in, item, ';');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

bool InCodeFolders(std::string_view path) {
  return std::ranges::any_of(kCodeFolders, [&](std::string_view f) {
    return path.size() > f.size() && path.starts_with(f) && path[f.size()] == '/';
  });
}

bool Draws(std::string_view header) {
  if (header.starts_with(kGameWindows)) return true;
  return header.starts_with("vexal/") &&
         std::ranges::none_of(kVexalThatDoesNotDraw, [&](std::string_view f) { return header.starts_with(f); });
}

// The path from the root of a file the compiler would open, or "" when it is no file of
// the tree.
std::string InTree(const fs::path& root, const fs::path& candidate) {
  const fs::path p = candidate.lexically_normal();
  if (p.empty() || p.is_absolute() || *p.begin() == "..") return "";
  return fs::is_regular_file(root / p) ? p.generic_string() : "";
}

// A file that is no C++: the build's own scripts and the notes beside the code.
bool IsNoCode(const fs::path& file) {
  return file.filename() == "CMakeLists.txt" || file.extension() == ".txt" || file.extension() == ".md";
}

}  // namespace

Libraries ReadLayers(const fs::path& layers_file, const fs::path& root) {
  Libraries libraries;
  std::ifstream in(layers_file);
  const std::string prefix = root.lexically_normal().string() + "/";
  for (std::string name, folder, sources, links;
       std::getline(in, name) && std::getline(in, folder) && std::getline(in, sources) && std::getline(in, links);) {
    Library& l = libraries[name];
    l.folder = folder;
    for (const std::string& s : SplitList(sources)) {
      const std::string path = fs::path(s).lexically_normal().string();
      l.sources.push_back(path.starts_with(prefix) ? path.substr(prefix.size()) : path);
    }
    for (const std::string& link : SplitList(links)) l.links.insert(link);
  }
  return libraries;
}

std::set<std::string> Reached(const Libraries& libraries, const std::string& from) {
  std::set<std::string> seen;
  std::vector<std::string> todo{from};
  while (!todo.empty()) {
    const std::string name = todo.back();
    todo.pop_back();
    const auto it = libraries.find(name);
    if (it == libraries.end()) continue;
    for (const std::string& next : it->second.links) {
      if (seen.insert(next).second) todo.push_back(next);
    }
  }
  return seen;
}

// The one with a source of the same path stem, else the one holding most sources of its
// folder, else (a folder of headers alone) the one whose folder holds it most closely.
std::string OwnerOf(const Libraries& libraries, const fs::path& file) {
  std::map<std::string, int> in_folder;
  const fs::path stem = fs::path(file).replace_extension();
  for (const auto& [name, l] : libraries) {
    for (const std::string& s : l.sources) {
      if (fs::path(s).replace_extension() == stem) return name;
      if (fs::path(s).parent_path() == file.parent_path()) ++in_folder[name];
    }
  }
  std::string owner;
  for (const auto& [name, count] : in_folder) {
    if (owner.empty() || count > in_folder[owner]) owner = name;
  }
  if (!owner.empty()) return owner;
  size_t closest = 0;
  for (const auto& [name, l] : libraries) {
    const std::string folder = l.folder + "/";
    if (file.generic_string().starts_with(folder) && folder.size() > closest) owner = name, closest = folder.size();
  }
  return owner;
}

std::vector<std::string> ProjectIncludes(const SourceTree& tree, const std::string& file) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<std::string> found;
  std::ifstream in(tree.root / file);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_search(line, m, include)) continue;
    const fs::path name = m[2].str();
    std::string path;
    if (m[1] == "\"") path = InTree(tree.root, fs::path(file).parent_path() / name);
    if (path.empty()) path = InTree(tree.root, name);
    if (!path.empty()) found.push_back(path);
  }
  return found;
}

std::vector<std::string> BuildFiles(const SourceTree& tree) {
  std::set<std::string> seen;
  std::vector<std::string> todo;
  const auto add = [&](const std::string& file) {
    if (seen.insert(file).second) todo.push_back(file);
  };
  for (const auto& [name, l] : tree.libraries) std::ranges::for_each(l.sources, add);
  for (const std::string_view folder : kCodeFolders) {
    if (!fs::is_directory(tree.root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(tree.root / folder)) {
      if (e.is_regular_file() && !IsNoCode(e.path())) add(e.path().lexically_relative(tree.root).generic_string());
    }
  }
  while (!todo.empty()) {
    const std::string file = todo.back();
    todo.pop_back();
    std::ranges::for_each(ProjectIncludes(tree, file), add);
  }
  return {seen.begin(), seen.end()};
}

std::vector<IncludeFault> LinkFaults(const SourceTree& tree) {
  std::vector<IncludeFault> faults;
  for (const std::string& file : BuildFiles(tree)) {
    if (file == "game/entry/main.cpp") continue;  // the program, above every library
    const std::string owner = OwnerOf(tree.libraries, file);
    if (owner.empty()) {
      // Outside the code folders, a file of no library is only reached through an
      // include, which is the fault.
      if (InCodeFolders(file)) faults.push_back({file, "", file + " belongs to no library"});
      continue;
    }
    const std::set<std::string> reached = Reached(tree.libraries, owner);
    for (const std::string& header : ProjectIncludes(tree, file)) {
      // Plain arithmetic in headers alone, at the bottom of the stack: the host tools'
      // file layouts include it without linking the stand-in.
      if (header.starts_with("platform/numeric/")) continue;
      const std::string wanted = InCodeFolders(header) ? OwnerOf(tree.libraries, header) : "";
      if (!wanted.empty() && (wanted == owner || reached.contains(wanted))) continue;
      faults.push_back({file, header,
                        file + " (" + owner + ") includes " + header + " of " +
                            (wanted.empty() ? "no library" : wanted) + ", which it does not link"});
    }
  }
  return faults;
}

std::vector<IncludeFault> GameStateDrawingFaults(const SourceTree& tree) {
  std::vector<std::string> todo;
  std::map<std::string, std::string> included_by;  // "" for the game state's own files
  for (const std::string& file : BuildFiles(tree)) {
    if (OwnerOf(tree.libraries, file) == "game_data") todo.push_back(file), included_by[file] = "";
  }
  const auto route = [&](std::string file) {
    std::string text = file;
    while (!included_by[file].empty()) file = included_by[file], text = file + " -> " + text;
    return text;
  };
  std::vector<IncludeFault> faults;
  while (!todo.empty()) {
    const std::string file = todo.back();
    todo.pop_back();
    for (const std::string& header : ProjectIncludes(tree, file)) {
      if (Draws(header)) {
        faults.push_back({file, header, "the game state reaches " + header + ": " + route(file) + " -> " + header});
      } else if (!header.starts_with("vexal/") && !included_by.contains(header)) {
        included_by[header] = file;
        todo.push_back(header);
      }
    }
  }
  return faults;
}

}  // namespace layers

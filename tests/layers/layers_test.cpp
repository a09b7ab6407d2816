// The game program's libraries stay a stack: the platform stand-in at the bottom, Vexal
// (one library of module folders, which call one another both ways) and the music
// synthesiser on it, the game's libraries on top. No library links another round to
// itself, every file of platform/, vexal/, music/ and game/ includes only headers of its
// own library or of one it links (a header of a library above it would tie the two
// together again), the lower layers link nothing above them, and the game state draws
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Library {
  std::string folder;                // its CMakeLists' folder, from the source tree's root
  std::vector<std::string> sources;  // paths from the source tree's root
  std::set<std::string> links;       // what it links itself
};

std::vector<std::string> SplitList(const std::string& line) {
  std::vector<std::string> items;
  std::stringstream in(line);
  for (std::string item; std::getline(in, item, ';');) {
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

// Each library's folder, sources and links, as the build has them.
std::map<std::string, Library> ReadLayers() {
  std::map<std::string, Library> libraries;
  std::ifstream in(NL_LAYERS_FILE);
  const std::string root = fs::path(NL_SOURCE_DIR).lexically_normal().string() + "/";
  for (std::string name, folder, sources, links;
       std::getline(in, name) && std::getline(in, folder) && std::getline(in, sources) && std::getline(in, links);) {
    Library& l = libraries[name];
    l.folder = folder;
    for (const std::string& s : SplitList(sources)) {
      const std::string path = fs::path(s).lexically_normal().string();
      l.sources.push_back(path.starts_with(root) ? path.substr(root.size()) : path);
    }
    for (const std::string& link : SplitList(links)) l.links.insert(link);
  }
  return libraries;
}

// Every library the given one reaches through its links.
std::set<std::string> Reached(const std::map<std::string, Library>& libraries, const std::string& from) {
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

// The library a file belongs to: the one with a source of the same path stem, else the
// one holding most sources of its folder, else (a folder of headers alone) the one whose
// folder holds it most closely; "" for none.
std::string OwnerOf(const std::map<std::string, Library>& libraries, const fs::path& file) {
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
    if (file.string().starts_with(folder) && folder.size() > closest) owner = name, closest = folder.size();
  }
  return owner;
}

std::vector<std::string> Includes(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<std::string> found;
  std::ifstream in(fs::path(NL_SOURCE_DIR) / file);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, include)) found.push_back(m[1]);
  }
  return found;
}

// The folders of the game program's code, lowest first.
constexpr std::array<std::string_view, 4> kCodeFolders = {"platform", "vexal", "music", "game"};

// Every .cpp and .h under the given folders, from the source tree's root.
std::vector<fs::path> CodeFiles(std::span<const std::string_view> folders) {
  std::vector<fs::path> files;
  for (const std::string_view folder : folders) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(NL_SOURCE_DIR) / folder)) {
      const auto ext = e.path().extension();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
        files.push_back(fs::relative(e.path(), NL_SOURCE_DIR));
      }
    }
  }
  return files;
}

bool InCodeFolders(const std::string& path) {
  return std::ranges::any_of(kCodeFolders, [&](std::string_view f) { return path.starts_with(std::string(f) + "/"); });
}

TEST(Layers, NoLibraryLinksRoundToItself) {
  const auto libraries = ReadLayers();
  for (const char* name : {"nl_platform", "vexal", "music", "game_data", "game_entry"}) {
    ASSERT_TRUE(libraries.contains(name)) << name << " is not in " << NL_LAYERS_FILE;
  }
  for (const auto& [name, l] : libraries) {
    EXPECT_FALSE(Reached(libraries, name).contains(name)) << name << " reaches itself through its links";
  }
}

// The platform stand-in links none of the program's libraries; Vexal and the music
// synthesiser link the stand-in alone, not each other nor anything of the game.
TEST(Layers, TheLowerLayersLinkNothingAboveThem) {
  const auto libraries = ReadLayers();
  const std::map<std::string, std::set<std::string>> below = {
      {"nl_platform", {}}, {"vexal", {"nl_platform"}}, {"music", {"nl_platform"}}};
  for (const auto& [name, allowed] : below) {
    for (const std::string& reached : Reached(libraries, name)) {
      EXPECT_TRUE(!libraries.contains(reached) || allowed.contains(reached)) << name << " links " << reached;
    }
  }
}

TEST(Layers, EveryFileIncludesOnlyWhatItsLibraryLinks) {
  const auto libraries = ReadLayers();
  for (const fs::path& file : CodeFiles(kCodeFolders)) {
    if (file == "game/entry/main.cpp") continue;  // the program, above every library
    const std::string owner = OwnerOf(libraries, file);
    ASSERT_FALSE(owner.empty()) << file << " belongs to no library";
    const std::set<std::string> reached = Reached(libraries, owner);
    for (const std::string& header : Includes(file)) {
      // Plain arithmetic in headers alone, at the bottom of the stack: the host tools'
      // file layouts include it without linking the stand-in.
      if (header.starts_with("platform/numeric/")) continue;
      const std::string wanted = InCodeFolders(header) ? OwnerOf(libraries, header) : "";
      EXPECT_TRUE(!wanted.empty() && (wanted == owner || reached.contains(wanted)))
          << file << " (" << owner << ") includes " << header << " of " << (wanted.empty() ? "no library" : wanted)
          << ", which it does not link";
    }
  }
}

// The rules of the game state are tested without a screen because they never draw: the
// drawing of the state belongs to the windows of game/text and the modes' screens.
TEST(Layers, TheGameStateDrawsNothing) {
  for (const fs::path& file : CodeFiles(std::array<std::string_view, 1>{"game/data"})) {
    for (const std::string& header : Includes(file)) {
      EXPECT_FALSE(header.starts_with("vexal/graphics/drawing/") || header.starts_with("game/text/"))
          << file << " includes " << header;
    }
  }
}

}  // namespace

// Graph loading: pictures and their alpha companions into graphs and divided graphs.
#include "vexal/graphics/graphs/graph_load.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text_encoding.h"
#include "vexal/app/log/log_file.h"
#include "vexal/app/startup/fatal_exit.h"
#include "vexal/d3d/d3d_draw_state.h"
#include "vexal/graphics/drawing/draw_backend_table.h"
#include "vexal/graphics/drawing/draw_state.h"
#include "vexal/graphics/graphs/graph_table.h"
#include "vexal/graphics/pictures/image_loader_list.h"
#include "vexal/graphics/screen/color_format.h"
#include "vexal/graphics/screen/wait_active.h"

namespace vexal {
namespace {

// Appended to the name just before its first dot by AlphaCompanionName, so "img\cat.png" becomes
// "img\cat_a.png".
constexpr char kAlphaSuffix[] = "_a";

// Both pictures of a load, freed when it goes out of scope.
struct LoadedPair {
  GraphImage picture{};
  GraphImage alpha{};
  bool hasAlpha = false;

  LoadedPair() = default;
  // Copying is deleted because two copies would free the same pixel buffers twice.
  LoadedPair(const LoadedPair&) = delete;
  LoadedPair& operator=(const LoadedPair&) = delete;
  // Both buffers are released with std::free, whether the load succeeded, failed or loaded only
  // the picture; the value-initialised members keep the unloaded ones null, and freeing null does
  // nothing.
  ~LoadedPair() {
    std::free(picture.Pixels);
    std::free(alpha.Pixels);
  }
  // Null stands for "no alpha picture" in SetGraphImage, CreateDXDivGraph and BltBmpToDivGraph, so
  // only a companion that actually loaded is passed on.
  const GraphImage* Alpha() const { return hasAlpha ? &alpha : nullptr; }
  // The companion must cover the picture exactly.
  bool SizesMatch() const { return !hasAlpha || (alpha.Width == picture.Width && alpha.Height == picture.Height); }
  // -1, 0 or 1 as LoadGraphImageFiles.
  int Load(std::string_view file, int mirror) {
    const int r = LoadGraphImageFiles(file, &picture, &alpha, mirror);
    // Only a result of 0 marks the companion as present: 1 (picture without companion) and -1 (no
    // picture) both leave hasAlpha false.
    hasAlpha = r == 0;
    return r;
  }
};

// The graph carries alpha when the picture has an alpha channel or a companion.
uint8_t AlphaFlag(const LoadedPair& pair) { return pair.picture.ColorFormat.AlphaWidth != 0 || pair.hasAlpha ? 1 : 0; }

bool DivisionCountsValid(int allNum, int xNum, int yNum, int w, int h) {
  // The product is taken in 64 bits so that grids such as 65536 by 65536 cannot overflow an int;
  // allNum may be fewer than the grid holds, e.g. 10 cells taken from a 4 by 3 grid.
  return allNum >= 1 && xNum >= 1 && yNum >= 1 && w >= 1 && h >= 1 && int64_t{allNum} <= int64_t{xNum} * int64_t{yNum};
}

bool PictureCoversDivision(const GraphImage& picture, int xNum, int yNum, int w, int h) {
  // The grid must fit inside the picture: 4 columns of 32 pixels need a picture at least 128 wide,
  // while a wider picture leaves its rightmost columns unused.
  return int64_t{xNum} * w <= picture.Width && int64_t{yNum} * h <= picture.Height;
}

// The caller returns whatever LogWriteFmt returns as its own result.
int LoadFailed(const std::string& file) {
  return LogWriteFmt("右記のグラフィックファイルのロードに失敗しました：%s", file.c_str());
}

}  // namespace

// Scans the whole path for the last '\' or '/', then inserts the suffix before the first '.' after
// it: "v1.2\pic.tar.png" gives "v1.2\pic_a.tar.png", and "pic" with no dot gives "pic_a".
std::string AlphaCompanionName(std::string_view file) {
  // The first '.' of the last path component, so that folders with a '.' in their
  // names (or "..") keep their place. A '\' may be the second byte of a character.
  size_t nameStart = 0;
  for (size_t i = 0; i < file.size(); ++i) {
    const auto b = static_cast<uint8_t>(file[i]);
    if (plat::IsSjisLeadByte(b)) {
      // Skipping the trail byte keeps a second byte equal to '\' from being taken for a separator.
      ++i;
    } else if (b == '\\' || b == '/') {
      nameStart = i + 1;
    }
  }
  const size_t dot = file.find('.', nameStart);
  std::string out(file.substr(0, dot == std::string_view::npos ? file.size() : dot));
  out += kAlphaSuffix;
  if (dot != std::string_view::npos) out += file.substr(dot);
  return out;
}

// Returns -1 when the picture fails to load, 1 when the picture loaded but there is no companion
// (alpha null or its load failed), and 0 when both loaded.
int LoadGraphImageFiles(std::string_view file, GraphImage* picture, GraphImage* alpha, int mirror) {
  if (LoadImageByLoaderList(file, nullptr, 0, 0, 0, mirror, picture, nullptr, nullptr) != 0) return -1;
  // With no alpha target given, the companion file is not looked for at all.
  if (alpha == nullptr) return 1;
  return LoadImageByLoaderList(AlphaCompanionName(file), nullptr, 0, 0, 0, mirror, alpha, nullptr, nullptr) == 0 ? 0
                                                                                                                 : 1;
}

int LoadGraph(std::string_view file) { return LoadGraphCore(file, 1, 0); }

int LoadGraphCore(std::string_view file, int want3D, int mirror) {
  // While graphics are suspended nothing is loaded and -1 is returned.
  if (GetGraphSuspendFlag() != 0) return -1;
  // An owned copy gives the log message a terminated string, which a string_view does not promise.
  const std::string name(file);
  EndPending3DScene();
  WaitActiveAndRestore();
  LoadedPair pair;
  if (pair.Load(file, mirror) == -1) return LoadFailed(name);
  // The scene end and the wait are repeated after the file is read, so the handle and its storage
  // are only created once both have been done again.
  EndPending3DScene();
  WaitActiveAndRestore();
  // A companion of another size fails the whole load with the same log message as a missing
  // picture.
  if (!pair.SizesMatch()) return LoadFailed(name);

  GraphRecord* record = nullptr;
  // Width and height are narrowed to 16 bits; a handle of 0 means no graph was made.
  const int handle = AddGraphHandle(static_cast<uint16_t>(pair.picture.Width),
                                    static_cast<uint16_t>(pair.picture.Height), want3D, 0, &record, AlphaFlag(pair));
  if (handle == 0) return -1;
  // A storage that cannot be created ends the program instead of returning an error.
  if (GetDrawBackendRow(record->Row).CreateGraphStorage(record) == -1) {
    FatalErrorExit("グラフィックの作成に失敗しました終了します");
  }
  // Kind 0 with a picture: the record takes the picture's colour format, and position 0, 0.
  SetGraphImage(nullptr, nullptr, nullptr, file, 0, &pair.picture, pair.Alpha(), 0, 0, handle, mirror);
  return handle;
}

int LoadDivGraph(std::string_view file, int allNum, int xNum, int yNum, int w, int h, int* handles) {
  return LoadDivGraphCore(file, allNum, xNum, yNum, w, h, handles, 1, 0);
}

int LoadDivGraphFlag(std::string_view file, int allNum, int xNum, int yNum, int w, int h, int* handles, int notUse3D) {
  // notUse3D is inverted into want3D: 0 gives 1 and any other value gives 0.
  return LoadDivGraphCore(file, allNum, xNum, yNum, w, h, handles, notUse3D == 0 ? 1 : 0, 0);
}

int LoadDivGraphCore(std::string_view file, int allNum, int xNum, int yNum, int w, int h, int* handles, int want3D,
                     int mirror) {
  // Unlike LoadGraphCore, a suspended load returns 0 here rather than -1.
  if (GetGraphSuspendFlag() != 0) return 0;
  const std::string name(file);
  EndPending3DScene();
  WaitActiveAndRestore();
  LoadedPair pair;
  if (pair.Load(file, mirror) == -1 || !pair.SizesMatch()) return LoadFailed(name);
  // The pixels are copied into the cells only when creation did not return -1.
  const int result = CreateDXDivGraph(&pair.picture, pair.Alpha(), allNum, xNum, yNum, w, h, handles, want3D);
  if (result != -1) {
    BltBmpToDivGraph(nullptr, nullptr, nullptr, file, 0, &pair.picture, pair.Alpha(), allNum, xNum, yNum, w, h, handles,
                     mirror);
  }
  return result;
}

int CreateDXDivGraph(const GraphImage* picture, const GraphImage* alpha, int allNum, int xNum, int yNum, int w, int h,
                     int* handles, int want3D) {
  EndPending3DScene();
  WaitActiveAndRestore();
  if (picture == nullptr || handles == nullptr) return -1;
  if (alpha != nullptr && (alpha->Width != picture->Width || alpha->Height != picture->Height)) return -1;
  if (!DivisionCountsValid(allNum, xNum, yNum, w, h) || !PictureCoversDivision(*picture, xNum, yNum, w, h)) {
    return LogWriteFmt("指定のサイズで分割できません in CreateDXDivGraph\n");
  }
  std::vector<GraphRecord*> records;
  try {
    // allNum cannot be negative here, since DivisionCountsValid has already passed; an allocation
    // failure is logged instead of letting the exception escape.
    records.assign(static_cast<size_t>(allNum), nullptr);
  } catch (const std::bad_alloc&) {
    return LogWrite("CreateDXDivGraph 関数内でメモリの確保に失敗しました");
  }
  // The same rule as AlphaFlag: every cell carries alpha when the picture has an alpha channel or
  // a companion.
  const uint8_t alphaFlag = picture->ColorFormat.AlphaWidth != 0 || alpha != nullptr ? 1 : 0;
  for (int i = 0; i < allNum; ++i) {
    // handles must have room for allNum entries; each cell becomes a w by h graph.
    handles[i] = AddGraphHandle(static_cast<uint16_t>(w), static_cast<uint16_t>(h), want3D, 1, &records[i], alphaFlag);
  }
  // Only the first record is tested; when it is null, no storage is created and 0 is still
  // returned.
  if (records[0] == nullptr) return 0;  // suspended meanwhile: nothing was made
  // The storage for all cells is made in one backend call, chosen by the first record's row.
  if (GetDrawBackendRow(records[0]->Row).CreateDivGraphStorage(records.data(), allNum, xNum, yNum, w, h) == -1) {
    FatalErrorExitFmt("グラフィックファイルの格納用グラフィック領域の作成に失敗しました in CreateDXDivGraph Point1");
  }
  return 0;
}

int SetGraphImage(const ColorFormatRecord* format, const void* bitmap, const void* alphaBitmap, std::string_view file,
                  int kind, const GraphImage* picture, const GraphImage* alpha, int x, int y, int handle, int mirror) {
  if (GetGraphSuspendFlag() != 0) return 0;
  GraphRecord* record = GetGraphRecord(handle);
  if (record == nullptr) return -1;
  ColorFormatRecord format24;
  SetPixelFormat24(&format24);
  // For kind 1 a null format falls back to the 24-bit layout; every other kind passes the format
  // through unchanged, and it may be null.
  const ColorFormatRecord* used = kind == 1 ? (format != nullptr ? format : &format24) : format;
  if (kind == 1) {
    record->ColorFormat = *used;
  } else if (picture != nullptr) {
    record->ColorFormat = picture->ColorFormat;
  }
  SetGraphSource(record, file, plat::fs::CurrentDirectory());
  record->Mirror = static_cast<uint8_t>(mirror);
  // The source position is narrowed to 16 bits, like the size in AddGraphHandle.
  record->SourceX = static_cast<uint16_t>(x);
  record->SourceY = static_cast<uint16_t>(y);
  return GetDrawBackendRow(record->Row).SetGraphImage(used, bitmap, alphaBitmap, x, y, record, kind, picture, alpha);
}

int BltBmpToDivGraph(const ColorFormatRecord* format, const void* bitmap, const void* alphaBitmap,
                     std::string_view file, int kind, const GraphImage* picture, const GraphImage* alpha, int allNum,
                     int xNum, int yNum, int w, int h, const int* handles, int mirror) {
  if (GetGraphSuspendFlag() != 0) return 0;
  if (handles == nullptr || !DivisionCountsValid(allNum, xNum, yNum, w, h)) return -1;
  const std::string directory = plat::fs::CurrentDirectory();
  // The width the cells are counted in: a mirrored picture has its cells' order reversed
  // from its right edge, which is the division's own right edge only when it fits exactly.
  const int64_t width = kind == 0 && picture != nullptr ? picture->Width : int64_t{xNum} * w;
  std::vector<GraphRecord*> records;
  try {
    records.assign(static_cast<size_t>(allNum), nullptr);
  } catch (const std::bad_alloc&) {
    return LogWrite("メモリの確保に失敗しました in BltBmpToDivGraph \n");
  }
  for (int i = 0; i < allNum; ++i) {
    GraphRecord* record = GetGraphRecord(handles[i]);
    if (record == nullptr) return -1;
    // Cells are numbered row by row: with xNum 4, cell 5 is column 1 of row 1.
    const int c = i % xNum;
    const int r = i / xNum;
    if (kind == 1) {
      if (format != nullptr) {
        record->ColorFormat = *format;
      } else {
        SetPixelFormat24(&record->ColorFormat);
      }
    } else if (picture != nullptr) {
      record->ColorFormat = picture->ColorFormat;
    }
    SetGraphSource(record, file, directory);
    const int64_t x = mirror == 1 ? width - int64_t{c + 1} * w : int64_t{c} * w;
    // A mirrored cell that would start left of the picture is clamped to x = 0.
    record->SourceX = static_cast<uint16_t>(x < 0 ? 0 : x);
    record->SourceY = static_cast<uint16_t>(int64_t{r} * h);
    record->Mirror = static_cast<uint8_t>(mirror);
    records[static_cast<size_t>(i)] = record;
  }
  // allNum is at least 1, so records[0] exists and has been set by the loop; one backend call
  // fills every cell.
  return GetDrawBackendRow(records[0]->Row)
      .BltBmpToDivGraph(format, bitmap, alphaBitmap, records.data(), allNum, kind, picture, alpha);
}

int ReloadDivGraph(std::string_view file, int allNum, int xNum, int yNum, int w, int h, const int* handles,
                   int mirror) {
  if (GetGraphSuspendFlag() != 0) return 0;
  const std::string name(file);
  if (handles == nullptr || !DivisionCountsValid(allNum, xNum, yNum, w, h)) {
    return LogWriteFmt("指定のサイズで分割できません %s in ReloadDivGraph\n", name.c_str());
  }
  // Only the first handle is checked before the file is read.
  if (GetGraphRecord(handles[0]) == nullptr) return -1;
  EndPending3DScene();
  LoadedPair pair;
  if (pair.Load(file, mirror) == -1) {
    return LogWriteFmt("右記のグラフィックファイルのリロードに失敗しました：%s", name.c_str());
  }
  // The grid is checked against the picture here because this path never goes through
  // CreateDXDivGraph.
  if (!PictureCoversDivision(pair.picture, xNum, yNum, w, h) || !pair.SizesMatch()) {
    return LogWriteFmt("指定のサイズで分割できません %s in ReloadDivGraph\n", name.c_str());
  }
  BltBmpToDivGraph(nullptr, nullptr, nullptr, file, 0, &pair.picture, pair.Alpha(), allNum, xNum, yNum, w, h, handles,
                   mirror);
  return 0;
}

}  // namespace vexal

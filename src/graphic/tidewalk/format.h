// Layout of UI project files ("TKIF" with "TKTL" and "TKPR" chunks). Shared by the loader and
// by the builder in tools/uibuild, so both agree on every offset. All values little-endian;
// pointer fields are 64-bit file offsets listed in the relocation block (0 = none, not listed).
#pragma once
#include <cstdint>

namespace TideWalk::format {

constexpr uint32_t MakeTag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kTagFile = MakeTag('T', 'K', 'I', 'F');
constexpr uint32_t kTagTextures = MakeTag('T', 'K', 'T', 'L');
constexpr uint32_t kTagProject = MakeTag('T', 'K', 'P', 'R');

constexpr uint32_t kChunkHead = 8;
// Header chunk: +8 chunk count, +20 relocation block offset.
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kHeaderChunkCount = 8;
constexpr uint32_t kHeaderRelocOffset = 20;
// Relocation block: +8 count, +12 applied flag, +16 i32 entries.
constexpr uint32_t kRelocCount = 8;
constexpr uint32_t kRelocApplied = 12;
constexpr uint32_t kRelocEntries = 16;
// "TKTL": +8 offset of the first list record (from the chunk start), +12 count.
// "TKPR": +8 offset of the project record (from the chunk start).
constexpr uint32_t kChunkDataOffset = 8;
constexpr uint32_t kChunkDataCount = 12;
constexpr uint32_t kChunkPayload = 16;

namespace project {
constexpr uint32_t kSize = 116;
constexpr uint32_t kSceneCount = 8, kDefaultScene = 10, kTextureListCount = 12, kScenes = 16;
constexpr uint32_t kCamera = 40, kFrameRate = 112;
}  // namespace project

namespace scene {
constexpr uint32_t kSize = 72;
constexpr uint32_t kName = 0, kId = 8, kFlags = 12, kLayerCount = 16, kLayers = 24;
constexpr uint32_t kCameraCount = 32, kCameraIndex = 34, kCameras = 40, kCarried = 48;
constexpr uint32_t kWidth = 52, kHeight = 56, kCarried2 = 64;
}  // namespace scene

namespace camera {
constexpr uint32_t kSize = 64;
constexpr uint32_t kName = 0, kId = 8, kEye = 12, kTarget = 24, kFov = 36, kNear = 40, kFar = 44;
constexpr uint32_t kCarried = 48, kCarried2 = 56;
}  // namespace camera

namespace layer {
constexpr uint32_t kSize = 72;
constexpr uint32_t kName = 0, kId = 8, kFlags = 12, kCastCount = 16, kNodes = 24, kCastData = 32;
constexpr uint32_t kAnimationCount = 40, kAnimations = 48, kInitialAnimation = 56;
constexpr uint32_t kFlag3D = 0x1, kFlagHidden = 0x100;
}  // namespace layer

namespace node {
constexpr uint32_t kSize = 40;
constexpr uint32_t kName = 0, kId = 8, kFlags = 12, kTypeData = 16, kFirstChild = 24;
constexpr uint32_t kNextSibling = 26, kUserData = 32;
constexpr uint16_t kNone = 0xFFFF;
}  // namespace node

namespace castdata {
constexpr uint32_t kSize2D = 36, kSize3D = 48;
constexpr uint32_t kColor = 0, kSubColor = 4, kDisplay = 8, kPos = 12;
constexpr uint32_t kRot2D = 20, kScale2D = 24, kFitPos = 32, kFitScale = 34;
constexpr uint32_t kRot3D = 24, kScale3D = 36;
}  // namespace castdata

namespace userdata {
constexpr uint32_t kTableSize = 16, kCount = 0, kEntries = 8;
constexpr uint32_t kEntrySize = 24, kKey = 0, kValue = 16;
}  // namespace userdata

namespace animation {
constexpr uint32_t kSize = 48;
constexpr uint32_t kName = 0, kId = 8, kMotionCount = 12, kEndFrame = 16, kMotions = 24, kLoop = 40;
}  // namespace animation

namespace motion {
constexpr uint32_t kSize = 16;
constexpr uint32_t kCastId = 0, kTrackCount = 2, kTracks = 8;
}  // namespace motion

namespace track {
constexpr uint32_t kSize = 24;
constexpr uint32_t kCode = 0, kKeyCount = 2, kFlags = 4, kFirst = 8, kLast = 12, kKeys = 16;
}  // namespace track

namespace texlist {
constexpr uint32_t kSize = 32;
constexpr uint32_t kCount = 8, kTextures = 16;
}  // namespace texlist

namespace texture {
constexpr uint32_t kSize = 40;
// +8 u32 not read (any value), +12/+14 u16 pixel width and height. The record gives no count of
// its crop rectangles: a cell's crop is read where the file holds it.
constexpr uint32_t kName = 0, kWidth = 12, kHeight = 14, kFlags = 16, kCrops = 24;
constexpr uint32_t kCropSize = 16;
}  // namespace texture

// Type data of image casts.
namespace image {
constexpr uint32_t kSize = 88;
constexpr uint32_t kFlags = 0, kWidth = 4, kHeight = 8, kPivot = 12, kVertexColors = 20;
constexpr uint32_t kInitialCells = 36, kCellCounts = 40, kCellTables = 48, kText = 64;
constexpr uint32_t kEffectKind = 72, kEffect = 80;
constexpr uint32_t kCellRefSize = 6;  // u16 texture list, texture, crop; 0xFFFF none
constexpr uint32_t kTextSize = 48;
}  // namespace image

// Type data of slice casts: header, then columns x rows slice records.
namespace slice {
constexpr uint32_t kHeaderSize = 80, kRecordSize = 40;
constexpr uint32_t kFlags = 0, kWidth = 4, kHeight = 8, kPivot = 12, kVertexColors = 20;
constexpr uint32_t kFixedWidthTotal = 36, kFixedHeightTotal = 40, kColumns = 44, kRows = 46;
constexpr uint32_t kFixedColumns = 48, kFixedRows = 50, kCellTableCount = 52, kCellTable = 56;
constexpr uint32_t kEffectKind = 64, kEffect = 72;
}  // namespace slice

// Slice records follow the slice header, row by row.
namespace slicerecord {
constexpr uint32_t kFlags = 0, kFixedWidth = 4, kFixedHeight = 8, kColor = 12, kSubColor = 16;
constexpr uint32_t kVertexColors = 20, kCell = 36;
}  // namespace slicerecord

namespace reference {
constexpr uint32_t kSize = 24;
constexpr uint32_t kLayer = 0;
}  // namespace reference

// Text data of text casts (reached from the image type data) and its font table.
namespace text {
constexpr uint32_t kFlags = 0, kString = 8, kScaleX = 16, kScaleY = 20, kMargins = 24;  // i16 l, r, t, b
constexpr uint32_t kSpacing = 32, kLineHeight = 34, kFont = 40;
constexpr uint32_t kMaxString = 4096;  // bytes before the terminator
}  // namespace text
namespace font {
constexpr uint32_t kSize = 32;
constexpr uint32_t kCount = 16, kGlyphs = 24;
constexpr uint32_t kGlyphSize = 8;  // u16 code, texture list, texture, crop
}  // namespace font

// Effect data (blur: kind 1, reflection: kind 2). Both are read from one 40-byte record.
constexpr uint32_t kEffectDataSize = 40;
namespace blur {
constexpr uint32_t kCount = 12, kInterval = 16, kFlags = 20, kTint = 24;
}  // namespace blur
namespace reflect {
constexpr uint32_t kLine = 12, kFadeLength = 16, kFade1 = 20, kFade2 = 24, kFlags = 28, kTint = 32;
}  // namespace reflect

}  // namespace TideWalk::format

// Generation step "match": everything a match of scene 15 opens — the piece-skin sheets, the
// match scene archive and the other archives listed in assets/match/archives.txt, the archives
// of every character of the roster (field backgrounds, cut-in, portrait and offsetting
// pictures) and the player-icon archives.
//
// assets/match/archives.txt:
//   archive PATH [members N]   a NARC archive (N: at least that many members, the rest empty)
//   N project FILE            member N: the UI project of assets/FILE
//   N pack FILE               member N: its texture pack
//   N art NAME                member N: the texture painted by NAME (match_scene_art.cpp,
//                             effect_art.cpp)

#include <string>
#include <string_view>
#include <vector>

#include "src/game/skin/gumo_skin.h"
#include "src/game/view/scene_cells.h"
#include "src/system/core/roster.h"
#include "src/system/core/text.h"
#include "src/system/file/narc.h"
#include "src/system/text/mtx.h"
#include "tools/assetgen/effect_art.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/match_art.h"

namespace {

using gumo::assetgen::GenContext;
namespace m = gumo::assetgen::match;
using Gumo::P2P::CharacterArchive;
using Gumo::P2P::CharacterArchivePath;

bool WriteArchive(GenContext& ctx, const std::string& path, const std::vector<std::vector<uint8_t>>& members) {
  return ctx.WriteFile(path, gumo::file::narc::Write(members, false));
}

bool ListedArchives(GenContext& ctx) {
  return gumo::assetgen::WriteListedArchives(
      ctx, "match/archives.txt",
      [&](const std::string& kind, const std::string& name, bool english, std::vector<uint8_t>* out, bool* known) {
        if (kind == "project" || kind == "pack") {
          std::string description;
          if (!ctx.ReadSource(name, &description)) return false;
          if (description.find("{{") != std::string::npos) {
            const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
            if (words == nullptr || !gumo::assetgen::FillPaintedWords(ctx, name, *words, english, &description)) return false;
          }
          if (kind == "project") return gumo::assetgen::BuildUiMemberFromText(ctx, description, name, false, out);
          const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
          if (words == nullptr) return false;
          return gumo::assetgen::BuildUiMemberFromText(ctx, description, name, true, out,
                                                       m::PaintProjectArt(description, m::Words{*words, english})) &&
                 words->Check(ctx);
        }
        *known = kind == "art";
        if (!*known) return false;
        if (name == "save_icon") {
          // The save icon carries its label (painted word "boot.saving").
          const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
          if (words == nullptr) return false;
          *out = m::PaintSaveIcon(words->Word(english, "boot.saving"));
          return words->Check(ctx);
        }
        const gumo::assetgen::PaintedWords* words = gumo::assetgen::PaintedWords::Load(ctx);
        if (words == nullptr) return false;
        *out = m::PaintSceneTexture(name, m::Words{*words, english});
        if (out->empty()) *out = m::PaintEffectTexture(name, m::Words{*words, english});
        if (out->empty()) ctx.Error("match/archives.txt: no painter named " + name);
        return !out->empty() && words->Check(ctx);
      });
}

bool Skins(GenContext& ctx) {
  for (int id = 0; id < Gumo::Skin::kBuiltInSkinCount; ++id) {
    if (!ctx.WriteFile(Gumo::Skin::BuiltInSkinPath(id), m::PaintSkinSheet(id))) return false;
  }
  return true;
}

bool CharacterArchives(GenContext& ctx) {
  for (int c = 0; c < static_cast<int>(gumo::kCharacterCount); ++c) {
    const int sides = Gumo::P2P::HasRightFieldBackground(c) ? 2 : 1;
    for (int side = 0; side < sides; ++side) {
      const bool right = side == 1;
      if (!WriteArchive(ctx, CharacterArchivePath(CharacterArchive::kFieldBackground, c, right),
                        {m::PaintFieldBackground(c, right)})) {
        return false;
      }
      std::vector<std::vector<uint8_t>> cutIns;
      for (int k = 0; k < 5; ++k) cutIns.push_back(m::PaintCutInPicture(c, k));
      if (!WriteArchive(ctx, CharacterArchivePath(CharacterArchive::kCutIn2P, c, right), cutIns)) return false;
      // Three or four players: the same pictures, one archive a character.
      if (!right && !WriteArchive(ctx, CharacterArchivePath(CharacterArchive::kCutIn4P, c), cutIns)) return false;
      std::vector<std::vector<uint8_t>> offsets;
      for (int slot = 0; slot < 4; ++slot) offsets.push_back(m::PaintOffsetPicture(c, slot));
      if (!WriteArchive(ctx, CharacterArchivePath(CharacterArchive::kOffsetCutIn, c, right), offsets)) return false;
      if (!right && !WriteArchive(ctx, CharacterArchivePath(CharacterArchive::kOffsetCutIn4P, c), offsets)) return false;
    }
    if (!WriteArchive(ctx, CharacterArchivePath(CharacterArchive::kPortrait, c), {m::PaintPortrait(c)})) return false;
  }
  std::vector<std::vector<uint8_t>> backgrounds;
  // One a player colour: the four display slots, and the eight seats of a tournament.
  for (int colour = 0; colour < 8; ++colour) backgrounds.push_back(m::PaintOffsetBackground(colour));
  return WriteArchive(ctx, Gumo::P2P::kOffsetBackgroundArchive, backgrounds);
}

// The winners' pictures of the result window: member ResultPictureMember(c) shows character c.
bool ResultPictures(GenContext& ctx) {
  std::vector<std::vector<uint8_t>> members(Gumo::P2P::kResultPictures);
  for (int c = 0; c < Gumo::P2P::kResultPictures; ++c) {
    members[static_cast<size_t>(Gumo::P2P::ResultPictureMember(c))] = m::PaintResultPicture(c);
  }
  return WriteArchive(ctx, Gumo::P2P::kResultCharaTexArchive, members);
}

bool IconArchives(GenContext& ctx) {
  const std::pair<const char*, int> sizes[3] = {{Gumo::P2P::kMediumIconArchive, Gumo::P2P::kMediumIconSize},
                                                {Gumo::P2P::kSmallIconArchive, Gumo::P2P::kSmallIconSize},
                                                {Gumo::P2P::kTinyIconArchive, Gumo::P2P::kTinyIconSize}};
  for (const auto& [path, size] : sizes) {
    std::vector<std::vector<uint8_t>> members;
    for (int i = 0; i < Gumo::P2P::kIconMembers; ++i) members.push_back(m::PaintPlayerIcon(i, size));
    if (!WriteArchive(ctx, path, members)) return false;
  }
  return true;
}

gumo::assetgen::GenStepRegistrar reg("match", 350, [](GenContext& ctx) {
  return Skins(ctx) && ListedArchives(ctx) && CharacterArchives(ctx) && ResultPictures(ctx) && IconArchives(ctx);
});

}  // namespace

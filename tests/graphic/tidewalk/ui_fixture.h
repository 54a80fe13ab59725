// Project resources built in the tests: a UI description and the images of its textures made into
// a project file and a texture pack, then into a ResTideWalkProject.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/graphic/dds.h"
#include "src/graphic/tidewalk/project_resource.h"
#include "src/system/file/resdat.h"
#include "tools/uibuild/uibuild.h"

namespace tidewalk_test {

// An RGBA8 image of one colour (bytes r, g, b, a).
inline std::vector<uint8_t> SolidDds(uint32_t w, uint32_t h, uint32_t rgba) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = uint8_t(rgba >> 24);
    px[i + 1] = uint8_t(rgba >> 16);
    px[i + 2] = uint8_t(rgba >> 8);
    px[i + 3] = uint8_t(rgba);
  }
  return gumo::WriteDds(w, h, gumo::gpu::Format::RGBA8, {px});
}

// Holds the file bytes while the resource is made (the resource copies what it keeps).
inline std::unique_ptr<gumo::ResTideWalkProject> MakeResource(
    const std::string& text, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& images,
    bool withPack = true) {
  std::string error;
  std::vector<uint8_t> project = gumo::uibuild::BuildProjectFromText(text, &error);
  EXPECT_FALSE(project.empty()) << error;
  std::vector<uint8_t> pack = gumo::uibuild::WriteTexturePack(images);
  gumo::file::ResDat* p = gumo::file::WrapResDat(project.data(), uint32_t(project.size()));
  gumo::file::ResDat* t = withPack ? gumo::file::WrapResDat(pack.data(), uint32_t(pack.size())) : nullptr;
  p->AddRef();
  if (t) t->AddRef();
  auto r = gumo::ResTideWalkProject::FromData(nullptr, p, t, 3);
  p->Release();
  if (t) t->Release();
  return r;
}

// A resource from a description alone: its project file and its texture pack painted as the
// asset generator paints them (statements and font glyphs).
inline std::unique_ptr<gumo::ResTideWalkProject> MakePaintedResource(const std::string& text) {
  std::string error;
  gumo::uibuild::ProjectDesc desc;
  EXPECT_TRUE(gumo::uibuild::ParseProjectText(text, &desc, &error)) << error;
  std::vector<std::pair<std::string, gumo::uibuild::Canvas>> images;
  EXPECT_TRUE(gumo::uibuild::PaintTextures(desc, 0, &images, &error)) << error;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (auto& [name, image] : images)
    files.emplace_back(name, gumo::WriteDds(uint32_t(image.width), uint32_t(image.height), gumo::gpu::Format::RGBA8,
                                            {image.rgba}));
  std::vector<uint8_t> project = gumo::uibuild::WriteProject(desc, &error);
  EXPECT_FALSE(project.empty()) << error;
  std::vector<uint8_t> pack = gumo::uibuild::WriteTexturePack(files);
  gumo::file::ResDat* p = gumo::file::WrapResDat(project.data(), uint32_t(project.size()));
  gumo::file::ResDat* t = gumo::file::WrapResDat(pack.data(), uint32_t(pack.size()));
  p->AddRef();
  t->AddRef();
  auto r = gumo::ResTideWalkProject::FromData(nullptr, p, t, 3);
  p->Release();
  t->Release();
  return r;
}

}  // namespace tidewalk_test

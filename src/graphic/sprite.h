// Sprites: one rectangle of a texture at a position, with pivot, scale, flips, rotation, colour
// and alpha. A sprite is a drawable of its owner task (DrawList::Obj): it links itself into its
// draw layer every frame and the draw pass calls Draw. Sprite y points down (screen rows).
#pragma once
#include <cstdint>

#include "src/graphic/draw_list.h"

namespace gumo {

class ResTex;

struct Float2 {
  float x = 0, y = 0;
};

class SprBase : public DrawList::Obj {
 public:
  explicit SprBase(TaskBase* owner) : DrawList::Obj(owner) {}
  virtual void SetPosition(const Float2& p) { position_ = p; }
  virtual const Float2& GetPosition() const { return position_; }
  virtual void SetOffset(const Float2& p) { offset_ = p; }
  virtual const Float2& GetOffset() const { return offset_; }
  virtual void SetPivot(const Float2& p) { pivot_ = p; }
  virtual const Float2& GetPivot() const { return pivot_; }
  virtual void SetScale(const Float2& s) { scale_ = s; }
  virtual const Float2& GetScale() const { return scale_; }
  virtual void SetRotation(uint16_t r) { rotation_ = r; }
  virtual uint16_t GetRotation() const { return rotation_; }
  virtual void SetFlipX(bool flip) = 0;
  virtual bool IsFlipX() const = 0;
  virtual void SetFlipY(bool flip) = 0;
  virtual bool IsFlipY() const = 0;
  virtual void SetColor555(uint16_t c) = 0;

 protected:
  Float2 position_;
  Float2 offset_;
  Float2 pivot_;
  Float2 scale_{1, 1};
  uint16_t rotation_ = 0;
};

class Sprite : public SprBase {
 public:
  struct Corner {
    float x = 0, y = 0, u = 0, v = 0;
  };

  Sprite(TaskBase* owner, ResTex* texture);

  void Draw() override;
  void SetFlipX(bool flip) override;
  bool IsFlipX() const override { return (flags_ & 1) != 0; }
  void SetFlipY(bool flip) override;
  bool IsFlipY() const override { return (flags_ & 2) != 0; }
  void SetColor555(uint16_t c) override;

  // {u, v, w, h, pivot x, pivot y} in texels.
  void SetCell(const float cell[6]);
  void SetCellI16(const int16_t cell[6]);
  void SetSourceRect(const float rect[4]);
  void SetSourceRectUV(float u, float v, float w, float h);
  void UpdateQuad();
  void SetTexture(ResTex* texture) { texture_ = texture; }
  ResTex* GetTexture() const { return texture_; }

  // Fields the owner writes directly.
  uint8_t alpha = 255;
  float z = 0.0f;
  uint32_t blendMode = 1;
  int32_t textureModeIndex = 0;  // 0, 1, 2 select texture modes 0, 1, 4

  uint16_t Color555() const { return color_; }
  uint8_t Red() const { return red_; }
  uint8_t Green() const { return green_; }
  uint8_t Blue() const { return blue_; }
  const Corner* Quad() const { return quad_; }

 private:
  uint16_t color_ = 0x7FFF;
  ResTex* texture_ = nullptr;
  float source_[4] = {0, 0, 0, 0};
  uint32_t flags_ = 0;
  uint8_t red_ = 255, green_ = 255, blue_ = 255;
  float quadSource_[4] = {0, 0, 0, 0};
  Corner quad_[4];
};

}  // namespace gumo

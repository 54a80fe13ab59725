// OpenGL 3.3 core backend of the graphics device, on an SDL window or headless through EGL
// surfaceless (Mesa's software rasteriser on a machine without a display).
#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "src/platform/common/log.h"
#include "src/platform/gpu/bc_decode.h"
#include "src/platform/gpu/device.h"
#include "src/platform/gpu/lazy_device.h"


namespace {
// Mesa unloads its driver when the display is terminated, with a few allocations of its own still
// live, which then look like leaks of ours. Keeping the driver's modules loaded until exit keeps
// those allocations reachable from the driver's own globals.
void PinDriverModules() {
  // The callback is run for each object loaded in the process, and returning 0 keeps the walk
  // going. A null path is skipped before the name is searched.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        const char* path = info->dlpi_name;
        if (path && (std::strstr(path, "/dri/") || std::strstr(path, "libLLVM") ||
                     std::strstr(path, "libgallium") || std::strstr(path, "libEGL_mesa") ||
                     std::strstr(path, "libglapi"))) {
          // RTLD_NOLOAD makes this act on a module that is already in memory without loading a new
          // one, and RTLD_NODELETE marks it to stay until the process ends. The handle is not
          // kept, as nothing closes it later.
          dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
}  // namespace

namespace gumo::gpu {
namespace {

// ---- Shaders. Clip space follows the 0..w depth convention and top-down rows of offscreen
// targets: the vertex stage maps z to GL's -w..w and flips y when drawing into such a target.

const char* kVsCommon = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col0;
layout(location = 2) in vec4 a_col1;
layout(location = 3) in vec4 a_tex;
uniform float u_flipY;
vec4 ToGl(vec4 p) {
  p.z = 2.0 * p.z - p.w;
  p.y *= u_flipY;
  return p;
}
)";

// Appended to kVsCommon, which holds the version line, the attributes and ToGl. The offset is
// added before the perspective divide, so its effect on screen shrinks as w grows. Untextured
// draws get a constant coordinate in place of the vertex's own.
const char* kVsBasic = R"(
uniform mat4 u_wvp;
uniform vec2 u_offset;
uniform int u_textured;
out vec4 v_col0;
out vec2 v_uv;
void main() {
  vec4 p = u_wvp * vec4(a_pos, 1.0);
  p.xy += u_offset;
  v_col0 = a_col0;
  v_uv = u_textured != 0 ? a_tex.xy : vec2(0.0);
  gl_Position = ToGl(p);
}
)";

// The general form of the basic program, which chooses texturing at run time. The added colour
// goes onto the vertex colour before the texture multiplies it, and the alpha test works on the
// product. With u_alphaRef at 0 no pixel with alpha 0 or more is discarded.
const char* kFsBasic = R"(#version 330 core
in vec4 v_col0;
in vec2 v_uv;
uniform sampler2D u_tex0;
uniform int u_textured;
uniform vec4 u_addColor;
uniform float u_alphaRef;
out vec4 o_color;
void main() {
  vec4 c = v_col0 + u_addColor;
  if (u_textured != 0) c = texture(u_tex0, v_uv) * c;
  if (c.a < u_alphaRef) discard;
  o_color = c;
}
)";

// Copies the colour and forces alpha to 1, so whatever alpha the source picture holds does not
// reach the target. It is linked with kVsBasic, hence the unused v_col0 input.
const char* kFsBlit = R"(#version 330 core
in vec4 v_col0;
in vec2 v_uv;
uniform sampler2D u_tex0;
out vec4 o_color;
void main() {
  o_color = vec4(texture(u_tex0, v_uv).rgb, 1.0);
}
)";

// Divides by w in the shader and sets w to 1, so both offsets are in units of the final clip
// square, and colours and coordinates are interpolated without perspective. After ToGl a depth of
// 0.25 becomes 2 * 0.25 - 1 = -0.5. The second colour is scaled by its own alpha here and then
// added in the fragment stage with alpha 0.
const char* kVsTideWalk = R"(
uniform mat4 u_wvp;
uniform vec2 u_offset;
uniform vec4 u_globalColor;
uniform vec4 u_postOffset;
out vec4 v_col0;
out vec4 v_col1;
out vec4 v_uv;
void main() {
  vec4 p = u_wvp * vec4(a_pos, 1.0);
  p.xyz /= p.w;
  p.w = 1.0;
  p += u_postOffset;
  p.xy += u_offset;
  v_col0 = a_col0 * u_globalColor;
  v_col1 = vec4(a_col1.rgb * a_col1.a, 0.0);
  v_uv = a_tex;
  gl_Position = ToGl(p);
}
)";

// The combine mode must be a whole number: 2.0 picks mode 2, while 2.3 rounds to 2, differs from
// it and gives plain white. Multiply blending fades the colour towards white as alpha falls, and
// white leaves the target unchanged under a multiplying blend. Mask drawing writes the colour's
// length into alpha: (0.6, 0.8, 0) gives 1, while (0.2, 0.2, 0.2) has about 0.35 and is discarded.
const char* kFsTideWalk = R"(#version 330 core
in vec4 v_col0;
in vec4 v_col1;
in vec4 v_uv;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform float u_controlLayer;
uniform float u_controlCell;
uniform int u_blendMultiply;
out vec4 o_color;
void main() {
  vec4 s;
  int mode = int(floor(u_controlCell + 0.5));
  if (u_controlCell != float(mode)) mode = -1;
  if (mode == 0) {
    s = texture(u_tex0, v_uv.xy);
  } else if (mode == 1) {
    s = texture(u_tex1, v_uv.zw);
  } else if (mode == 2) {
    vec4 a = texture(u_tex0, v_uv.xy);
    vec4 b = texture(u_tex1, v_uv.zw);
    s = vec4(a.rgb + b.a * (b.rgb - a.rgb), a.a);
  } else if (mode == 3) {
    s = vec4(texture(u_tex0, v_uv.xy).rgb, texture(u_tex1, v_uv.zw).r);
  } else if (mode == 4) {
    s = texture(u_tex0, v_uv.xy);
    s.a *= texture(u_tex1, v_uv.zw).r;
  } else {
    s = vec4(1.0);
  }
  vec4 c = s * v_col0 + v_col1;
  if (u_blendMultiply != 0) c.rgb = c.rgb * c.a + (1.0 - c.a);
  if (u_controlLayer != 0.0) {
    float l = length(c.rgb);
    if (l < 0.5) discard;
    o_color = vec4(0.0, 0.0, 0.0, l);
  } else {
    o_color = c;
  }
}
)";

// The same picture as kFsTideWalk, built once per combine mode, mask drawing and multiply
// blending (TW_MODE, TW_CONTROL, TW_MULTIPLY defined in front of it). A software rasteriser runs
// every branch of a shader for each pixel, so the one program with every mode sampled both
// textures up to eight times a pixel; each of these variants samples only what its mode reads.
const char* kFsTideWalkVariant = R"(
in vec4 v_col0;
in vec4 v_col1;
in vec4 v_uv;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
out vec4 o_color;
void main() {
#if TW_MODE == 0
  vec4 s = texture(u_tex0, v_uv.xy);
#elif TW_MODE == 1
  vec4 s = texture(u_tex1, v_uv.zw);
#elif TW_MODE == 2
  vec4 a = texture(u_tex0, v_uv.xy);
  vec4 b = texture(u_tex1, v_uv.zw);
  vec4 s = vec4(a.rgb + b.a * (b.rgb - a.rgb), a.a);
#elif TW_MODE == 3
  vec4 s = vec4(texture(u_tex0, v_uv.xy).rgb, texture(u_tex1, v_uv.zw).r);
#elif TW_MODE == 4
  vec4 s = texture(u_tex0, v_uv.xy);
  s.a *= texture(u_tex1, v_uv.zw).r;
#else
  vec4 s = vec4(1.0);
#endif
  vec4 c = s * v_col0 + v_col1;
#if TW_MULTIPLY
  c.rgb = c.rgb * c.a + (1.0 - c.a);
#endif
#if TW_CONTROL
  float l = length(c.rgb);
  if (l < 0.5) discard;
  o_color = vec4(0.0, 0.0, 0.0, l);
#else
  o_color = c;
#endif
}
)";

// Variants of the textured-or-not basic program (BASIC_TEXTURED defined in front of kFsBasicVariant).
const char* kFsBasicVariant = R"(
in vec4 v_col0;
in vec2 v_uv;
uniform sampler2D u_tex0;
uniform vec4 u_addColor;
uniform float u_alphaRef;
out vec4 o_color;
void main() {
  vec4 c = v_col0 + u_addColor;
#if BASIC_TEXTURED
  c = texture(u_tex0, v_uv) * c;
#endif
  if (c.a < u_alphaRef) discard;
  o_color = c;
}
)";

// A linked program with its uniform locations. A prog of 0 means it did not link. A location of -1
// means the program has no such active uniform, and GL ignores a write to -1 while that program is
// in use, so one structure serves all the shader pairs.
struct ProgramGl {
  GLuint prog = 0;
  GLint flipY = -1, wvp = -1, offset = -1, textured = -1, addColor = -1, alphaRef = -1;
  GLint globalColor = -1, postOffset = -1, controlLayer = -1, controlCell = -1, blendMultiply = -1;
};

// GL joins the n parts into a single source in the order given, and the null length array means
// that each part ends at its terminator. Returns 0 after logging when the compile fails, with the
// shader object already deleted, so the caller has nothing to release for it.
GLuint Compile(GLenum type, const char* const* parts, int n) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, n, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log::Error("gpu: shader compile failed: %s", buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// fsPrefix (the version line and defines) goes in front of fs when given.
ProgramGl Link(const char* vsBody, const char* fs, const char* fsPrefix = nullptr) {
  ProgramGl p;
  const char* vparts[2] = {kVsCommon, vsBody};
  GLuint vs = Compile(GL_VERTEX_SHADER, vparts, 2);
  // The prefix has to come first, since GLSL wants the version line ahead of other code and the
  // defines must precede the tests that use them. Without a prefix, fs carries its own version
  // line and is compiled alone.
  const char* fparts[2] = {fsPrefix != nullptr ? fsPrefix : fs, fs};
  GLuint ps = fsPrefix != nullptr ? Compile(GL_FRAGMENT_SHADER, fparts, 2) : Compile(GL_FRAGMENT_SHADER, &fs, 1);
  // One stage may have compiled while the other failed, so the survivor is deleted before the
  // empty program is returned.
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    if (ps) glDeleteShader(ps);
    return p;
  }
  p.prog = glCreateProgram();
  glAttachShader(p.prog, vs);
  glAttachShader(p.prog, ps);
  glLinkProgram(p.prog);
  // Deleting an attached shader only marks it. GL frees it together with the program, so nothing
  // has to remember the two names.
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(p.prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p.prog, sizeof buf, nullptr, buf);
    log::Error("gpu: program link failed: %s", buf);
    glDeleteProgram(p.prog);
    p.prog = 0;
    return p;
  }
  auto u = [&](const char* n) { return glGetUniformLocation(p.prog, n); };
  p.flipY = u("u_flipY");
  p.wvp = u("u_wvp");
  p.offset = u("u_offset");
  p.textured = u("u_textured");
  p.addColor = u("u_addColor");
  p.alphaRef = u("u_alphaRef");
  p.globalColor = u("u_globalColor");
  p.postOffset = u("u_postOffset");
  p.controlLayer = u("u_controlLayer");
  p.controlCell = u("u_controlCell");
  p.blendMultiply = u("u_blendMultiply");
  // Uniforms can be set only on the program in use, so Link leaves the new one bound. A caller
  // that links during drawing must therefore drop its record of the bound program, as Variant
  // does.
  glUseProgram(p.prog);
  GLint t0 = u("u_tex0"), t1 = u("u_tex1");
  // The sampler units are fixed here once and match the slots 0 and 1 of SetTexture.
  if (t0 >= 0) glUniform1i(t0, 0);
  if (t1 >= 0) glUniform1i(t1, 1);
  // Starts unflipped, as for the back buffer. SetRenderTarget, or Variant for a late link, writes
  // the value that suits the current target.
  if (p.flipY >= 0) glUniform1f(p.flipY, 1.0f);
  return p;
}

// The return after the switch covers a value outside the enumeration, which then acts as a factor
// of one. GlOp falls back to addition in the same way.
GLenum GlFactor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha: return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor: return GL_DST_COLOR;
    case BlendFactor::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

GLenum GlOp(BlendOp o) {
  switch (o) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

// The table is indexed by the enumeration's value, so its order must follow Compare. The mask
// keeps a stray value inside the eight entries: 9 would read entry 1.
GLenum GlCompare(Compare c) {
  static const GLenum k[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return k[static_cast<int>(c) & 7];
}

// Indexed like the table in GlCompare, so the order must follow StencilOp. The saturating steps
// GL_INCR and GL_DECR are entries apart from the wrapping ones at the end.
GLenum GlStencilOp(StencilOp o) {
  static const GLenum k[] = {GL_KEEP, GL_ZERO,   GL_REPLACE, GL_INCR,
                             GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return k[static_cast<int>(o) & 7];
}

GLenum GlWrap(Address a) {
  switch (a) {
    case Address::Clamp: return GL_CLAMP_TO_EDGE;
    case Address::Wrap: return GL_REPEAT;
    case Address::Mirror: return GL_MIRRORED_REPEAT;
  }
  return GL_CLAMP_TO_EDGE;
}

// How a format's texels are handed to GL: the internal format, the upload format and type (or
// a compressed internal format), and whether BC1-BC3 blocks are decoded to RGBA8 first.
struct GlFormat {
  // The defaults describe RGBA8 bytes. Decoded block formats replace only the internal format and
  // keep the other two, which is why CreateView2D can read such a texture back with format and
  // type as they stand.
  GLenum internal = GL_RGBA8, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
  bool compressed = false;
  bool decode = false;
};

// Block formats BC1-BC3 stay compressed only when the matching flag is set. The sRGB kinds have a
// flag of their own, since a driver may take the linear blocks but not the sRGB ones. BC4 and BC5
// need no flag, as RGTC is part of OpenGL 3.0, and BC6H and BC7 rely on TextureUnsupported having
// checked the capability.
GlFormat GlFormatOf(Format f, bool nativeS3tc, bool nativeS3tcSrgb) {
  auto plain = [](GLenum internal, GLenum format, GLenum type) {
    GlFormat g;
    g.internal = internal, g.format = format, g.type = type;
    return g;
  };
  auto packed = [](GLenum internal) {
    GlFormat g;
    g.internal = internal, g.compressed = true;
    return g;
  };
  auto decoded = [](GLenum internal) {
    GlFormat g;
    g.internal = internal, g.decode = true;
    return g;
  };
  switch (f) {
    case Format::RGBA8: return plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    // Only the upload order differs from RGBA8, and GL swaps the channels as it stores them. The X
    // variant is stored the same way, and SwizzleOf later makes its fourth channel read as 1.
    case Format::BGRA8:
    case Format::BGRX8: return plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    // Both are stored as a single red channel. SwizzleOf tells them apart when they are sampled.
    case Format::A8:
    case Format::R8: return plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
    case Format::BC1: return nativeS3tc ? packed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT) : decoded(GL_RGBA8);
    case Format::BC2: return nativeS3tc ? packed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT) : decoded(GL_RGBA8);
    case Format::BC3: return nativeS3tc ? packed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT) : decoded(GL_RGBA8);
    case Format::RGBA8_SRGB: return plain(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case Format::BGRA8_SRGB:
    case Format::BGRX8_SRGB: return plain(GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case Format::RGBA8_SNORM: return plain(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE);
    case Format::RGBA8_UINT: return plain(GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE);
    case Format::RGBA8_SINT: return plain(GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE);
    case Format::RG8: return plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
    case Format::RG8_SNORM: return plain(GL_RG8_SNORM, GL_RG, GL_BYTE);
    case Format::RG8_UINT: return plain(GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE);
    case Format::RG8_SINT: return plain(GL_RG8I, GL_RG_INTEGER, GL_BYTE);
    case Format::R8_SNORM: return plain(GL_R8_SNORM, GL_RED, GL_BYTE);
    case Format::R8_UINT: return plain(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE);
    case Format::R8_SINT: return plain(GL_R8I, GL_RED_INTEGER, GL_BYTE);
    case Format::R16: return plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT);
    case Format::R16_SNORM: return plain(GL_R16_SNORM, GL_RED, GL_SHORT);
    case Format::R16_UINT: return plain(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT);
    case Format::R16_SINT: return plain(GL_R16I, GL_RED_INTEGER, GL_SHORT);
    case Format::R16F: return plain(GL_R16F, GL_RED, GL_HALF_FLOAT);
    case Format::RG16: return plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
    case Format::RG16_SNORM: return plain(GL_RG16_SNORM, GL_RG, GL_SHORT);
    case Format::RG16_UINT: return plain(GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT);
    case Format::RG16_SINT: return plain(GL_RG16I, GL_RG_INTEGER, GL_SHORT);
    case Format::RG16F: return plain(GL_RG16F, GL_RG, GL_HALF_FLOAT);
    case Format::RGBA16: return plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    case Format::RGBA16_SNORM: return plain(GL_RGBA16_SNORM, GL_RGBA, GL_SHORT);
    case Format::RGBA16_UINT: return plain(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT);
    case Format::RGBA16_SINT: return plain(GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT);
    case Format::RGBA16F: return plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case Format::R32F: return plain(GL_R32F, GL_RED, GL_FLOAT);
    case Format::R32_UINT: return plain(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT);
    case Format::R32_SINT: return plain(GL_R32I, GL_RED_INTEGER, GL_INT);
    case Format::RG32F: return plain(GL_RG32F, GL_RG, GL_FLOAT);
    case Format::RG32_UINT: return plain(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT);
    case Format::RG32_SINT: return plain(GL_RG32I, GL_RG_INTEGER, GL_INT);
    case Format::RGB32F: return plain(GL_RGB32F, GL_RGB, GL_FLOAT);
    case Format::RGB32_UINT: return plain(GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT);
    case Format::RGB32_SINT: return plain(GL_RGB32I, GL_RGB_INTEGER, GL_INT);
    case Format::RGBA32F: return plain(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    case Format::RGBA32_UINT: return plain(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT);
    case Format::RGBA32_SINT: return plain(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT);
    // The reversed packed types put the first component in the lowest bits, so red takes bits 0 to
    // 9 and alpha bits 30 and 31.
    case Format::RGB10A2: return plain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV);
    case Format::RGB10A2_UINT: return plain(GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV);
    case Format::RG11B10F: return plain(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV);
    case Format::RGB9E5: return plain(GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV);
    // Red in the high bits of the word: GL's 5_6_5 order; blue-first words: GL's reversed orders.
    case Format::B5G6R5: return plain(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    // With BGRA and a reversed type, blue lies in the lowest five bits and alpha is bit 15, so the
    // word 0x8000 is black with full alpha.
    case Format::B5G5R5A1: return plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case Format::B4G4R4A4: return plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    case Format::BC1_SRGB:
      return nativeS3tcSrgb ? packed(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT) : decoded(GL_SRGB8_ALPHA8);
    case Format::BC2_SRGB:
      return nativeS3tcSrgb ? packed(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT) : decoded(GL_SRGB8_ALPHA8);
    case Format::BC3_SRGB:
      return nativeS3tcSrgb ? packed(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT) : decoded(GL_SRGB8_ALPHA8);
    case Format::BC4: return packed(GL_COMPRESSED_RED_RGTC1);
    case Format::BC4_SNORM: return packed(GL_COMPRESSED_SIGNED_RED_RGTC1);
    case Format::BC5: return packed(GL_COMPRESSED_RG_RGTC2);
    case Format::BC5_SNORM: return packed(GL_COMPRESSED_SIGNED_RG_RGTC2);
    case Format::BC6H_UF16: return packed(GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT);
    case Format::BC6H_SF16: return packed(GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT);
    case Format::BC7: return packed(GL_COMPRESSED_RGBA_BPTC_UNORM);
    case Format::BC7_SRGB: return packed(GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM);
  }
  return plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
}

// The sampler's view of the channels a format does not hold as D3D-style formats read them.
void SwizzleOf(Format f, GLint swz[4]) {
  swz[0] = GL_RED, swz[1] = GL_GREEN, swz[2] = GL_BLUE, swz[3] = GL_ALPHA;
  if (f == Format::BGRX8 || f == Format::BGRX8_SRGB) swz[3] = GL_ONE;
  // The one stored channel is moved to alpha and the colour reads as 0. A sample of value 0.5
  // therefore arrives in the shader as (0, 0, 0, 0.5).
  if (f == Format::A8) swz[0] = swz[1] = swz[2] = GL_ZERO, swz[3] = GL_RED;
  if (f == Format::R8) swz[1] = swz[2] = GL_ZERO, swz[3] = GL_ONE;
}

// What the device remembers of a texture to update, copy and bind it later. layers holds the
// description's arraySize, so for cube maps it counts faces, not cubes. The record holds a GL name
// without owning it: copying the structure is harmless, and the deletion is done by hand where the
// map entry goes.
struct TextureGl {
  GLuint name = 0;
  GLenum target = GL_TEXTURE_2D;
  uint32_t width = 0, height = 0, depth = 1, mips = 1, layers = 1;
  TextureKind kind = TextureKind::Tex2D;
  Format format = Format::RGBA8;
  GlFormat gl;
  // Drawn through slot 0 or 1: a plain two-dimensional texture.
  bool Flat() const { return target == GL_TEXTURE_2D; }
};

// color is an id in the texture map, so the picture can be sampled like any other texture, while
// the depth-stencil storage is a renderbuffer that belongs to the target alone.
// DestroyRenderTarget releases both.
struct TargetGl {
  GLuint fbo = 0, depth = 0;
  TextureId color = 0;
  uint32_t width = 0, height = 0;
};

// Runs on one context, either SDL's on a window or EGL's without a surface, and its calls need
// that context current. InitWindow or InitHeadless comes first, then InitCommon. State setters
// remember what GL was last given and skip repeats, so code that changes GL directly must reset or
// reapply the matching record. Programs carry a flip uniform that SetRenderTarget keeps in step
// with the target's row order.
class GlDevice final : public Device {
 public:
  ~GlDevice() override { Shutdown(); }

  // A false result leaves the members untouched, so the same object can go on to InitHeadless. SDL
  // makes a window ready for OpenGL when it is created, so a missing flag cannot be made up for
  // here.
  bool InitWindow(SDL_Window* win) {
    if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_OPENGL)) {
      log::Warn("gpu: the window was not made for OpenGL; drawing headless");
      return false;
    }
    // SDL reads these attributes when it creates the context, so they have to be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
      log::Warn("gpu: no OpenGL context on the window (%s); drawing headless", SDL_GetError());
      return false;
    }
    window_ = win;
    sdlCtx_ = ctx;
    SDL_GL_MakeCurrent(win, ctx);
    // Present compares its argument with swapInterval_, so the interval is recorded together with
    // the call.
    SDL_GL_SetSwapInterval(1);
    swapInterval_ = 1;
    name_ = "gl";
    return true;
  }

  // Opens a display, binds the API, finds a configuration, creates the context and makes it
  // current, in that order. Each failure undoes what was opened so far, and the members are filled
  // only at the end, so Shutdown does nothing after a failed try.
  bool InitHeadless(int w, int h) {
    EGLDisplay dpy = EGL_NO_DISPLAY;
    // The extension belongs to the EGL client and not to a display, so it is asked for without
    // one. If it is missing or gives no display, the default display is tried.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
      dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
      log::Error("gpu: no EGL display for headless drawing");
      return false;
    }
    // EGL creates contexts for OpenGL ES unless told otherwise, so desktop OpenGL must be bound
    // before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
      log::Error("gpu: EGL has no desktop OpenGL");
      eglTerminate(dpy);
      return false;
    }
    EGLConfig cfg = nullptr;
    // With either extension a context can be made without a configuration, and cfg stays null.
    // Otherwise one must be chosen, with pbuffer support asked for, although no pbuffer is ever
    // created here.
    bool noConfig = epoxy_has_egl_extension(dpy, "EGL_KHR_no_config_context") ||
                    epoxy_has_egl_extension(dpy, "EGL_MESA_configless_context");
    if (!noConfig) {
      const EGLint attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                              EGL_NONE};
      EGLint n = 0;
      if (!eglChooseConfig(dpy, attrs, &cfg, 1, &n) || n < 1) {
        log::Error("gpu: no EGL configuration");
        eglTerminate(dpy);
        return false;
      }
    }
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, cfg, EGL_NO_CONTEXT, ctxAttrs);
    if (ctx == EGL_NO_CONTEXT) {
      log::Error("gpu: no OpenGL 3.3 core context through EGL (0x%x)", eglGetError());
      eglTerminate(dpy);
      return false;
    }
    // The context gets no surface to draw on, so there is no default framebuffer. That is why
    // InitCommon builds a framebuffer object to stand for the back buffer.
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
      log::Error("gpu: cannot make the EGL context current (0x%x)", eglGetError());
      eglDestroyContext(dpy, ctx);
      eglTerminate(dpy);
      return false;
    }
    // Comes after the context is current, when the driver's modules have been loaded and the walk
    // can find them.
    PinDriverModules();
    eglDpy_ = dpy;
    eglCtx_ = ctx;
    name_ = "gl-headless";
    // At least 1 in each direction, so the back buffer has storage that makes a complete
    // framebuffer. InitCommon uses these numbers to create it.
    headlessW_ = w < 1 ? 1 : w;
    headlessH_ = h < 1 ? 1 : h;
    return true;
  }

  // Needs a current context, from either of the two functions above. On false the caller drops the
  // device, and the destructor releases whatever was made up to then.
  bool InitCommon() {
    programs_[0] = Link(kVsBasic, kFsBasic);
    programs_[1] = Link(kVsTideWalk, kFsTideWalk);
    programs_[2] = Link(kVsBasic, kFsBlit);
    // The three general programs must all link, since Variant falls back on the first two when a
    // specialised one fails. Later variants are allowed to fail.
    for (auto& p : programs_) {
      if (!p.prog) return false;
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // Attribute numbers match the layout locations in kVsCommon. The vertex array object remembers
    // these pointers and the index buffer, so Draw only has to bind it. The two colours are four
    // bytes each, normalised, so 255 arrives as 1.0.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color0)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color1)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, tex)));
    // GL assumes rows padded to 4 bytes by default, but RowBytes counts tight rows: an R8 row of
    // width 3 is 3 bytes, not 4. The pack setting does the same for textures and pixels read back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Block-compressed pictures stay compressed in the driver when it samples them itself
    // (a quarter of RGBA8 for BC2/BC3, an eighth for BC1); otherwise they are decoded here.
    nativeBc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc") &&
                std::getenv("GUMO_GL_DECODE_BC") == nullptr;
    // Depends on nativeBc_ as well, so setting the environment variable turns on decoding for the
    // sRGB kinds too.
    nativeBcSrgb_ = nativeBc_ && epoxy_has_gl_extension("GL_EXT_texture_sRGB");
    // What the driver holds beyond OpenGL 3.3: BC6H/BC7 and arrays of cube maps, by extension or
    // version; sizes as it reports them, within the limits textures have anyway.
    const int version = epoxy_gl_version();
    // epoxy reports the version as major times ten plus minor, so 42 means OpenGL 4.2.
    caps_.bptc = version >= 42 || epoxy_has_gl_extension("GL_ARB_texture_compression_bptc");
    caps_.cubeArrays = version >= 40 || epoxy_has_gl_extension("GL_ARB_texture_cube_map_array");
    // Takes the smaller of the driver's figure and ours: a report of 32768 against 16384 gives
    // 16384. A query that yields nothing positive leaves our own limit.
    auto limit = [](GLenum what, uint32_t cap) {
      GLint v = 0;
      glGetIntegerv(what, &v);
      return v > 0 ? std::min(cap, static_cast<uint32_t>(v)) : cap;
    };
    caps_.maxSize = limit(GL_MAX_TEXTURE_SIZE, 16384);
    caps_.maxVolumeSize = limit(GL_MAX_3D_TEXTURE_SIZE, 2048);
    caps_.maxCubeSize = limit(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 16384);
    caps_.maxLayers = limit(GL_MAX_ARRAY_TEXTURE_LAYERS, 2048);
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (eglCtx_) {
      // The headless back buffer: a colour renderbuffer with depth-stencil, laid out like a
      // window's (row 0 at the bottom).
      glGenFramebuffers(1, &headlessFbo_);
      glGenRenderbuffers(1, &headlessColor_);
      glGenRenderbuffers(1, &headlessDepth_);
      // Gives the two renderbuffers their storage and attaches them to the framebuffer. It reads
      // the size members set by InitHeadless and passes them back in.
      ResizeBackBuffer(headlessW_, headlessH_);
    }
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    // Forced, because blend_ and ds_ already hold these same defaults while GL has not been told
    // of them. An unforced call would find them equal and return.
    ApplyBlend(BlendState{}, true);
    ApplyDepthStencil(DepthStencilState{}, true);
    // currentTarget_ starts as an id that matches no target, so this call really binds the back
    // buffer and fills targetW_ and targetH_, which GlRow and ReadPixels depend on.
    SetRenderTarget(0);
    log::Info("gpu: %s, %s", name_, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
  }

  const char* Name() const override { return name_; }

  const char* CannotCreate(const TextureDesc& d) const override { return TextureUnsupported(d, caps_); }

  // mips is null for a texture without initial contents, otherwise one entry per level for each
  // element, element after element. Returns 0 when the description is refused or the upload fails,
  // and then no GL object is left behind.
  TextureId CreateTexture(const TextureDesc& d, const MipData* mips) override {
    if (const char* why = CannotCreate(d)) {
      log::Warn("gpu: cannot create a %ux%ux%u %s texture of %u elements and %u levels: %s", d.width,
                d.height, d.depth, FormatName(d.format), d.arraySize, d.mips, why);
      return 0;
    }
    TextureGl t;
    t.width = d.width;
    t.height = d.height;
    t.depth = d.depth;
    t.mips = d.mips;
    t.layers = d.arraySize;
    t.kind = d.kind;
    t.format = d.format;
    t.gl = GlFormatOf(d.format, nativeBc_, nativeBcSrgb_);
    switch (d.kind) {
      // The target follows from the element count: a count of one, or six for a cube, makes the
      // plain kind, and more makes the array kind. Only a single Tex2D ends as GL_TEXTURE_2D and
      // can be drawn through SetTexture.
      case TextureKind::Tex1D: t.target = d.arraySize > 1 ? GL_TEXTURE_1D_ARRAY : GL_TEXTURE_1D; break;
      case TextureKind::Tex2D: t.target = d.arraySize > 1 ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D; break;
      case TextureKind::Cube: t.target = d.arraySize > 6 ? GL_TEXTURE_CUBE_MAP_ARRAY : GL_TEXTURE_CUBE_MAP; break;
      case TextureKind::Tex3D: t.target = GL_TEXTURE_3D; break;
    }
    glGenTextures(1, &t.name);
    if (!FillTexture(t, mips)) {
      glDeleteTextures(1, &t.name);
      // FillTexture bound the new texture to whichever unit was active, past the record in
      // boundTex_. Both slots are marked unknown, so the next SetTexture binds again.
      boundTex_[0] = boundTex_[1] = ~0u;
      return 0;
    }
    // Textures and targets draw ids from one counter that starts at 1, which leaves 0 free to mean
    // no texture, or the back buffer.
    TextureId id = nextId_++;
    textures_[id] = t;
    boundTex_[0] = boundTex_[1] = ~0u;
    return id;
  }

  // Makes a separate two-dimensional texture holding a copy of the first element or cube face.
  // Later changes to the source do not appear in it, and it has to be destroyed on its own.
  // One-dimensional and volume textures give 0.
  TextureId CreateView2D(TextureId id) override {
    auto it = textures_.find(id);
    if (it == textures_.end()) return 0;
    const TextureGl src = it->second;
    if (src.kind == TextureKind::Tex1D || src.kind == TextureKind::Tex3D) return 0;
    TextureGl v = src;
    v.target = GL_TEXTURE_2D;
    v.kind = TextureKind::Tex2D;
    v.layers = 1;
    glGenTextures(1, &v.name);
    glBindTexture(GL_TEXTURE_2D, v.name);
    SetTextureParameters(v);
    // The first element's texels, level by level, read back from the source in its own layout.
    const GLenum readTarget = src.target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : src.target;
    // Reading an array target returns the whole level with all its layers, while a cube face
    // returns one image, so the buffer is sized to fit. A 64x64 RGBA8 array of 4 has images of
    // 16384 bytes and needs 65536. The first element lies at the front, and only its bytes are
    // uploaded.
    const uint32_t layersRead = readTarget == src.target ? src.layers : 1;
    bool ok = true;
    uint32_t w = src.width, h = src.height;
    for (uint32_t m = 0; m < src.mips && ok; ++m) {
      const size_t one = static_cast<size_t>(StoredBytes(src, w, h));
      std::vector<uint8_t> texels(one * layersRead);
      glBindTexture(src.target, src.name);
      if (src.gl.compressed) glGetCompressedTexImage(readTarget, static_cast<GLint>(m), texels.data());
      else glGetTexImage(readTarget, static_cast<GLint>(m), src.gl.format, src.gl.type, texels.data());
      glBindTexture(GL_TEXTURE_2D, v.name);
      ok = glGetError() == GL_NO_ERROR &&
           UploadImage(v, GL_TEXTURE_2D, static_cast<GLint>(m), w, h, 0, texels.data(), one, true);
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    boundTex_[0] = boundTex_[1] = ~0u;
    if (!ok) {
      log::Warn("gpu: cannot read the first element of texture %u back for a flat view", id);
      glDeleteTextures(1, &v.name);
      return 0;
    }
    TextureId vid = nextId_++;
    textures_[vid] = v;
    return vid;
  }

  // Replaces one whole level of a flat texture. Unknown ids, levels out of range and other texture
  // kinds are ignored without a message.
  void UpdateTexture(TextureId id, uint32_t mip, const void* data, size_t size) override {
    auto it = textures_.find(id);
    if (it == textures_.end() || mip >= it->second.mips || !it->second.Flat()) return;
    const TextureGl& t = it->second;
    // Level sizes halve, round down and stop at 1: a width of 5 gives 2 at level 1 and 1 at levels
    // 2 and 3.
    uint32_t w = std::max(1u, t.width >> mip), h = std::max(1u, t.height >> mip);
    std::vector<uint8_t> decoded;
    const uint8_t* texels = Prepare(t, w, h, 1, data, size, &decoded);
    glBindTexture(GL_TEXTURE_2D, t.name);
    // Prepare returns null when the data is short or cannot be decoded, and the level then keeps
    // its old texels.
    if (texels) UploadImage(t, GL_TEXTURE_2D, static_cast<GLint>(mip), w, h, 0, texels, StoredBytes(t, w, h), false);
    boundTex_[0] = boundTex_[1] = ~0u;
  }

  // GL takes a deleted texture off the current context's units and may hand its name out again, so
  // both slot records are cleared. An unknown id, 0 included, does nothing.
  void DestroyTexture(TextureId id) override {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    glDeleteTextures(1, &it->second.name);
    textures_.erase(it);
    boundTex_[0] = boundTex_[1] = ~0u;
  }

  // Builds a colour texture, a depth-stencil renderbuffer and the framebuffer that joins them. The
  // colour part goes through CreateTexture, so the device's limits hold for targets too, and a
  // refusal gives 0 before anything else is made.
  TargetId CreateRenderTarget(uint32_t w, uint32_t h) override {
    TextureDesc d{w, h, 1, Format::RGBA8};
    TextureId color = CreateTexture(d, nullptr);
    if (!color) return 0;
    TargetGl t;
    t.color = color;
    t.width = w;
    t.height = h;
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(w),
                          static_cast<GLsizei>(h));
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           textures_[color].name, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log::Error("gpu: offscreen target %ux%u is incomplete", w, h);
    }
    TargetId id = nextId_++;
    targets_[id] = t;
    // The new framebuffer was bound directly, so the record is voided to make SetRenderTarget act.
    // The back buffer is current after this call, whatever was selected before, so a caller in the
    // middle of drawing has to choose its target again.
    currentTarget_ = ~0u;
    SetRenderTarget(0);
    return id;
  }

  TextureId ColorTexture(TargetId id) const override {
    auto it = targets_.find(id);
    return it == targets_.end() ? 0 : it->second.color;
  }

  void DestroyRenderTarget(TargetId id) override {
    auto it = targets_.find(id);
    if (it == targets_.end()) return;
    glDeleteFramebuffers(1, &it->second.fbo);
    glDeleteRenderbuffers(1, &it->second.depth);
    // Removes the colour texture as well, so the id that ColorTexture gave for this target is no
    // longer valid afterwards.
    DestroyTexture(it->second.color);
    // Deleting a bound framebuffer makes GL fall back to framebuffer 0, which without a window is
    // not the back buffer. Voiding the record makes the next SetRenderTarget bind for real.
    if (currentTarget_ == id) currentTarget_ = ~0u;
    targets_.erase(it);
  }

  // Target 0 is the back buffer. Viewport and scissor rows are computed from the target's height
  // and direction at the time they are set, so they have to be set again after a switch. An
  // unknown id leaves the old target in place.
  void SetRenderTarget(TargetId id) override {
    if (id == currentTarget_) return;
    if (id == 0) {
      // A window's back buffer is framebuffer 0, and the headless one is our own object.
      glBindFramebuffer(GL_FRAMEBUFFER, eglCtx_ ? headlessFbo_ : 0);
      flipped_ = false;
      BackBufferSize(&targetW_, &targetH_);
    } else {
      auto it = targets_.find(id);
      if (it == targets_.end()) return;
      glBindFramebuffer(GL_FRAMEBUFFER, it->second.fbo);
      flipped_ = true;
      targetW_ = static_cast<int>(it->second.width);
      targetH_ = static_cast<int>(it->second.height);
    }
    currentTarget_ = id;
    const float flip = flipped_ ? -1.0f : 1.0f;
    // A uniform belongs to its program, so the flip is written into each linked one, variants
    // included. This leaves the last of them in use, hence the reset of program_ that follows.
    ForEachProgram([&](ProgramGl& p) {
      glUseProgram(p.prog);
      glUniform1f(p.flipY, flip);
    });
    program_ = -1;
  }

  void BackBufferSize(int* w, int* h) const override {
    if (window_) {
      // SDL's drawable size is in pixels, which can exceed the window's size on a high-density
      // display.
      SDL_GL_GetDrawableSize(window_, w, h);
    } else {
      *w = headlessW_;
      *h = headlessH_;
    }
  }

  // Does nothing for a window, whose back buffer SDL and the system keep at the window's size.
  // Headless, both renderbuffers get new storage, so the old picture is lost. A size below 1
  // becomes 1.
  void ResizeBackBuffer(int w, int h) override {
    if (!eglCtx_) return;
    headlessW_ = w < 1 ? 1 : w;
    headlessH_ = h < 1 ? 1 : h;
    glBindRenderbuffer(GL_RENDERBUFFER, headlessColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, headlessW_, headlessH_);
    glBindRenderbuffer(GL_RENDERBUFFER, headlessDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, headlessW_, headlessH_);
    glBindFramebuffer(GL_FRAMEBUFFER, headlessFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, headlessColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              headlessDepth_);
    // The headless framebuffer was bound directly and the stored target size may be out of date,
    // so the next SetRenderTarget must run in full.
    currentTarget_ = ~0u;
  }

  void Clear(uint8_t flags, const float rgba[4], float depth, uint8_t stencil) override {
    GLbitfield bits = 0;
    // Clears ignore the scissor and write masks, as a view clear does.
    glDisable(GL_SCISSOR_TEST);
    if (flags & kClearColor) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearDepth) {
      glDepthMask(GL_TRUE);
      glClearDepth(depth);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
      glStencilMask(0xFF);
      glClearStencil(stencil);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
    // With none of the three flags set there is nothing to clear, but the state is still put back
    // below.
    if (bits) glClear(bits);
    glEnable(GL_SCISSOR_TEST);
    // The masks were changed in GL without touching blend_ and ds_, so both are applied by force.
    // An unforced call would see equal records and leave the masks open.
    ApplyBlend(blend_, true);
    ApplyDepthStencil(ds_, true);
  }

  // Callers count rows from the top, while GL counts from the bottom. In a back buffer 720 high, a
  // rectangle at y 10 with height 100 starts at row 720 - 110 = 610. Offscreen targets are drawn
  // flipped, so their rows already run the callers' way and y stays 10.
  GLint GlRow(const Rect& r) const { return flipped_ ? r.y : targetH_ - (r.y + r.h); }

  void SetViewport(const Rect& r) override {
    viewport_ = r;
    glViewport(r.x, GlRow(r), r.w, r.h);
  }

  void SetScissor(const Rect& r) override {
    scissor_ = r;
    // GL rejects negative sizes and would keep the old scissor. A negative width or height becomes
    // 0 instead, which draws nothing.
    glScissor(r.x, GlRow(r), r.w < 0 ? 0 : r.w, r.h < 0 ? 0 : r.h);
  }

  void SetBlend(const BlendState& s) override { ApplyBlend(s, false); }
  void SetDepthStencil(const DepthStencilState& s) override { ApplyDepthStencil(s, false); }

  void SetTexture(int slot, TextureId id, const SamplerState& samp) override {
    if (slot < 0 || slot > 1) return;
    glActiveTexture(GL_TEXTURE0 + slot);
    auto it = textures_.find(id);
    // An unknown id, or a texture that is not flat, binds name 0, so the slot holds no texture
    // instead of the one before.
    GLuint name = it == textures_.end() || !it->second.Flat() ? 0 : it->second.name;
    // The record compares ids and not GL names. Functions that bind or delete textures elsewhere
    // reset it to ~0u for that reason.
    if (boundTex_[slot] != id) {
      glBindTexture(GL_TEXTURE_2D, name);
      boundTex_[slot] = id;
    }
    // Set on each call, since the filter can change while the texture stays. The level count
    // decides whether the sampler uses mipmaps, and an unknown texture counts as having one level.
    glBindSampler(static_cast<GLuint>(slot), Sampler(samp, it == textures_.end() ? 1 : it->second.mips));
  }

  // For slots 0 and 1 this binds the variant chosen by the last constants. When the slot is
  // already current nothing is done, which holds because the constant setters bind their variant
  // themselves.
  void SetProgram(Program p) override {
    int i = static_cast<int>(p);
    if (i == program_) return;
    program_ = i;
    glUseProgram(Current(i).prog);
  }

  void SetBasicConstants(Program which, const BasicConstants& c) override {
    // The variant must be chosen before Current is asked, which returns it through basicProg_.
    // Other programs have no variants and are taken from programs_ directly.
    if (which == Program::Basic) basicProg_ = &Variant(basicVariants_, basicTried_, c.textured != 0 ? 1 : 0);
    const ProgramGl& p = Current(static_cast<int>(which));
    glUseProgram(p.prog);
    program_ = static_cast<int>(which);
    glUniformMatrix4fv(p.wvp, 1, GL_FALSE, c.wvp);
    glUniform2f(p.offset, c.screenOffset[0], c.screenOffset[1]);
    // The three tests skip uniforms that the chosen program lacks: the variants have no run-time
    // switch in the fragment stage, and the blit program has neither an added colour nor an alpha
    // test.
    if (p.textured >= 0) glUniform1i(p.textured, c.textured);
    if (p.addColor >= 0) glUniform4fv(p.addColor, 1, c.addColor);
    if (p.alphaRef >= 0) glUniform1f(p.alphaRef, c.alphaRef);
  }

  void SetTideWalkConstants(const TideWalkConstants& c) override {
    // The key depends on the constants, so a change of mode, mask or multiply can change the
    // program. All the uniforms are therefore written again here, because a variant still holds
    // the values of its own last use.
    tideWalkProg_ = &Variant(tideWalkVariants_, tideWalkTried_, TideWalkVariantKey(c));
    const ProgramGl& p = *tideWalkProg_;
    glUseProgram(p.prog);
    program_ = 1;
    glUniformMatrix4fv(p.wvp, 1, GL_FALSE, c.wvp);
    glUniform2f(p.offset, c.screenOffset[0], c.screenOffset[1]);
    glUniform4fv(p.globalColor, 1, c.globalColor);
    glUniform4fv(p.postOffset, 1, c.postOffset);
    // In a variant the next three are compiled in, their locations are -1 and GL ignores the
    // writes. They matter when Variant has fallen back on the general program.
    glUniform1f(p.controlLayer, c.controlLayer);
    glUniform1f(p.controlCell, c.controlCell);
    glUniform1i(p.blendMultiply, c.blendMultiply);
  }

  // Both arrays are copied into GL's buffers during the call, so the caller may reuse them as soon
  // as it returns. Without indices the vertices are drawn in order, and without vertices nothing
  // happens.
  void Draw(Topology topo, const Vertex* v, uint32_t nv, const uint32_t* idx,
            uint32_t ni) override {
    if (nv == 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // New storage on each draw lets the driver give out fresh memory rather than wait for an
    // earlier draw that still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(nv * sizeof(Vertex)), v, GL_STREAM_DRAW);
    GLenum mode = topo == Topology::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    if (idx && ni) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ni * sizeof(uint32_t)), idx,
                   GL_STREAM_DRAW);
      glDrawElements(mode, static_cast<GLsizei>(ni), GL_UNSIGNED_INT, nullptr);
    } else {
      glDrawArrays(mode, 0, static_cast<GLsizei>(nv));
    }
  }

  void Present(int sync) override {
    if (window_) {
      // The interval is sent to SDL only when it changes, so a steady setting costs nothing per
      // frame.
      if (sync != swapInterval_) {
        SDL_GL_SetSwapInterval(sync);
        swapInterval_ = sync;
      }
      SDL_GL_SwapWindow(window_);
    } else {
      // Headless, a flush alone hands the frame over: whenever the program ran ahead of the
      // software rasteriser, the driver queued frame after frame with all their binned commands
      // (some 40 MiB in a match). Like a window's swap chain, at most the previous frame may
      // still be drawing while the next one is built.
      GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      glFlush();
      // The new frame's fence is set and flushed before the wait for the older one: presenting
      // frame 3 waits for frame 2, while frame 3 is already being drawn. The new fence takes the
      // member's place only after the old one has been deleted.
      WaitFrameFence();
      frameFence_ = fence;
    }
  }

  // Waits until the frame whose fence is kept has been drawn, and lets the fence go. A driver
  // that has not finished it within the time-out is not waited for longer: the frame goes on.
  void WaitFrameFence() {
    // Null before the first headless frame and with a window, where Present sets no fence.
    // Shutdown can therefore call this in both cases.
    if (!frameFence_) return;
    glClientWaitSync(frameFence_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameFenceTimeoutNs);
    glDeleteSync(frameFence_);
    frameFence_ = nullptr;
  }

  // Reads RGBA bytes, top row first, from the current target. A rectangle that is empty or reaches
  // past the target is refused before the output is touched.
  bool ReadPixels(const Rect& r, std::vector<uint8_t>* out) override {
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > targetW_ ||
        r.y + r.h > targetH_) {
      return false;
    }
    out->resize(size_t(r.w) * r.h * 4);
    // GlRow turns the rectangle into GL's rows, and the pack alignment of 1 set in InitCommon
    // keeps the rows tight. The call waits until the drawing before it has finished.
    glReadPixels(r.x, GlRow(r), r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, out->data());
    // The back buffer comes out bottom row first, so the rows are swapped in pairs. With 5 rows, 0
    // and 4 change places, then 1 and 3, and row 2 stays. Offscreen pictures are stored top-down
    // and need no swap.
    if (!flipped_) {
      size_t row = size_t(r.w) * 4;
      std::vector<uint8_t> tmp(row);
      for (int y = 0; y < r.h / 2; ++y) {
        uint8_t* a = out->data() + y * row;
        uint8_t* b = out->data() + (r.h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
      }
    }
    return glGetError() == GL_NO_ERROR;
  }

  // One query object is made on first use and then reused. GL allows a single active query of this
  // kind, so a second begin before the end returns false and leaves the running count alone.
  bool BeginSampleCount() override {
    if (!sampleQuery_) glGenQueries(1, &sampleQuery_);
    if (!sampleQuery_ || counting_) return false;
    glBeginQuery(GL_SAMPLES_PASSED, sampleQuery_);
    counting_ = true;
    return true;
  }

  bool EndSampleCount(uint64_t* samples) override {
    if (!counting_) return false;
    counting_ = false;
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 n = 0;
    // Asking for the result waits until the GPU has finished the counted draws, so this call can
    // stall the frame.
    glGetQueryObjectui64v(sampleQuery_, GL_QUERY_RESULT, &n);
    *samples = n;
    return glGetError() == GL_NO_ERROR;
  }

  void MakeCurrent() override {
    if (window_) SDL_GL_MakeCurrent(window_, sdlCtx_);
    else eglMakeCurrent(eglDpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglCtx_);
  }

  void ReleaseCurrent() override {
    // Hands the commands issued so far to the driver before the context is let go. A context can
    // be current in one thread at a time, so another thread can take it with MakeCurrent only
    // after this.
    glFlush();
    if (window_) SDL_GL_MakeCurrent(window_, nullptr);
    else eglMakeCurrent(eglDpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }

 private:
  void SetTextureParameters(const TextureGl& t) {
    // The caller must have bound the texture to its target. GL expects a chain down to size 1
    // unless the last level is named, and a texture with fewer levels would count as incomplete
    // when sampled with mipmaps.
    glTexParameteri(t.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.mips - 1));
    GLint swz[4];
    SwizzleOf(t.format, swz);
    glTexParameteriv(t.target, GL_TEXTURE_SWIZZLE_RGBA, swz);
  }

  // Bytes of one w x h image as GL holds it (BC1-BC3 decoded to RGBA8 take 4 bytes a texel).
  static uint64_t StoredBytes(const TextureGl& t, uint32_t w, uint32_t h) {
    // Differs from LevelBytes only for decoded formats: an 8x8 BC1 image is 4 blocks, 32 bytes, as
    // given, and 256 bytes as stored.
    return t.gl.decode ? uint64_t{w} * h * 4 : LevelBytes(t.format, w, h);
  }

  // The texels of `slices` w x h images in the layout GL takes: the data itself, BC blocks decoded
  // into `buffer`, or null when the data is short. Null data gives null (texels left undefined),
  // except where GL needs bytes (compressed or decoded): zeros.
  const uint8_t* Prepare(const TextureGl& t, uint32_t w, uint32_t h, uint32_t slices, const void* data,
                         size_t size, std::vector<uint8_t>* buffer) {
    const uint64_t one = LevelBytes(t.format, w, h);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // The size test covers all the slices together, before anything is read. Data longer than
    // needed is accepted, and the surplus is ignored.
    if (src && one * slices > size) {
      log::Error("gpu: texture data of %zu bytes is short for %u images of %ux%u", size, slices, w, h);
      return nullptr;
    }
    if (!t.gl.decode) {
      // For plain formats the caller's pointer is passed on without a copy, so it must stay valid
      // until the upload. A null pointer stays null, and glTexImage then allocates without
      // filling.
      if (src || !t.gl.compressed) return src ? src : nullptr;
      buffer->assign(static_cast<size_t>(one * slices), 0);
      return buffer->data();
    }
    const size_t stored = static_cast<size_t>(StoredBytes(t, w, h));
    buffer->assign(stored * slices, 0);
    if (!src) return buffer->data();
    // The decoder is given the linear twin of an sRGB format, because the bytes are the same. The
    // conversion happens at sampling, through the sRGB internal format the texture was made with.
    const Format plain = t.format == Format::BC1_SRGB ? Format::BC1
                         : t.format == Format::BC2_SRGB ? Format::BC2
                         : t.format == Format::BC3_SRGB ? Format::BC3
                                                        : t.format;
    std::vector<uint8_t> rgba;
    for (uint32_t i = 0; i < slices; ++i) {
      // Each slice is decoded by itself: source images lie one bytes apart, and the results lie
      // stored bytes apart in the buffer. A single failure gives up the whole set.
      if (!DecodeBlockCompressed(plain, w, h, src + one * i, static_cast<size_t>(one), &rgba)) return nullptr;
      std::memcpy(buffer->data() + stored * i, rgba.data(), stored);
    }
    return buffer->data();
  }

  // One GL image call for `texels` already in GL's layout (Prepare): 1D, 2D (also a 1D array with
  // h layers, or a cube face) or 3D (a volume of d slices, or d layers of an array).
  bool UploadImage(const TextureGl& t, GLenum target, GLint level, uint32_t w, uint32_t h, uint32_t d,
                   const uint8_t* texels, uint64_t bytes, bool allocate) {
    // With allocate set the call defines the level, and otherwise it replaces the contents of an
    // existing one. The meaning of h and d depends on the target, so FillTexture passes a 1D
    // array's layer count as h.
    const GLsizei W = GLsizei(w), H = GLsizei(h), D = GLsizei(d);
    const bool three = target == GL_TEXTURE_3D || target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    const bool one = target == GL_TEXTURE_1D;
    if (t.gl.compressed) {
      const GLsizei n = static_cast<GLsizei>(bytes);
      if (three) {
        if (allocate) glCompressedTexImage3D(target, level, t.gl.internal, W, H, D, 0, n, texels);
        else glCompressedTexSubImage3D(target, level, 0, 0, 0, W, H, D, t.gl.internal, n, texels);
      } else {
        if (allocate) glCompressedTexImage2D(target, level, t.gl.internal, W, H, 0, n, texels);
        else glCompressedTexSubImage2D(target, level, 0, 0, W, H, t.gl.internal, n, texels);
      }
    } else {
      // Decoded blocks reach GL as RGBA bytes, whatever the texture's format says. The internal
      // format still comes from the table, so sRGB pictures stay sRGB.
      const GLenum fmt = t.gl.decode ? GL_RGBA : t.gl.format;
      const GLenum type = t.gl.decode ? GL_UNSIGNED_BYTE : t.gl.type;
      const GLint internal = GLint(t.gl.internal);
      if (three) {
        if (allocate) glTexImage3D(target, level, internal, W, H, D, 0, fmt, type, texels);
        else if (texels) glTexSubImage3D(target, level, 0, 0, 0, W, H, D, fmt, type, texels);
      } else if (one) {
        if (allocate) glTexImage1D(target, level, internal, W, 0, fmt, type, texels);
        else if (texels) glTexSubImage1D(target, level, 0, W, fmt, type, texels);
      } else {
        if (allocate) glTexImage2D(target, level, internal, W, H, 0, fmt, type, texels);
        else if (texels) glTexSubImage2D(target, level, 0, 0, W, H, fmt, type, texels);
      }
    }
    return glGetError() == GL_NO_ERROR;
  }

  // Every level of every element of a new texture, from the data in element-major order.
  bool FillTexture(const TextureGl& t, const MipData* mips) {
    glBindTexture(t.target, t.name);
    SetTextureParameters(t);
    // Elements come first and levels inside them: with 3 levels, level 1 of element 2 is entry 2 *
    // 3 + 1 = 7. Without data it returns null, and the levels are allocated empty.
    auto data = [&](uint32_t element, uint32_t level) -> const MipData* {
      return mips ? &mips[size_t{element} * t.mips + level] : nullptr;
    };
    uint32_t w = t.width, h = t.height, dep = t.depth;
    for (uint32_t m = 0; m < t.mips; ++m) {
      const GLint level = static_cast<GLint>(m);
      std::vector<uint8_t> buffer;
      if (t.target == GL_TEXTURE_CUBE_MAP) {
        // A single cube has six separate image targets with consecutive values, so face n of the
        // data goes to the target n after positive X.
        for (uint32_t face = 0; face < 6; ++face) {
          const MipData* md = data(face, m);
          const uint8_t* texels = Prepare(t, w, h, 1, md ? md->data : nullptr, md ? md->size : 0, &buffer);
          // Null texels are an error only when data was given. For a texture without data, null is
          // the normal way to leave the contents undefined.
          if (md && md->data && !texels) return false;
          if (!UploadImage(t, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, w, h, 0, texels,
                           StoredBytes(t, w, h), true)) {
            return false;
          }
        }
      } else if (t.layers > 1) {
        // An array: the element's images of this level side by side, as GL takes a whole level.
        const uint64_t one = LevelBytes(t.format, w, h);
        // The caller holds each element's image in its own memory, but GL takes all layers of a
        // level in one block, so they are copied together first. Every element must be present and
        // long enough, because a gap would shift the later ones.
        std::vector<uint8_t> gathered;
        if (mips) {
          gathered.resize(static_cast<size_t>(one * t.layers));
          for (uint32_t e = 0; e < t.layers; ++e) {
            const MipData* md = data(e, m);
            if (!md->data || md->size < one) {
              log::Error("gpu: element %u of level %u is missing or short", e, m);
              return false;
            }
            std::memcpy(gathered.data() + one * e, md->data, static_cast<size_t>(one));
          }
        }
        const uint8_t* texels = Prepare(t, w, t.target == GL_TEXTURE_1D_ARRAY ? 1 : h, t.layers,
                                        mips ? gathered.data() : nullptr, gathered.size(), &buffer);
        if (mips && !texels) return false;
        const uint64_t bytes = StoredBytes(t, w, h) * t.layers;
        // GL treats a 1D array as a picture whose rows are the layers, so the layer count goes in
        // as the height. A 2D or cube array has the layers as its depth.
        const bool ok = t.target == GL_TEXTURE_1D_ARRAY
                            ? UploadImage(t, t.target, level, w, t.layers, 0, texels, bytes, true)
                            : UploadImage(t, t.target, level, w, h, t.layers, texels, bytes, true);
        if (!ok) return false;
      } else {
        const MipData* md = data(0, m);
        // A volume's slices lie one after another in a single entry and are uploaded in one call.
        // For the other plain targets the count is 1.
        const uint32_t slices = t.target == GL_TEXTURE_3D ? dep : 1;
        const uint8_t* texels = Prepare(t, w, h, slices, md ? md->data : nullptr, md ? md->size : 0, &buffer);
        if (md && md->data && !texels) return false;
        if (!UploadImage(t, t.target, level, w, h, slices, texels, StoredBytes(t, w, h) * slices, true)) return false;
      }
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      // Depth halves along with width and height, as volume levels shrink in all three directions.
      // The layer count of an array is the same at every level.
      dep = dep > 1 ? dep / 2 : 1;
    }
    return true;
  }

  GLuint Sampler(const SamplerState& s, uint32_t mips) {
    // Packs the settings into separate bit fields, so equal settings share one sampler object.
    // Filter value 2, u value 1 and v value 0 with mipmaps give 2 + 16 + 0 + 4096 = 4114. A
    // further setting needs its own bits here, or two different samplers would be taken for one.
    uint32_t key = uint32_t(s.filter) | uint32_t(s.u) << 4 | uint32_t(s.v) << 8 |
                   uint32_t(mips > 1) << 12;
    auto it = samplers_.find(key);
    if (it != samplers_.end()) return it->second;
    GLuint smp = 0;
    glGenSamplers(1, &smp);
    bool point = s.filter == Filter::Point;
    GLenum mag = point ? GL_NEAREST : GL_LINEAR;
    GLenum min = mag;
    // A texture with one level gets a filter without mipmaps. Linear and anisotropic filtering
    // both blend between levels, while point filtering picks the nearest one.
    if (mips > 1) min = point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, GLint(mag));
    glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, GLint(min));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, GLint(GlWrap(s.u)));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, GLint(GlWrap(s.v)));
    // The parameter exists only with the extension. Without it, anisotropic filtering works as
    // plain linear filtering.
    if (anisotropy_ && s.filter == Filter::Anisotropic) {
      glSamplerParameterf(smp, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    }
    samplers_[key] = smp;
    return smp;
  }

  void ApplyBlend(const BlendState& s, bool force) {
    // force is for the cases where GL and the record may differ: at start-up, and after Clear has
    // opened the masks.
    if (!force && s == blend_) return;
    blend_ = s;
    if (s.enable) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    // Factors, equations and colour mask are sent even while blending is off. The mask counts in
    // either case, and the record then describes GL completely.
    glBlendFuncSeparate(GlFactor(s.src), GlFactor(s.dst), GlFactor(s.srcAlpha),
                        GlFactor(s.dstAlpha));
    glBlendEquationSeparate(GlOp(s.op), GlOp(s.opAlpha));
    glColorMask((s.writeMask & kMaskR) != 0, (s.writeMask & kMaskG) != 0,
                (s.writeMask & kMaskB) != 0, (s.writeMask & kMaskA) != 0);
  }

  void ApplyDepthStencil(const DepthStencilState& s, bool force) {
    if (!force && s == ds_) return;
    ds_ = s;
    // A disabled depth test in GL also stops depth writes, as in the device we follow.
    if (s.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(s.depthFunc));
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    if (s.stencil) glEnable(GL_STENCIL_TEST);
    else glDisable(GL_STENCIL_TEST);
    glStencilFunc(GlCompare(s.stencilFunc), s.ref, s.readMask);
    // This write mask limits stencil clears as well, which is why Clear opens it first and applies
    // the state again afterwards.
    glStencilMask(s.writeMask);
    glStencilOp(GlStencilOp(s.fail), GlStencilOp(s.depthFail), GlStencilOp(s.pass));
  }

  // The program in use for a program slot: the basic and tidewalk slots draw with the variant
  // chosen by their last constants.
  const ProgramGl& Current(int slot) const {
    // Both pointers start at the general programs, so a slot can be used before its constants have
    // been set.
    if (slot == 0) return *basicProg_;
    if (slot == 1) return *tideWalkProg_;
    return programs_[static_cast<size_t>(slot)];
  }

  // Every linked program, variants included.
  template <typename F>
  void ForEachProgram(F f) {
    // Entries that were never linked, or failed to link, have prog 0 and are skipped. A function
    // that uses the program in GL can therefore rely on a real name.
    for (auto& p : programs_) {
      if (p.prog) f(p);
    }
    for (auto& p : basicVariants_) {
      if (p.prog) f(p);
    }
    for (auto& p : tideWalkVariants_) {
      if (p.prog) f(p);
    }
  }

  // Combine mode (0..4, 5 for any other value: plain colour), mask drawing and multiply blending.
  static size_t TideWalkVariantKey(const TideWalkConstants& c) {
    const float cell = c.controlCell;
    size_t mode = 5;
    // The range is tested before the conversion, since turning a large float into an int is
    // undefined. NaN fails the comparisons and ends in mode 5, and so does a fraction such as 2.5.
    if (cell >= 0.0f && cell <= 4.0f && static_cast<float>(static_cast<int>(cell)) == cell) {
      mode = static_cast<size_t>(cell);
    }
    // Gives a number from 0 to 23, one per entry of tideWalkVariants_. Mode 2 with mask and
    // multiply is 2 * 4 + 2 + 1 = 11, and mode 5 with both is the last, 23.
    return mode * 4 + (c.controlLayer != 0.0f ? 2 : 0) + (c.blendMultiply != 0 ? 1 : 0);
  }

  // The variant for a key, linked on its first use with the target's current flip; the general
  // program of the slot when it does not link.
  template <size_t N>
  const ProgramGl& Variant(std::array<ProgramGl, N>& variants, std::array<bool, N>& tried, size_t key) {
    // The table's size tells the two kinds apart, so the basic table must never grow to 24
    // entries, and this number must follow any change in the count of tidewalk variants.
    const bool tideWalk = N == 24;
    ProgramGl& v = variants[key];
    // tried stops a variant that failed from being compiled and logged again on each draw.
    if (v.prog == 0 && !tried[key]) {
      tried[key] = true;
      char prefix[128];
      if (tideWalk) {
        // Undoes the packing of TideWalkVariantKey: key 11 gives mode 11 / 4 = 2, and its two low
        // bits set both the mask and the multiply define. The prefix brings the version line,
        // which the variant sources leave out.
        std::snprintf(prefix, sizeof prefix, "#version 330 core\n#define TW_MODE %zu\n#define TW_CONTROL %d\n#define TW_MULTIPLY %d\n",
                      key / 4, (key & 2) != 0 ? 1 : 0, (key & 1) != 0 ? 1 : 0);
        v = Link(kVsTideWalk, kFsTideWalkVariant, prefix);
      } else {
        std::snprintf(prefix, sizeof prefix, "#version 330 core\n#define BASIC_TEXTURED %zu\n", key);
        v = Link(kVsBasic, kFsBasicVariant, prefix);
      }
      // Link leaves the flip at 1, and this program was not there when SetRenderTarget last went
      // through them all. It is still in use after linking, so the value can be written directly.
      if (v.prog != 0) glUniform1f(v.flipY, flipped_ ? -1.0f : 1.0f);
      // Linking changed the program in use, or may have, so SetProgram must not trust its record.
      program_ = -1;
    }
    return v.prog != 0 ? v : programs_[tideWalk ? 1 : 0];
  }

  // Deletes the GL objects while the context is current, then the context itself. Calling it
  // twice, or on a device that never got a context, returns at once.
  void Shutdown() {
    if (!sdlCtx_ && !eglCtx_) return;
    MakeCurrent();
    for (auto& [id, t] : targets_) {
      glDeleteFramebuffers(1, &t.fbo);
      glDeleteRenderbuffers(1, &t.depth);
    }
    // The colour textures of the targets are entries of this map too, so the loop above leaves
    // them to this one.
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.name);
    for (auto& [k, s] : samplers_) glDeleteSamplers(1, &s);
    ForEachProgram([](ProgramGl& p) { glDeleteProgram(p.prog); });
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (sampleQuery_) glDeleteQueries(1, &sampleQuery_);
    if (headlessFbo_) glDeleteFramebuffers(1, &headlessFbo_);
    if (headlessColor_) glDeleteRenderbuffers(1, &headlessColor_);
    if (headlessDepth_) glDeleteRenderbuffers(1, &headlessDepth_);
    // Has to come before the context goes, since both the wait and the deletion of the fence need
    // it.
    WaitFrameFence();
    if (sdlCtx_) {
      SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(sdlCtx_);
      sdlCtx_ = nullptr;
    }
    if (eglCtx_) {
      // A context that is still current is only marked for deletion, so it is released before it
      // is destroyed.
      eglMakeCurrent(eglDpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(eglDpy_, eglCtx_);
      eglCtx_ = nullptr;
      // Terminating the display ends the rasteriser's worker threads before the process exits.
      eglTerminate(eglDpy_);
      eglReleaseThread();
    }
  }

  const char* name_ = "gl";
  SDL_Window* window_ = nullptr;
  SDL_GLContext sdlCtx_ = nullptr;
  EGLDisplay eglDpy_ = EGL_NO_DISPLAY;
  EGLContext eglCtx_ = nullptr;
  int headlessW_ = 0, headlessH_ = 0;
  GLuint headlessFbo_ = 0, headlessColor_ = 0, headlessDepth_ = 0;
  // Headless: the fence after the last presented frame (see Present).
  GLsync frameFence_ = nullptr;
  static constexpr GLuint64 kFrameFenceTimeoutNs = 5'000'000'000ull;
  // The value -1 stands until a window context sets it. Without a window it is not used.
  int swapInterval_ = -1;
  // Slot 0 is the general basic program, 1 the tidewalk one and 2 the blit. The slot numbers are
  // the values of Program converted to int.
  std::array<ProgramGl, 3> programs_{};
  std::array<ProgramGl, 2> basicVariants_{};
  std::array<bool, 2> basicTried_{};
  // Six combine modes, each with the mask and the multiply on or off: 6 * 2 * 2 = 24.
  std::array<ProgramGl, 24> tideWalkVariants_{};
  std::array<bool, 24> tideWalkTried_{};
  // These two point into the arrays of this same object, which is why the device must stay at one
  // address. It is created on the heap and handed on by pointer.
  const ProgramGl* basicProg_ = &programs_[0];
  const ProgramGl* tideWalkProg_ = &programs_[1];
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint sampleQuery_ = 0;
  bool counting_ = false;
  bool anisotropy_ = false;
  bool nativeBc_ = false;
  bool nativeBcSrgb_ = false;
  TextureCaps caps_;
  uint32_t nextId_ = 1;
  std::unordered_map<TextureId, TextureGl> textures_;
  std::unordered_map<TargetId, TargetGl> targets_;
  std::map<uint32_t, GLuint> samplers_;
  // ~0u means the binding is unknown and matches no id handed out in practice. It cannot be 0,
  // because SetTexture accepts 0 to empty a slot.
  TextureId boundTex_[2] = {~0u, ~0u};
  TargetId currentTarget_ = ~0u;
  // True while an offscreen target is current. GlRow, ReadPixels and the flip uniform all follow
  // it, so they agree on which way the rows run.
  bool flipped_ = false;
  int targetW_ = 0, targetH_ = 0;
  int program_ = -1;
  BlendState blend_;
  DepthStencilState ds_;
  Rect viewport_, scissor_;
};

}  // namespace

// Tries the window first and falls back to headless drawing if there is none or its context cannot
// be made. A failure in InitCommon does not lead to a second try: the result is null, and the
// destructor cleans up.
std::unique_ptr<Device> CreateGlDevice(void* sdlWindow, int width, int height) {
  auto dev = std::make_unique<GlDevice>();
  bool ok = false;
  if (sdlWindow) ok = dev->InitWindow(static_cast<SDL_Window*>(sdlWindow));
  bool headless = false;
  if (!ok) ok = headless = dev->InitHeadless(width, height);
  if (!ok || !dev->InitCommon()) return nullptr;
  // Test runs set GUMO_LAZY_FRAMES: their headless frames are drawn only when read back.
  const char* lazy = std::getenv("GUMO_LAZY_FRAMES");
  // Wrapped only when the device is headless, so a device on a window ignores the variable. The
  // value 0 turns it off just as leaving it unset does, and other values turn it on.
  if (headless && lazy != nullptr && std::string(lazy) != "0") return WrapLazyFrames(std::move(dev));
  return dev;
}

}  // namespace gumo::gpu

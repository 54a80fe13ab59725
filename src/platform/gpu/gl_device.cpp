// OpenGL 3.3 core backend of the graphics device, on an SDL window or headless through EGL
// surfaceless (Mesa's software rasteriser on a machine without a display).
#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "src/platform/common/log.h"
#include "src/platform/gpu/bc_decode.h"
#include "src/platform/gpu/device.h"
#include "src/platform/gpu/lazy_device.h"


namespace {
// Mesa unloads its driver when the display is terminated, with a few allocations of its own still
// live, which then look like leaks of ours. Keeping the driver's modules loaded until exit keeps
// those allocations reachable from the driver's own globals.
void PinDriverModules() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) -> int {
        const char* path = info->dlpi_name;
        if (path && (std::strstr(path, "/dri/") || std::strstr(path, "libLLVM") ||
                     std::strstr(path, "libgallium") || std::strstr(path, "libEGL_mesa") ||
                     std::strstr(path, "libglapi"))) {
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

const char* kFsBlit = R"(#version 330 core
in vec4 v_col0;
in vec2 v_uv;
uniform sampler2D u_tex0;
out vec4 o_color;
void main() {
  o_color = vec4(texture(u_tex0, v_uv).rgb, 1.0);
}
)";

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

struct ProgramGl {
  GLuint prog = 0;
  GLint flipY = -1, wvp = -1, offset = -1, textured = -1, addColor = -1, alphaRef = -1;
  GLint globalColor = -1, postOffset = -1, controlLayer = -1, controlCell = -1, blendMultiply = -1;
};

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
  const char* fparts[2] = {fsPrefix != nullptr ? fsPrefix : fs, fs};
  GLuint ps = fsPrefix != nullptr ? Compile(GL_FRAGMENT_SHADER, fparts, 2) : Compile(GL_FRAGMENT_SHADER, &fs, 1);
  if (!vs || !ps) {
    if (vs) glDeleteShader(vs);
    if (ps) glDeleteShader(ps);
    return p;
  }
  p.prog = glCreateProgram();
  glAttachShader(p.prog, vs);
  glAttachShader(p.prog, ps);
  glLinkProgram(p.prog);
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
  glUseProgram(p.prog);
  GLint t0 = u("u_tex0"), t1 = u("u_tex1");
  if (t0 >= 0) glUniform1i(t0, 0);
  if (t1 >= 0) glUniform1i(t1, 1);
  if (p.flipY >= 0) glUniform1f(p.flipY, 1.0f);
  return p;
}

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

GLenum GlCompare(Compare c) {
  static const GLenum k[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return k[static_cast<int>(c) & 7];
}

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

struct TextureGl {
  GLuint name = 0;
  uint32_t width = 0, height = 0, mips = 1;
  Format format = Format::RGBA8;
};

struct TargetGl {
  GLuint fbo = 0, depth = 0;
  TextureId color = 0;
  uint32_t width = 0, height = 0;
};

class GlDevice final : public Device {
 public:
  ~GlDevice() override { Shutdown(); }

  bool InitWindow(SDL_Window* win) {
    if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_OPENGL)) {
      log::Warn("gpu: the window was not made for OpenGL; drawing headless");
      return false;
    }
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
    SDL_GL_SetSwapInterval(1);
    swapInterval_ = 1;
    name_ = "gl";
    return true;
  }

  bool InitHeadless(int w, int h) {
    EGLDisplay dpy = EGL_NO_DISPLAY;
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
      dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (dpy == EGL_NO_DISPLAY) dpy = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
      log::Error("gpu: no EGL display for headless drawing");
      return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      log::Error("gpu: EGL has no desktop OpenGL");
      eglTerminate(dpy);
      return false;
    }
    EGLConfig cfg = nullptr;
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
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
      log::Error("gpu: cannot make the EGL context current (0x%x)", eglGetError());
      eglDestroyContext(dpy, ctx);
      eglTerminate(dpy);
      return false;
    }
    PinDriverModules();
    eglDpy_ = dpy;
    eglCtx_ = ctx;
    name_ = "gl-headless";
    headlessW_ = w < 1 ? 1 : w;
    headlessH_ = h < 1 ? 1 : h;
    return true;
  }

  bool InitCommon() {
    programs_[0] = Link(kVsBasic, kFsBasic);
    programs_[1] = Link(kVsTideWalk, kFsTideWalk);
    programs_[2] = Link(kVsBasic, kFsBlit);
    for (auto& p : programs_) {
      if (!p.prog) return false;
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Block-compressed pictures stay compressed in the driver when it samples them itself
    // (a quarter of RGBA8 for BC2/BC3, an eighth for BC1); otherwise they are decoded here.
    nativeBc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc") &&
                std::getenv("GUMO_GL_DECODE_BC") == nullptr;
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (eglCtx_) {
      // The headless back buffer: a colour renderbuffer with depth-stencil, laid out like a
      // window's (row 0 at the bottom).
      glGenFramebuffers(1, &headlessFbo_);
      glGenRenderbuffers(1, &headlessColor_);
      glGenRenderbuffers(1, &headlessDepth_);
      ResizeBackBuffer(headlessW_, headlessH_);
    }
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    ApplyBlend(BlendState{}, true);
    ApplyDepthStencil(DepthStencilState{}, true);
    SetRenderTarget(0);
    log::Info("gpu: %s, %s", name_, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
  }

  const char* Name() const override { return name_; }

  TextureId CreateTexture(const TextureDesc& d, const MipData* mips) override {
    if (d.width == 0 || d.height == 0 || d.width > 16384 || d.height > 16384 || d.mips == 0 ||
        d.mips > 15) {
      return 0;
    }
    TextureGl t;
    t.width = d.width;
    t.height = d.height;
    t.mips = d.mips;
    t.format = d.format;
    glGenTextures(1, &t.name);
    glBindTexture(GL_TEXTURE_2D, t.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(d.mips - 1));
    GLint swz[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    if (d.format == Format::BGRX8) swz[3] = GL_ONE;
    if (d.format == Format::A8) swz[0] = swz[1] = swz[2] = GL_ZERO, swz[3] = GL_RED;
    if (d.format == Format::R8) swz[1] = swz[2] = GL_ZERO, swz[3] = GL_ONE;
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swz);
    uint32_t w = d.width, h = d.height;
    for (uint32_t m = 0; m < d.mips; ++m) {
      const MipData* md = mips ? &mips[m] : nullptr;
      if (!Upload(t, m, w, h, md ? md->data : nullptr, md ? md->size : 0, true)) {
        glDeleteTextures(1, &t.name);
        return 0;
      }
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
    }
    TextureId id = nextId_++;
    textures_[id] = t;
    boundTex_[0] = boundTex_[1] = ~0u;
    return id;
  }

  void UpdateTexture(TextureId id, uint32_t mip, const void* data, size_t size) override {
    auto it = textures_.find(id);
    if (it == textures_.end() || mip >= it->second.mips) return;
    uint32_t w = std::max(1u, it->second.width >> mip), h = std::max(1u, it->second.height >> mip);
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    Upload(it->second, mip, w, h, data, size, false);
    boundTex_[0] = boundTex_[1] = ~0u;
  }

  void DestroyTexture(TextureId id) override {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    glDeleteTextures(1, &it->second.name);
    textures_.erase(it);
    boundTex_[0] = boundTex_[1] = ~0u;
  }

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
    DestroyTexture(it->second.color);
    if (currentTarget_ == id) currentTarget_ = ~0u;
    targets_.erase(it);
  }

  void SetRenderTarget(TargetId id) override {
    if (id == currentTarget_) return;
    if (id == 0) {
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
    ForEachProgram([&](ProgramGl& p) {
      glUseProgram(p.prog);
      glUniform1f(p.flipY, flip);
    });
    program_ = -1;
  }

  void BackBufferSize(int* w, int* h) const override {
    if (window_) {
      SDL_GL_GetDrawableSize(window_, w, h);
    } else {
      *w = headlessW_;
      *h = headlessH_;
    }
  }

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
    if (bits) glClear(bits);
    glEnable(GL_SCISSOR_TEST);
    ApplyBlend(blend_, true);
    ApplyDepthStencil(ds_, true);
  }

  GLint GlRow(const Rect& r) const { return flipped_ ? r.y : targetH_ - (r.y + r.h); }

  void SetViewport(const Rect& r) override {
    viewport_ = r;
    glViewport(r.x, GlRow(r), r.w, r.h);
  }

  void SetScissor(const Rect& r) override {
    scissor_ = r;
    glScissor(r.x, GlRow(r), r.w < 0 ? 0 : r.w, r.h < 0 ? 0 : r.h);
  }

  void SetBlend(const BlendState& s) override { ApplyBlend(s, false); }
  void SetDepthStencil(const DepthStencilState& s) override { ApplyDepthStencil(s, false); }

  void SetTexture(int slot, TextureId id, const SamplerState& samp) override {
    if (slot < 0 || slot > 1) return;
    glActiveTexture(GL_TEXTURE0 + slot);
    auto it = textures_.find(id);
    GLuint name = it == textures_.end() ? 0 : it->second.name;
    if (boundTex_[slot] != id) {
      glBindTexture(GL_TEXTURE_2D, name);
      boundTex_[slot] = id;
    }
    glBindSampler(static_cast<GLuint>(slot), Sampler(samp, it == textures_.end() ? 1 : it->second.mips));
  }

  void SetProgram(Program p) override {
    int i = static_cast<int>(p);
    if (i == program_) return;
    program_ = i;
    glUseProgram(Current(i).prog);
  }

  void SetBasicConstants(Program which, const BasicConstants& c) override {
    if (which == Program::Basic) basicProg_ = &Variant(basicVariants_, basicTried_, c.textured != 0 ? 1 : 0);
    const ProgramGl& p = Current(static_cast<int>(which));
    glUseProgram(p.prog);
    program_ = static_cast<int>(which);
    glUniformMatrix4fv(p.wvp, 1, GL_FALSE, c.wvp);
    glUniform2f(p.offset, c.screenOffset[0], c.screenOffset[1]);
    if (p.textured >= 0) glUniform1i(p.textured, c.textured);
    if (p.addColor >= 0) glUniform4fv(p.addColor, 1, c.addColor);
    if (p.alphaRef >= 0) glUniform1f(p.alphaRef, c.alphaRef);
  }

  void SetTideWalkConstants(const TideWalkConstants& c) override {
    tideWalkProg_ = &Variant(tideWalkVariants_, tideWalkTried_, TideWalkVariantKey(c));
    const ProgramGl& p = *tideWalkProg_;
    glUseProgram(p.prog);
    program_ = 1;
    glUniformMatrix4fv(p.wvp, 1, GL_FALSE, c.wvp);
    glUniform2f(p.offset, c.screenOffset[0], c.screenOffset[1]);
    glUniform4fv(p.globalColor, 1, c.globalColor);
    glUniform4fv(p.postOffset, 1, c.postOffset);
    glUniform1f(p.controlLayer, c.controlLayer);
    glUniform1f(p.controlCell, c.controlCell);
    glUniform1i(p.blendMultiply, c.blendMultiply);
  }

  void Draw(Topology topo, const Vertex* v, uint32_t nv, const uint32_t* idx,
            uint32_t ni) override {
    if (nv == 0) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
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
      WaitFrameFence();
      frameFence_ = fence;
    }
  }

  // Waits until the frame whose fence is kept has been drawn, and lets the fence go. A driver
  // that has not finished it within the time-out is not waited for longer: the frame goes on.
  void WaitFrameFence() {
    if (!frameFence_) return;
    glClientWaitSync(frameFence_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameFenceTimeoutNs);
    glDeleteSync(frameFence_);
    frameFence_ = nullptr;
  }

  bool ReadPixels(const Rect& r, std::vector<uint8_t>* out) override {
    if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > targetW_ ||
        r.y + r.h > targetH_) {
      return false;
    }
    out->resize(size_t(r.w) * r.h * 4);
    glReadPixels(r.x, GlRow(r), r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, out->data());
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
    glGetQueryObjectui64v(sampleQuery_, GL_QUERY_RESULT, &n);
    *samples = n;
    return glGetError() == GL_NO_ERROR;
  }

  void MakeCurrent() override {
    if (window_) SDL_GL_MakeCurrent(window_, sdlCtx_);
    else eglMakeCurrent(eglDpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, eglCtx_);
  }

  void ReleaseCurrent() override {
    glFlush();
    if (window_) SDL_GL_MakeCurrent(window_, nullptr);
    else eglMakeCurrent(eglDpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }

 private:
  bool Upload(const TextureGl& t, uint32_t mip, uint32_t w, uint32_t h, const void* data,
              size_t size, bool allocate) {
    const uint8_t* src = static_cast<const uint8_t*>(data);
    if (src && LevelBytes(t.format, w, h) > size) {
      log::Error("gpu: texture data of %zu bytes is short for %ux%u", size, w, h);
      return false;
    }
    GLint level = static_cast<GLint>(mip);
    if (IsBlockCompressed(t.format) && nativeBc_) {
      const GLenum internal = t.format == Format::BC1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                              : t.format == Format::BC2 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                        : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
      const GLsizei bytes = static_cast<GLsizei>(LevelBytes(t.format, w, h));
      std::vector<uint8_t> zeros;
      if (!src) {
        zeros.assign(static_cast<size_t>(bytes), 0);
        src = zeros.data();
      }
      if (allocate) {
        glCompressedTexImage2D(GL_TEXTURE_2D, level, internal, GLsizei(w), GLsizei(h), 0, bytes, src);
      } else {
        glCompressedTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(w), GLsizei(h), internal, bytes,
                                  src);
      }
      return true;
    }
    if (IsBlockCompressed(t.format)) {
      std::vector<uint8_t> rgba;
      if (src) {
        if (!DecodeBlockCompressed(t.format, w, h, src, size, &rgba)) return false;
      } else {
        rgba.assign(size_t{w} * h * 4, 0);
      }
      if (allocate) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.data());
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(w), GLsizei(h), GL_RGBA,
                        GL_UNSIGNED_BYTE, rgba.data());
      }
      return true;
    }
    GLenum internal = GL_RGBA8, fmt = GL_RGBA;
    switch (t.format) {
      case Format::RGBA8: break;
      case Format::BGRA8:
      case Format::BGRX8: fmt = GL_BGRA; break;
      case Format::A8:
      case Format::R8: internal = GL_R8; fmt = GL_RED; break;
      default: break;
    }
    if (allocate) {
      glTexImage2D(GL_TEXTURE_2D, level, GLint(internal), GLsizei(w), GLsizei(h), 0, fmt,
                   GL_UNSIGNED_BYTE, src);
    } else if (src) {
      glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, GLsizei(w), GLsizei(h), fmt, GL_UNSIGNED_BYTE,
                      src);
    }
    return true;
  }

  GLuint Sampler(const SamplerState& s, uint32_t mips) {
    uint32_t key = uint32_t(s.filter) | uint32_t(s.u) << 4 | uint32_t(s.v) << 8 |
                   uint32_t(mips > 1) << 12;
    auto it = samplers_.find(key);
    if (it != samplers_.end()) return it->second;
    GLuint smp = 0;
    glGenSamplers(1, &smp);
    bool point = s.filter == Filter::Point;
    GLenum mag = point ? GL_NEAREST : GL_LINEAR;
    GLenum min = mag;
    if (mips > 1) min = point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, GLint(mag));
    glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, GLint(min));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, GLint(GlWrap(s.u)));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, GLint(GlWrap(s.v)));
    if (anisotropy_ && s.filter == Filter::Anisotropic) {
      glSamplerParameterf(smp, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    }
    samplers_[key] = smp;
    return smp;
  }

  void ApplyBlend(const BlendState& s, bool force) {
    if (!force && s == blend_) return;
    blend_ = s;
    if (s.enable) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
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
    glStencilMask(s.writeMask);
    glStencilOp(GlStencilOp(s.fail), GlStencilOp(s.depthFail), GlStencilOp(s.pass));
  }

  // The program in use for a program slot: the basic and tidewalk slots draw with the variant
  // chosen by their last constants.
  const ProgramGl& Current(int slot) const {
    if (slot == 0) return *basicProg_;
    if (slot == 1) return *tideWalkProg_;
    return programs_[static_cast<size_t>(slot)];
  }

  // Every linked program, variants included.
  template <typename F>
  void ForEachProgram(F f) {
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
    if (cell >= 0.0f && cell <= 4.0f && static_cast<float>(static_cast<int>(cell)) == cell) {
      mode = static_cast<size_t>(cell);
    }
    return mode * 4 + (c.controlLayer != 0.0f ? 2 : 0) + (c.blendMultiply != 0 ? 1 : 0);
  }

  // The variant for a key, linked on its first use with the target's current flip; the general
  // program of the slot when it does not link.
  template <size_t N>
  const ProgramGl& Variant(std::array<ProgramGl, N>& variants, std::array<bool, N>& tried, size_t key) {
    const bool tideWalk = N == 24;
    ProgramGl& v = variants[key];
    if (v.prog == 0 && !tried[key]) {
      tried[key] = true;
      char prefix[128];
      if (tideWalk) {
        std::snprintf(prefix, sizeof prefix, "#version 330 core\n#define TW_MODE %zu\n#define TW_CONTROL %d\n#define TW_MULTIPLY %d\n",
                      key / 4, (key & 2) != 0 ? 1 : 0, (key & 1) != 0 ? 1 : 0);
        v = Link(kVsTideWalk, kFsTideWalkVariant, prefix);
      } else {
        std::snprintf(prefix, sizeof prefix, "#version 330 core\n#define BASIC_TEXTURED %zu\n", key);
        v = Link(kVsBasic, kFsBasicVariant, prefix);
      }
      if (v.prog != 0) glUniform1f(v.flipY, flipped_ ? -1.0f : 1.0f);
      program_ = -1;
    }
    return v.prog != 0 ? v : programs_[tideWalk ? 1 : 0];
  }

  void Shutdown() {
    if (!sdlCtx_ && !eglCtx_) return;
    MakeCurrent();
    for (auto& [id, t] : targets_) {
      glDeleteFramebuffers(1, &t.fbo);
      glDeleteRenderbuffers(1, &t.depth);
    }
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
    WaitFrameFence();
    if (sdlCtx_) {
      SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(sdlCtx_);
      sdlCtx_ = nullptr;
    }
    if (eglCtx_) {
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
  int swapInterval_ = -1;
  std::array<ProgramGl, 3> programs_{};
  std::array<ProgramGl, 2> basicVariants_{};
  std::array<bool, 2> basicTried_{};
  std::array<ProgramGl, 24> tideWalkVariants_{};
  std::array<bool, 24> tideWalkTried_{};
  const ProgramGl* basicProg_ = &programs_[0];
  const ProgramGl* tideWalkProg_ = &programs_[1];
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint sampleQuery_ = 0;
  bool counting_ = false;
  bool anisotropy_ = false;
  bool nativeBc_ = false;
  uint32_t nextId_ = 1;
  std::unordered_map<TextureId, TextureGl> textures_;
  std::unordered_map<TargetId, TargetGl> targets_;
  std::map<uint32_t, GLuint> samplers_;
  TextureId boundTex_[2] = {~0u, ~0u};
  TargetId currentTarget_ = ~0u;
  bool flipped_ = false;
  int targetW_ = 0, targetH_ = 0;
  int program_ = -1;
  BlendState blend_;
  DepthStencilState ds_;
  Rect viewport_, scissor_;
};

}  // namespace

std::unique_ptr<Device> CreateGlDevice(void* sdlWindow, int width, int height) {
  auto dev = std::make_unique<GlDevice>();
  bool ok = false;
  if (sdlWindow) ok = dev->InitWindow(static_cast<SDL_Window*>(sdlWindow));
  bool headless = false;
  if (!ok) ok = headless = dev->InitHeadless(width, height);
  if (!ok || !dev->InitCommon()) return nullptr;
  // Test runs set GUMO_LAZY_FRAMES: their headless frames are drawn only when read back.
  const char* lazy = std::getenv("GUMO_LAZY_FRAMES");
  if (headless && lazy != nullptr && std::string(lazy) != "0") return WrapLazyFrames(std::move(dev));
  return dev;
}

}  // namespace gumo::gpu

/*
 * Holds GLSL text for the sprite, shadow and sky passes and turns a vertex and a fragment text
 * into a linked GL program. BuildProgram hands each text to Compile, which puts VersionLine's
 * answer in front; that answer rests on ContextIsEs, which asks the driver on each call. So a
 * context has to be current before a program is built. A failed compile or link leaves as an
 * exception carrying the driver's log.
 */
#include "engine/render/GlShaders.h"

// Has to come before glext.h, which declares functions such as glCreateShader only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace Engine::GlShaders {

// Positions are taken to be in world space already, as no model matrix is applied; colour and
// sprite data pass through to be interpolated.
const char* const kBillboardVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec4 aSprite;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec4 vSprite;
void main() {
    vColor = aColor;
    vSprite = aSprite;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
})";

// vSprite: corner (u, v), shape (0 glow, 1 puff, 2 spark; plus 4 on a streak), seed (plus 2
// when additive). Additive sprites leave the alpha at 0, so the premultiplied blend adds them.
const char* const kBillboardFragment = R"(precision mediump float;
in vec4 vColor;
in vec4 vSprite;
out vec4 fragColor;
void main() {
    vec2 uv = vSprite.xy;
    float streak = step(3.5, vSprite.z);
    float shape = vSprite.z - 4.0 * streak;
    float additive = step(1.5, vSprite.w);
    float seed = vSprite.w - 2.0 * additive;
    float r = length(uv);
    vec3 rgb = vColor.rgb;
    float a;
    if (shape < 0.5) {
        float body = max(1.0 - r * r, 0.0);
        a = body * body;
        float core = max(1.0 - r, 0.0);
        rgb = mix(rgb, vec3(1.0), 0.55 * core * core * core);
    } else if (shape < 1.5) {
        float angle = atan(uv.y, uv.x);
        float ragged = r * (1.0 + 0.1 * sin(3.0 * angle + seed * 37.0) + 0.07 * sin(5.0 * angle - seed * 23.0));
        a = 1.0 - smoothstep(0.3, 1.0, ragged);
        rgb *= 0.78 + 0.3 * (uv.y * 0.5 + 0.5);
    } else {
        float body = max(1.0 - r, 0.0);
        a = body * body;
        rgb = mix(rgb, vec3(1.0), 0.7 * body * body * body);
    }
    a *= mix(1.0, 0.25 + 0.75 * (uv.x * 0.5 + 0.5), streak);
    a *= vColor.a;
    fragColor = vec4(rgb * a, a * (1.0 - additive));
})";

const char* const kShadowVertex = R"(layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); })";

// No colour output is needed: the depth is written without the shader's help.
const char* const kShadowFragment = R"(precision mediump float;
void main() {})";

// no vertex buffer: the three corners come from the vertex index
const char* const kSkyVertex = R"(uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 far = uInverseViewProjection * vec4(corner, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(corner, -1.0, 1.0);
    vRay = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(corner, 0.0, 1.0);
})";

// Directions below the horizon clamp to the plain horizon colour. The glow adds a wide lobe and a
// tight one: looking straight at the sun adds 0.5 + 1 = 1.5 times uSunGlow, tinted, before the cap
// at 1. uTowardsSun must have unit length for the dot product to be a cosine.
const char* const kSkyFragment = R"(precision highp float;
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uTowardsSun;
uniform float uSunGlow;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vRay);
    vec3 c = mix(uHorizon, uZenith, pow(clamp(d.y, 0.0, 1.0), 0.55));
    float sun = max(dot(d, uTowardsSun), 0.0);
    c += uSunGlow * (0.5 * pow(sun, 8.0) + pow(sun, 400.0)) * vec3(1.0, 0.95, 0.85);
    fragColor = vec4(min(c, vec3(1.0)), 1.0);
})";

// Without a current context the version is null and the answer is false.
bool ContextIsEs() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::strncmp(version, "OpenGL ES", 9) == 0;
}

const char* VersionLine() { return ContextIsEs() ? "#version 300 es" : "#version 330 core"; }

namespace {
GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    // The version directive must precede the rest of the GLSL, and the line break ends it.
    const std::string text = std::string(VersionLine()) + "\n" + source;
    const char* full = text.c_str();
    glShaderSource(shader, 1, &full, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Read before the shader is deleted, because the log goes with it; text past 1023
        // characters is cut.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader compile failed: ") + log);
    }
    return shader;
}
}  // namespace

uint32_t BuildProgram(const char* vertex, const char* fragment) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("shader link failed: ") + log);
    }
    return program;
}

}  // namespace Engine::GlShaders

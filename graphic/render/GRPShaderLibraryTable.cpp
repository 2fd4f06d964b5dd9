// The built-in GLSL programs. GLSL 1.10 (ES 1.00) style: attributes,
// varyings and gl_FragColor, no version line; the drawing code supplies the
// uniforms by the names below.
//
// materialDataMat columns: [0] diffuse colour, [1] specular colour,
// [2] emissive colour, [3] = (shininess, intensity, k, normal-map strength).
// lightDataMatrix[0]: [0] light position in view space, [1] = (constant,
// linear, quadratic attenuation, intensity). lightColorMatrix[0]: [1] light
// diffuse colour, [2] light specular colour.
#include "GRPShader.h"

// Fragment stages start with this: GLSL ES fragment shaders have no default float precision, so
// mediump is declared there, while desktop GLSL, which does not define GL_ES, skips it. Vertex
// stages leave it out because ES gives them a default float precision.
#define GRPSHADER_PRECISION "#ifdef GL_ES\nprecision mediump float;\n#endif\n"

// ---- Vertex stages -----------------------------------------------------

static const char* vsflat =
    "attribute vec4 a_position;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "void main()\n"
    "{\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// Texture coordinates pass straight through, and the normal is turned into view space. The 0.0 in
// w drops the translation of modelviewMat, so only its rotation and scale reach the normal. The
// texture, video, normals and both loading entries share this stage.
static const char* vstextured =
    "attribute vec4 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 modelviewMat;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec3 v_normal;\n"
    "void main()\n"
    "{\n"
    "  v_texCoord = a_texCoord;\n"
    "  v_normal = (modelviewMat * vec4(a_normal, 0.0)).xyz;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// One light, lit per vertex: Lighting(view position, view normal) writes
// v_lambert and v_specular.
#define GRPSHADER_VERTEXLIGHTING                                                         \
  "uniform mat4 materialDataMat;\n"                                                      \
  "uniform mat4 lightDataMatrix[1];\n"                                                   \
  "uniform mat4 lightColorMatrix[1];\n"                                                  \
  "varying vec4 v_lambert;\n"                                                            \
  "varying vec4 v_specular;\n"                                                           \
  "void Lighting(vec3 position, vec3 normal)\n"                                          \
  "{\n"                                                                                  \
  "  vec3 L = position - lightDataMatrix[0][0].xyz;\n"                                   \
  "  float d = length(L);\n"                                                             \
  "  vec4 terms = lightDataMatrix[0][1];\n"                                              \
  "  float attenuation = (materialDataMat[3][1] * terms.w)\n"                            \
  "                    / (terms.x + terms.y * d + terms.z * d * d);\n"                   \
  "  vec3 N = normalize(normal);\n"                                                      \
  "  vec3 lightdir = normalize(L);\n"                                                    \
  "  v_lambert = max(dot(N, -lightdir), 0.0) * lightColorMatrix[0][1] * attenuation;\n"  \
  "  vec3 eye = normalize(-position);\n"                                                 \
  "  float shine = pow(max(dot(reflect(lightdir, N), eye), 0.0), materialDataMat[3][0]);\n" \
  "  v_specular = materialDataMat[1] * lightColorMatrix[0][2] * attenuation * shine\n"   \
  "             + materialDataMat[2];\n"                                                 \
  "}\n"

// Position and normal both go through modelviewMat before Lighting and are compared with
// lightDataMatrix[0][0] as given, so that light position has to be supplied in view space. The
// clip position is computed separately, from a_position and the combined matrix.
static const char* vslit =
    "attribute vec4 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 modelviewMat;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "varying vec2 v_texCoord;\n" GRPSHADER_VERTEXLIGHTING
    "void main()\n"
    "{\n"
    "  vec4 position = modelviewMat * a_position;\n"
    "  Lighting(position.xyz, (modelviewMat * vec4(a_normal, 0.0)).xyz);\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// The frame of the surface for lighting per fragment.
#define GRPSHADER_FRAGMENTFRAME_VARYINGS \
  "varying vec3 v_normal;\n"             \
  "varying vec3 v_binormal;\n"           \
  "varying vec3 v_tangent;\n"            \
  "varying vec3 v_position;\n"           \
  "varying vec2 v_texCoord;\n"

// The inputs of the vertex stages that pass the surface frame on.
#define GRPSHADER_FRAMEINPUTS                \
  "attribute vec4 a_position;\n"             \
  "attribute vec3 a_normal;\n"               \
  "attribute vec3 a_binormal;\n"             \
  "attribute vec3 a_tangent;\n"              \
  "attribute vec2 a_texCoord;\n"             \
  "uniform mat4 modelMat;\n"                 \
  "uniform mat4 modelviewMat;\n"             \
  "uniform mat4 modelviewprojectionMat;\n" GRPSHADER_FRAGMENTFRAME_VARYINGS

// Passes the surface frame on for per-fragment lighting: normal, binormal and tangent are rotated
// by modelMat with w = 0 and the position by modelviewMat. Nothing is normalized here; that is
// left to the fragment stages.
static const char* vsperfragment =
    GRPSHADER_FRAMEINPUTS
    "void main()\n"
    "{\n"
    "  v_normal = (modelMat * vec4(a_normal, 0.0)).xyz;\n"
    "  v_binormal = (modelMat * vec4(a_binormal, 0.0)).xyz;\n"
    "  v_tangent = (modelMat * vec4(a_tangent, 0.0)).xyz;\n"
    "  v_position = (modelviewMat * a_position).xyz;\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// Gives the same outputs as vsperfragment, but each frame vector is normalized per vertex, so a
// scale in modelMat does not change its length. fsnormalmap normalizes them again per fragment,
// because interpolating between unit vectors shortens them.
static const char* vsnormalmap =
    GRPSHADER_FRAMEINPUTS
    "void main()\n"
    "{\n"
    "  v_normal = normalize((modelMat * vec4(a_normal, 0.0)).xyz);\n"
    "  v_binormal = normalize((modelMat * vec4(a_binormal, 0.0)).xyz);\n"
    "  v_tangent = normalize((modelMat * vec4(a_tangent, 0.0)).xyz);\n"
    "  v_position = (modelviewMat * a_position).xyz;\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// Each a_positionMorphN is an offset added to the position with the weight in component N of
// channelsMorph. For example, channelsMorph = (0.5, 0, 0, 0) moves each vertex halfway along its
// first offset. w stays that of a_position and the normal is the base mesh's. The morphed position
// feeds both Lighting and gl_Position.
static const char* vsmorph =
    "attribute vec4 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec3 a_positionMorph1;\n"
    "attribute vec3 a_positionMorph2;\n"
    "attribute vec3 a_positionMorph3;\n"
    "attribute vec3 a_positionMorph4;\n"
    "uniform vec4 channelsMorph;\n"
    "uniform mat4 modelviewMat;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "varying vec2 v_texCoord;\n" GRPSHADER_VERTEXLIGHTING
    "void main()\n"
    "{\n"
    "  vec4 morphed = a_position;\n"
    "  morphed.xyz += a_positionMorph1 * channelsMorph.x + a_positionMorph2 * channelsMorph.y\n"
    "               + a_positionMorph3 * channelsMorph.z + a_positionMorph4 * channelsMorph.w;\n"
    "  vec4 position = modelviewMat * morphed;\n"
    "  Lighting(position.xyz, (modelviewMat * vec4(a_normal, 0.0)).xyz);\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * morphed;\n"
    "}\n";

// Four bone influences; lit per vertex and with the frame for per-fragment
// lighting, so that both fragment stages can follow it.
static const char* vsskin =
    "attribute vec4 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec3 a_binormal;\n"
    "attribute vec3 a_tangent;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_boneIndices;\n"
    "attribute vec4 a_boneWeights;\n"
    "uniform mat4 boneMatrices[32];\n"
    "uniform mat4 bonePoseMatrices[32];\n"
    "uniform mat4 boneRootMatrix;\n"
    "uniform mat4 modelMat;\n"
    "uniform mat4 modelviewMat;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "varying vec3 v_normal;\n"
    "varying vec3 v_binormal;\n"
    "varying vec3 v_tangent;\n"
    "varying vec3 v_position;\n"
    "varying vec2 v_texCoord;\n" GRPSHADER_VERTEXLIGHTING
    "void main()\n"
    "{\n"
    "  vec4 skinned = vec4(0.0);\n"
    "  vec4 normal = vec4(0.0);\n"
    "  for (int influence = 0; influence < 4; influence++)\n"
    "  {\n"
    "    int bone = int(a_boneIndices[influence]);\n"
    "    mat4 transform = boneMatrices[bone] * bonePoseMatrices[bone] * boneRootMatrix;\n"
    "    skinned += a_boneWeights[influence] * (transform * a_position);\n"
    "    normal += a_boneWeights[influence] * (transform * vec4(a_normal, 0.0));\n"
    "  }\n"
    "  skinned.w = 1.0;\n"
    "  vec4 position = modelviewMat * skinned;\n"
    "  Lighting(position.xyz, (modelviewMat * vec4(normal.xyz, 0.0)).xyz);\n"
    "  v_normal = (modelMat * vec4(normal.xyz, 0.0)).xyz;\n"
    "  v_binormal = (modelMat * vec4(a_binormal, 0.0)).xyz;\n"
    "  v_tangent = (modelMat * vec4(a_tangent, 0.0)).xyz;\n"
    "  v_position = position.xyz;\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * skinned;\n"
    "}\n";

// Only the clip position and the texture coordinates are produced, since fsopacity uses neither
// lighting nor normals.
static const char* vsopacity =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// The position is already in clip space; w in place of z puts it at depth 1.
static const char* vsfullscreen =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = vec4(a_position.x, a_position.y, 1.0, 1.0).xyww;\n"
    "}\n";

// The quad is given directly in clip space, as in vsfullscreen. Each corner is placed on the far
// plane (z = 1) and taken back through the inverse projection and inverse view to give
// v_direction, which is interpolated for the cube lookup. .xyww keeps the quad at depth 1, the far
// end of the depth range.
static const char* vsskybox =
    "attribute vec4 a_position;\n"
    "uniform mat4 invViewMat;\n"
    "uniform mat4 invProjectionMat;\n"
    "varying vec3 v_direction;\n"
    "void main()\n"
    "{\n"
    "  vec4 corner = vec4(a_position.x, a_position.y, 1.0, 1.0);\n"
    "  v_direction = (invViewMat * invProjectionMat * corner).xyz;\n"
    "  gl_Position = corner.xyww;\n"
    "}\n";

// Puts the vertex in the light's clip space: world position by modelMat, then lightSpaceMatrix.
// The shadow passes draw casters with this program (the LSP entry, paired with fsblack), so the
// map records depths seen from the light.
static const char* vslightspace =
    "attribute vec4 a_position;\n"
    "uniform mat4 lightSpaceMatrix;\n"
    "uniform mat4 modelMat;\n"
    "void main()\n"
    "{\n"
    "  gl_Position = lightSpaceMatrix * modelMat * a_position;\n"
    "}\n";

// Adds to per-vertex lighting what fsshadow needs. v_lightSpace is the vertex in the light's clip
// space, by the same product as vslightspace. v_normal and v_lightDirection are unit vectors in
// view space whose angle sets the slope bias. lightDataMatrix is the one declared by
// GRPSHADER_VERTEXLIGHTING above main.
static const char* vsshadow =
    "attribute vec4 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 modelMat;\n"
    "uniform mat4 modelviewMat;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "uniform mat4 lightSpaceMatrix;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec4 v_lightSpace;\n"
    "varying vec3 v_normal;\n"
    "varying vec3 v_lightDirection;\n" GRPSHADER_VERTEXLIGHTING
    "void main()\n"
    "{\n"
    "  vec4 position = modelviewMat * a_position;\n"
    "  vec3 normal = (modelviewMat * vec4(a_normal, 0.0)).xyz;\n"
    "  Lighting(position.xyz, normal);\n"
    "  v_normal = normalize(normal);\n"
    "  v_lightDirection = normalize(lightDataMatrix[0][0].xyz - position.xyz);\n"
    "  v_lightSpace = lightSpaceMatrix * modelMat * a_position;\n"
    "  v_texCoord = a_texCoord;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// The view-space position is kept as well as the normal. With the eye at the view-space origin,
// v_position is the ray from the eye to the point, which fscube reflects.
static const char* vscube =
    "attribute vec4 a_position;\n"
    "attribute vec3 a_normal;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 modelviewMat;\n"
    "uniform mat4 modelviewprojectionMat;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec3 v_normal;\n"
    "varying vec4 v_position;\n"
    "void main()\n"
    "{\n"
    "  v_texCoord = a_texCoord;\n"
    "  v_normal = (modelviewMat * vec4(a_normal, 0.0)).xyz;\n"
    "  v_position = modelviewMat * a_position;\n"
    "  gl_Position = modelviewprojectionMat * a_position;\n"
    "}\n";

// ---- Fragment stages ---------------------------------------------------

static const char* fsnull = GRPSHADER_PRECISION
    "void main()\n"
    "{\n"
    "  discard;\n"
    "}\n";

// Builds a fragment stage that writes one opaque colour. The arguments are joined to the source by
// adjacent-literal concatenation, so each must be a string literal holding a GLSL float such as
// "0.3".
#define GRPSHADER_FLATCOLOR(red, green, blue) \
  GRPSHADER_PRECISION                         \
  "void main()\n"                             \
  "{\n"                                       \
  "  gl_FragColor = vec4(" red ", " green ", " blue ", 1.0);\n" \
  "}\n"

// The colour entries pair these with vsflat, so the mesh is filled with one colour and no lighting
// or texture.
static const char* fsblue = GRPSHADER_FLATCOLOR("0.3", "0.3", "1.0");
static const char* fsred = GRPSHADER_FLATCOLOR("1.0", "0.3", "0.3");
static const char* fsgreen = GRPSHADER_FLATCOLOR("0.3", "1.0", "0.3");
static const char* fsyellow = GRPSHADER_FLATCOLOR("1.0", "0.6", "0.2");
static const char* fspink = GRPSHADER_FLATCOLOR("1.0", "0.7", "1.0");
static const char* fsgray = GRPSHADER_FLATCOLOR("0.4", "0.4", "0.4");
// White serves both the BAS entry on meshes and the TST entry on the fullscreen quad.
static const char* fswhite = GRPSHADER_FLATCOLOR("1.0", "1.0", "1.0");
// Black is the colour stage of the LSP light-space program used by the shadow passes.
static const char* fsblack = GRPSHADER_FLATCOLOR("0.0", "0.0", "0.0");

// The texture colour, alpha included, is scaled by materialDataMat[3][1], the intensity slot; an
// intensity of 0.5 halves all four channels. The morph and post-processing entries use this stage
// too.
static const char* fstexture = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform mat4 materialDataMat;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = texture2D(s_texture, v_texCoord) * materialDataMat[3][1];\n"
    "}\n";

// Paints the whole mesh in the material's diffuse colour, alpha included, with no lighting or
// texture.
static const char* fsdiffuse = GRPSHADER_PRECISION
    "uniform mat4 materialDataMat;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = materialDataMat[0];\n"
    "}\n";

// Takes the per-vertex terms of GRPSHADER_VERTEXLIGHTING, in which emissive is already folded into
// v_specular. Lambert and specular are summed with alpha forced to 1, then multiplied by the
// diffuse colour. The highlight therefore takes the diffuse tint too, and the output alpha is the
// diffuse alpha.
static const char* fsvertexlit = GRPSHADER_PRECISION
    "uniform mat4 materialDataMat;\n"
    "varying vec4 v_lambert;\n"
    "varying vec4 v_specular;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = vec4((v_lambert + v_specular).rgb, 1.0) * materialDataMat[0];\n"
    "}\n";

// Only lambert is tinted by the diffuse colour; specular is added untinted, and the texture
// multiplies the sum. A white texel (1, 1, 1, 1) therefore gives lambert * diffuse + specular, and
// alpha comes from the same product rather than being fixed at 1.
static const char* fsvertexlittexture = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform mat4 materialDataMat;\n"
    "varying vec4 v_lambert;\n"
    "varying vec4 v_specular;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = (v_lambert * materialDataMat[0] + v_specular) * texture2D(s_texture, v_texCoord);\n"
    "}\n";

// Light per fragment: LightWith(normal, base) gives (lambertian, specular)
// with the attenuation applied, base being added to the constant term of its
// divisor; Light(normal) is LightWith(normal, 1.0).
#define GRPSHADER_FRAGMENTLIGHTING                                                         \
  "uniform mat4 materialDataMat;\n"                                                        \
  "uniform mat4 lightDataMatrix[1];\n"                                                     \
  "uniform mat4 lightColorMatrix[1];\n"                                                    \
  "vec2 LightWith(vec3 normal, float base)\n"                                              \
  "{\n"                                                                                    \
  "  vec3 L = lightDataMatrix[0][0].xyz - v_position;\n"                                   \
  "  float d = length(L);\n"                                                               \
  "  vec4 terms = lightDataMatrix[0][1];\n"                                                \
  "  float attenuation = (materialDataMat[3][1] * terms.w)\n"                              \
  "                    / (base + terms.x + terms.y * d + terms.z * d * d);\n"              \
  "  vec3 N = normalize(normal);\n"                                                        \
  "  vec3 lightdir = normalize(L);\n"                                                      \
  "  float lambertian = max(dot(N, lightdir), 0.0);\n"                                     \
  "  vec3 eye = normalize(-v_position);\n"                                                 \
  "  float specular = pow(max(dot(reflect(-lightdir, N), eye), 0.0), materialDataMat[3][0]);\n" \
  "  return vec2(lambertian, specular) * attenuation;\n"                                   \
  "}\n"                                                                                    \
  "vec2 Light(vec3 normal) { return LightWith(normal, 1.0); }\n"

// Light adds 1.0 to the divisor. With attenuation terms (0, 0, 1, 1), material intensity 1 and
// distance 2, the factor is 1 / (1 + 0 + 0 + 4) = 0.2. The diffuse rgb is scaled by lambert plus
// specular and alpha is forced to 1. The SKD skinning entry uses this stage as well.
static const char* fsperfragment = GRPSHADER_PRECISION GRPSHADER_FRAGMENTFRAME_VARYINGS
    GRPSHADER_FRAGMENTLIGHTING
    "void main()\n"
    "{\n"
    "  vec2 light = Light(v_normal);\n"
    "  gl_FragColor = vec4(materialDataMat[0].rgb * (light.x + light.y), 1.0);\n"
    "}\n";

// The texture, alpha included, is scaled by the sum of both light terms. With the numbers above,
// LightWith(…, 0.0) gives 1 / (0 + 0 + 0 + 4) = 0.25 instead of 0.2.
static const char* fsperfragmenttexture = GRPSHADER_PRECISION GRPSHADER_FRAGMENTFRAME_VARYINGS
    GRPSHADER_FRAGMENTLIGHTING
    "uniform sampler2D s_texture;\n"
    "void main()\n"
    "{\n"
    "  // Attenuated as the per-vertex lighting is: no 1.0 added to the\n"
    "  // light's constant term.\n"
    "  vec2 light = LightWith(v_normal, 0.0);\n"
    "  vec4 texel = texture2D(s_texture, v_texCoord);\n"
    "  gl_FragColor = light.x * texel + light.y * texel;\n"
    "}\n";

// The frame is rebuilt from the interpolated vectors, renormalized because interpolation shortens
// them. The normal-map texel is mapped from [0, 1] to [-1, 1] and rotated into that frame, so a
// texel of (0.5, 0.5, 1.0) gives (0, 0, 1), the unperturbed v_normal. textureChannel1 supplies the
// specular colour and textureChannel2 the normal map.
static const char* fsnormalmap = GRPSHADER_PRECISION GRPSHADER_FRAGMENTFRAME_VARYINGS
    GRPSHADER_FRAGMENTLIGHTING
    "uniform sampler2D s_texture;\n"
    "uniform sampler2D textureChannel1;\n"
    "uniform sampler2D textureChannel2;\n"
    "void main()\n"
    "{\n"
    "  mat3 frame = mat3(normalize(v_tangent), normalize(v_binormal), normalize(v_normal));\n"
    "  vec3 mapped = normalize(texture2D(textureChannel2, v_texCoord).rgb * 2.0 - 1.0) * materialDataMat[3][3];\n"
    "  vec2 light = Light(normalize(frame * mapped));\n"
    "  vec4 specular = light.y * texture2D(textureChannel1, v_texCoord);\n"
    "  gl_FragColor = light.x * texture2D(s_texture, v_texCoord) + specular;\n"
    "}\n";

// Blends the two textures linearly by interpolator: 0 gives s_texture alone, 1 gives
// textureChannel1 alone, and 0.25 takes three parts of the first to one of the second. Lambert
// multiplies the blend, and specular is added after it rather than multiplied by the texture.
static const char* fsinterpolated = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform sampler2D textureChannel1;\n"
    "uniform float interpolator;\n"
    "varying vec4 v_lambert;\n"
    "varying vec4 v_specular;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  vec4 texel = mix(texture2D(s_texture, v_texCoord), texture2D(textureChannel1, v_texCoord), interpolator);\n"
    "  gl_FragColor = v_lambert * texel + v_specular;\n"
    "}\n";

// The colour texture is multiplied component by component by textureChannel3. That texture's alpha
// scales the output alpha, and its colour tints the result.
static const char* fsopacity = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform sampler2D textureChannel3;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = texture2D(textureChannel3, v_texCoord) * texture2D(s_texture, v_texCoord);\n"
    "}\n";

// Luma comes from s_texture and the two chroma planes from textureChannel1 and textureChannel2,
// each read from .r with chroma centred on 0.5, and the vertical coordinate is flipped. For
// example, y = 0.5 with u = v = 0.5 gives grey (0.5, 0.5, 0.5); raising v to 0.6 adds 0.1402 to
// red and takes 0.0714 from green.
static const char* fsvideo = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform sampler2D textureChannel1;\n"
    "uniform sampler2D textureChannel2;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  vec2 uv = vec2(v_texCoord.x, 1.0 - v_texCoord.y);\n"
    "  float y = texture2D(s_texture, uv).r;\n"
    "  float u = texture2D(textureChannel1, uv).r - 0.5;\n"
    "  float v = texture2D(textureChannel2, uv).r - 0.5;\n"
    "  gl_FragColor = vec4(y + 1.402 * v, y - 0.344136 * u - 0.714136 * v, y + 1.773 * u, 1.0);\n"
    "}\n";

// Samples the cube map along the world direction interpolated from vsskybox. textureCube uses only
// the direction, not the length.
static const char* fsskybox = GRPSHADER_PRECISION
    "uniform samplerCube s_texture;\n"
    "varying vec3 v_direction;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = textureCube(s_texture, normalize(v_direction));\n"
    "}\n";

// Shows the view-space normal as a colour, x in red, y in green and z in blue. Negative components
// fall below the displayable range and show as 0 on a fixed-point target.
static const char* fsnormal = GRPSHADER_PRECISION
    "varying vec3 v_normal;\n"
    "void main()\n"
    "{\n"
    "  gl_FragColor = vec4(v_normal, 1.0);\n"
    "}\n";

// The divide by w and the mapping from [-1, 1] to [0, 1] turn the light-space position into map
// coordinates and a comparable depth. For a positive bias the offset never drops below bias and
// grows only as the normal turns away from the light: with bias 0.005, a cosine of 1 or 0 gives
// 0.005 and a cosine of -0.5 gives 0.0075. The loop reads a 3 × 3 block of map texels, one texel
// apart, with the step taken from textureSize5.x.
static const char* fsshadow = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform sampler2D textureChannel5;\n"
    "uniform vec2 textureSize5;\n"
    "uniform float bias;\n"
    "varying vec2 v_texCoord;\n"
    "varying vec4 v_lightSpace;\n"
    "varying vec3 v_normal;\n"
    "varying vec3 v_lightDirection;\n"
    "varying vec4 v_lambert;\n"
    "varying vec4 v_specular;\n"
    "void main()\n"
    "{\n"
    "  vec3 projected = v_lightSpace.xyz / v_lightSpace.w * 0.5 + 0.5;\n"
    "  float slope = max(bias * (1.0 - dot(normalize(v_normal), normalize(v_lightDirection))), bias);\n"
    "  float texel = 1.0 / textureSize5.x;\n"
    "  float sum = 1.0;\n"
    "  for (int x = -1; x <= 1; x++)\n"
    "    for (int y = -1; y <= 1; y++)\n"
    "    {\n"
    "      float depth = texture2D(textureChannel5, projected.xy + vec2(float(x), float(y)) * texel).r;\n"
    "      sum += (projected.z - slope < depth) ? 1.0 : 0.1;\n"
    "    }\n"
    "  float shadow = sum / 9.0;\n"
    "  vec3 color = v_lambert.rgb * texture2D(s_texture, v_texCoord).rgb * shadow + v_specular.rgb * shadow;\n"
    "  gl_FragColor = vec4(color, 1.0);\n"
    "}\n";

// The eye-to-point ray is reflected about the normal in view space, then rotated to world
// orientation by invViewMat, where w = 0 drops the translation, before it addresses the cube map.
static const char* fscube = GRPSHADER_PRECISION
    "uniform samplerCube s_texture;\n"
    "uniform mat4 invViewMat;\n"
    "varying vec3 v_normal;\n"
    "varying vec4 v_position;\n"
    "void main()\n"
    "{\n"
    "  vec3 reflected = reflect(v_position.xyz, normalize(v_normal));\n"
    "  vec3 direction = (invViewMat * vec4(reflected, 0.0)).xyz;\n"
    "  gl_FragColor = textureCube(s_texture, direction);\n"
    "}\n";

// Draws the image textureSize5.x pixels square, centred in iResolution on black; with iResolution
// (800, 600) and side 200 it spans pixels 300–500 by 200–400. The ring's angle is measured from
// straight down on both sides at once, so an iProgress of 0.5 lights its lower half. The ring
// peaks 10 pixels inside radius side / 2 and pulses between 0.3 and 1.0 with iGlobalTime.
static const char* fsloading = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform vec2 iResolution;\n"
    "uniform vec2 textureSize5;\n"
    "uniform float iGlobalTime;\n"
    "uniform float iProgress;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  vec2 pixel = gl_FragCoord.xy;\n"
    "  float side = textureSize5.x;\n"
    "  vec2 corner = (iResolution - vec2(side)) * 0.5;\n"
    "  vec2 inside = (pixel - corner) / side;\n"
    "  vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "  if (inside.x >= 0.0 && inside.x <= 1.0 && inside.y >= 0.0 && inside.y <= 1.0)\n"
    "    color = texture2D(s_texture, inside);\n"
    "  vec2 offset = pixel - iResolution * 0.5;\n"
    "  float radius = side * 0.5;\n"
    "  float distance = length(offset);\n"
    "  float angle = acos(clamp(-offset.y / max(distance, 0.0001), -1.0, 1.0));\n"
    "  if (angle < iProgress * 3.1415927)\n"
    "  {\n"
    "    float ring = smoothstep(radius - 20.0, radius - 10.0, distance) * (1.0 - smoothstep(radius - 10.0, radius, distance));\n"
    "    float brightness = 0.3 + 0.7 * abs(sin(iGlobalTime * 0.01));\n"
    "    color.rgb += vec3(brightness * ring);\n"
    "  }\n"
    "  gl_FragColor = color;\n"
    "}\n";

// A bar fills the bottom 32 pixel rows from the left to iProgress of the width. tan(pixel.y / 32)
// brightens it upward, from near 0 toward about 1.5, and its colour pulses between 0.5 and 1 of
// full with iGlobalTime. The image, textureSize5 pixels in size, sits in the bottom-right corner
// and is drawn over the bar.
static const char* fsmarovessa = GRPSHADER_PRECISION
    "uniform sampler2D s_texture;\n"
    "uniform vec2 iResolution;\n"
    "uniform vec2 textureSize5;\n"
    "uniform float iGlobalTime;\n"
    "uniform float iProgress;\n"
    "varying vec2 v_texCoord;\n"
    "void main()\n"
    "{\n"
    "  vec2 pixel = gl_FragCoord.xy;\n"
    "  vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
    "  if (pixel.y < 32.0 && pixel.x < iProgress * iResolution.x)\n"
    "    color = vec4(0.58, 0.00, 0.37, 1.0) * clamp(abs(sin(iGlobalTime * 0.01)), 0.5, 1.0) * tan(pixel.y / 32.0);\n"
    "  vec2 box = (pixel - vec2(iResolution.x - textureSize5.x, 0.0)) / textureSize5;\n"
    "  if (box.x >= 0.0 && box.x <= 1.0 && box.y >= 0.0 && box.y <= 1.0)\n"
    "    color = texture2D(s_texture, box);\n"
    "  gl_FragColor = color;\n"
    "}\n";

// ---- The table ---------------------------------------------------------

const GRPSHADERLIBRARYENTRY grpshaderlibrarytable[] = {
    {"NIL", "Null", vsflat, fsnull, "Null"},
    {"BLU", "Blue", vsflat, fsblue, "Basic Blue"},
    {"RED", "Red", vsflat, fsred, "Basic Red"},
    {"GRN", "Green", vsflat, fsgreen, "Basic Green"},
    {"YLW", "Yellow", vsflat, fsyellow, "Basic Yellow"},
    {"PNK", "Pink", vsflat, fspink, "Basic Pink"},
    {"GRY", "Gray", vsflat, fsgray, "Basic Gray"},
    {"BAS", "Basic", vsflat, fswhite, "Basic"},
    {"STX", "Texture", vstextured, fstexture, "Simple Texture"},
    {"SDF", "Diffuse", vsflat, fsdiffuse, "Simple Diffuse"},
    {"DDF", "DOTDiff", vslit, fsvertexlit, "DOT per vertex Diffuse"},
    {"DOT", "DOT3", vslit, fsvertexlittexture, "DOT per vertex Texture"},
    {"DDP", "DOTDiffPerFragment", vsperfragment, fsperfragment, "DOT per fragment Diffuse"},
    {"DDT", "DOT3PerFragment", vsperfragment, fsperfragmenttexture, "DOT per fragment Texture"},
    {"NMP", "NormalMapping", vsnormalmap, fsnormalmap, "DOT per fragment Texture"},
    {"DIT", "DOT3Int", vslit, fsinterpolated, "DOT per vertex Texture Interpolated"},
    {"MPH", "Morph", vsmorph, fstexture, "Morphing"},
    {"MPD", "MorphDiffuse", vsmorph, fsvertexlit, "Morphing Diffuse"},
    {"SKD", "SkinningDiffuse", vsskin, fsperfragment, "Skinning Diffuse"},
    {"SKN", "Skinning", vsskin, fsvertexlittexture, "Skinning"},
    {"OPA", "Opacity", vsopacity, fsopacity, "Opacity"},
    {"VID", "Video", vstextured, fsvideo, "Video"},
    {"PST", "PostProcessing", vsfullscreen, fstexture, "postProcess Show"},
    {"SKB", "Skybox", vsskybox, fsskybox, "skybox"},
    {"NRL", "Normal", vstextured, fsnormal, "Normals"},
    {"LSP", "LightSpace", vslightspace, fsblack, "LightSpace"},
    {"SHC", "ShadowCasting", vsshadow, fsshadow, "ShadowCast"},
    {"CUB", "CubeMap", vscube, fscube, "CubeMap"},
    {"LDB", "Loading", vstextured, fsloading, "Loading"},
    {"MRV", "Marovessa", vstextured, fsmarovessa, "Marovessa Loading"},
    {"TST", "Testr", vsfullscreen, fswhite, "postProcess Show"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

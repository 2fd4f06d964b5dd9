# Sourced by scripts/resources: the resources of the "shaderloader" folder.

# Test 32: the shader playground and the window configuration file.
folders shaderloader
printf '%s\n' "$config" > "$res/shaderloader/config.txt"
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf fonts-liberation2 \
  "$res/shaderloader/fonts/arial.ttf"
[ -f "$res/shaderloader/sounds/music.ogg" ] || music "$res/shaderloader/sounds/music.ogg" 8
cat > "$res/shaderloader/graphics/shader.txt" <<'GLSL'
// Shader playground: a moving plasma. Edit this file and start the program
// again to see the result. iGlobalTime grows by 0.01 per frame; iResolution
// is the window size in pixels.
varying vec4 v_position;
varying vec3 v_normal;
varying vec2 v_texCoord;
uniform vec2 iResolution;
uniform float iGlobalTime;

void main()
{
  vec2 uv = gl_FragCoord.xy / iResolution.xy;
  vec2 p = (uv - 0.5) * vec2(iResolution.x / iResolution.y, 1.0) * 8.0;
  float t = iGlobalTime * 2.0;
  float v = sin(p.x + t);
  v += sin((p.y + t) * 0.5);
  v += sin((p.x + p.y + t) * 0.5);
  vec2 c = p + 2.0 * vec2(sin(t / 3.0), cos(t / 2.0));
  v += sin(sqrt(dot(c, c) + 1.0) + t);
  v *= 0.5;
  vec3 colour = vec3(sin(3.14159 * v), sin(3.14159 * v + 2.094), sin(3.14159 * v + 4.189)) * 0.5 + 0.5;
  gl_FragColor = vec4(colour, 1.0);
}
GLSL

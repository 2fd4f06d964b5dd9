# Sourced by scripts/resources: the resources of the "cubemap" folder.

# Test 20: the cube-map test's scene and its six sky faces, each one solid
# colour so that a face shows which image filled it: right (+X) red, left
# (-X) green, bottom (+Y) blue, top (-Y) yellow, front (+Z) magenta, back
# (-Z) cyan; written as 24-bit RGB, not as a palette.
folders cubemap
fbxgen testcubemap "$res/cubemap/graphics/TestCubeMap.fbx"
for face in right:'#ff0000' left:'#00ff00' bottom:'#0000ff' top:'#ffff00' front:'#ff00ff' back:'#00ffff'; do
  [ -f "$res/cubemap/graphics/sky_${face%%:*}.png" ] ||
    convert -size 64x64 xc:"${face#*:}" -type TrueColor -strip -define png:exclude-chunks=date,time \
      "PNG24:$res/cubemap/graphics/sky_${face%%:*}.png"
done

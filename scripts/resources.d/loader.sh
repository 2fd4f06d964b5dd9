# Sourced by scripts/resources: the resources of the "loader" folder.

# Test 24: the loading screen's image (one colour, so the loading screen's
# clear colour is known) and the face rig that key 1 loads. Key 2 loads
# "base.FBX" of the renderer folder with the two animation-only files below.
folders loader
fbxgen facerig "$res/loader/graphics/facerig.fbx"
[ -f "$res/loader/graphics/loading.jpg" ] ||
  convert -size 64x64 xc:'rgb(30,90,200)' -quality 95 "$res/loader/graphics/loading.jpg"
folders renderer
fbxgen base_wave "$res/renderer/graphics/base_wave.FBX"
fbxgen base_jump "$res/renderer/graphics/base_jump.FBX"

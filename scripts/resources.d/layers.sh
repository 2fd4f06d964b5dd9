# Sourced by scripts/resources: the resources of the "layers" folder.

# Test 28: the XML scene description layers.xml with its three layer files,
# the font its text box names, the effect its sounds play, and the loading
# screen's logo (one colour, so the loading screen's clear colour is known).
folders layers
fbxgen --xml layers "$res/layers/graphics" layers.xml
copyfont /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts-dejavu-core "$res/layers/fonts/arial.ttf"
[ -f "$res/layers/sounds/effect.ogg" ] || effect "$res/layers/sounds/effect.ogg"
[ -f "$res/layers/graphics/qor_logo.jpg" ] ||
  convert -size 64x64 xc:'rgb(150,40,200)' -quality 95 "$res/layers/graphics/qor_logo.jpg"

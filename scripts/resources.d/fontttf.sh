# Sourced by scripts/resources: the resources of the "fontttf" folder.

# Test 1: the font test's extruded glyph font, its scene with the node
# Point003 the text stands on, and the gold texture of the text.
folders fontttf
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf fonts-liberation2 \
  "$res/fontttf/fonts/arial.ttf"
fbxgen testfonts "$res/fontttf/graphics/test_fonts.FBX"
[ -f "$res/fontttf/graphics/oro_512.tga" ] ||
  convert -size 512x512 gradient:'#f2c94c-#c8961e' -type TrueColor -compress None "$res/fontttf/graphics/oro_512.tga"

# Sourced by scripts/resources: the resources of the "textanimation" folder.

# Test 27: the counters' font (a bold italic standing in for "Arial Black
# Italic"), the plain font loaded beside it, and the scene with the counter
# nulls and their locators. Its gold texture comes from the "fontttf" folder.
folders textanimation
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf fonts-liberation2 \
  "$res/textanimation/fonts/Arial Black Italic.ttf"
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf fonts-liberation2 \
  "$res/textanimation/fonts/arial.ttf"
fbxgen textanimation "$res/textanimation/graphics/base.FBX"

# Sourced by scripts/resources: the resources of the "renderobject" folder.

# Test 0: the two fonts it loads (a bold italic standing in for "Arial Black
# Italic"), "ring.fbx", and the XML scene renderobject.xml with its base
# layer and the eight one-box layers that become stacks 1 to 8.
folders renderobject
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf fonts-liberation2 \
  "$res/renderobject/fonts/Arial Black Italic.ttf"
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf fonts-liberation2 \
  "$res/renderobject/fonts/arial.ttf"
fbxgen ring "$res/renderobject/graphics/ring.fbx"
fbxgen --xml renderobject "$res/renderobject/graphics" renderobject.xml

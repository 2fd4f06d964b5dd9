# Sourced by scripts/resources: the resources of the "console" folder.

# Test 6: the console test's turning cube, the console's background and its
# fonts ("Roboto-Bold.ttf" is the one it draws with; the console's own set-up
# names "arial.ttf").
folders console
fbxgen testcube "$res/console/graphics/test-cube.fbx"
[ -f "$res/console/graphics/txt_qor.png" ] ||
  convert -size 256x256 gradient:'#182838-#405870' -strip -define png:exclude-chunks=date,time \
    "$res/console/graphics/txt_qor.png"
copyfont /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf fonts-dejavu-core "$res/console/fonts/Roboto-Bold.ttf"
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf fonts-liberation2 \
  "$res/console/fonts/arial.ttf"

# Test 29: the input test's console folder; its console writes with "arial.ttf".
folders console
copyfont /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf fonts-liberation2 \
  "$res/console/fonts/arial.ttf"

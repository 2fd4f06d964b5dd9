# Sourced by scripts/resources: the resources of the "passes" folder.

# Test 21: the passes test's scene with "Teapot001" and the logo its
# background pass shows.
folders passes
fbxgen testpasses "$res/passes/graphics/TestPasses.FBX"
[ -f "$res/passes/graphics/qor_logo.jpg" ] ||
  convert -size 256x256 xc:'#e67a1e' -fill '#a8400c' -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    -pointsize 72 -gravity center -annotate +0+0 'QOR' -strip -quality 92 "$res/passes/graphics/qor_logo.jpg"

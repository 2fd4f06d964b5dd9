# Sourced by scripts/resources: the resources of the "objectbuilder" folder.

# Test 25: the object-builder test's plane texture, a labelled UV grid (red
# grows with u to the right, green with v upwards, blue fixed, white lines
# every eighth) so that a flip shows; the logo of its cubes; and the scene it
# names but does not load.
folders objectbuilder
[ -f "$res/objectbuilder/graphics/coord.png" ] ||
  convert -size 256x256 xc: -channel R -fx 'i/(w-1)' -channel G -fx '1-j/(h-1)' \
    -channel B -fx '0.86' +channel -fill none -stroke white -strokewidth 1 \
    -draw "path 'M 32,0 L 32,256 M 64,0 L 64,256 M 96,0 L 96,256 M 128,0 L 128,256 M 160,0 L 160,256 M 192,0 L 192,256 M 224,0 L 224,256'" \
    -draw "path 'M 0,32 L 256,32 M 0,64 L 256,64 M 0,96 L 256,96 M 0,128 L 256,128 M 0,160 L 256,160 M 0,192 L 256,192 M 0,224 L 256,224'" \
    -stroke none -fill white -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 14 \
    -gravity SouthWest -annotate +3+2 '0,0' -gravity SouthEast -annotate +3+2 'u' \
    -gravity NorthWest -annotate +3+2 'v' -gravity NorthEast -annotate +3+2 '1,1' \
    -strip -define png:exclude-chunks=date,time "$res/objectbuilder/graphics/coord.png"
[ -f "$res/objectbuilder/graphics/qor_logo.jpg" ] ||
  convert -size 256x256 xc:'#e67a1e' -fill '#a8400c' -font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    -pointsize 72 -gravity center -annotate +0+0 'QOR' -strip -quality 92 "$res/objectbuilder/graphics/qor_logo.jpg"
fbxgen obj1 "$res/objectbuilder/graphics/obj1.fbx"

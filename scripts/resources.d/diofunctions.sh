# Sourced by scripts/resources: the resources of the "diofunctions" folder.

# Test 11: the data-I/O test's console texture and font.
folders diofunctions
[ -f "$res/diofunctions/graphics/txt_qor.jpg" ] ||
  convert -size 128x128 gradient:'#203048-#a0b8d0' -strip -quality 90 "$res/diofunctions/graphics/txt_qor.jpg"
copyfont /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf fonts-liberation2 \
  "$res/diofunctions/fonts/SourceCodePro-Regular.ttf"

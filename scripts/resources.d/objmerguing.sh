# Sourced by scripts/resources: the resources of the "objmerguing" folder
# (the object merging test's folder keeps that spelling).

# Test 7: "coord.png", a texture whose four quarters have four colours, so
# that every face of the merged cubes shows which part of it is mapped.
folders objmerguing
[ -f "$res/objmerguing/graphics/coord.png" ] ||
  convert -size 128x128 xc:'#e03030' -size 128x128 xc:'#30c030' +append \
    \( -size 128x128 xc:'#3050e0' -size 128x128 xc:'#e0d030' +append \) -append \
    +repage -define png:exclude-chunks=date,time "PNG24:$res/objmerguing/graphics/coord.png"

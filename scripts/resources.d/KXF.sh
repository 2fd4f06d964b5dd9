# Sourced by scripts/resources: the resources of the "KXF" folder.

# Test 10: the XML scene description kxf.xml with its four layer files (and
# the floor's texture), and the font its text box names. The binary scene
# file the test writes, KXF_Output.KXF, is made by the test itself.
folders KXF
fbxgen --xml kxf "$res/KXF/graphics" kxf.xml
copyfont /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts-dejavu-core "$res/KXF/fonts/arial.ttf"

# Sourced by scripts/resources: the resources of the "multirender" folder.

# Test 14: the multi-render test's scene of four coloured boxes and five
# cameras.
folders multirender
fbxgen testmultirender "$res/multirender/graphics/TestMultirender.FBX"

# Sourced by scripts/resources: the resources of the "phy" folder.

# Test 16: the physics placeholder's scene.
folders phy
fbxgen testphy "$res/phy/graphics/TestPHY.fbx"

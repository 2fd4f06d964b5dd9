# Sourced by scripts/resources: the resources of the "blending" folder.

# Test 15: the blending test's scene (the backdrop "Plane" and two panels
# that overlap; its backdrop texture is written beside it).
folders blending
fbxgen testblending "$res/blending/graphics/TestBlending.FBX"

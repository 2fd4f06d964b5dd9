# Sourced by scripts/resources: the resources of the "mergeanimationlayers" folder.

# Test 2: file A (models, camera, light and a stack) and file B (the same
# models and a stack of their own) whose animation is merged into A's object.
folders mergeanimationlayers
fbxgen mergelayersa "$res/mergeanimationlayers/graphics/TestMergeAnimationLayers_A.fbx"
fbxgen mergelayersb "$res/mergeanimationlayers/graphics/TestMergeAnimationLayers_B.fbx"

# Sourced by scripts/resources: the resources of the "renderer" folder.

# Test 22: the renderer test loads "Base.FBX"; the loader test of the same
# folder names it "base.FBX" (file names are case-sensitive here).
folders renderer
fbxgen base "$res/renderer/graphics/Base.FBX" "$res/renderer/graphics/base.FBX"

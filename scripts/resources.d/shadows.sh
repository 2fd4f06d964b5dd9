# Sourced by scripts/resources: the resources of the "shadows" folder,
# shared by the shadow test (17) and the environment-mapping test (31).
folders shadows
fbxgen omni "$res/shadows/graphics/omni.fbx"
fbxgen envmap "$res/shadows/graphics/EnvMap.FBX"

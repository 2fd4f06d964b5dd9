# Sourced by scripts/resources: the resources of the "ledsync" folder.

# Test 12: the LED test loads "ledcontrol.FBX".
folders ledsync
fbxgen ledcontrol "$res/ledsync/graphics/ledcontrol.FBX"

# Sourced by scripts/resources: the resources of the "Video" folder.

# Test 19: H.264 clips (libx264, yuv420p) with stereo AAC sound, made by
# Debian's ffmpeg from its own generators, deterministically (one encoder
# thread, bit-exact flags, no metadata). video.mp4 is the clip test 19
# plays: a 4:3 test pattern; solid.mp4 is one flat colour for pixel checks.
need ffmpeg
folders Video
videoclip() { # target-file video-source seconds
  ffmpeg -hide_banner -nostdin -loglevel error -y \
    -f lavfi -i "$2" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$3" \
    -t "$3" -map 0:v -map 1:a -c:v libx264 -pix_fmt yuv420p -preset veryfast -threads 1 -x264-params threads=1 \
    -c:a aac -ac 2 -b:a 64k -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 "$1"
}
[ -f "$res/Video/graphics/video.mp4" ] || videoclip "$res/Video/graphics/video.mp4" "testsrc=size=320x240:rate=25" 2
[ -f "$res/Video/graphics/solid.mp4" ] || videoclip "$res/Video/graphics/solid.mp4" "color=c=0x3080C0:size=160x120:rate=25" 1

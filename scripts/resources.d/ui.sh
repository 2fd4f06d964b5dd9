# Sourced by scripts/resources: the resources of the "UI" folder.

# Test 9: the board's background with its cells drawn on it, the four chips
# (discs of a colour of their own on transparent corners, brighter with a
# white ring when pressed), the delete switch, the toast's picture and the
# four UI fonts (one family: regular, bold, italic, bold italic).
folders UI
uipng() { # target-file convert-arguments...
  local target="$1"
  shift
  [ -f "$target" ] || convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$target"
}
board="$res/UI/graphics/Prueba_04.png"
if [ ! -f "$board" ]; then
  cells=()
  for r in 0 1 2; do
    for c in $(seq 0 11); do
      x=$((157 + 134 * c)); y=$((661 - 134 * r))
      cells+=(-draw "rectangle $x,$y $((x + 129)),$((y + 129))")
    done
  done
  for box in "23,393 152,794" "1765,393 1894,522" "1765,527 1894,656" "1765,661 1894,790" \
    "157,796 692,925" "693,796 1228,925" "1229,796 1764,925" "157,930 424,1059" "425,930 692,1059" \
    "693,930 960,1059" "961,930 1228,1059" "1229,930 1496,1059" "1497,930 1764,1059"; do
    cells+=(-draw "rectangle ${box/ /,}")
  done
  uipng "$board" -size 1920x1080 xc:'#0b5d1e' -fill none -stroke '#e8e0c8' -strokewidth 3 "${cells[@]}"
fi
colours=('#d81e1e' '#1e50dc' '#f0c814' '#8c28b4')
for n in 1 2 3 4; do
  colour=${colours[$((n - 1))]}
  uipng "$res/UI/graphics/ficha_0${n}_off.png" -size 130x130 xc:none -fill "$colour" -draw 'circle 64.5,64.5 64.5,2'
  uipng "$res/UI/graphics/ficha_0${n}_on.png" -size 130x130 xc:none -fill white -draw 'circle 64.5,64.5 64.5,1' \
    -fill "$colour" -draw 'circle 64.5,64.5 64.5,10' -modulate 130
done
uipng "$res/UI/graphics/borrar_off.png" -size 161x60 xc:none -fill '#505050' -draw 'roundrectangle 0,0 160,59 12,12'
uipng "$res/UI/graphics/borrar_on.png" -size 161x60 xc:none -fill '#c03030' -draw 'roundrectangle 0,0 160,59 12,12'
uipng "$res/UI/graphics/toast.png" -size 1024x256 xc:none -fill '#202020c0' -draw 'roundrectangle 0,0 1023,255 40,40'
for pair in GOTHIC:Regular GOTHICB:Bold GOTHICI:Italic GOTHICBI:BoldItalic; do
  copyfont "/usr/share/fonts/truetype/liberation2/LiberationSans-${pair#*:}.ttf" fonts-liberation2 \
    "$res/UI/fonts/${pair%%:*}.TTF"
done

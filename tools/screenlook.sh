# Sourced by the scripts that watch a whole screen of 1024x768 (weston's window inside
# Xvfb, or Xvfb's root): what it shows and when it holds still. Expects $work (pictures go
# there as NAME.png), a fail function, and $background, the colour of the empty screen
# (weston's by default).

background=${background:-'#204060'}

# The screen's picture in $work/NAME.png and the box of everything that is not the
# background ("WxH+X+Y"), but for weston's pointer, which the sessions keep in the top-left
# corner.
look() {
    import -window root -crop 1024x768+0+0 +repage "$work/$1.png"
    convert "$work/$1.png" -fill "$background" -draw 'rectangle 0,0 31,31' \
        -bordercolor "$background" -border 1 -trim -format '%wx%h%O' info: |
        sed 's/+\(-\?[0-9]*\)+\(-\?[0-9]*\)$/ \1 \2/' | awk '{ print $1 "+" $2 - 1 "+" $3 - 1 }'
}
# Waits (LOOKS looks, 400 by default) until the screen holds still with windows of SIZE
# standing alone on it, its picture in $work/NAME.png; sets AT_X and AT_Y to their top-left.
# Usage: alone SIZE NAME [LOOKS]
alone() {
    local box last=
    for _ in $(seq "${3:-400}"); do
        box=$(look "$2")
        if [ "${box%%+*}" = "$1" ] && [ "$box" = "$last" ]; then
            IFS=+ read -r _ AT_X AT_Y <<<"$box"
            return 0
        fi
        last=$box
        sleep 0.05
    done
    fail "the screen did not come to show $1 alone (last: $box)"
}
# Waits (LOOKS looks, 400 by default) until the screen shows something other than the
# picture BEFORE, and holds it; the picture in $work/NAME.png. Usage: changed BEFORE NAME [LOOKS]
changed() {
    local last= now
    for _ in $(seq "${3:-400}"); do
        import -window root -crop 1024x768+0+0 +repage "$work/$2.png"
        now=$(md5sum <"$work/$2.png")
        [ "$now" != "$(md5sum <"$work/$1.png")" ] && [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.05
    done
    fail "the screen did not answer ($2)"
}

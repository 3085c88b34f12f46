#!/usr/bin/env python3
"""Puts a window over a rectangle of the screen, takes it away, and measures how long the
picture under it takes to come back: until no pixel of the cover's colour is left there.
Talks to the X server through libX11 itself (ctypes), so nothing but the server decides
the times it prints.

Usage: cover.py X Y WIDTH HEIGHT [TIMES] [HOLD_MS]
Prints one line per cover: "back after <ms> ms", or "not back after <ms> ms" after 2 s.
"""
import array
import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_ulong]
x11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_void_p]
for name in ("XMapRaised", "XUnmapWindow", "XDestroyWindow"):
    getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, enough to read a ZPixmap of depth 24.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


COVER = 0xFF00FF  # magenta: no pixel of the game has it
ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2
CW_OVERRIDE_REDIRECT = 1 << 9


def cover_pixels(display, root, x, y, width, height):
    image = ctypes.cast(x11.XGetImage(display, root, x, y, width, height, ALL_PLANES, Z_PIXMAP),
                        ctypes.POINTER(XImage)).contents
    raw = ctypes.string_at(image.data, image.bytes_per_line * height)
    if image.bits_per_pixel != 32:
        sys.exit("needs a screen of depth 24 in 32-bit pixels")
    count = 0
    for row in range(height):
        line = array.array("I", raw[row * image.bytes_per_line:][:4 * width])
        count += line.count(COVER) + line.count(COVER | 0xFF000000)
    # XDestroyImage is a macro: the image's own function frees it.
    image.destroy_image(ctypes.addressof(image))
    return count


def main():
    x, y, width, height = (int(v) for v in sys.argv[1:5])
    times = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    hold_ms = int(sys.argv[6]) if len(sys.argv) > 6 else 150
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    root = x11.XDefaultRootWindow(display)
    attributes = SetWindowAttributes(override_redirect=1)
    for _ in range(times):
        window = x11.XCreateSimpleWindow(display, root, x, y, width, height, 0, 0, COVER)
        x11.XChangeWindowAttributes(display, window, CW_OVERRIDE_REDIRECT,
                                    ctypes.byref(attributes))
        x11.XMapRaised(display, window)
        x11.XSync(display, 0)
        time.sleep(hold_ms / 1000)
        if cover_pixels(display, root, x, y, width, height) == 0:
            sys.exit("the cover did not show")
        x11.XUnmapWindow(display, window)
        x11.XSync(display, 0)
        start = time.monotonic()
        while True:
            left = cover_pixels(display, root, x, y, width, height)
            elapsed = (time.monotonic() - start) * 1000
            if left == 0:
                print(f"back after {elapsed:.0f} ms", flush=True)
                break
            if elapsed > 2000:
                print(f"not back after {elapsed:.0f} ms ({left} pixels of the cover left)",
                      flush=True)
                break
            time.sleep(0.002)
        x11.XDestroyWindow(display, window)
        x11.XSync(display, 0)


if __name__ == "__main__":
    main()

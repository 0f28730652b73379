"""Windows of a process and their pixels, straight from the X server.

The benchmark polls for a subject's first window and first content. Doing
that with xdotool and xwd costs a process start and a 5 MB pipe per poll, so
a poll took about 270 ms and the start-up figures could be late by as much.
Asking Xlib in-process makes a poll a few milliseconds.
"""

import ctypes
import ctypes.util

_IS_VIEWABLE = 2
_Z_PIXMAP = 2
_ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
_XA_CARDINAL = 6


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _Image(ctypes.Structure):
    pass


_DestroyImage = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_Image))


class _ImageFuncs(ctypes.Structure):
    _fields_ = [("create_image", ctypes.c_void_p), ("destroy_image", _DestroyImage),
                ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
                ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p)]


_Image._fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                   ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                   ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                   ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                   ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                   ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                   ("obdata", ctypes.c_void_p), ("f", _ImageFuncs)]

_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Display:
    def __init__(self, name):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_WindowAttributes)]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        x.XGetImage.restype = ctypes.POINTER(_Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x = x
        self._dpy = x.XOpenDisplay(name.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {name}")
        # A window can go between two requests; Xlib's default handler would
        # end the benchmark for that.
        self._on_error = _ErrorHandler(lambda display, event: 0)
        x.XSetErrorHandler(self._on_error)
        self._root = x.XDefaultRootWindow(self._dpy)
        self._pid_atom = x.XInternAtom(self._dpy, b"_NET_WM_PID", 0)

    def close(self):
        self._x.XCloseDisplay(self._dpy)

    def _children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self._x.XQueryTree(self._dpy, window, ctypes.byref(root), ctypes.byref(parent),
                                  ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self._x.XFree(children)
        return found

    def _pid(self, window):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self._x.XGetWindowProperty(self._dpy, window, self._pid_atom, 0, 1, 0, _XA_CARDINAL,
                                            ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(items),
                                            ctypes.byref(after), ctypes.byref(data))
        pid = None
        if status == 0 and data and items.value == 1 and fmt.value == 32:
            pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        if data:
            self._x.XFree(data)
        return pid

    def visible_windows(self, pids):
        """(window, area) of every viewable window whose _NET_WM_PID is one of `pids`."""
        pids = set(pids)
        found, todo = [], [self._root]
        while todo:
            window = todo.pop()
            for child in self._children(window):
                todo.append(child)
                attributes = _WindowAttributes()
                if not self._x.XGetWindowAttributes(self._dpy, child, ctypes.byref(attributes)):
                    continue
                if attributes.map_state == _IS_VIEWABLE and self._pid(child) in pids:
                    found.append((child, attributes.width * attributes.height))
        return found

    def distinct_colours(self, window, step):
        """Distinct pixel values on a grid of every `step`th pixel and row of the window."""
        attributes = _WindowAttributes()
        if not self._x.XGetWindowAttributes(self._dpy, window, ctypes.byref(attributes)):
            return 0
        # Only the sampled rows cross the connection: a whole window would be
        # megabytes per poll, and the copying would slow the subject down.
        seen = set()
        stride = 4 * step
        for y in range(0, attributes.height, step):
            image = self._x.XGetImage(self._dpy, window, 0, y, attributes.width, 1, _ALL_PLANES, _Z_PIXMAP)
            if not image:
                return 0
            try:
                img = image.contents
                if img.bits_per_pixel != 32:
                    return 0
                row = ctypes.string_at(img.data, 4 * img.width)
                seen.update(zip(row[0::stride], row[1::stride], row[2::stride]))
            finally:
                img.f.destroy_image(image)
        return len(seen)

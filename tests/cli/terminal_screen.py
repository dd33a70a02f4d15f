"""The screen a program draws on an xterm, read through pyte, so tests can read the screen rather
than the bytes. Added to pyte: the alternate screen (private mode 1049), which saves the shell's
screen on entry and brings it back on exit, and the repeat and column moves curses sends."""

import copy

import pyte

ALTERNATE_SCREEN = 1049


class Screen(pyte.Screen):
    def __init__(self, rows, columns):
        super().__init__(columns, rows)
        self.entered_alternate = self.left_alternate = 0
        self._shell_screen = None
        self._last_drawn = " "
        self._stream = _XtermStream(self)

    def feed(self, data):
        self._stream.feed(data)

    def text(self):
        return "\n".join(line.rstrip() for line in self.display)

    @property
    def cursor_visible(self):
        return not self.cursor.hidden

    def draw(self, data):
        if data:
            self._last_drawn = data[-1]
        super().draw(data)

    def repeat_last(self, count=1):
        self.draw(self._last_drawn * max(count, 1))

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and ALTERNATE_SCREEN in modes:
            self.entered_alternate += 1
            self._shell_screen = (copy.deepcopy(self.buffer), copy.copy(self.cursor))
            self.erase_in_display(2)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and ALTERNATE_SCREEN in modes:
            self.left_alternate += 1
            if self._shell_screen is not None:
                hidden = self.cursor.hidden
                self.buffer, self.cursor = self._shell_screen
                self.cursor.hidden = hidden
                self._shell_screen = None
                self.dirty.update(range(self.lines))
        super().reset_mode(*modes, **kwargs)


class _XtermStream(pyte.ByteStream):
    csi = {**pyte.ByteStream.csi, "b": "repeat_last", "`": "cursor_to_column"}

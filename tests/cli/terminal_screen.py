"""A small terminal emulator, enough of xterm for what curses sends, so tests can read the
screen a program draws rather than the bytes it writes."""

import re

_CONTROL = re.compile(rb"\x1b\[([?>!]?)([0-9;]*)([ -/]*)([@-~])|\x1b([()][0-9A-Za-z])|\x1b(.)|([\x00-\x1a\x1c-\x1f])",
                      re.S)


class Screen:
    def __init__(self, rows, columns):
        self.rows, self.columns = rows, columns
        self.main = self._blank()
        self.alternate = self._blank()
        self.cells = self.main
        self.row = self.column = 0
        self.saved = (0, 0)
        self.last = " "
        self.entered_alternate = self.left_alternate = 0
        self.cursor_visible = True
        self._pending = b""

    def _blank(self):
        return [[" "] * self.columns for _ in range(self.rows)]

    def text(self):
        return "\n".join(self.line(row) for row in range(self.rows))

    def line(self, row):
        return "".join(self.cells[row]).rstrip()

    def feed(self, data):
        data = self._pending + data
        self._pending = b""
        at = 0
        while at < len(data):
            match = _CONTROL.search(data, at)
            end = match.start() if match else len(data)
            if not match and b"\x1b" in data[at:]:
                # An escape sequence cut in two: keep its start for the next feed.
                end = data.index(b"\x1b", at)
                self._pending = data[end:]
            self._write(data[at:end].decode("utf-8", "replace"))
            if match is None:
                return
            self._control(match)
            at = match.end()

    def _write(self, text):
        for char in text:
            if self.column >= self.columns:
                self.column = 0
                self._line_feed()
            self.cells[self.row][self.column] = char
            self.last = char
            self.column += 1

    def _line_feed(self):
        if self.row + 1 < self.rows:
            self.row += 1
        else:
            del self.cells[0]
            self.cells.append([" "] * self.columns)

    def _move(self, row, column):
        self.row = max(0, min(self.rows - 1, row))
        self.column = max(0, min(self.columns - 1, column))

    def _erase(self, row, start, stop):
        for column in range(start, stop):
            self.cells[row][column] = " "

    def _control(self, match):
        private, numbers, _, final, charset, escape, char = match.groups()
        if char is not None:
            self._plain_control(char)
        elif escape is not None:
            if escape == b"7":
                self.saved = (self.row, self.column)
            elif escape == b"8":
                self._move(*self.saved)
            elif escape == b"M":
                self._move(self.row - 1, self.column)
            elif escape == b"E":
                self._move(self.row, 0)
                self._line_feed()
        elif final is not None:
            values = [int(n) if n else None for n in numbers.decode().split(";")] if numbers else []
            self._csi(private.decode(), values, final.decode())

    def _plain_control(self, char):
        if char == b"\r":
            self.column = 0
        elif char == b"\n":
            self._line_feed()
        elif char == b"\x08":
            self.column = max(0, self.column - 1)
        elif char == b"\t":
            self.column = min(self.columns - 1, (self.column // 8 + 1) * 8)

    def _csi(self, private, values, final):
        def value(index, default):
            return values[index] if len(values) > index and values[index] is not None else default

        count = value(0, 1)
        if private == "?":
            if 1049 in values:
                entering = final == "h"
                self.cells = self.alternate if entering else self.main
                if entering:
                    self.alternate[:] = self._blank()
                    self.entered_alternate += 1
                else:
                    self.left_alternate += 1
            if 25 in values:
                self.cursor_visible = final == "h"
            return
        if private:
            return
        if final in "Hf":
            self._move(value(0, 1) - 1, value(1, 1) - 1)
        elif final == "d":
            self._move(count - 1, self.column)
        elif final in "G`":
            self._move(self.row, count - 1)
        elif final == "A":
            self._move(self.row - count, self.column)
        elif final == "B":
            self._move(self.row + count, self.column)
        elif final == "C":
            self._move(self.row, self.column + count)
        elif final == "D":
            self._move(self.row, self.column - count)
        elif final == "K":
            mode = value(0, 0)
            start, stop = {0: (self.column, self.columns), 1: (0, self.column + 1)}.get(
                mode, (0, self.columns))
            self._erase(self.row, start, stop)
        elif final == "J":
            mode = value(0, 0)
            if mode == 0:
                self._erase(self.row, self.column, self.columns)
                rows = range(self.row + 1, self.rows)
            elif mode == 1:
                self._erase(self.row, 0, self.column + 1)
                rows = range(0, self.row)
            else:
                rows = range(self.rows)
            for row in rows:
                self._erase(row, 0, self.columns)
        elif final == "X":
            self._erase(self.row, self.column, min(self.columns, self.column + count))
        elif final == "b":
            self._write(self.last * count)
        elif final == "@":
            line = self.cells[self.row]
            line[self.column:self.column] = [" "] * count
            del line[self.columns:]
        elif final == "P":
            line = self.cells[self.row]
            del line[self.column:self.column + count]
            line.extend([" "] * (self.columns - len(line)))
        elif final in "LM":
            # Insert or delete lines inside the whole screen.
            for _ in range(count):
                if final == "L":
                    self.cells.insert(self.row, [" "] * self.columns)
                    del self.cells[self.rows]
                else:
                    del self.cells[self.row]
                    self.cells.append([" "] * self.columns)
        # m (colours), r (scroll region), h/l (modes), t (window) change no text.

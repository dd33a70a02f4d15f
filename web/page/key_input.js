// Keys as in `tarvex-host fly`: the arrows and End, and Home, Page Up, Page Down, Insert and
// Delete, which the plug-in refuses. A held key repeats: the keyboard's own repeat, and for the
// on-screen buttons a repeat of their own. A focused button sends its key on Enter or Space; the
// keyboard's keys fly the camera wherever the focus is.
import { Key } from './key_codes.js';

const keyboard = new Map([
  ['ArrowUp', Key.up], ['ArrowDown', Key.down], ['ArrowLeft', Key.left],
  ['ArrowRight', Key.right], ['End', Key.end], ['Home', Key.home], ['PageUp', Key.other],
  ['PageDown', Key.pageDown], ['Insert', Key.insert], ['Delete', Key.delete],
]);
const repeatDelayMs = 400;
const repeatIntervalMs = 80;

export function listenForKeys(send) {
  window.addEventListener('keydown', (event) => {
    const code = keyboard.get(event.key);
    if (code === undefined || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    send(code);
  });
  for (const button of document.querySelectorAll('button[data-code]')) {
    const code = Number(button.dataset.code);
    let timer = null;
    const stop = () => {
      clearTimeout(timer);
      clearInterval(timer);
      timer = null;
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      stop();
      send(code);
      timer = setTimeout(() => { timer = setInterval(() => send(code), repeatIntervalMs); },
                         repeatDelayMs);
    });
    for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(end, stop);
    }
    button.addEventListener('click', (event) => {
      if (event.detail === 0) send(code); // Enter or Space; a pointer's key went on pointerdown
    });
  }
}

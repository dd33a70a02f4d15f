// A message over the view: what a link did, or why it was not replayed, with the text to copy
// when there is one, until it is closed.
export class Notice {
  constructor(root) {
    this.root = root;
    this.text = root.querySelector('#notice-text');
    this.copy = root.querySelector('#notice-copy');
    this.notes = root.querySelector('#notice-notes');
    root.querySelector('#notice-close').addEventListener('click', () => { root.hidden = true; });
  }

  // With `alert`, assistive technology announces it at once.
  show(message, copyText = null, { alert = false } = {}) {
    this.root.hidden = false;
    this.root.classList.toggle('alert', alert);
    this.root.setAttribute('role', alert ? 'alert' : 'status');
    this.text.textContent = message;
    this.copy.hidden = copyText === null;
    this.copy.value = copyText ?? '';
    this.notes.replaceChildren();
    if (copyText !== null) this.copy.select();
  }

  note(message) {
    const item = document.createElement('span');
    item.textContent = ` ${message}`;
    this.notes.append(item);
  }
}

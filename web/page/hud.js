// What is shown over the view: the status line as the plug-in showed it, both angles, the swing
// angle, the last keys (refused ones struck through), the frame figures and a map from above.
import { keyName } from './key_codes.js';
import { frameTableHeader } from './flight_log.js';

const shownKeys = 12;

export class Hud {
  constructor(root) {
    this.field = (name) => root.querySelector(`[data-field="${name}"]`);
    this.keys = root.querySelector('#last-keys');
    this.table = root.querySelector('#frame-table');
    this.map = root.querySelector('#map');
    this.mapContext = this.map.getContext('2d');
    this.toggle = root.querySelector('#hud-toggle');
    this.details = root.querySelector('#hud-details');
    this.tableBox = root.querySelector('#hud-details details');
    this.tableBox.addEventListener('toggle', () => this.showTable());
  }

  // The button that folds everything but the label and the status line away.
  listenForToggle(collapsed) {
    const fold = (folded) => {
      this.details.hidden = folded;
      this.toggle.setAttribute('aria-expanded', String(!folded));
      this.toggle.textContent = folded ? 'more' : 'less';
    };
    fold(collapsed);
    this.toggle.addEventListener('click', () => fold(!this.details.hidden));
  }

  // Only a changed text is written, so a screen reader announces changes only.
  write(name, text) {
    const field = this.field(name);
    if (field.textContent !== text) field.textContent = text;
  }

  show(report, log, figures) {
    this.write('status', report.status ?? '');
    if (report.angles) {
      this.write('angle1', report.angles[0].toFixed(6));
      this.write('angle2', report.angles[1].toFixed(6));
    }
    this.write('swing', log.lastSwing === null ? '-' : log.lastSwing.toFixed(7));
    if (figures) {
      this.write('figures',
        `plug-in ${figures.pluginMicroseconds.toFixed(1)} µs of ` +
        `${figures.frameMilliseconds.toFixed(1)} ms a frame ` +
        `(${figures.pluginSharePercent.toFixed(3)} %), ${figures.framesPerSecond.toFixed(0)} fps`);
    }
  }

  // Called when rows were added: the last keys, and the frame table when it is open.
  showRows(log) {
    this.log = log;
    this.showTable();
    const recent = log.rows.filter((row) => row.key !== null).slice(-shownKeys);
    this.keys.replaceChildren(...recent.map((row) => {
      const item = document.createElement('li');
      item.textContent = keyName(row.key);
      item.className = row.taken ? 'taken' : 'refused';
      item.title = row.taken ? 'taken' : 'refused';
      return item;
    }));
  }

  showTable() {
    if (this.tableBox.open && this.log) {
      this.table.textContent = [frameTableHeader(), ...this.log.lines()].join('\n');
    }
  }

  // Scaled to fit the target's 1000 ring and the whole trail.
  drawMap(trail, target, camera, angles) {
    const context = this.mapContext;
    const { width, height } = this.map;
    let reach = 1100;
    for (const point of trail) {
      reach = Math.max(reach, Math.hypot(point.x - target.x, point.y - target.y) * 1.1);
    }
    const scale = Math.min(width, height) / (2 * reach);
    const toMap = (x, y) => [width / 2 + (x - target.x) * scale, height / 2 - (y - target.y) * scale];
    context.clearRect(0, 0, width, height);
    context.fillStyle = 'rgba(12, 24, 18, 0.75)';
    context.fillRect(0, 0, width, height);
    context.strokeStyle = 'rgba(255, 255, 255, 0.5)';
    for (const radius of [100, 1000]) {
      context.beginPath();
      context.arc(width / 2, height / 2, radius * scale, 0, 2 * Math.PI);
      context.stroke();
    }
    context.strokeStyle = '#7fa8ff';
    context.beginPath();
    trail.forEach((point, index) => {
      const [x, y] = toMap(point.x, point.y);
      if (index === 0) context.moveTo(x, y); else context.lineTo(x, y);
    });
    context.stroke();
    context.fillStyle = '#ff5a1f';
    context.fillRect(width / 2 - 3, height / 2 - 3, 6, 6);
    if (camera) {
      const [x, y] = toMap(camera.x, camera.y);
      context.fillStyle = '#ffffff';
      context.beginPath();
      context.arc(x, y, 4, 0, 2 * Math.PI);
      context.fill();
      if (angles) {
        context.strokeStyle = '#ffffff';
        context.beginPath();
        context.moveTo(x, y);
        context.lineTo(x + 14 * Math.cos(angles[0]), y - 14 * Math.sin(angles[0]));
        context.stroke();
      }
    }
  }
}

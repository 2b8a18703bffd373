// The page around the program: the terminal widget, the game folder, and the bridge the program's web
// platform layer calls (Module.edqsrPage).
'use strict';

(function () {
  const GAME_DIR = '/game';
  const COLS = 80;
  const ROWS = 25;
  const status = document.getElementById('status');
  const params = new URLSearchParams(location.search);

  function say(text) {
    status.textContent = text;
  }

  // No connection of any kind once the program is loaded: the policy only ever narrows.
  function forbidConnections() {
    const meta = document.createElement('meta');
    meta.httpEquiv = 'Content-Security-Policy';
    meta.content = "connect-src 'none'";
    document.head.appendChild(meta);
  }

  // ---- the terminal ----

  const term = new Terminal({
    cols: COLS,
    rows: ROWS,
    scrollback: 0,
    cursorBlink: false,
    macOptionIsMeta: true,  // Alt (Option) as the Esc prefix the editor's Alt keys are
    fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", monospace',
    fontSize: 16,
    allowProposedApi: true,
  });
  const encoder = new TextEncoder();
  let input = [];        // bytes typed and not yet taken by the program
  let wakeInput = null;  // the program's wait for input, when it waits
  let cellsChanged = false;  // the cells changed size since the program last waited
  let waitsForKey = false;  // the program waits for a key with no time limit
  let writing = 0;       // frames handed to the terminal and not yet drawn into its buffer

  // For the figures: the page's time to its first frame, and from each key to the frame it brought.
  const timing = { firstFrame: null, keyAt: null, keyToFrame: [] };

  function type(bytes) {
    if (timing.keyAt === null) timing.keyAt = performance.now();
    for (const b of bytes) input.push(b);
    if (wakeInput) wakeInput(1);
  }

  // Keys the widget would send as another key, or not at all: Ctrl-Enter comes as the CSI-u form the
  // editor reads. The browser's own shortcuts that a page cannot take (Ctrl-W, Ctrl-T, Ctrl-N,
  // Ctrl-PgUp/PgDn in some browsers) never arrive here.
  term.attachCustomKeyEventHandler((e) => {
    if (e.type === 'keydown' && e.key === 'Enter' && e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      type(encoder.encode(e.shiftKey ? '\x1b[13;6u' : '\x1b[13;5u'));
      return false;
    }
    return true;
  });
  term.onData((text) => type(encoder.encode(text)));
  term.onBinary((text) => type(Array.from(text, (c) => c.charCodeAt(0) & 0xff)));
  term.onTitleChange((title) => { document.title = title || 'Quasarch Editor'; });

  // Sixel pictures (the star map) where the image add-on is here; ?images=none leaves it out, as a page
  // without it would be. The add-on answers the program's device-attributes question with sixel.
  let images = null;
  if (window.ImageAddon && params.get('images') !== 'none') {
    // Each picture at the cursor, as a terminal places it (the program keeps pictures off the bottom row).
    images = new ImageAddon.ImageAddon({ iipSupport: false, showPlaceholder: false });
    term.loadAddon(images);
  }

  // A picture lines up with the text only where a cell is a whole number of pixels: the widget's measured
  // glyph is rounded up to one (its row spacing follows the cell), and the add-on is dropped where that
  // cannot be done, which leaves the glyph map.
  function wholeCells() {
    const core = term._core;
    const service = core && core._charSizeService;
    const strategy = service && service._measureStrategy;
    if (strategy && typeof strategy.measure === 'function' && !strategy.edqsrWhole) {
      const measure = strategy.measure.bind(strategy);
      strategy.measure = () => {
        const size = measure();
        return { width: Math.ceil(size.width), height: Math.ceil(size.height) };
      };
      strategy.edqsrWhole = true;
      service.measure();
    }
    const cell = cellSize();
    if (images && !(cell && Number.isInteger(cell.width) && Number.isInteger(cell.height))) {
      images.dispose();
      images = null;
    }
  }

  function cellSize() {
    const core = term._core;
    const dimensions = core && core._renderService && core._renderService.dimensions;
    return dimensions && dimensions.css.cell;
  }

  // The program asks for the cell size again when it changes: its pictures are placed by it.
  function noteCells(before) {
    const cell = cellSize();
    if (!cell || !before || (cell.width === before.width && cell.height === before.height)) return;
    cellsChanged = true;
    if (wakeInput) wakeInput(2);
  }

  // 80 x 25 cells as large as the window takes (cells grow by whole pixels: a step back where the
  // estimate overshoots).
  function fit() {
    const cell = cellSize();
    if (!cell || !cell.width) return;
    const before = { width: cell.width, height: cell.height };
    const fits = (c) => c.width * COLS <= window.innerWidth && c.height * ROWS <= window.innerHeight - 40;
    const size = term.options.fontSize;
    const scale = Math.min(window.innerWidth / (cell.width * COLS), (window.innerHeight - 40) / (cell.height * ROWS));
    let next = Math.max(8, Math.floor(size * scale));
    if (next !== size) term.options.fontSize = next;
    while (next > 8 && !fits(cellSize())) term.options.fontSize = --next;
    noteCells(before);
  }

  // ---- the game folder ----

  const files = edqsrGameFiles(() => Module.FS, GAME_DIR, (changed) => {
    const list = document.getElementById('download-list');
    list.textContent = '';
    for (const [name, { url }] of changed) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = url;
      link.download = name;
      link.textContent = name;
      item.appendChild(link);
      list.appendChild(item);
    }
    document.getElementById('downloads').hidden = changed.size === 0;
  });

  // ---- the program ----

  let Module = null;

  const page = {
    files,
    write(bytes) {
      ++writing;
      term.write(bytes, () => {
        --writing;
        const now = performance.now();
        if (timing.firstFrame === null) timing.firstFrame = now;
        if (timing.keyAt !== null && writing === 0) {
          timing.keyToFrame.push(now - timing.keyAt);
          timing.keyAt = null;
        }
      });
    },
    cols() { return term.cols; },
    rows() { return term.rows; },
    waitInput(milliseconds) {
      if (input.length > 0) return Promise.resolve(1);
      if (cellsChanged) {
        cellsChanged = false;
        return Promise.resolve(2);
      }
      waitsForKey = milliseconds < 0;
      return new Promise((resolve) => {
        let timer = null;
        wakeInput = (value) => {
          wakeInput = null;
          if (value === 2) cellsChanged = false;
          waitsForKey = false;
          if (timer !== null) clearTimeout(timer);
          resolve(value);
        };
        if (milliseconds >= 0) timer = setTimeout(() => wakeInput(0), milliseconds);
      });
    },
    takeInput(size) {
      return Uint8Array.from(input.splice(0, size));
    },
    // The program gave the terminal back: its last frame stays in view, and what it prints from now on
    // goes below it.
    closed() {
      closed = true;
    },
  };

  let closed = false;
  function printLine(text) {
    if (!closed) {
      term.write(text.replace(/\n/g, '\r\n') + '\r\n');
      return;
    }
    const output = document.getElementById('output');
    output.textContent += text + '\n';
    output.hidden = false;
  }

  function ended(code) {
    closed = true;
    window.edqsrStatus = code;
    say('edqsr ended (status ' + code + '). Reload the page to start it again.');
  }

  async function start(mount) {
    say('Loading the editor...');
    Module = await Edqsr({
      edqsrPage: page,
      print: printLine,
      printErr: printLine,
      preRun: [(m) => {
        m.ENV.TERM = 'xterm-256color';
        m.ENV.COLORTERM = 'truecolor';
        m.ENV.LANG = 'C.UTF-8';
      }],
      onExit: ended,
    });
    forbidConnections();
    Module.FS.mkdir(GAME_DIR);
    await mount();
    Module.FS.chdir(GAME_DIR);
    document.getElementById('start').hidden = true;
    const screen = document.getElementById('screen');
    screen.hidden = false;
    term.open(screen);
    wholeCells();
    fit();
    window.addEventListener('resize', fit);
    // Where the browser lets a full-screen page take the whole keyboard, the keys it keeps reach us.
    if (navigator.keyboard && navigator.keyboard.lock) {
      document.getElementById('keys-way').hidden = false;
      document.getElementById('full-screen').addEventListener('click', async () => {
        try {
          await document.documentElement.requestFullscreen();
          await navigator.keyboard.lock();
        } catch (e) {
          say('Full screen was refused: ' + e.message);
        }
        term.focus();
      });
    }
    term.focus();
    say(files.folder ? 'Working in the folder "' + (files.folder.name || 'the browser\'s private folder') + '".' :
        'Working on a copy: changed files are offered for download after each save.');
    // For tests and the figures: the widget, and whether everything typed was taken and drawn.
    window.edqsrTerminal = term;
    window.edqsrTiming = timing;
    window.edqsrOffered = () => Array.from(files.changed, ([name, { bytes }]) => [name, Array.from(bytes)]);
    window.edqsrImages = () => images;
    window.edqsrIdle = () => input.length === 0 && waitsForKey && writing === 0;
    // main(1, { "edqsr", NULL }) through the asynchronous call, which ends when main returns.
    const name = encoder.encode('edqsr\0');
    const argv = Module._malloc(8 + name.length);
    Module.HEAPU8.set(name, argv + 8);
    Module.HEAP32[argv >> 2] = argv + 8;
    Module.HEAP32[(argv >> 2) + 1] = 0;
    Module.ccall('main', 'number', ['number', 'number'], [1, argv], { async: true }).then(ended, (e) => {
      closed = true;
      say('edqsr stopped: ' + e);
    });
  }

  function begin(mount) {
    start(mount).catch((e) => {
      say('The editor could not start: ' + e);
      console.error(e);
    });
  }

  if (params.get('folder') === 'private') {
    // The origin's private folder: the same handles the picker gives, for a test without a person.
    navigator.storage.getDirectory().then((folder) => begin(() => files.load(folder)));
  } else if (window.showDirectoryPicker) {
    document.getElementById('folder-way').hidden = false;
    document.getElementById('pick-folder').addEventListener('click', async () => {
      let folder;
      try {
        folder = await window.showDirectoryPicker({ id: 'quasarch', mode: 'readwrite' });
      } catch (e) {
        say('No folder chosen.');
        return;
      }
      begin(() => files.load(folder));
    });
  } else {
    document.getElementById('copy-way').hidden = false;
    const chosen = (list) => { if (list.length) begin(() => files.loadCopies(list)); };
    document.getElementById('pick-files').addEventListener('change', (e) => chosen(e.target.files));
    const drop = document.getElementById('drop');
    drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', (e) => { e.preventDefault(); chosen(e.dataTransfer.files); });
  }
})();

// The page around the program: the terminal widget, the game folder, and the bridge the program's web
// platform layer calls (Module.edqsrPage).
'use strict';

(function () {
  const GAME_DIR = '/game';
  const COLS = 80;
  const ROWS = 25;
  const status = document.getElementById('status');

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

  // 80 x 25 cells as large as the window takes.
  function fit() {
    const core = term._core;
    const cell = core && core._renderService && core._renderService.dimensions &&
        core._renderService.dimensions.css.cell;
    if (!cell || !cell.width) return;
    const size = term.options.fontSize;
    const scale = Math.min(window.innerWidth / (cell.width * COLS), (window.innerHeight - 40) / (cell.height * ROWS));
    const next = Math.max(8, Math.floor(size * scale));
    if (next !== size) term.options.fontSize = next;
  }

  // ---- the game folder ----

  const files = {
    folder: null,            // the folder's handle; null: working on a copy of chosen files
    stamps: new Map(),       // name -> the folder's file as last copied or written (size, time)
    changed: new Map(),      // working on a copy: name -> the download's address and bytes

    nameOf(path) {
      if (!path.startsWith(GAME_DIR + '/')) return null;
      // Inside the folder, its subfolders too (the backups'), by plain steps only.
      const name = path.slice(GAME_DIR.length + 1);
      const steps = name.split('/');
      return steps.every((step) => step && step !== '.' && step !== '..') ? name : null;
    },

    // The folder that holds `name` in the picked folder, made where `create` says so.
    async parentOf(name, create) {
      let dir = this.folder;
      const steps = name.split('/');
      for (const step of steps.slice(0, -1)) dir = await dir.getDirectoryHandle(step, { create });
      return { dir, leaf: steps[steps.length - 1] };
    },

    async fileHandle(name, create) {
      const { dir, leaf } = await this.parentOf(name, create);
      return dir.getFileHandle(leaf, { create });
    },

    stampOf(file) {
      return { size: file.size, time: file.lastModified };
    },

    errno(e) {
      if (e && e.name === 'NotAllowedError') return -13;       // EACCES
      if (e && e.name === 'QuotaExceededError') return -28;    // ENOSPC
      if (e && e.name === 'NotFoundError') return -2;          // ENOENT
      return -5;                                               // EIO
    },

    async load(folder, into = GAME_DIR) {
      if (into === GAME_DIR) this.folder = folder;
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'file') {
          await this.copy(into + '/' + name, await handle.getFile());
        } else {
          Module.FS.mkdir(into + '/' + name);
          await this.load(handle, into + '/' + name);
        }
      }
    },

    async loadCopies(fileList) {
      for (const file of fileList) await this.copy(GAME_DIR + '/' + file.name, file);
      this.stamps.clear();
    },

    // A file's bytes and last-write time (which the saved-game picker goes by) into the copy, in place
    // where it exists, as another program's write into the file would be on a disk.
    async copy(path, file) {
      Module.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
      Module.FS.utime(path, file.lastModified, file.lastModified);
      this.stamps.set(this.nameOf(path), this.stampOf(file));
    },

    // The folder's file copied again when another program changed it since; gone when it was deleted.
    async refresh(path) {
      const name = this.nameOf(path);
      if (!name || !this.folder) return 0;
      let file;
      try {
        file = await (await this.fileHandle(name, false)).getFile();
      } catch (e) {
        if (e.name === 'NotFoundError' && this.stamps.has(name)) {
          this.stamps.delete(name);
          try { Module.FS.unlink(path); } catch (ignored) {}
        }
        return 0;  // not a file of the folder: the program's own open says what it is
      }
      const now = this.stampOf(file);
      const was = this.stamps.get(name);
      if (!was || was.size !== now.size || was.time !== now.time) await this.copy(path, file);
      return 0;
    },

    async writeBack(path) {
      const name = this.nameOf(path);
      if (!name) return 0;
      const bytes = Module.FS.readFile(path);
      if (!this.folder) {
        this.offer(name, bytes);
        return 0;
      }
      try {
        const handle = await this.fileHandle(name, true);
        const writable = await handle.createWritable();
        await writable.write(bytes);
        await writable.close();
        this.stamps.set(name, this.stampOf(await handle.getFile()));
        return 0;
      } catch (e) {
        return this.errno(e);
      }
    },

    async remove(path) {
      const name = this.nameOf(path);
      if (!name) return 0;
      this.stamps.delete(name);
      if (!this.folder) {
        this.withdraw(name);
        return 0;
      }
      try {
        const { dir, leaf } = await this.parentOf(name, false);
        await dir.removeEntry(leaf);
      } catch (e) {
        if (e.name !== 'NotFoundError') return this.errno(e);
      }
      return 0;
    },

    // Working on a copy: each changed file as a download, the newest bytes under its own name.
    offer(name, bytes) {
      this.withdraw(name);
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      this.changed.set(name, { url, bytes });
      this.showDownloads();
    },
    withdraw(name) {
      const offered = this.changed.get(name);
      if (offered) URL.revokeObjectURL(offered.url);
      this.changed.delete(name);
      this.showDownloads();
    },
    showDownloads() {
      const list = document.getElementById('download-list');
      list.textContent = '';
      for (const [name, { url }] of this.changed) {
        const item = document.createElement('li');
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        link.textContent = name;
        item.appendChild(link);
        list.appendChild(item);
      }
      document.getElementById('downloads').hidden = this.changed.size === 0;
    },
  };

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
      waitsForKey = milliseconds < 0;
      return new Promise((resolve) => {
        let timer = null;
        wakeInput = (value) => {
          wakeInput = null;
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
    // The program gave the terminal back: it ends, and what it prints last is shown below its screen.
    closed() {
      window.edqsrEnded = true;
      say('The editor has ended. Reload the page to start it again.');
    },
  };

  function printLine(text) {
    term.write(text.replace(/\n/g, '\r\n') + '\r\n');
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
      onExit: (code) => {
        window.edqsrEnded = true;
        say('The editor has ended (status ' + code + '). Reload the page to start it again.');
      },
    });
    forbidConnections();
    Module.FS.mkdir(GAME_DIR);
    await mount();
    Module.FS.chdir(GAME_DIR);
    document.getElementById('start').hidden = true;
    const screen = document.getElementById('screen');
    screen.hidden = false;
    term.open(screen);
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
    window.edqsrIdle = () => input.length === 0 && waitsForKey && writing === 0;
    Module.callMain([]);
  }

  function begin(mount) {
    start(mount).catch((e) => {
      say('The editor could not start: ' + e);
      console.error(e);
    });
  }

  const params = new URLSearchParams(location.search);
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

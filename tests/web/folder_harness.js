// For the web file tests under node: a folder as the browser's folder picker hands it to the page, kept in
// memory, with the page's own file code (web/edqsr-files.js) over it as the program's files. The folder
// stands for /tmp, where the tests make their folders. Module.testFolder lets a test act as another
// program in the folder.
'use strict';

class FolderError extends Error {
  constructor(name) {
    super(name);
    this.name = name;
  }
}

class FolderFile {
  constructor(name) {
    this.kind = 'file';
    this.name = name;
    this.bytes = new Uint8Array(0);
    this.time = Date.now();
    this.refusal = null;  // the error a write meets, as a full disk or a refused permission gives
  }
  async getFile() {
    const bytes = this.bytes;
    return { size: bytes.length, lastModified: this.time, arrayBuffer: async () => bytes.slice().buffer };
  }
  async createWritable() {
    if (this.refusal) throw new FolderError(this.refusal);
    const parts = [];
    return {
      write: async (data) => { parts.push(Uint8Array.from(data)); },
      close: async () => { this.set(Buffer.concat(parts)); },
    };
  }
  // New contents with a later time than the last: the page tells changes by size and time.
  set(bytes) {
    this.bytes = Uint8Array.from(bytes);
    this.time = Math.max(Date.now(), this.time + 1000);
  }
}

class FolderDirectory {
  constructor(name) {
    this.kind = 'directory';
    this.name = name;
    this.children = new Map();
  }
  async *entries() {
    yield* this.children;
  }
  child(name, Kind, create) {
    let entry = this.children.get(name);
    if (!entry) {
      if (!create) throw new FolderError('NotFoundError');
      entry = new Kind(name);
      this.children.set(name, entry);
    }
    if (!(entry instanceof Kind)) throw new FolderError('TypeMismatchError');
    return entry;
  }
  async getFileHandle(name, options = {}) {
    return this.child(name, FolderFile, options.create);
  }
  async getDirectoryHandle(name, options = {}) {
    return this.child(name, FolderDirectory, options.create);
  }
  async removeEntry(name) {
    if (!this.children.delete(name)) throw new FolderError('NotFoundError');
  }
}

Module.testFolder = {
  root: new FolderDirectory('tmp'),
  // The file at a path under /tmp; null where there is none (`create`: made, with its folders).
  file(path, create = false) {
    const steps = path.replace(/^\/tmp\//, '').split('/');
    let dir = this.root;
    try {
      for (const step of steps.slice(0, -1)) dir = dir.child(step, FolderDirectory, create);
      return dir.child(steps[steps.length - 1], FolderFile, create);
    } catch (e) {
      return null;
    }
  },
  remove(path) {
    const steps = path.replace(/^\/tmp\//, '').split('/');
    const file = this.file(path);
    if (!file) return;
    let dir = this.root;
    for (const step of steps.slice(0, -1)) dir = dir.children.get(step);
    dir.children.delete(steps[steps.length - 1]);
  },
};

Module.edqsrPage = { files: edqsrGameFiles(() => FS, '/tmp', () => {}) };
Module.edqsrPage.files.folder = Module.testFolder.root;

// The game folder as the program's files see it (platform/system_files_web.cc calls these): the folder's
// files copied into the program's in-memory file system at the start, copied again when another program
// changed them since, and each synced file written back. Without a folder (the browser has no folder
// picker) the changed files are offered for download instead.
// fs(): the program's file system (emscripten's FS); gameDir: where the folder is in it; showDownloads(map
// of name -> { url, bytes }): shows the files offered.
'use strict';

function edqsrGameFiles(fs, gameDir, showDownloads) {
  return {
    folder: null,            // the folder's handle; null: working on a copy of chosen files
    stamps: new Map(),       // name -> the folder's file as last copied or written (size, time)
    changed: new Map(),      // working on a copy: name -> the download's address and bytes

    nameOf(path) {
      if (!path.startsWith(gameDir + '/')) return null;
      // Inside the folder, its subfolders too (the backups'), by plain steps only.
      const name = path.slice(gameDir.length + 1);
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

    // The browser's refusal as the program reads it: -1 refused permission, -2 storage full, -3 no such
    // file, -4 any other failure.
    refusal(e) {
      if (e && e.name === 'NotAllowedError') return -1;
      if (e && e.name === 'QuotaExceededError') return -2;
      if (e && e.name === 'NotFoundError') return -3;
      return -4;
    },

    async load(folder, into = gameDir) {
      if (into === gameDir) this.folder = folder;
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'file') {
          await this.copy(into + '/' + name, await handle.getFile());
        } else {
          fs().mkdir(into + '/' + name);
          await this.load(handle, into + '/' + name);
        }
      }
    },

    async loadCopies(fileList) {
      for (const file of fileList) await this.copy(gameDir + '/' + file.name, file);
      this.stamps.clear();
    },

    // A file's bytes and last-write time (which the saved-game picker goes by) into the copy, in place
    // where it exists, as another program's write into the file would be on a disk.
    async copy(path, file) {
      fs().writeFile(path, new Uint8Array(await file.arrayBuffer()));
      fs().utime(path, file.lastModified, file.lastModified);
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
          try { fs().unlink(path); } catch (ignored) {}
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
      const bytes = fs().readFile(path);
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
        return this.refusal(e);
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
        if (e.name !== 'NotFoundError') return this.refusal(e);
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
      showDownloads(this.changed);
    },
  };
}

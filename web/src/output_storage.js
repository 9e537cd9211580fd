// The page's folder in the origin's private file system, where the converter's worker keeps the
// outputs of each file of the list, in a folder of the file's own: read back from the disk, they
// cost the browser's store for Blobs nothing, however large. Each page holds a lock named after
// its folder for as long as it is open, so that a page removes the folders of pages that have
// gone (closed, reloaded, crashed) and never those of a page still open beside it.
const kPrefix = 'quelmor-outputs-';

async function removeFoldersOfClosedPages(root, own) {
  const held = new Set((await navigator.locks.query()).held.map((lock) => lock.name));
  for await (const name of root.keys()) {
    if (name.startsWith(kPrefix) && name !== own && !held.has(name)) {
      await root.removeEntry(name, { recursive: true }).catch(() => {}); // a page opening it now
    }
  }
}

// Resolves to the page's folder, or to null where the storage cannot be had (an address that is
// not a secure context, a browser that refuses it): the outputs are then kept as Blobs.
export async function openPageStorage() {
  if (!navigator.storage?.getDirectory || !navigator.locks || !globalThis.crypto?.randomUUID) return null;
  try {
    const name = kPrefix + crypto.randomUUID();
    // The lock before the folder, so that no other page ever sees the folder unlocked.
    await new Promise((granted, refused) => {
      navigator.locks.request(name, () => {
        granted();
        return new Promise(() => {}); // held until the page goes
      }).catch(refused);
    });
    const root = await navigator.storage.getDirectory();
    await root.getDirectoryHandle(name, { create: true });
    removeFoldersOfClosedPages(root, name).catch(() => {});
    return name;
  } catch {
    return null;
  }
}

// A folder of a file of the list is removed under a lock named after it, which the writer of its
// files holds while they are open: the removal waits until the writer has stopped (closed its
// files, or ended with its worker, as on Cancel). The removal keeps that lock for the page's
// life, so that a writer that comes late (a worker ended just as it began) finds it taken and
// opens no file there.
const kAttempts = 6;

async function removeFolder(root, path) {
  const names = path.split('/');
  // The lock goes as the writer's worker ends, maybe a moment before its files are closed.
  for (let attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      let folder = root;
      for (const name of names.slice(0, -1)) folder = await folder.getDirectoryHandle(name);
      await folder.removeEntry(names.at(-1), { recursive: true });
      return;
    } catch (error) {
      if (error?.name === 'NotFoundError') return;
      await new Promise((resolve) => setTimeout(resolve, 50 * 2 ** attempt));
    }
  }
}

// Removes the folders at these paths (below the storage's root) with their files, each once its
// writer has stopped; resolves when all are gone, and never throws.
export async function removeFolders(paths) {
  let root;
  try {
    root = await navigator.storage.getDirectory();
  } catch {
    return;
  }
  await Promise.all(paths.map((path) => new Promise((removed) => {
    navigator.locks.request(path, async () => {
      await removeFolder(root, path);
      removed();
      return new Promise(() => {}); // kept: no writer comes after the removal
    }).catch(removed);
  })));
}

// Takes the lock of the folder at `path` for its writer: resolves to the function that lets it
// go, or rejects when the folder was removed already (its file cancelled).
export function holdFolder(path) {
  return new Promise((held, refused) => {
    navigator.locks.request(path, { ifAvailable: true }, (lock) => {
      if (!lock) {
        refused(new Error('the file was cancelled'));
        return undefined;
      }
      return new Promise((release) => held(release));
    }).catch(refused);
  });
}

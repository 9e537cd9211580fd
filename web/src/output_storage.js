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

// Folders whose removal was refused (a cancelled conversion's files, open until its worker has
// ended): tried again with every later removal.
const refused = new Set();

// Removes the folders at these paths (below the storage's root) with their files; never throws.
export async function removeFolders(paths) {
  const all = [...refused, ...paths];
  refused.clear();
  let root;
  try {
    root = await navigator.storage.getDirectory();
  } catch {
    return;
  }
  for (const path of all) {
    const names = path.split('/');
    try {
      let folder = root;
      for (const name of names.slice(0, -1)) folder = await folder.getDirectoryHandle(name);
      await folder.removeEntry(names.at(-1), { recursive: true });
    } catch (error) {
      if (error?.name !== 'NotFoundError') refused.add(path);
    }
  }
}

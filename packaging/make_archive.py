"""Writes FOLDER of ROOT as an archive whose bytes depend on nothing but the files' contents and
whether each is executable: the entries in the order of their names, directories and executables
rwxr-xr-x and the other files rw-r--r--, owned by 0:0 with no names, all dated EPOCH, and for
tar.gz a gzip header without name or time. Links and special files are refused.
usage: make_archive.py zip|tar.gz OUTPUT ROOT FOLDER EPOCH"""
import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile


def entries(root, folder):
    """(path in the archive, path on disk, is a directory), sorted by the archive's path."""
    found = [(folder, os.path.join(root, folder), True)]
    for parent, dirs, files in os.walk(os.path.join(root, folder)):
        for name in dirs + files:
            path = os.path.join(parent, name)
            mode = os.lstat(path).st_mode
            if not (stat.S_ISDIR(mode) or stat.S_ISREG(mode)):
                sys.exit(f"make_archive.py: {path} is neither a file nor a folder")
            found.append((os.path.relpath(path, root).replace(os.sep, "/"), path,
                          stat.S_ISDIR(mode)))
    return sorted(found)


def mode_of(path, is_dir):
    return 0o755 if is_dir or os.stat(path).st_mode & 0o111 else 0o644


def write_tar_gz(output, items, epoch):
    data = io.BytesIO()
    with tarfile.open(fileobj=data, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path, is_dir in items:
            info = tarfile.TarInfo(name)
            info.mode, info.mtime, info.uid, info.gid = mode_of(path, is_dir), epoch, 0, 0
            info.uname = info.gname = ""
            if is_dir:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as f:
                    tar.addfile(info, f)
    with open(output, "wb") as out, gzip.GzipFile(filename="", mode="wb", fileobj=out,
                                                   compresslevel=9, mtime=0) as gz:
        gz.write(data.getvalue())


def write_zip(output, items, epoch):
    # A zip's time has no zone and starts in 1980: the UTC time, no earlier than that.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(output, "w") as archive:
        for name, path, is_dir in items:
            info = zipfile.ZipInfo(name + "/" if is_dir else name, stamp)
            info.create_system = 3  # Unix, so that the mode is read back
            mode = mode_of(path, is_dir)
            if is_dir:
                info.external_attr = (stat.S_IFDIR | mode) << 16 | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = (stat.S_IFREG | mode) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    archive.writestr(info, f.read(), compresslevel=9)


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in ("zip", "tar.gz"):
        sys.exit(__doc__)
    kind, output, root, folder, epoch = sys.argv[1:]
    items = entries(root, folder)
    (write_zip if kind == "zip" else write_tar_gz)(output, items, int(epoch))


main()

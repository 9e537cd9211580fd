"""Makes a Debian package that CPack wrote independent of the machine's umask and file system:
each member of the ar archive gets the mode rw-r--r-- that dpkg-deb gives it (CPack takes the
mode of the file it wrote, which follows the umask), and the control file's Installed-Size is
counted as dpkg-gencontrol counts it, from the contents (a KiB per folder, and each file's size
in KiB rounded up), where CPack sums the sizes that the file system reports, folders included.
usage: deb_normalise.py PACKAGE.deb..."""
import gzip
import io
import re
import sys
import tarfile

HEADER = 60  # name 16, time 12, owner 6, group 6, mode 8, size 10, end 2


def members(data, path):
    if not data.startswith(b"!<arch>\n"):
        sys.exit(f"deb_normalise.py: {path} is not an ar archive")
    at = 8
    while at + HEADER <= len(data):
        header = bytearray(data[at:at + HEADER])
        if header[58:60] != b"`\n":
            sys.exit(f"deb_normalise.py: {path}: a broken member header at {at}")
        size = int(header[48:58])
        yield header, data[at + HEADER:at + HEADER + size]
        at += HEADER + size + size % 2


def installed_size(data_tar):
    kib = 0
    with tarfile.open(fileobj=io.BytesIO(gzip.decompress(data_tar))) as tar:
        for entry in tar:
            kib += (entry.size + 1023) // 1024 if entry.isfile() else 1
    return kib


def with_installed_size(control_tar, kib):
    old = tarfile.open(fileobj=io.BytesIO(gzip.decompress(control_tar)))
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=old.format) as new:
        for entry in old:
            body = old.extractfile(entry).read() if entry.isfile() else None
            if entry.name.lstrip("./") == "control":
                body = re.sub(rb"(?m)^Installed-Size: \d+$", b"Installed-Size: %d" % kib, body)
                entry.size = len(body)
            new.addfile(entry, io.BytesIO(body) if body is not None else None)
    return gzip.compress(out.getvalue(), compresslevel=9, mtime=0)


def normalise(path):
    with open(path, "rb") as deb:
        parts = list(members(deb.read(), path))
    contents = {bytes(header[:16]).decode().strip().rstrip("/"): body for header, body in parts}
    kib = installed_size(contents["data.tar.gz"])
    result = bytearray(b"!<arch>\n")
    for header, body in parts:
        if bytes(header[:16]).decode().strip().rstrip("/") == "control.tar.gz":
            body = with_installed_size(body, kib)
            header[48:58] = str(len(body)).ljust(10).encode()
        header[40:48] = b"100644  "
        result += header + body + (b"\n" if len(body) % 2 else b"")
    with open(path, "wb") as deb:
        deb.write(result)


for package in sys.argv[1:]:
    normalise(package)

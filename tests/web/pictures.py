"""Reading the pictures the tests compare: 8-bit PNG (screenshots and waterRender's
frames) and colour PFM (waterRender's bounce maps), with the standard library only; and
writing the small PNG pictures the effect page's tests give."""
import struct
import zlib


def _unfilter(rows, width, channels):
    stride = width * channels
    previous = bytearray(stride)
    pixels = bytearray()
    for row in rows:
        kind, line = row[0], bytearray(row[1:])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                estimate = left + up - corner
                distances = (abs(estimate - left), abs(estimate - up), abs(estimate - corner))
                nearest = (left, up, corner)[distances.index(min(distances))]
                line[i] = (line[i] + nearest) & 255
        pixels += line
        previous = line
    return pixels


def read_png(data):
    """(width, height, rgb bytes, top row first) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, compressed, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit, non-interlaced RGB or RGBA PNG is read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(compressed)
    stride = width * channels + 1
    pixels = _unfilter([raw[r * stride:(r + 1) * stride] for r in range(height)], width,
                       channels)
    if channels == 4:
        rgb = bytearray()
        for i in range(0, len(pixels), 4):
            rgb += pixels[i:i + 3]
        pixels = rgb
    return width, height, bytes(pixels)


def read_pfm(path):
    """(width, height, rgb floats, row 0 first as the GL counts rows) of a colour PFM."""
    with open(path, "rb") as file:
        data = file.read()
    lines = data.split(b"\n", 3)
    if lines[0] != b"PF":
        raise ValueError(f"{path} is not a colour PFM")
    width, height = map(int, lines[1].split())
    little = float(lines[2]) < 0
    values = struct.unpack(("<" if little else ">") + f"{width * height * 3}f",
                           lines[3][:width * height * 12])
    return width, height, values


def write_png(width, height, rgb):
    """An 8-bit RGB PNG of the rows given top row first (width * 3 bytes each)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    rows = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))

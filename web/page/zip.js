// A .zip archive of files kept as they are (the "stored" method, no
// compression), for saving every decompiled source in one download.
//
// Sources are small and the archive is made once per click, so compressing
// would buy little for the code it takes; stored entries need only the
// CRC-32 of each file. File names are bytes in code page 437, which is what
// zip readers assume when the UTF-8 flag is not set. Archives and entries
// stay below 4 GB (no zip64): a page never holds that much.
(function (root) {
  'use strict';

  let crcTable = null;

  // CRC-32 as zip uses it (polynomial 0xEDB88320, reflected, inverted), a
  // byte at a time through a 256-entry table made on first use.
  function crc32(bytes) {
    if (crcTable === null) {
      crcTable = new Uint32Array(256);
      for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    let crc = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  // The DOS time and date fields of `when` (local time, two-second steps).
  function dosTime(when) {
    const year = Math.max(1980, when.getFullYear());
    return {
      time: (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1),
      date: ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
    };
  }

  // `files` is a list of {name: Uint8Array, data: Uint8Array}; the answer
  // is the whole archive.
  function storeZip(files, when) {
    const { time, date } = dosTime(when || new Date());
    let size = 22;
    for (const f of files) size += 30 + 46 + 2 * f.name.length + f.data.length;
    const out = new Uint8Array(size);
    const view = new DataView(out.buffer);
    let at = 0;
    const u16 = (v) => { view.setUint16(at, v, true); at += 2; };
    const u32 = (v) => { view.setUint32(at, v, true); at += 4; };
    const bytes = (b) => { out.set(b, at); at += b.length; };

    // Fields shared by a local header and its central directory entry:
    // version needed, flags, method, time, date, CRC, sizes, name length.
    const common = (f) => {
      u16(10); u16(0); u16(0); u16(time); u16(date);
      u32(f.crc); u32(f.data.length); u32(f.data.length); u16(f.name.length);
    };

    const entries = files.map((f) => ({ name: f.name, data: f.data, crc: crc32(f.data), offset: 0 }));
    for (const e of entries) {
      e.offset = at;
      u32(0x04034b50); common(e); u16(0); bytes(e.name); bytes(e.data);
    }
    const directory = at;
    for (const e of entries) {
      u32(0x02014b50); u16(10); common(e);
      u16(0); u16(0); u16(0); u16(0); u32(0); u32(e.offset); bytes(e.name);
    }
    const directorySize = at - directory;
    u32(0x06054b50); u16(0); u16(0); u16(entries.length); u16(entries.length);
    u32(directorySize); u32(directory); u16(0);
    return out;
  }

  const KovrinZip = { crc32, storeZip };
  if (typeof module === 'object' && module.exports) module.exports = KovrinZip;
  else root.KovrinZip = KovrinZip;
})(this);

// Draws the application icon and writes every size the bundle and the window need:
// 32x32.png, 128x128.png, 128x128@2x.png, icon.ico, icon.icns, and 32x32.rgba (the raw pixels
// compiled into the executable as the default window icon).
//   node icons/make-icons.mjs
import { createCanvas } from '@napi-rs/canvas';
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const here = (name) => fileURLToPath(new URL(name, import.meta.url));

function draw(size) {
  const canvas = createCanvas(size, size);
  const g = canvas.getContext('2d');
  const s = size / 32;
  g.fillStyle = '#1f4e5f';
  g.beginPath();
  g.roundRect(1 * s, 1 * s, 30 * s, 30 * s, 7 * s);
  g.fill();
  // a sail over a line of text
  g.fillStyle = '#f4ead5';
  g.beginPath();
  g.moveTo(16 * s, 5 * s);
  g.lineTo(25 * s, 21 * s);
  g.lineTo(16 * s, 21 * s);
  g.closePath();
  g.fill();
  g.fillStyle = '#e2b55a';
  g.beginPath();
  g.moveTo(14.5 * s, 8 * s);
  g.lineTo(14.5 * s, 21 * s);
  g.lineTo(7 * s, 21 * s);
  g.closePath();
  g.fill();
  g.fillStyle = '#f4ead5';
  g.fillRect(6 * s, 24 * s, 20 * s, 2 * s);
  return canvas;
}

const png = (size) => draw(size).toBuffer('image/png');

function ico(entries) {
  const header = Buffer.alloc(6 + 16 * entries.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(entries.length, 4);
  let offset = header.length;
  entries.forEach(({ size, data }, i) => {
    const at = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, at);
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(data.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += data.length;
  });
  return Buffer.concat([header, ...entries.map((e) => e.data)]);
}

function icns(entries) {
  const chunks = entries.map(({ type, data }) => {
    const head = Buffer.alloc(8);
    head.write(type, 0, 'ascii');
    head.writeUInt32BE(data.length + 8, 4);
    return Buffer.concat([head, data]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'ascii');
  head.writeUInt32BE(8 + chunks.reduce((n, c) => n + c.length, 0), 4);
  return Buffer.concat([head, ...chunks]);
}

const [p32, p128, p256] = [png(32), png(128), png(256)];
writeFileSync(here('32x32.png'), p32);
writeFileSync(here('128x128.png'), p128);
writeFileSync(here('128x128@2x.png'), p256);
writeFileSync(here('icon.ico'), ico([{ size: 32, data: p32 }, { size: 256, data: p256 }]));
writeFileSync(here('icon.icns'), icns([{ type: 'icp5', data: p32 }, { type: 'ic07', data: p128 }, { type: 'ic08', data: p256 }]));
const pixels = draw(32).getContext('2d').getImageData(0, 0, 32, 32).data;
writeFileSync(here('32x32.rgba'), Buffer.from(pixels.buffer, pixels.byteOffset, pixels.byteLength));
